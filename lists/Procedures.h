#pragma once

#include <functional>
#include <memory>

namespace vt {

class Workspace;

// The procedures the frame's menu starts, by name ("BrowseEmpresa",
// "Importar", ...). Each is started on a new workspace of its own, which the
// procedure keeps for as long as its window lives. The program registers
// what it has at start-up; a menu entry whose procedure is not registered
// says that its window is not available yet.
using Procedure = std::function<void(std::unique_ptr<Workspace>)>;

void registerProcedure(const char* name, Procedure p);
bool hasProcedure(const char* name);
// Starts the procedure on `ws`; false when none is registered by that name.
bool startProcedure(const char* name, std::unique_ptr<Workspace> ws);

}  // namespace vt
