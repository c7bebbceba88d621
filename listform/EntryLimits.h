#pragma once

#include <optional>

#include "data/Layouts.h"

namespace vt {

// The smallest and largest value an entry may store in a number field.
struct EntryLimit {
  double low;
  double high;
  bool whole;  // the field holds whole numbers only
};

// What an entry may store in field `f` of `l`: the range of the field's
// storage type, narrowed, for the fields the declaration file carries, to
// what the file can hold. Nothing for a text field.
std::optional<EntryLimit> entryLimit(Label l, const FieldDef& f);

}  // namespace vt
