/*
 * Keeps one process-wide table of callables by name and runs the requested one, handing it the
 * workspace. A callable wrapped by singleWindow tries bringToFront first and runs the inner one
 * only when no open window is found. The match is on the Qt object name, so the window opened must
 * carry the name given to the wrapper.
 */
#include "listform/Procedures.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <map>
#include <string>

#include "desk/Fitting.h"
#include "desk/Hosting.h"
#include "desk/Window.h"
#include "data/Workspace.h"

namespace vt {
namespace {

// Built on first call, so registering during static initialisation works in any order.
std::map<std::string, Procedure>& registry() {
  static std::map<std::string, Procedure> r;
  return r;
}

}  // namespace

void registerProcedure(const char* name, Procedure p) { registry()[name] = std::move(p); }

bool hasProcedure(const char* name) { return registry().count(name) > 0; }

bool startProcedure(const char* name, std::unique_ptr<Workspace> ws) {
  auto it = registry().find(name);
  if (it == registry().end()) return false;
  it->second(std::move(ws));
  return true;
}

Procedure singleWindow(const char* windowName, Procedure open) {
  return [name = QString::fromLatin1(windowName), open = std::move(open)](std::unique_ptr<Workspace> ws) {
    if (bringToFront(name)) return;
    open(std::move(ws));
  };
}

bool bringToFront(const QString& windowName) {
  if (QMdiArea* area = frameArea()) {
    for (QMdiSubWindow* s : area->subWindowList()) {
      QWidget* w = heldWindow(s);
      if (!w || w->objectName() != windowName) continue;
      // A finished window that is still listed does not count as open.
      if (auto* win = qobject_cast<Window*>(w); win && win->hasFinished()) continue;
      if (s->isMinimized()) s->showNormal();
      area->setActiveSubWindow(s);
      s->raise();
      return true;
    }
    // With a frame present, top-level windows are not searched.
    return false;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* win = qobject_cast<Window*>(w);
    if (!win || win->objectName() != windowName || !win->isVisible() || win->hasFinished()) continue;
    if (win->isMinimized()) win->showNormal();
    win->raise();
    win->activateWindow();
    return true;
  }
  return false;
}

}  // namespace vt
