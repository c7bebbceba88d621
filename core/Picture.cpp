/*
 * Turns numbers, dates and text into the form a picture string asks for, and reads typed numbers
 * and dates back. Picture::parse() fills the fields that the format and parse methods then
 * consult. Numbers are rounded on their shortest decimal digits, not by binary arithmetic, so a
 * half rounds as a person reading the value expects; format() and roundTo() share roundDecimal()
 * for this, and wholeCents() repeats the rule in integers. Dates pass through as day numbers, with
 * 0 standing for an empty field in both directions.
 */
#include "core/Picture.h"

#include <algorithm>

#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/Dates.h"

namespace vt {

std::string shortestDecimal(double value) {
  // Negative zero compares equal to 0 as well, so it also gives "0".
  if (value == 0) return "0";
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest fixed form of a double: the largest has 309 digits, the
  // smallest a point and 327 places after it.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    // Cannot happen for a finite double in this buffer; if it did, the
    // shortest scientific form still reads back to the value.
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return std::string(buf, r.ptr);
  }
  std::string s(buf, r.ptr);
  // Zeros are stripped only behind a point; without this test 100 would become "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// Rounds half away from zero on the decimal digits. For 1.005 and 2 decimals the digits are "1005"
// and keep is 3, so "100" is kept, the next digit 5 rounds up to "101", and the result is 1 and
// "01". The double itself lies slightly below 1.005, so rounding its exact value would give 1.00.
// A value that is not finite counts as 0.
Decimal roundDecimal(double value, int decimals) {
  Decimal out;
  if (!std::isfinite(value)) value = 0;
  out.negative = std::signbit(value) && value != 0;
  // Shortest digits that read back to the same double, in scientific form.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view s(buf, size_t(r.ptr - buf));
  const size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  const int exp = std::atoi(std::string(s.substr(e + 1)).c_str());
  // digits d0 d1 d2 ... stand for d0.d1d2... x 10^exp; the decimal point
  // sits after `point` digits (may be <= 0 or beyond the digits).
  const int point = exp + 1;
  const int keep = point + decimals;  // digits kept before rounding
  std::string kept;
  bool roundUp = false;
  // The value is below a tenth of the last decimal place, so no digit can round it up: 0.0009 to 2
  // decimals has keep -1 and gives 0.00. With keep 0 the first digit still decides: 0.005 becomes
  // 0.01.
  if (keep < 0) {
    kept.clear();
  } else if (keep >= int(digits.size())) {
    kept = digits + std::string(size_t(keep - int(digits.size())), '0');
  } else {
    kept = digits.substr(0, size_t(keep));
    roundUp = digits[size_t(keep)] >= '5';
  }
  // `kept` holds the value x 10^decimals as a whole number of `keep` digits.
  if (kept.empty()) kept.push_back('0');
  // The carry runs leftwards through nines and may add a digit: 9.995 to 2 decimals keeps "999",
  // which turns into "000" and then "1000", read as 10.00.
  if (roundUp) {
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
    if (i < 0) kept.insert(kept.begin(), '1');
    else ++kept[size_t(i)];
  }
  // Guarantees one integer digit before the split below: "1" with 2 decimals becomes "001", thus 0
  // and "01".
  if (int(kept.size()) < decimals + 1) kept.insert(0, size_t(decimals + 1 - int(kept.size())), '0');
  out.integer = kept.substr(0, kept.size() - size_t(decimals));
  out.fraction = kept.substr(kept.size() - size_t(decimals));
  size_t nz = 0;
  while (nz + 1 < out.integer.size() && out.integer[nz] == '0') ++nz;
  out.integer.erase(0, nz);
  // A negative value that rounds to zero loses its sign, so -0.001 never shows as "-0.00".
  if (out.integer == "0" && out.fraction.find_first_not_of('0') == std::string::npos) out.negative = false;
  return out;
}

// Goes through text so that the result is the double nearest to the rounded decimal, without the
// error a division by a power of ten could add.
double roundTo(double value, int decimals) {
  const Decimal d = roundDecimal(value, decimals);
  std::string s = (d.negative ? "-" : "") + d.integer;
  if (decimals > 0) s += "." + d.fraction;
  return std::strtod(s.c_str(), nullptr);
}

int64_t wholeCents(double value) {
  if (!std::isfinite(value)) return 0;
  // Where a double no longer holds cents within a hundredth of a cent,
  // the long way, which rounds through a double as roundTo does.
  if (std::fabs(value) >= 1e13) return std::llround(roundTo(value, 2) * 100);
  // The shortest digits that read back to the value, d0.d1d2... x 10^exp,
  // rounded half up at the first digit after the cents, as roundDecimal
  // rounds them.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  uint64_t digits = 0;
  int count = 0;
  const char* c = buf;
  for (; c < r.ptr && *c != 'e'; ++c) {
    if (*c == '.') continue;
    // Shortest form has at most 17 significant digits, which fit in 64 bits.
    digits = digits * 10 + uint64_t(*c - '0');
    ++count;
  }
  int exp = 0;
  // from_chars refuses a leading '+', which to_chars writes for exponents of zero and above, so it
  // is stepped over.
  std::from_chars(c + 1 + (c + 1 < r.ptr && c[1] == '+'), r.ptr, exp);
  const int keep = exp + 1 + 2;  // digits up to the cents
  uint64_t cents = 0;
  if (keep >= count) {
    cents = digits;
    for (int i = count; i < keep; ++i) cents *= 10;
  } else if (keep >= 0) {
    uint64_t drop = 1;
    for (int i = keep + 1; i < count; ++i) drop *= 10;
    // For 2.34567 digits is 234567, count 6 and keep 3, so drop is 100 and withNext 2345; its last
    // digit 5 lifts 234 to 235 cents. When keep is negative, cents stays 0.
    const uint64_t withNext = digits / drop;  // the kept digits and the next one
    cents = withNext / 10 + (withNext % 10 >= 5 ? 1 : 0);
  }
  return value < 0 ? -int64_t(cents) : int64_t(cents);
}

// Accepts a picture only when it is consumed to its last character; each branch checks i against
// the size. The kind letter and the trailing "b" may be in either case.
std::optional<Picture> Picture::parse(QStringView p) {
  if (p.size() < 3 || p[0] != u'@') return std::nullopt;
  Picture pic;
  pic.m_text = p.toString();
  const QChar k = p[1].toLower();
  qsizetype i = 2;
  // Reads digits at i and moves past them. Returns false when there are none, which is how a
  // missing width is told from a width of 0.
  auto readInt = [&](int& out) {
    const qsizetype start = i;
    int v = 0;
    while (i < p.size() && p[i].isDigit()) v = v * 10 + p[i++].digitValue();
    out = v;
    return i > start;
  };
  if (k == u's') {
    pic.m_kind = Kind::Text;
    if (!readInt(pic.m_width) || i != p.size()) return std::nullopt;
    return pic;
  }
  if (k == u'd') {
    pic.m_kind = Kind::Date;
    if (!readInt(pic.m_dateStyle)) return std::nullopt;
    // The "b" is accepted but stored nowhere, since formatDate() already leaves a missing date
    // empty.
    if (i < p.size() && p[i].toLower() == u'b') ++i;
    if (i != p.size()) return std::nullopt;
    switch (pic.m_dateStyle) {
      // The widths are the lengths formatDate() produces: dd/mm/yy, dd/mm/yyyy and mm/yyyy.
      case 5: pic.m_width = 8; break;
      case 6: pic.m_width = 10; break;
      case 14: pic.m_width = 7; break;
      default: return std::nullopt;
    }
    return pic;
  }
  if (k != u'n') return std::nullopt;
  pic.m_kind = Kind::Number;
  for (; i < p.size(); ++i) {
    if (p[i] == u'-') pic.m_sign = true;
    else if (p[i] == u'_') pic.m_fill = Fill::Blank;
    else break;
  }
  // A leading 0 is a fill flag only if a digit follows: "@n010.2" is zero-filled with width 10 and
  // 2 decimals, while "@n0" reads as width 0 and is refused.
  if (i + 1 < p.size() && p[i] == u'0' && p[i + 1].isDigit()) {
    pic.m_fill = Fill::Zero;
    ++i;
  }
  if (!readInt(pic.m_width) || pic.m_width == 0) return std::nullopt;
  if (i < p.size() && p[i] == u'.') {
    ++i;
    if (!readInt(pic.m_decimals)) return std::nullopt;
  }
  if (i < p.size() && p[i] == u'-') {
    pic.m_sign = true;
    ++i;
  }
  if (i < p.size() && p[i].toLower() == u'b') {
    pic.m_blankZero = true;
    ++i;
  }
  if (i != p.size() || pic.m_decimals >= pic.m_width) return std::nullopt;
  return pic;
}

// For pictures fixed in the code: one that does not parse ends the process. Pictures from
// elsewhere belong in parse(), which reports failure.
Picture Picture::of(const char* picture) {
  auto p = parse(QString::fromLatin1(picture));
  if (!p) std::abort();
  return *p;
}

// m_width counts the whole output: sign, commas, point and decimals. A result that is too long is
// replaced by '#' rather than cut, so a wrong amount is never shown, and fits, if given, becomes
// false.
QString Picture::format(double value, bool* fits) const {
  if (fits) *fits = true;
  const Decimal d = roundDecimal(value, m_decimals);
  // Tested after rounding, so 0.004 with 2 decimals also comes out blank.
  const bool zero = d.integer == "0" && d.fraction.find_first_not_of('0') == std::string::npos;
  if (m_blankZero && zero) return QString(m_width, u' ');
  std::string body;
  if (m_fill == Fill::Grouped) {
    const size_t n = d.integer.size();
    for (size_t j = 0; j < n; ++j) {
      // A comma goes where a multiple of three digits remains: in 1234567 before the 2 and the 5.
      if (j > 0 && (n - j) % 3 == 0) body.push_back(',');
      body.push_back(d.integer[j]);
    }
  } else {
    body = d.integer;
  }
  if (m_decimals > 0) {
    body.push_back('.');
    body += d.fraction;
  }
  std::string out;
  if (m_fill == Fill::Zero) {
    // The sign stands before the zeros and uses one column: -5.5 with "@n-08.2" gives "-0005.50".
    const int pad = m_width - int(body.size()) - (d.negative ? 1 : 0);
    if (d.negative) out.push_back('-');
    out.append(size_t(pad > 0 ? pad : 0), '0');
    out += body;
  } else {
    if (d.negative) body.insert(body.begin(), '-');
    const int pad = m_width - int(body.size());
    out = std::string(size_t(pad > 0 ? pad : 0), ' ') + body;
  }
  if (int(out.size()) > m_width) {
    if (fits) *fits = false;
    return QString(m_width, u'#');
  }
  return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString Picture::formatDate(int32_t dayNumber) const {
  const Ymd d = splitDate(dayNumber);
  // splitDate() returns year 0 for a day number outside its range, which prints as empty like a
  // missing date.
  if (dayNumber == 0 || d.year == 0) return QString();
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  switch (m_dateStyle) {
    case 5: return two(d.day) + u'/' + two(d.month) + u'/' + two(d.year % 100);
    case 14: return two(d.month) + u'/' + QStringLiteral("%1").arg(d.year, 4, 10, QLatin1Char('0'));
    default:
      return two(d.day) + u'/' + two(d.month) + u'/' +
             QStringLiteral("%1").arg(d.year, 4, 10, QLatin1Char('0'));
  }
}

// Cuts to the width but does not pad. Width 0, from "@s0", means no limit.
QString Picture::formatText(const QString& value) const {
  return m_width > 0 && value.size() > m_width ? value.left(m_width) : value;
}

// Undoes format(): padding and grouping commas are dropped wherever they stand, and an empty field
// reads as 0. Width and decimals are not checked here, so a longer or finer number is returned as
// typed.
std::optional<double> Picture::parseNumber(QStringView input) const {
  QString s;
  for (QChar c : input) {
    if (c != u' ' && c != u',') s.push_back(c);
  }
  if (s.isEmpty()) return 0.0;
  if (s.startsWith(u'-') && !m_sign) return std::nullopt;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> Picture::parseDate(QStringView input) const {
  QString s = input.trimmed().toString();
  if (s.isEmpty()) return 0;
  // Typed without separators: ddmmyyyy or ddmmyy for a date, mmyyyy for a
  // month.
  const bool digitsOnly = std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
  if (digitsOnly) {
    // Any other length stays a single part and fails the count checks below. In a date the later
    // slash is inserted first so that position 2 does not shift: "01022024" becomes "0102/2024",
    // then "01/02/2024".
    if (m_dateStyle == 14 && s.size() == 6) s.insert(2, QLatin1Char('/'));
    else if (m_dateStyle != 14 && (s.size() == 8 || s.size() == 6)) s.insert(4, QLatin1Char('/')).insert(2, QLatin1Char('/'));
  }
  const QStringList parts = s.split(QLatin1Char('/'));
  QList<int> v;
  for (const QString& part : parts) {
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    v.push_back(n);
  }
  // Years typed with one or two digits fall in 1950 to 2049: 49 is 2049 and 50 is 1950. The typed
  // length decides, not the value, so "0049" stays the year 49.
  auto fullYear = [](int y, qsizetype digits) { return digits <= 2 ? (y < 50 ? 2000 + y : 1900 + y) : y; };
  if (m_dateStyle == 14) {
    if (v.size() != 2) return std::nullopt;
    return makeMonth(v[0], fullYear(v[1], parts[1].trimmed().size()));
  }
  if (v.size() != 3) return std::nullopt;
  return makeDate(v[0], v[1], fullYear(v[2], parts[2].trimmed().size()));
}

}  // namespace vt
