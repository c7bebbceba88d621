#pragma once

#include <string>

#include "data/Layouts.h"

namespace vt {

// True when two records of `l` hold the same value of `key`, as the key's
// index compares them: text components folded (sameKeyText), numbers
// equal.
bool sameKeyValue(Label l, KeyNo key, const char* a, const char* b);
bool sameKeyValue(const LabelDef& d, const KeyDef& k, const char* a, const char* b);

// The value of key `k` of a record of `d` as one string, the same for two
// records exactly when sameKeyValue says they hold the same value: texts
// folded, trailing blanks removed, each value with its length. For finding
// records by their key in a hash.
std::string keyValueText(const LabelDef& d, const KeyDef& k, const char* record);

}  // namespace vt
