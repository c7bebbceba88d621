#pragma once

#include <optional>
#include <vector>

#include "listform/FormRegistry.h"
#include "listform/Procedures.h"

namespace vt {

struct FormDecl;
struct ListDecl;

// Where a window is started from in the frame's menu.
struct MenuEntry {
  const char* menu;      // the menu's object name: "MANTENIMIENTO"
  const char* caption;   // the entry: "&Empresas"
  const char* name;      // its object name: "BROWSEEMPRESA"
  const char* help = ""; // its status text
  // A separator line before the entry, by its object name: "SEPARATOR2".
  const char* separatorBefore = nullptr;
};

// One window of the program, as the table of windows holds it: what it is
// (an update form, a list, or a window of its own that only `start`
// opens), how it is made and started, and where the menu has it.
struct ProgramWindow {
  // The procedure's name; none: the name of its form or list.
  const char* name = nullptr;
  // An update form, and its class when it has rules of its own (none: the
  // generic form).
  const FormDecl& (*form)() = nullptr;
  FormFactory make = {};
  // A list (its export is part of its declaration).
  const ListDecl& (*list)() = nullptr;
  // What the menu starts, on a workspace of its own; none for a list: the
  // list, opened from the menu. `single`: one window at a time, a second
  // start brings it to the front.
  Procedure start = {};
  bool single = false;
  std::optional<MenuEntry> menu = {};

  const char* procedure() const;
};

// Every window of the program, the menu's in menu order. The registries
// (forms, menu procedures) and the frame's menu are filled from it, and
// the declarations test runs it whole.
const std::vector<ProgramWindow>& programWindows();

// Registers every window of the table; calling it again does no harm.
void registerWindows();

// A form of class `F` (a FormWindow with a constructor (Workspace&, Request)).
template <class F> FormFactory formClass() {
  return [](Workspace& ws, Request r) -> FormWindow* { return new F(ws, r); };
}

}  // namespace vt
