/*
 * Ties the name of each form to a factory that builds its window, then hands the form and list
 * declarations to the same registry. A form is built in one of three ways: a FormWindow or a
 * CodeForm over its declaration, or a class that takes just the workspace and the request.
 */
#include "windows/Forms.h"

#include "windows/CodeForms.h"
#include "windows/CodeLists.h"
#include "listform/DeclCheck.h"
#include "windows/FichaDeclaraTra.h"
#include "windows/FichaDeclaracion.h"
#include "windows/FichaEmpresa.h"
#include "windows/FichaTrabEmpre.h"
#include "windows/FichaTrabajadores.h"
#include "listform/FormRegistry.h"
#include "listform/FormWindow.h"
#include "windows/MasterLists.h"

namespace vt {

// The factories capture nothing and keep no pointer to the window they make, so whoever asks for a
// form must take ownership of it. A name not registered here has no factory from this function.
void registerForms() {
  registerForm("FichaEmpresa", [](Workspace& ws, Request r) { return new FormWindow(ws, fichaEmpresa(), r); });
  registerForm("FichaAliasEmpresa",
               [](Workspace& ws, Request r) { return new FormWindow(ws, fichaAliasEmpresa(), r); });
  registerForm("FichaDeclaracion", [](Workspace& ws, Request r) { return new FichaDeclaracion(ws, r); });
  registerForm("FichaDeclaraTra", [](Workspace& ws, Request r) { return new FichaDeclaraTra(ws, r); });
  registerForm("FichaPaises", [](Workspace& ws, Request r) { return new CodeForm(ws, fichaPaises(), r); });
  registerForm("FichaCategorias", [](Workspace& ws, Request r) { return new CodeForm(ws, fichaCategorias(), r); });
  registerForm("FichaCausaBaja", [](Workspace& ws, Request r) { return new CodeForm(ws, fichaCausaBaja(), r); });
  registerForm("FichaTrabajadores", [](Workspace& ws, Request r) { return new FichaTrabajadores(ws, r); });
  registerForm("FichaTrabEmpre", [](Workspace& ws, Request r) { return new FichaTrabEmpre(ws, r); });
  // Every declaration, for the test that checks the names they use.
  for (const FormDecl* d : {&fichaEmpresa(), &fichaAliasEmpresa(), &fichaPaises(), &fichaCategorias(),
                            &fichaCausaBaja(), &fichaDeclaracionDecl(), &fichaDeclaraTraDecl(),
                            &fichaTrabajadores(), &fichaTrabEmpre()})
    registerDeclaration(*d);
  // The loop holds addresses, so each accessor must return an object that outlives the call, as a
  // function's static does. A new list has to be added here for its names to be checked.
  for (const ListDecl* d : {&browseEmpresa(), &browseAliasEmpresa(), &browseTrabajadores(), &browsePaises(),
                            &browseCategorias(), &browseCausaBaja(), &mantenimientoPaises(),
                            &mantenimientoCategorias(), &mantenimientoCausaBaja(), &browseDeclaraTra()})
    registerDeclaration(*d);
}

}  // namespace vt
