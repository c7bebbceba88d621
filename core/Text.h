#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Cp1252.h"

namespace vt {

// A text field of a record: exactly N bytes of Windows-1252, padded on the
// right with blanks. Storing a longer value keeps its first N characters.
// Comparisons and emptiness ignore trailing blanks, so a field of blanks is
// empty. The struct is exactly N bytes, so records keep their stored layout.
template <std::size_t N>
struct Text {
  std::array<char, N> bytes;

  Text() { bytes.fill(' '); }
  Text(std::string_view cp1252) { assign(cp1252); }
  Text(const char* cp1252) { assign(std::string_view(cp1252)); }

  static constexpr std::size_t size() { return N; }

  // Stores Windows-1252 bytes (ASCII literals are Windows-1252 too).
  void assign(std::string_view cp1252) {
    const std::size_t n = cp1252.size() < N ? cp1252.size() : N;
    std::memcpy(bytes.data(), cp1252.data(), n);
    std::memset(bytes.data() + n, ' ', N - n);
  }
  Text& operator=(std::string_view cp1252) {
    assign(cp1252);
    return *this;
  }
  Text& operator=(const char* cp1252) {
    assign(std::string_view(cp1252));
    return *this;
  }

  // Stores screen text. Returns false, leaving the field unchanged, when a
  // character has no Windows-1252 form.
  bool setText(QStringView text) {
    auto enc = toCp1252(text);
    if (!enc) return false;
    assign(*enc);
    return true;
  }

  void clear() { bytes.fill(' '); }

  // The value without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return std::string_view(bytes.data(), n);
  }
  std::string_view view() const { return std::string_view(bytes.data(), N); }
  std::string str() const { return std::string(trimmed()); }
  bool isEmpty() const { return trimmed().empty(); }

  // Screen text without trailing blanks.
  QString toQString() const { return fromCp1252(trimmed()); }
  QByteArray toUtf8() const { return toQString().toUtf8(); }

  template <std::size_t M>
  bool operator==(const Text<M>& o) const {
    return trimmed() == o.trimmed();
  }
  bool operator==(std::string_view s) const {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return trimmed() == s.substr(0, n);
  }
  bool operator==(const char* s) const { return *this == std::string_view(s); }
};

// Key texts compare as the keys of both engines compare them (SQLite's
// NOCASE): the letters a-z as A-Z, every other byte by its code, so that
// accented letters stay apart and sort after Z. The one folding of the
// program: every comparison of key texts outside the engine goes through it.
constexpr char foldKeyChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A key text folded, trailing blanks removed: two texts are the same key
// value when their folded forms are equal.
std::string foldedKey(std::string_view text);

// True when two key texts are the same key value: folded alike, trailing
// blanks ignored.
bool sameKeyText(std::string_view a, std::string_view b);

template <std::size_t N, std::size_t M>
bool sameKey(const Text<N>& a, const Text<M>& b) {
  return sameKeyText(a.view(), b.view());
}

// Trailing blanks removed from a byte string.
inline std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Leading and trailing blanks removed.
inline std::string_view trim(std::string_view s) {
  s = rtrim(s);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace vt
