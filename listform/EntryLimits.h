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
// what the file can hold, and for the code of a code file (a country, a
// category, a cause of leaving) to 1 and up, since 0 means "no code" in
// every file that refers to one. With `signAllowed` false (a picture that
// takes no sign) nothing below 0. Nothing for a text field. Zero, the
// empty value, is left to the form's own checks ("Debe Indicar ...").
// The form that refuses a value says this range, so the range said is the
// range accepted.
std::optional<EntryLimit> entryLimit(Label l, const FieldDef& f, bool signAllowed = true);

}  // namespace vt
