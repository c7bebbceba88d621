#pragma once

#include <utility>
#include <vector>

#include "Layouts.h"

namespace vt {

enum class ControlKind {
  Entry,    // an entry bound to a field, through its picture
  Display,  // a read-only entry bound to a field
  Check,    // a check box bound to a whole-number field (0/1)
  Combo,    // a drop-down list of values of a field
  Options,  // an option group: one radio button per value of a field
  Lookup,   // a button that opens a look-up (icon only when prompt is empty)
  Button,   // another button of the form's own
};

// One control of a form, in window order. Entries, displays, check boxes
// and drop-downs are bound to a field of a label (the form's own file or a
// related one). A look-up button shares the row of the control before it.
struct ControlDecl {
  ControlKind kind;
  const char* prompt;   // prompt or button text; may be empty
  const char* name;     // object name: "EMP:BPS", "BUTTON6"
  Label label = Label::Empresa;
  const char* field = nullptr;  // without prefix
  const char* picture = nullptr;
  std::vector<std::pair<int, const char*>> items = {};  // values and texts of a number field
  const char* tip = nullptr;
  // Values and texts of a text field (a drop-down or option group over text).
  std::vector<std::pair<const char*, const char*>> textItems = {};
  int perColumn = 0;  // option group: radio buttons per column (0: one column)
};

struct FormTab {
  const char* caption;
  std::vector<ControlDecl> controls;
};

// An update form, as data: the generic form reads it.
struct FormDecl {
  const char* name;       // procedure: "FichaEmpresa"
  const char* procedure;  // name for messages
  const char* title;
  Label label;            // the primary file
  std::vector<FormTab> tabs;
  int width = 250;        // designed size in dialog units
  int height = 160;
};

}  // namespace vt
