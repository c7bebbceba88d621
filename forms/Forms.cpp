#include "Forms.h"

#include "CodeForms.h"
#include "FichaEmpresa.h"
#include "FormRegistry.h"
#include "FormWindow.h"

namespace vt {

void registerForms() {
  registerForm("FichaEmpresa", [](Workspace& ws, Request r) { return new FormWindow(ws, fichaEmpresa(), r); });
  registerForm("FichaAliasEmpresa",
               [](Workspace& ws, Request r) { return new FormWindow(ws, fichaAliasEmpresa(), r); });
  registerForm("FichaPaises", [](Workspace& ws, Request r) { return new CodeForm(ws, fichaPaises(), r); });
  registerForm("FichaCategorias", [](Workspace& ws, Request r) { return new CodeForm(ws, fichaCategorias(), r); });
  registerForm("FichaCausaBaja", [](Workspace& ws, Request r) { return new CodeForm(ws, fichaCausaBaja(), r); });
}

}  // namespace vt
