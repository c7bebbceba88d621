#include "Program.h"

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
  registerProcedure("Importar", [](std::unique_ptr<Workspace> ws) { openChild(new Importar(std::move(ws)), nullptr); });
  registerProcedure("ImportarPlanilla",
                    [](std::unique_ptr<Workspace> ws) { openChild(new ImportarPlanilla(std::move(ws)), nullptr); });
}

}  // namespace vt
