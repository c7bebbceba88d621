#pragma once

#include <QByteArray>
#include <QString>

// An office's master data as files from its spreadsheets would hold them:
// the countries, its companies, and its workers with their links, every
// worker with all the data a declaration file needs.

namespace vt::test {

struct Office {
  int companies = 50;
  int workers = 10000;
  int twice = 500;  // the first workers, who also work for the next company
};

inline QByteArray officeCountries() { return "code;name\r\n1;Uruguay\r\n2;Argentina\r\n3;Brasil\r\n"; }

// Company c is BPS 1001 + c, RUT 210000000000 + c.
inline QByteArray officeCompanies(const Office& o) {
  QByteArray out = "BPS;RUT;NOMBRE;DIRECCION;DEPARTAMENTO;TELEFONO;PERSONACONTACTO;EMAIL;PIN\r\n";
  for (int c = 0; c < o.companies; ++c)
    out += QStringLiteral("%1;%2;Empresa %1 S.A.;Av. Brasil %3;MONTEVIDEO;2901%4;Contador %3;e%1@empresa.uy;%5\r\n")
               .arg(1001 + c)
               .arg(210000000000LL + c)
               .arg(c + 1)
               .arg(c, 4, 10, QChar(u'0'))
               .arg(1000 + c)
               .toUtf8();
  return out;
}

inline const char* officeDepartment(int i) {
  static const char* const d[] = {"Montevideo", "Canelones", "Salto", "Paysandu", "Rivera", "Treinta y Tres"};
  return d[i % 6];
}

// Worker i is 1 DO (4000000 + i) and works for company i; the first
// `twice` also for company i + 1. With `moved` >= 0 that worker's address
// is another one.
inline QByteArray officeWorkers(const Office& o, int moved = -1) {
  QByteArray out =
      "PAIS;TIPO;DOCUMENTO;APELLIDO1;APELLIDO2;NOMBRE1;NOMBRE2;FECHANAC;SEXO;NACIONALIDAD;DOMICILIO;DEPARTAMENTO;"
      "TELEFONO;BPS;INGRESO\r\n";
  for (int i = 0; i < o.workers; ++i) {
    const QString worker =
        QStringLiteral("1;DO;%1;Apellido%2;Segundo;Nombre%2;;%3/%4/19%5;%6;1;%7;%8;09%9;")
            .arg(4000000 + i)
            .arg(i)
            .arg(1 + i % 28, 2, 10, QChar(u'0'))
            .arg(1 + i % 12, 2, 10, QChar(u'0'))
            .arg(60 + i % 40)
            .arg(1 + i % 2)
            .arg(i == moved ? QStringLiteral("Camino Nuevo 99") : QStringLiteral("Calle %1 n %2").arg(i % 300).arg(i))
            .arg(QLatin1String(officeDepartment(i)))
            .arg(1000000 + i);
    for (int k = 0; k < (i < o.twice ? 2 : 1); ++k)
      out += (worker + QStringLiteral("%1;%2-03-01\r\n").arg(1001 + (i + k) % o.companies).arg(2000 + i % 20)).toUtf8();
  }
  return out;
}

}  // namespace vt::test
