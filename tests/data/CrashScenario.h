/*
 * Builds a known folder state and then one large transaction over the same four files, so that a
 * test can compare what is on disk before and after an interrupted commit. seedScenario has to run
 * first, because runScenario deletes and rewrites records the seed stored. Both fill the
 * workspace's record buffers and add from them, and contents reads a file back in a form that can
 * be compared.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "data/Workspace.h"

namespace vt::test {

// The files a multi-file transaction of the crash test writes.
inline const std::vector<Label>& scenarioLabels() {
  static const std::vector<Label> labels = {Label::Empresa, Label::Declaracion, Label::DeclaraTra,
                                            Label::TrabEmpre};
  return labels;
}

inline Status addLine(Workspace& ws, const char* bps, int32_t mes, const char* doc, uint16_t concepto) {
  ws.clear(Label::DeclaraTra);
  auto& d = ws.rec<Label::DeclaraTra>();
  d.BPS = bps;
  d.MES = mes;
  d.PAIS = 1;
  d.TIPO = "DO";
  d.DOCUMENTO = doc;
  d.CONCEPTO = concepto;
  d.HABERES = 1000.5 * concepto;
  return ws.add(Label::DeclaraTra);
}

// The folder's state before the transaction: one company, one declaration
// with three lines, one link.
inline bool seedScenario(Workspace& ws) {
  Transaction t(ws, scenarioLabels(), 1);
  if (!t.ok()) return false;
  ws.clear(Label::Empresa);
  ws.rec<Label::Empresa>().BPS = "100";
  ws.rec<Label::Empresa>().RUT = "210000000011";
  ws.rec<Label::Empresa>().NOMBRE = "Primera";
  if (!ws.add(Label::Empresa)) return false;
  ws.clear(Label::Declaracion);
  ws.rec<Label::Declaracion>().BPS = "100";
  ws.rec<Label::Declaracion>().MES = 2460311;
  // Matches the three lines added below; runScenario lowers it to 2 when it deletes one.
  ws.rec<Label::Declaracion>().CANT = 3;
  if (!ws.add(Label::Declaracion)) return false;
  for (uint16_t c = 1; c <= 3; ++c) {
    if (!addLine(ws, "100", 2460311, "1234567", c)) return false;
  }
  ws.clear(Label::TrabEmpre);
  ws.rec<Label::TrabEmpre>().BPS = "100";
  ws.rec<Label::TrabEmpre>().PAIS = 1;
  ws.rec<Label::TrabEmpre>().TIPO = "DO";
  ws.rec<Label::TrabEmpre>().DOCUMENTO = "1234567";
  if (!ws.add(Label::TrabEmpre)) return false;
  return t.commit().ok();
}

// The transaction under test: adds a company, a declaration with lines and
// a link, deletes a line and rewrites the first declaration, all at once.
// `beforeCommit` runs just before the commit.
template <class F>
Status runScenario(Workspace& ws, F beforeCommit) {
  Transaction t(ws, scenarioLabels(), 1);
  if (!t.ok()) return t.status();
  ws.clear(Label::Empresa);
  ws.rec<Label::Empresa>().BPS = "200";
  ws.rec<Label::Empresa>().RUT = "220000000011";
  ws.rec<Label::Empresa>().NOMBRE = "Segunda";
  if (Status s = ws.add(Label::Empresa); !s) return s;
  ws.clear(Label::Declaracion);
  ws.rec<Label::Declaracion>().BPS = "200";
  ws.rec<Label::Declaracion>().MES = 2460342;
  ws.rec<Label::Declaracion>().CANT = 40;
  if (Status s = ws.add(Label::Declaracion); !s) return s;
  // Documents 5000000 to 5000039, as many lines as CANT says.
  for (int i = 0; i < 40; ++i) {
    const std::string doc = std::to_string(5000000 + i);
    if (Status s = addLine(ws, "200", 2460342, doc.c_str(), 1); !s) return s;
  }
  ws.clear(Label::DeclaraTra);
  ws.rec<Label::DeclaraTra>().BPS = "100";
  // With only BPS filled in, the position is at the start of company 100 in this key. next then
  // loads one of its seeded lines, and erase acts on that loaded record, so the three calls must
  // keep this order.
  if (Status s = ws.set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC); !s) return s;
  if (Status s = ws.next(Label::DeclaraTra); !s) return s;
  if (Status s = ws.erase(Label::DeclaraTra); !s) return s;
  ws.clear(Label::Declaracion);
  ws.rec<Label::Declaracion>().BPS = "100";
  ws.rec<Label::Declaracion>().MES = 2460311;
  // Loads the whole stored record by its key, so that put changes CANT and keeps the other fields.
  if (Status s = ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES); !s) return s;
  ws.rec<Label::Declaracion>().CANT = 2;
  if (Status s = ws.put(Label::Declaracion); !s) return s;
  ws.clear(Label::TrabEmpre);
  ws.rec<Label::TrabEmpre>().BPS = "200";
  ws.rec<Label::TrabEmpre>().PAIS = 1;
  ws.rec<Label::TrabEmpre>().TIPO = "DO";
  ws.rec<Label::TrabEmpre>().DOCUMENTO = "1234567";
  if (Status s = ws.add(Label::TrabEmpre); !s) return s;
  // All changes have been made by now, so a crash counter armed here starts counting at the
  // commit.
  beforeCommit();
  return t.commit();
}

// Every record of a label, as bytes, sorted: the content of the file.
inline std::vector<std::string> contents(Workspace& ws, Label l) {
  std::vector<std::string> out;
  // A file that cannot be read gives the same empty result as one without records.
  if (!ws.set(l)) return out;
  // The length is passed because numeric fields can hold zero bytes, which would end a C string
  // early.
  const size_t size = labelDef(l).size;
  while (ws.next(l)) out.emplace_back(ws.buffer(l), size);
  // Makes two results comparable whatever order the records are read in.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vt::test
