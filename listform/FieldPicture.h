#pragma once

#include <QString>

#include "data/Layouts.h"

namespace vt {

// The display picture a field is shown with where its list or form names
// none, from the field's kind and width: a text its width ("@s14"); a code
// or count a whole number in 6 positions ("@n6"), a 32-bit count signed in
// 14 ("@n-14"); a date "@d6"; a month "@d14"; an amount signed with two
// decimals, wide enough for the largest amount the declaration file
// carries ("@n-13.2").
QString defaultPicture(const FieldDef& f);

}  // namespace vt
