/*
 * Resolves a control's name and picture from its declaration and the label definitions, holding no
 * state.
 */
#include "listform/FormDecl.h"

#include "listform/FieldPicture.h"

namespace vt {

QString controlName(const ControlDecl& c) {
  if (c.name) return QString::fromLatin1(c.name);
  if (!c.field) return {};
  return QString::fromLatin1(labelDef(c.label).prefix) + u':' + QString::fromLatin1(c.field);
}

QString controlPicture(const ControlDecl& c) {
  if (c.picture) return QString::fromLatin1(c.picture);
  if (!c.field) return {};
  const LabelDef& d = labelDef(c.label);
  const int i = d.fieldIndex(c.field);
  // A field the label lacks has index -1 and gets an empty picture.
  return i < 0 ? QString() : defaultPicture(d.field(i));
}

}  // namespace vt
