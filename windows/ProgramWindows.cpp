/*
 * Holds one table of the program's windows and registers forms and startable procedures from it.
 * programWindows builds the table on first use; registerWindows walks it, giving forms to
 * registerForm and rows with a menu entry or a start function to registerProcedure. Small
 * templates turn a window class, an import kind or a form declaration into the function a row
 * stores, so no window is made until that function runs.
 */
#include "windows/ProgramWindows.h"

#include "desk/Hosting.h"
#include "listform/FormDecl.h"
#include "listform/ListWindow.h"
#include "windows/BrowseDeclaracion.h"
#include "windows/CodeForms.h"
#include "windows/CodeLists.h"
#include "windows/CopiaSeguridad.h"
#include "windows/DeclararMes.h"
#include "windows/FichaDeclaraTra.h"
#include "windows/FichaDeclaracion.h"
#include "windows/FichaEmpresa.h"
#include "windows/FichaTrabEmpre.h"
#include "windows/FichaTrabajadores.h"
#include "windows/Importar.h"
#include "windows/ImportarArchivo.h"
#include "windows/ImportarPlanilla.h"
#include "windows/MasterLists.h"
#include "windows/RestaurarCopia.h"

namespace vt {
namespace {

// A window of its own (neither list nor form), opened from the menu on the
// workspace it is started on.
template <class W> Procedure windowOfItsOwn() {
  // The new window takes over the workspace, so each start needs one of its own.
  return [](std::unique_ptr<Workspace> ws) { openChild(new W(std::move(ws)), nullptr); };
}

// "Importar Empresas" or "Importar Trabajadores".
template <ImportarArchivo::Kind K> Procedure importarArchivo() {
  // K is a template argument, so the lambda captures nothing and each kind gets its own function.
  return [](std::unique_ptr<Workspace> ws) { openChild(new ImportarArchivo(K, std::move(ws)), nullptr); };
}

// The form of a code file, with its checks.
template <const FormDecl& (*D)()> FormFactory codeForm() {
  // D is called when the form is opened, not when the table is built.
  return [](Workspace& ws, Request r) -> FormWindow* { return new CodeForm(ws, D(), r); };
}

}  // namespace

// An explicit name wins, then the list's, then the form's. The row for Importar answers
// "Importar"; the row for browseEmpresa has no name and answers with its list's declared name. The
// menu entry's object name is a separate field and is not consulted. A row with none of the three
// gives an empty string.
const char* ProgramWindow::procedure() const {
  if (name) return name;
  if (list) return list().name;
  if (form) return form().name;
  return "";
}

const std::vector<ProgramWindow>& programWindows() {
  // Built once and kept until the program ends, so the returned reference stays valid. Rows hold
  // the declaration functions, not their results, so building the table calls none of them.
  // Designated initializers must follow the member order of ProgramWindow: list before start,
  // single and menu.
  static const std::vector<ProgramWindow> table = {
      // The menu's windows, in menu order.
      {.list = browseDeclaracion,
       .single = true,
       .menu = MenuEntry{"BROWSEMENU", "Declaraciones mensuales", "BROWSEDECLARACION",
                         "Browse Declaraciones mensuales"}},
      {.name = "DeclararMes",
       .start = windowOfItsOwn<DeclararMes>(),
       .menu = MenuEntry{"BROWSEMENU", "Declarar Mes", "DECLARARMES", "Declara el mes de cada planilla de una carpeta"}},
      {.list = browseEmpresa,
       .menu = MenuEntry{"MANTENIMIENTO", "Empresas", "BROWSEEMPRESA", "Browse Regsitro de la Empresa"}},
      {.list = browseTrabajadores,
       .menu = MenuEntry{"MANTENIMIENTO", "Trabajadores", "BROWSETRABAJADORES", "Browse Tabla de Trabajadores",
                         "SEPARATOR2"}},
      {.list = mantenimientoPaises,
       .menu = MenuEntry{"MANTENIMIENTO", "Paises", "MANTPAISES", "Mantenimiento de la Tabla de Paises",
                         "SEPARATOR3"}},
      {.list = mantenimientoCategorias,
       .menu = MenuEntry{"MANTENIMIENTO", "Categorias", "MANTCATEGORIAS", "Mantenimiento de la Tabla de Categorias"}},
      {.list = mantenimientoCausaBaja,
       .menu = MenuEntry{"MANTENIMIENTO", "Causales de Baja", "MANTCAUSABAJA",
                         "Mantenimiento de la Tabla de Causales de Baja"}},
      {.name = "Importar", .start = windowOfItsOwn<Importar>(), .menu = MenuEntry{"UTILES", "Importar", "UTILESIMPORTAR"}},
      {.name = "ImportarPlanilla",
       .start = windowOfItsOwn<ImportarPlanilla>(),
       .menu = MenuEntry{"UTILES", "Importar Planilla", "UTILESIMPORTARPLANILLA"}},
      {.name = "ImportarEmpresas",
       .start = importarArchivo<ImportarArchivo::Kind::Empresas>(),
       .menu = MenuEntry{"UTILES", "Importar Empresas", "UTILESIMPORTAREMPRESAS"}},
      {.name = "ImportarTrabajadores",
       .start = importarArchivo<ImportarArchivo::Kind::Trabajadores>(),
       .menu = MenuEntry{"UTILES", "Importar Trabajadores", "UTILESIMPORTARTRABAJADORES"}},
      {.name = "CopiaSeguridad",
       .start = windowOfItsOwn<CopiaSeguridad>(),
       .menu = MenuEntry{"UTILES", "Copia de Seguridad", "UTILESCOPIASEGURIDAD",
                         "Guardar una copia de seguridad de todos los datos", "SEPARATORCOPIAS"}},
      {.name = "RestaurarCopia",
       .start = windowOfItsOwn<RestaurarCopia>(),
       .menu = MenuEntry{"UTILES", "Restaurar Copia", "UTILESRESTAURARCOPIA", "Restaurar una copia de seguridad"}},

      // The lists the forms open: look-ups and lists inside a form.
      {.list = browseAliasEmpresa},
      {.list = browsePaises},
      {.list = browseCategorias},
      {.list = browseCausaBaja},
      {.list = browseDeclaraTra},
      {.list = browseTrabEmpre},

      // The update forms.
      {.form = fichaDeclaracionDecl, .make = formClass<FichaDeclaracion>()},
      {.form = fichaDeclaraTraDecl, .make = formClass<FichaDeclaraTra>()},
      {.form = fichaEmpresa},
      {.form = fichaAliasEmpresa},
      {.form = fichaTrabajadores, .make = formClass<FichaTrabajadores>()},
      {.form = fichaTrabEmpre, .make = formClass<FichaTrabEmpre>()},
      {.form = fichaPaises, .make = codeForm<fichaPaises>()},
      {.form = fichaCategorias, .make = codeForm<fichaCategorias>()},
      {.form = fichaCausaBaja, .make = codeForm<fichaCausaBaja>()},
  };
  return table;
}

void registerWindows() {
  for (const ProgramWindow& w : programWindows()) {
    // An empty make, as in the row for fichaEmpresa, is passed on as it is and stands for the
    // generic form.
    if (w.form) registerForm(w.form(), w.make);
    // Look-up lists and update forms carry neither, so they get no procedure.
    if (!w.menu && !w.start) continue;
    // A copy, because the table is const and the function is wrapped and moved below. For the
    // browseDeclaracion row it is empty here, becomes a function that opens the list, is wrapped
    // by singleWindow, and is registered under the list's name.
    Procedure start = w.start;
    if (!start && w.list)
      start = [list = w.list](std::unique_ptr<Workspace> ws) { openMenuList(std::move(ws), list()); };
    // Wrapped last, so that it covers the list opener made just above as well as a start given in
    // the row.
    if (w.single) start = singleWindow(w.procedure(), std::move(start));
    registerProcedure(w.procedure(), std::move(start));
  }
}

}  // namespace vt
