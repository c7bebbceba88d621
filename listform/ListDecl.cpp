#include "listform/ListDecl.h"

namespace vt {

const char* roleName(ButtonRole r) {
  switch (r) {
    case ButtonRole::Insert: return "Insert";
    case ButtonRole::Change: return "Change";
    case ButtonRole::Delete: return "Delete";
    case ButtonRole::Select: return "Select";
    case ButtonRole::Export: return "Export";
    case ButtonRole::Close: return "Close";
  }
  return "";
}

bool ListDecl::has(ButtonRole r) const {
  for (const ButtonDecl& b : buttons)
    if (b.role == r) return true;
  return false;
}

}  // namespace vt
