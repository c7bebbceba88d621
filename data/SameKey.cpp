#include "data/SameKey.h"

namespace vt {

bool sameKeyValue(Label l, KeyNo key, const char* a, const char* b) {
  const LabelDef& d = labelDef(l);
  for (int c : d.key(key).components) {
    const FieldDef& f = d.field(c);
    if (f.type == FieldType::String) {
      if (!sameKeyText(fieldText(a, f), fieldText(b, f))) return false;
    } else if (f.type == FieldType::Real) {
      if (fieldReal(a, f) != fieldReal(b, f)) return false;
    } else if (fieldInt(a, f) != fieldInt(b, f)) {
      return false;
    }
  }
  return true;
}

}  // namespace vt
