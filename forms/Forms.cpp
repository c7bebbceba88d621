#include "Forms.h"

#include "FichaEmpresa.h"
#include "FormRegistry.h"
#include "FormWindow.h"

namespace vt {

void registerForms() {
  registerForm("FichaEmpresa", [](Workspace& ws, Request r) { return new FormWindow(ws, fichaEmpresa(), r); });
  registerForm("FichaAliasEmpresa",
               [](Workspace& ws, Request r) { return new FormWindow(ws, fichaAliasEmpresa(), r); });
}

}  // namespace vt
