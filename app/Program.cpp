#include "app/Program.h"

#include "windows/BrowseDeclaracion.h"
#include "windows/CodeLists.h"
#include "windows/CopiaSeguridad.h"
#include "listform/DeclCheck.h"
#include "windows/Forms.h"
#include "desk/Hosting.h"
#include "windows/Importar.h"
#include "windows/ImportarPlanilla.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "windows/RestaurarCopia.h"
#include "listform/Procedures.h"
#include "data/Workspace.h"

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
  registerProcedure("CopiaSeguridad",
                    [](std::unique_ptr<Workspace> ws) { openChild(new CopiaSeguridad(std::move(ws)), nullptr); });
  registerProcedure("RestaurarCopia",
                    [](std::unique_ptr<Workspace> ws) { openChild(new RestaurarCopia(std::move(ws)), nullptr); });
  registerProcedure("ImportarPlanilla",
                    [](std::unique_ptr<Workspace> ws) { openChild(new ImportarPlanilla(std::move(ws)), nullptr); });
}

}  // namespace vt
