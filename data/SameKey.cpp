/*
 * Compares records by key, either pairwise with an exit at the first differing component, or
 * through one string per record for hashing.
 */
#include "data/SameKey.h"

#include "core/Text.h"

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

std::string keyValueText(const LabelDef& d, const KeyDef& k, const char* record) {
  std::string key;
  for (int c : k.components) {
    const FieldDef& f = d.field(c);
    std::string v;
    if (f.type == FieldType::String) {
      v = foldedKey(fieldText(record, f));
    } else if (f.type == FieldType::Real) {
      // Negative zero equals 0.0 but has other bytes, so both become 0.0 before the bytes are
      // copied.
      const double x = fieldReal(record, f) == 0 ? 0.0 : fieldReal(record, f);
      v.assign(reinterpret_cast<const char*>(&x), sizeof x);
    } else {
      v = std::to_string(fieldInt(record, f));
    }
    // The length prefix keeps component boundaries: 12 and 3 give "2:121:3", while 1 and 23 give
    // "1:12:23".
    key += std::to_string(v.size()) + ':' + v;
  }
  return key;
}

}  // namespace vt
