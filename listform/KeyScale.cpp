/*
 * Maps the values of one key field onto a line of doubles, so that a record can be placed between
 * two others and a place turned back into a field value. KeyScale::of() fixes the field, the two
 * ends and, for text, the shared prefix, the digit mode and the number of places. fraction() and
 * set() then interpolate in opposite directions between those ends. textValue() reads the prefix,
 * mode and places, so of() has to set them before it converts the ends.
 */
#include "listform/KeyScale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Cp1252.h"

namespace vt {
namespace {

// One more than the highest rank, 41, since 0 also takes a place. Eight places in this base stay
// below 2^53, so a double holds them exactly.
constexpr int kBase = 42;

double number(const FieldDef& f, const char* rec) {
  return f.type == FieldType::Real ? fieldReal(rec, f) : double(fieldInt(rec, f));
}

QString folded(const char* rec, const FieldDef& f) { return fromCp1252(foldedKey(fieldText(rec, f))); }

std::string cp1252Of(QChar c) {
  const auto enc = toCp1252(QString(c));
  return enc && !enc->empty() ? *enc : std::string(1, '?');
}

// The alphabet: 0 is the end of the text.
int rank(char16_t u) {
  if (u < '0') return 1;
  if (u <= '9') return 2 + (u - '0');
  if (u < 'A') return 12;
  if (u <= 'Z') return 13 + (u - 'A');
  if (u < 'a') return 39;
  if (u < 0x80) return 40;
  return 41;
}

// Gives back a character whose rank is r, for r from 1 to 41, as a Windows-1252 byte.
char glyph(int r) {
  if (r <= 1) return ' ';
  if (r <= 11) return char('0' + r - 2);
  if (r == 12) return ':';
  if (r <= 38) return char('A' + r - 13);
  if (r == 39) return '[';
  if (r == 40) return '{';
  return char(0xA0);
}

}  // namespace

std::optional<KeyScale> KeyScale::of(const FieldDef& f, const char* lo, const char* hi) {
  KeyScale s;
  s.m_field = &f;
  if (f.type != FieldType::String) {
    s.m_lo = number(f, lo);
    s.m_hi = number(f, hi);
    if (s.m_hi <= s.m_lo) return std::nullopt;
    return s;
  }
  const QString a = folded(lo, f), b = folded(hi, f);
  int p = 0;
  while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
  // Unequal texts can still get equal values, when they differ only past the counted places; the
  // check after the conversion rejects those.
  if (p == a.size() && p == b.size()) return std::nullopt;
  s.m_prefix = a.left(p);
  const auto digits = [p](const QString& t) {
    for (int i = p; i < t.size(); ++i)
      if (!t[i].isDigit() || t[i].unicode() > '9') return false;
    return true;
  };
  s.m_digits = digits(a) && digits(b);
  // Ends "F0098" and "F0120" share "F0" and leave three digit places, valued 98 and 120. Fifteen
  // digits are the limit that a double keeps exact.
  s.m_places = s.m_digits ? std::min<int>(15, int(std::max(a.size(), b.size())) - p) : 8;
  s.m_lo = s.textValue(a);
  s.m_hi = s.textValue(b);
  if (s.m_hi <= s.m_lo) return std::nullopt;
  return s;
}

double KeyScale::fraction(const char* rec) const {
  const double v = m_field->type == FieldType::String ? textValue(folded(rec, *m_field)) : number(*m_field, rec);
  return (v - m_lo) / (m_hi - m_lo);
}

void KeyScale::set(char* rec, double fraction) const {
  const double v = m_lo + fraction * (m_hi - m_lo);
  if (m_field->type == FieldType::Real) return setFieldReal(rec, *m_field, v);
  // Rounds toward the low end, also below zero, where a plain cast would round up.
  if (m_field->type != FieldType::String) return setFieldInt(rec, *m_field, int64_t(std::floor(v)));
  std::string out;
  for (QChar c : m_prefix) out += cp1252Of(c);
  const int base = m_digits ? 10 : kBase;
  std::vector<int> places(static_cast<size_t>(m_places));
  double rest = std::floor(v);
  // Peels the places off from the last to the first: 109 gives 9, then 0, then 1.
  for (int i = m_places - 1; i >= 0; --i) {
    places[size_t(i)] = int(std::fmod(rest, base));
    rest = std::floor(rest / base);
  }
  for (int d : places) {
    // Digits keep their leading zeros, so 98 in three places is written "098".
    if (m_digits) {
      out += char('0' + d);
      continue;
    }
    if (d == 0) break;
    out += glyph(d);
  }
  if (out.size() > m_field->width) out.resize(m_field->width);
  setFieldText(rec, *m_field, out);
}

double KeyScale::textValue(const QString& t) const {
  // Outside the prefix the ends share: below or above every value.
  for (int i = 0; i < m_prefix.size(); ++i) {
    if (i >= t.size() || t[i] < m_prefix[i]) return m_lo;
    if (t[i] > m_prefix[i]) return m_hi;
  }
  double v = 0;
  // Once set, it stands for all remaining places: with three digit places, "1A5" counts as 199 and
  // "1" as 100.
  int fill = -1;
  for (int j = 0; j < m_places; ++j) {
    const int at = int(m_prefix.size()) + j;
    int d;
    if (fill >= 0) {
      d = fill;
    } else if (at >= t.size()) {
      fill = d = 0;
    } else if (m_digits) {
      const char16_t u = t[at].unicode();
      if (u < '0') fill = d = 0;
      else if (u > '9') fill = d = 9;
      else d = u - '0';
    } else {
      d = rank(t[at].unicode());
    }
    v = v * (m_digits ? 10 : kBase) + d;
  }
  return v;
}

void setHighest(char* rec, const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: setFieldInt(rec, f, 0xFF); break;
    case FieldType::UShort: setFieldInt(rec, f, 0xFFFF); break;
    case FieldType::Long: setFieldInt(rec, f, std::numeric_limits<int32_t>::max()); break;
    case FieldType::Real: setFieldReal(rec, f, std::numeric_limits<double>::max()); break;
    // The trade mark sign: of every Windows-1252 character, the highest code.
    case FieldType::String: setFieldText(rec, f, std::string(f.width, '\x99')); break;
  }
}

}  // namespace vt
