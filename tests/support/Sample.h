#pragma once

// Small builders of stored declarations for the exchange tests.

#include <QFile>
#include <cstring>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::sample {

inline int32_t date(int d, int m, int y) { return *makeDate(d, m, y); }
inline int32_t month(int m, int y) { return *makeMonth(m, y); }

// Stores `r` as a new record of `l`; false on any error.
template <class R>
bool store(Workspace& ws, Label l, const R& r) {
  std::memcpy(ws.buffer(l), reinterpret_cast<const char*>(&r), sizeof r);
  return ws.add(l).ok();
}

inline Empresa company(const char* bps, const char* rut, const char* name) {
  Empresa e;
  e.BPS = bps;
  e.RUT = rut;
  e.NOMBRE = name;
  e.DIRECCION = "Av. 18 de Julio 1234";
  e.DEPARTAMENTO = "Montevideo";
  e.TELEFONO = "29001234";
  e.PERSONACONTACTO = "Ana P\xE9rez";
  e.EMAIL = "info@empresa.com.uy";
  e.PIN = "4321";
  return e;
}

// A worker with every personal field the fund needs.
inline Trabajadores worker(uint16_t pais, const char* doc, const char* apellido = "Rodr\xEDguez") {
  Trabajadores w;
  w.PAIS = pais;
  w.TIPO = "DO";
  w.DOCUMENTO = doc;
  w.APELLIDO1 = apellido;
  w.APELLIDO2 = "G\xF3mez";
  w.NOMBRE1 = "Juan";
  w.NOMBRE2 = "";
  w.FECHANAC = date(7, 3, 1975);
  w.SEXO = 1;
  w.NACIONALIDAD = 1;
  w.DOMICILIO = "Bvar. Artigas 55";
  w.DEPARTAMENTO = "Canelones";
  w.TELEFONO = "099123456";
  return w;
}

inline TrabEmpre link(const Empresa& e, const Trabajadores& w, int32_t ingreso) {
  TrabEmpre t;
  t.BPS = e.BPS;
  t.RUT = e.RUT;
  t.PAIS = w.PAIS;
  t.TIPO = w.TIPO;
  t.DOCUMENTO = w.DOCUMENTO;
  t.INGRESO = ingreso;
  return t;
}

inline Declaracion header(const Empresa& e, int32_t mes) {
  Declaracion d;
  d.MES = mes;
  d.BPS = e.BPS;
  d.RUT = e.RUT;
  return d;
}

inline DeclaraTra line(const Declaracion& d, const Trabajadores& w, double haberes, double aportacion) {
  DeclaraTra t;
  t.BPS = d.BPS;
  t.BPSSUB = d.BPSSUB;
  t.MES = d.MES;
  t.PAIS = w.PAIS;
  t.TIPO = w.TIPO;
  t.DOCUMENTO = w.DOCUMENTO;
  t.TIPOAPORTA = 1;
  t.CONCEPTO = 1;
  t.CODCAT = 3;
  t.TIPOREMUNERACION = 1;
  t.JORNALES = 30;
  t.HABERES = haberes;
  t.TOTALIMPONIBLE = haberes;
  t.APORTACION = aportacion;
  t.DECLARA = 1;
  t.TIPOAPORTACION = 1;
  return t;
}

// A declaration with its lines; the header's count and totals follow the
// lines when stored through storeDeclaration.
struct Declaration {
  Empresa empresa;
  std::vector<Trabajadores> workers;
  std::vector<TrabEmpre> links;
  Declaracion head;
  std::vector<DeclaraTra> lines;
};

// `n` complete workers of company 2143256, one line each, May 2014.
inline Declaration simple(int n, int32_t mes = month(5, 2014)) {
  Declaration s;
  s.empresa = company("2143256", "210000000012", "Transportes del Este S.A.");
  s.head = header(s.empresa, mes);
  for (int i = 0; i < n; ++i) {
    const std::string doc = std::to_string(1000001 + i);
    s.workers.push_back(worker(1, doc.c_str()));
    s.links.push_back(link(s.empresa, s.workers.back(), date(1, 2, 2010)));
    s.lines.push_back(line(s.head, s.workers.back(), 1000 + i * 10.5, 50 + i));
  }
  return s;
}

inline void recount(Declaration& s) {
  s.head.CANT = uint16_t(s.lines.size());
  s.head.TOTALIMPONIBLE = 0;
  s.head.TOTALAPORTACION = 0;
  for (const DeclaraTra& t : s.lines) {
    s.head.TOTALIMPONIBLE += t.TOTALIMPONIBLE;
    s.head.TOTALAPORTACION += t.APORTACION;
  }
}

// Stores everything of `s` (workers once each), in one transaction.
inline bool storeDeclaration(Workspace& ws, const Declaration& s) {
  Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra},
                 2);
  if (!tx.ok()) return false;
  store(ws, Label::Empresa, s.empresa);  // may be there already
  for (const Trabajadores& w : s.workers) store(ws, Label::Trabajadores, w);
  for (const TrabEmpre& l : s.links) store(ws, Label::TrabEmpre, l);
  if (!store(ws, Label::Declaracion, s.head)) return false;
  for (const DeclaraTra& t : s.lines) {
    if (!store(ws, Label::DeclaraTra, t)) return false;
  }
  return tx.commit().ok();
}

// Loads the stored declaration of `d`'s key into the Declaracion buffer.
inline bool load(Workspace& ws, const Declaracion& d) {
  ws.rec<Label::Declaracion>() = d;
  return ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES).ok();
}

// The lines of a text file without their CR LF; `eol` tells whether every
// line ended with CR LF.
inline std::vector<std::string> fileLines(const QString& path, bool* crlf = nullptr) {
  QFile f(path);
  std::vector<std::string> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray all = f.readAll();
  bool every = true;
  qsizetype start = 0;
  while (start < all.size()) {
    qsizetype nl = all.indexOf('\n', start);
    if (nl < 0) {
      every = false;
      nl = all.size();
    }
    qsizetype end = nl;
    if (end > start && all[end - 1] == '\r') --end;
    else every = false;
    out.emplace_back(all.constData() + start, size_t(end - start));
    start = nl + 1;
  }
  if (crlf) *crlf = every;
  return out;
}

inline void writeFile(const QString& path, const std::vector<std::string>& lines, const char* eol = "\r\n") {
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (const std::string& l : lines) {
    f.write(l.data(), qint64(l.size()));
    f.write(eol);
  }
}

// Every record of a label in key order, as bytes, for comparisons.
inline std::vector<std::string> records(Workspace& ws, Label l) {
  std::vector<std::string> out;
  auto c = ws.cursor(l, KeyNo{0});
  std::vector<Row> rows;
  const Row* from = nullptr;
  Row last;
  for (;;) {
    rows.clear();
    if (!c->forward(from, 100, rows) || rows.empty()) break;
    for (const Row& r : rows) out.emplace_back(r.record.data(), r.record.size());
    last = rows.back();
    from = &last;
  }
  return out;
}

}  // namespace vt::sample
