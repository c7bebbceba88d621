/*
 * Compares two records by the components of one key, or turns those components into a string for
 * hashing; both go through the key in component order and treat each value by its field's type.
 */
#include "data/SameKey.h"

#include <charconv>

#include "core/Text.h"

namespace vt {

bool sameKeyValue(Label l, KeyNo key, const char* a, const char* b) {
  const LabelDef& d = labelDef(l);
  return sameKeyValue(d, d.key(key), a, b);
}

bool sameKeyValue(const LabelDef& d, const KeyDef& k, const char* a, const char* b) {
  for (int c : k.components) {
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
  // Each component as its length, ':' and its value, appended in place
  // (a look-up of many records makes one for each).
  std::string key;
  key.reserve(64);
  std::string v;
  char digits[24];
  for (int c : k.components) {
    const FieldDef& f = d.field(c);
    if (f.type == FieldType::String) {
      v = foldedKey(fieldText(record, f));
    } else if (f.type == FieldType::Real) {
      // Negative zero equals 0.0 in sameKeyValue but has different bytes, so either zero is
      // written as 0.0.
      const double x = fieldReal(record, f) == 0 ? 0.0 : fieldReal(record, f);
      v.assign(reinterpret_cast<const char*>(&x), sizeof x);
    } else {
      const auto r = std::to_chars(digits, digits + sizeof digits, fieldInt(record, f));
      v.assign(digits, r.ptr);
    }
    // The length keeps neighbouring values apart: folded texts ab and c give 2:ab1:c, while a and
    // bc give 1:a2:bc. An integer's digits are already in v, so the buffer is free again.
    const auto n = std::to_chars(digits, digits + sizeof digits, v.size());
    key.append(digits, n.ptr);
    key += ':';
    key += v;
  }
  return key;
}

}  // namespace vt
