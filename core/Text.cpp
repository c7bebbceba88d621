/*
 * Trims trailing blanks before folding byte by byte, so "ab  " becomes "AB"; two keys are compared
 * in place, without building folded copies.
 */
#include "core/Text.h"

namespace vt {

std::string foldedKey(std::string_view text) {
  text = rtrim(text);
  std::string out(text.size(), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = foldKeyChar(text[i]);
  return out;
}

bool sameKeyText(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldKeyChar(a[i]) != foldKeyChar(b[i])) return false;
  return true;
}

}  // namespace vt
