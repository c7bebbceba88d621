#pragma once

#include "data/Layouts.h"

namespace vt {

// True when two records of `l` hold the same value of `key`, as the key's
// index compares them: text components folded (sameKeyText), numbers
// equal.
bool sameKeyValue(Label l, KeyNo key, const char* a, const char* b);

}  // namespace vt
