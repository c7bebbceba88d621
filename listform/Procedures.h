#pragma once

#include <QString>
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

// A procedure of which one window exists at a time: while a window named
// `windowName` is open, starting it again brings that window to the front
// (restored when it was minimized) and drops the new workspace; otherwise
// `open` runs.
Procedure singleWindow(const char* windowName, Procedure open);

// Brings the open window of the program with that object name to the
// front, restoring it when minimized: a child window of the frame, or, with
// no frame (tests), a window of its own. False when none is open.
bool bringToFront(const QString& windowName);

}  // namespace vt
