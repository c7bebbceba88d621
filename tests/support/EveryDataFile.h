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

// Stores `s` with a line of each code table, a printed declaration's work
// files and a row of the register of generated files, and makes every
// other data file. False when one could not be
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
  Generados g;
  g.BPS = s.head.BPS;
  g.MES = s.head.MES;
  g.FECHA = s.head.MES + 2;
  g.HORA = "14:02:11";
  g.ARCHIVO = "2143256-052014.txt";
  g.TAMANO = 1234;
  g.SHA256 = "9f2b4c0d5e6a7b8c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e";
  g.CANT = s.head.CANT;
  g.TOTALIMPONIBLE = s.head.TOTALIMPONIBLE;
  g.TOTALAPORTACION = s.head.TOTALAPORTACION;
  g.RESULTADO = 1;
  if (!sample::store(ws, Label::Generados, g))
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
