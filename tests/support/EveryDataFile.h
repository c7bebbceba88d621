#pragma once

// A data folder holding every data file of the system at once, as an
// office's folder does after its first print, with the code tables loaded
// and the previous version's files made by the start-up: more files than
// the embedded engine attaches to one connection.

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include "tests/support/Sample.h"

namespace vt::test {

// Stores `s` with a line of each code table and a printed declaration's
// work files, and makes every other data file. False when one could not be
// stored or a data file is missing afterwards.
inline bool fillEveryDataFile(Workspace& ws, const QString& folder, const sample::Declaration& s) {
  if (!sample::storeDeclaration(ws, s)) return false;
  Paises p;
  p.CODPAIS = 1;
  p.PAIS = "Uruguay";
  Categorias c;
  c.CODCAT = 3;
  c.CATEGORIA = "Chofer";
  CausalBaja b;
  b.CODBAJA = 1;
  b.MOTIVOBAJA = "Renuncia";
  AuxDC h;
  std::memcpy(static_cast<void*>(&h), &s.head, sizeof h);
  if (!sample::store(ws, Label::Paises, p) || !sample::store(ws, Label::Categorias, c) ||
      !sample::store(ws, Label::CausalBaja, b) || !sample::store(ws, Label::AuxDC, h))
    return false;
  for (Label l : {Label::AuxDT, Label::Trabajant, Label::DeclaraTraAnt}) {
    if (!ws.open(l)) return false;
  }
  for (int i = 0; i < kDiskFileCount; ++i) {
    if (!QDir(folder).exists(QString::fromLatin1(fileDef(DiskFile(i)).diskName))) return false;
  }
  return true;
}

}  // namespace vt::test
