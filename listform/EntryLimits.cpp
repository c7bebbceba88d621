#include "listform/EntryLimits.h"

#include <algorithm>
#include <cstring>

#include "data/FileLimits.h"

namespace vt {

std::optional<EntryLimit> entryLimit(Label l, const FieldDef& f) {
  EntryLimit r{0, 0, true};
  switch (f.type) {
    case FieldType::String: return std::nullopt;
    case FieldType::Byte: r = {0, 255, true}; break;
    case FieldType::UShort: r = {0, 65535, true}; break;
    case FieldType::Long: r = {-2147483648.0, 2147483647.0, true}; break;
    case FieldType::Real: r = {-1e300, 1e300, false}; break;
  }
  if (const auto x = fileLimit(l, f.name)) {
    r.low = std::max(r.low, x->min);
    r.high = std::min(r.high, x->max);
  }
  return r;
}

}  // namespace vt
