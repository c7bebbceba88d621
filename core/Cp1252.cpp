/*
 * Converts between Windows-1252 bytes and UTF-16 text, with one table of 32 entries behind both
 * directions. Decoding indexes the table by byte and encoding searches it by character, so a
 * changed entry changes both ways together.
 */
#include "core/Cp1252.h"

#include <array>

namespace vt {
namespace {

// Unicode code points of bytes 0x80..0x9F; the rest equal their byte value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString fromCp1252(std::string_view bytes) {
  QString out;
  out.resize(qsizetype(bytes.size()));
  QChar* d = out.data();
  for (unsigned char c : bytes) {
    *d++ = (c >= 0x80 && c < 0xA0) ? QChar(kHigh[c - 0x80]) : QChar(c);
  }
  return out;
}

int cp1252Byte(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return int(ch);
  // The euro sign, 0x20AC, is found at index 0 and gives 0x80; 0x85 is in neither the direct
  // ranges nor the table and gives -1.
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == ch) return 0x80 + i;
  }
  return -1;
}

std::optional<std::string> toCp1252(QStringView text) {
  std::string out;
  out.reserve(size_t(text.size()));
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      out.push_back(char(u));
      continue;
    }
    // The halves of a surrogate pair are looked up singly and neither is in the table, so
    // characters beyond 0xFFFF are refused.
    const int b = cp1252Byte(u);
    if (b < 0) return std::nullopt;
    out.push_back(char(b));
  }
  return out;
}

}  // namespace vt
