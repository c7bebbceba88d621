#pragma once

#include <string>
#include <vector>

#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::test {

struct Company {
  const char* bps;
  const char* rut;
  const char* nombre;
};

// Adds companies to Empresa, in the order given (the file's stored order).
inline void addCompanies(Workspace& ws, const std::vector<Company>& cs) {
  for (const Company& c : cs) {
    ws.clear(Label::Empresa);
    Empresa& e = ws.rec<Label::Empresa>();
    e.BPS = c.bps;
    e.RUT = c.rut;
    e.NOMBRE = c.nombre;
    e.DIRECCION = "Calle 1";
    ws.add(Label::Empresa);
  }
}

}  // namespace vt::test
