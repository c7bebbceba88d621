/*
 * Starts from the range of the field's storage type and then only narrows it, so the later rules
 * can never widen an earlier one. A byte code in a code file, for instance, ends up as 1 to 255
 * unless the file limits are tighter.
 */
#include "listform/EntryLimits.h"

#include <algorithm>
#include <cstring>

#include "data/FileLimits.h"

namespace vt {

std::optional<EntryLimit> entryLimit(Label l, const FieldDef& f, bool signAllowed) {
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
  const Label m = labelDef(l).main;
  // Compared by address: `f` must be the layout's own field, not a copy.
  const bool codeOfACodeFile = (m == Label::Paises || m == Label::Categorias || m == Label::CausalBaja) &&
                               &f == &labelDef(l).field(0);
  if (codeOfACodeFile) r.low = std::max(r.low, 1.0);
  if (!signAllowed) r.low = std::max(r.low, 0.0);
  return r;
}

}  // namespace vt
