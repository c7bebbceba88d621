/*
 * Answers small questions about a list declaration: the name of a button role, whether a role has
 * a button, and the picture of a column.
 */
#include "listform/ListDecl.h"

#include "listform/FieldPicture.h"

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

QString columnPicture(const ListDecl& d, const ColumnDecl& c) {
  if (c.picture) return QString::fromLatin1(c.picture);
  if (!c.field) return {};
  // A join index outside the list's joins falls back to the listed label; a field name not found
  // there gives an empty picture.
  const LabelDef& l = labelDef(c.join >= 0 && c.join < int(d.joins.size()) ? d.joins[size_t(c.join)].label : d.label);
  const int i = l.fieldIndex(c.field);
  return i < 0 ? QString() : defaultPicture(l.field(i));
}

}  // namespace vt
