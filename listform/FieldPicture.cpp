/*
 * Picks a default picture by the field's kind; the width matters only for texts, and the storage
 * type only for codes and counts, which share a case.
 */
#include "listform/FieldPicture.h"

namespace vt {

QString defaultPicture(const FieldDef& f) {
  switch (f.kind) {
    case FieldKind::Text: return QStringLiteral("@s%1").arg(f.width);
    case FieldKind::Code:
    case FieldKind::Count: return f.type == FieldType::Long ? QStringLiteral("@n-14") : QStringLiteral("@n6");
    case FieldKind::Date: return QStringLiteral("@d6");
    case FieldKind::Month: return QStringLiteral("@d14");
    case FieldKind::Amount: return QStringLiteral("@n-13.2");
  }
  return {};
}

}  // namespace vt
