/*
 * Binds form names to factories that allocate a new window for a workspace and a request. Two wrap
 * a declaration in the general FormWindow; the other two create a window class of their own.
 */
#include "Forms.h"

#include "FichaDeclaraTra.h"
#include "FichaDeclaracion.h"
#include "FichaEmpresa.h"
#include "FormRegistry.h"
#include "FormWindow.h"

namespace vt {

void registerForms() {
  registerForm("FichaEmpresa", [](Workspace& ws, Request r) { return new FormWindow(ws, fichaEmpresa(), r); });
  registerForm("FichaAliasEmpresa",
               [](Workspace& ws, Request r) { return new FormWindow(ws, fichaAliasEmpresa(), r); });
  registerForm("FichaDeclaracion", [](Workspace& ws, Request r) { return new FichaDeclaracion(ws, r); });
  registerForm("FichaDeclaraTra", [](Workspace& ws, Request r) { return new FichaDeclaraTra(ws, r); });
}

}  // namespace vt
