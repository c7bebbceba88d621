#pragma once

// An office's month as the month benchmarks make it, on either engine:
// company c (BPS 20000000 + c) with its workers and their links, every
// worker with all the data a declaration file needs, and the company's
// payroll file of the month, one row per worker, written as a payroll
// system writes it (";", decimal comma, CRLF).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>

#include "core/Dates.h"
#include "data/Layouts.h"

namespace vt::bench {

// Workers a company of the month may have: worker k of company c is
// document 30000000 + c * kMonthWorkersPerCompany + k.
inline constexpr int kMonthWorkersPerCompany = 10000;

inline std::string monthBps(int c) { return std::to_string(20000000 + c); }
inline std::string monthDocument(int c, int k) {
  return std::to_string(30000000 + c * kMonthWorkersPerCompany + k);
}

inline Empresa monthCompany(int c) {
  Empresa e;
  e.BPS = monthBps(c);
  e.RUT = std::to_string(210000000000LL + c);
  e.NOMBRE = ("Empresa " + std::to_string(c)).c_str();
  e.DIRECCION = "Av. 18 de Julio 1234";
  return e;
}

inline Trabajadores monthWorker(int c, int k) {
  Trabajadores w;
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = monthDocument(c, k);
  w.APELLIDO1 = "Rodriguez";
  w.NOMBRE1 = "Juan";
  w.FECHANAC = *makeDate(7, 3, 1975);
  w.SEXO = 1;
  w.NACIONALIDAD = 1;
  w.DOMICILIO = "Bvar. Artigas 55";
  w.DEPARTAMENTO = "Canelones";
  w.TELEFONO = "099123456";
  return w;
}

// Worker k's link to company c.
inline TrabEmpre monthLink(int c, int k) {
  const Empresa e = monthCompany(c);
  TrabEmpre l;
  l.BPS = e.BPS;
  l.RUT = e.RUT;
  l.PAIS = 1;
  l.TIPO = "DO";
  l.DOCUMENTO = monthDocument(c, k);
  l.INGRESO = *makeDate(1, 2, 2010);
  return l;
}

// Row k of company c's payroll file, as the line the file stands for
// before the contribution rules fill its totals.
inline DeclaraTra monthLine(int c, int k, int32_t month) {
  DeclaraTra l;
  l.BPS = monthBps(c);
  l.MES = month;
  l.PAIS = 1;
  l.TIPO = "DO";
  l.DOCUMENTO = monthDocument(c, k);
  l.DECLARA = 1;
  l.CONCEPTO = 1;
  l.TIPOREMUNERACION = 1;
  l.TIPOAPORTA = 4;
  l.JORNALES = 30;
  l.HABERES = 20000 + k + 0.5;
  l.TOTALTICKETS = 150;
  l.TIPOAPORTACION = 2;
  return l;
}

// Company c's payroll file of `lines` rows, its workers 0 to lines - 1.
inline QByteArray monthPayroll(int c, int lines) {
  QByteArray csv = "PAIS;TIPO;DOCUMENTO;DECLARA;CONCEPTO;TIPOREMUNERACION;TIPOAPORTA;JORNALES;HABERES;"
                   "OTROSHABERES;TIPOAPORTACION;TOTALTICKETS\r\n";
  for (int k = 0; k < lines; ++k)
    csv += QByteArray("1;DO;") + monthDocument(c, k).c_str() + ";1;1;1;4;30;" + QByteArray::number(20000 + k) +
           ",50;0;2;150\r\n";
  return csv;
}

// Writes company c's payroll file, named as the month run finds it
// (BPS.csv), into `dir`; false when it could not be written.
inline bool writeMonthPayroll(const QDir& dir, int c, int lines) {
  QFile f(dir.filePath(QString::fromStdString(monthBps(c)) + QStringLiteral(".csv")));
  const QByteArray csv = monthPayroll(c, lines);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(csv) == csv.size();
}

}  // namespace vt::bench
