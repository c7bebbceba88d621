#include "Program.h"

#include "BrowseDeclaracion.h"
#include "CodeLists.h"
#include "DeclCheck.h"
#include "Forms.h"
#include "Hosting.h"
#include "Importar.h"
#include "ImportarPlanilla.h"
#include "ListWindow.h"
#include "MasterLists.h"
#include "Procedures.h"
#include "Workspace.h"

namespace vt {

void registerProgram() {
  registerForms();
  registerProcedure("BrowseEmpresa",
                    [](std::unique_ptr<Workspace> ws) { openMenuList(std::move(ws), browseEmpresa()); });
  registerProcedure("BrowseDeclaracion", openBrowseDeclaracion);
  registerDeclaration(browseDeclaracion());
  registerProcedure("BrowseTrabajadores",
                    [](std::unique_ptr<Workspace> ws) { openMenuList(std::move(ws), browseTrabajadores()); });
  registerProcedure("MantenimientoPaises",
                    [](std::unique_ptr<Workspace> ws) { openMenuList(std::move(ws), mantenimientoPaises()); });
  registerProcedure("MantenimientoCategorias",
                    [](std::unique_ptr<Workspace> ws) { openMenuList(std::move(ws), mantenimientoCategorias()); });
  registerProcedure("MantenimientoCausaBaja",
                    [](std::unique_ptr<Workspace> ws) { openMenuList(std::move(ws), mantenimientoCausaBaja()); });
  registerProcedure("Importar", [](std::unique_ptr<Workspace> ws) { openChild(new Importar(std::move(ws)), nullptr); });
  registerProcedure("ImportarPlanilla",
                    [](std::unique_ptr<Workspace> ws) { openChild(new ImportarPlanilla(std::move(ws)), nullptr); });
}

}  // namespace vt
