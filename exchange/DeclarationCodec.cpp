/*
 * Turns stored records into fixed-width text lines and back, guided by layouts that give a field's
 * position, width, source record and way of writing. encodeLine writes field by field and stops at
 * the first value that does not fit. Reading takes two steps that belong together: lineProblem
 * tells what is wrong in a line, and decodeLine fills a record, quietly turning unreadable numbers
 * and dates into 0. Both directions share one table, built on first use, that pairs layout fields
 * with record fields by index.
 */
#include "exchange/DeclarationCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "core/Dates.h"
#include "core/Picture.h"

namespace vt::exchange {

// The pointer may be null: encodeField then writes blanks for text and zero for numbers and dates.
// The last return is reached only by a value outside the enum.
const char* LineSources::of(Src s) const {
  switch (s) {
    case Src::Company: return company;
    case Src::Declaration: return declaration;
    case Src::Worker: return worker;
    case Src::Line: return line;
    case Src::Link: return link;
  }
  return nullptr;
}

namespace {

using FieldMap = std::map<std::pair<char, int>, std::vector<const FieldDef*>>;

// Looks fields up by name once for every pair of layout and record type, so that coding a line
// needs no name search. A field the record type lacks keeps its place as nullptr, since callers
// index these vectors with the position in layout.fields.
FieldMap buildFieldMap() {
  FieldMap m;
  for (const LineLayout* l : kLayouts) {
    for (int label = 0; label < kLabelCount; ++label) {
      const LabelDef& d = labelDef(Label(label));
      std::vector<const FieldDef*> v;
      for (const LineField& f : l->fields) {
        const int i = d.fieldIndex(f.field);
        v.push_back(i < 0 ? nullptr : &d.field(i));
      }
      m[{l->type, label}] = std::move(v);
    }
  }
  return m;
}

// A number as the field's picture writes it (@n02, @n04, @n_2 ... @n15.2):
// right-aligned in `width` positions, blank-filled (zero-filled for @n02 and
// @n04), "," between groups of three digits for @n15.2, two decimals for
// amounts; false when it does not fit. The same text as Picture::format,
// built without a QString, since a large declaration writes a few hundred
// thousand of them.
bool putDigits(Enc e, bool negative, std::string_view integer, std::string_view fraction, char* out, int width) {
  char body[64];
  int n = 0;
  // Counts past the end of body without writing there, so the size check below still sees that the
  // text was too long.
  auto push = [&](char c) {
    if (n < int(sizeof body)) body[n] = c;
    ++n;
  };
  if (e == Enc::Grouped15) {
    const size_t len = integer.size();
    for (size_t j = 0; j < len; ++j) {
      // A comma goes in wherever the digits left are a multiple of three: of 7 digits, before the
      // 2nd and the 5th, so 1234567 gives 1,234,567.
      if (j > 0 && (len - j) % 3 == 0) push(',');
      push(integer[j]);
    }
  } else {
    for (char c : integer) push(c);
  }
  if (!fraction.empty()) {
    push('.');
    for (char c : fraction) push(c);
  }
  const int total = n + (negative ? 1 : 0);
  if (total > width || n > int(sizeof body)) return false;
  // The sign stands before the zeros but after the blanks: -5 in four positions is "-005"
  // zero-filled and "  -5" blank-filled.
  const bool zeroFill = e == Enc::Zero2 || e == Enc::MonthOf || e == Enc::YearOf;
  int at = 0;
  if (zeroFill) {
    if (negative) out[at++] = '-';
    while (at < width - n) out[at++] = '0';
  } else {
    while (at < width - total) out[at++] = ' ';
    if (negative) out[at++] = '-';
  }
  std::memcpy(out + at, body, size_t(n));
  return true;
}

bool putWhole(Enc e, int64_t v, char* out, int width) {
  char digits[24];
  // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
  // signed would overflow.
  const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
  return putDigits(e, v < 0, std::string_view(digits, size_t(r.ptr - digits)), {}, out, width);
}

// An amount rounded to cents as roundDecimal(v, 2) rounds it: the shortest
// digits that read back to the same double, rounded half up at the third
// decimal; without building strings.
bool putAmount(Enc e, double v, char* out, int width) {
  if (!std::isfinite(v)) return false;
  // Large enough for any double in fixed form: up to 309 whole digits, or some 320 places after
  // the point for the tiniest values.
  char buf[400];
  const auto r = std::to_chars(buf + 1, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  buf[0] = '0';  // room for a carry out of the first digit
  char* begin = buf + 1;
  char* end = r.ptr;
  char* point = std::find(begin, end, '.');
  char cents[2] = {'0', '0'};
  bool up = false;
  if (point != end) {
    const char* f = point + 1;
    const ptrdiff_t n = end - f;
    if (n > 0) cents[0] = f[0];
    if (n > 1) cents[1] = f[1];
    // The decision rests on the decimal digits, not on the binary value: 1.005 is stored slightly
    // below itself, yet its third decimal reads 5 and it becomes 1.01.
    up = n > 2 && f[2] >= '5';
  }
  if (up) {
    int i = 1;
    while (i >= 0 && cents[i] == '9') cents[i--] = '0';
    if (i >= 0) {
      ++cents[i];
    } else {
      // Both cents were 9, so the carry moves into the whole part. 9.996 has cents 99 and turns to
      // 00, the 9 turns to 0, and the spare '0' in buf[0] becomes 1, giving 10.00. That spare
      // digit also ends the loop when every whole digit is 9.
      char* d = point - 1;
      while (*d == '9') *d-- = '0';
      if (d < begin) begin = d;
      ++*d;
    }
  }
  // No leading zeros but one.
  while (point - begin > 1 && *begin == '0') ++begin;
  // A small negative such as -0.004 rounds to 0.00 and must not carry a minus.
  const bool zero = point - begin == 1 && *begin == '0' && cents[0] == '0' && cents[1] == '0';
  const bool negative = std::signbit(v) && v != 0 && !zero;
  return putDigits(e, negative, std::string_view(begin, size_t(point - begin)), std::string_view(cents, 2), out, width);
}

bool encodeField(const LineField& f, const FieldDef* fd, const char* rec, char* out) {
  const int w = f.width;
  switch (f.enc) {
    case Enc::Text:
    case Enc::KeyText: {
      std::memset(out, ' ', size_t(w));
      if (!fd || !rec) return true;
      const std::string_view v = fieldText(rec, *fd);
      if (v.size() > size_t(w)) return false;  // the stored fields are never wider
      // A line break inside a text would split the record into two lines of the file.
      if (v.find_first_of("\r\n") != std::string_view::npos) return false;
      std::memcpy(out, v.data(), v.size());
      return true;
    }
    case Enc::Date:
    case Enc::Period:
      encodeDate(fd && rec ? int32_t(fieldInt(rec, *fd)) : 0, out);
      return true;
    case Enc::MonthOf:
    case Enc::YearOf: {
      const Ymd d = splitDate(fd && rec ? int32_t(fieldInt(rec, *fd)) : 0);
      return putWhole(f.enc, f.enc == Enc::MonthOf ? d.month : d.year, out, w);
    }
    case Enc::Amount10:
    case Enc::Amount15:
    case Enc::Grouped15:
      return putAmount(f.enc, fd && rec ? fieldReal(rec, *fd) : 0.0, out, w);
    default:
      return putWhole(f.enc, fd && rec ? fieldInt(rec, *fd) : 0, out, w);
  }
}

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The digits of a number field without blanks or separators; empty when
// what stands there is not a plain decimal number.
std::string cleanNumber(std::string_view text, bool grouped) {
  std::string s;
  s.reserve(text.size());
  const std::string_view t = trim(text);
  bool digits = false, point = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      s.push_back(c);
    } else if (c == ',' && grouped && digits && !point) {
      continue;
    } else if (c == '.' && !point) {
      point = true;
      s.push_back(c);
    } else if ((c == '-' || c == '+') && i == 0) {
      if (c == '-') s.push_back(c);
    } else {
      return {};
    }
  }
  return digits ? s : std::string();
}

}  // namespace

// Reads an amount as a whole number of cents, so no binary rounding enters: "1,234.50" with
// `grouped` gives 123450. A blank field counts as 0; nullopt means the text is not an amount with
// exactly two decimals.
std::optional<int64_t> amountCents(std::string_view text, bool grouped) {
  const std::string_view t = trim(text);
  if (t.empty()) return int64_t(0);
  size_t i = 0;
  const bool negative = t[0] == '-';
  if (negative) ++i;
  // Whole part: digits, or with `grouped` 1 to 3 digits then ",ddd" groups.
  const size_t point = t.find('.');
  // Exactly two characters must follow the first point and at least one must precede it, so "5.0"
  // and ".50" are refused.
  if (point == std::string_view::npos || point + 3 != t.size() || point == i) return std::nullopt;
  const std::string_view whole = t.substr(i, point - i);
  const std::string_view decimals = t.substr(point + 1);
  int64_t cents = 0;
  int digits = 0, inGroup = 0;
  bool groups = false;
  for (size_t k = 0; k < whole.size(); ++k) {
    const char c = whole[k];
    if (c == ',' && grouped) {
      // The first group holds one to three digits and each later one exactly three. The last group
      // has no comma after it, so it is checked after the loop: "12,34.00" passes here and fails
      // there.
      if (inGroup == 0 || (groups && inGroup != 3) || (!groups && inGroup > 3)) return std::nullopt;
      groups = true;
      inGroup = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // Fifteen whole digits and two decimals make at most 17 digits, which int64_t holds without
    // overflow.
    if (++digits > 15) return std::nullopt;
    ++inGroup;
    cents = cents * 10 + (c - '0');
  }
  if (digits == 0 || (groups && inGroup != 3)) return std::nullopt;
  for (char c : decimals) {
    if (c < '0' || c > '9') return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  return negative ? -cents : cents;
}

QString prefixedName(const LineField& f) {
  return QString::fromLatin1(labelDef(labelOf(f.src)).prefix) + u':' + QString::fromLatin1(f.field);
}

namespace {

bool digitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether any byte is below 0x20 or is 0x7f. Eight bytes at a time: a byte
// below 0x20 sets its high bit in x - 0x20.. where x's own is clear, and
// 0x7f becomes a zero byte after x ^ 0x7f.., found the same way.
bool hasControl(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, s.data() + i, sizeof x);
    const uint64_t del = x ^ (kOnes * 0x7f);
    // The ~x terms leave out bytes from 0x80 up, such as accented letters. A borrow can disturb a
    // higher byte only when a lower one is already a hit, so the yes or no stays right.
    if (((x - kOnes * 0x20) & ~x & kHigh) | ((del - kOnes) & ~del & kHigh)) return true;
  }
  for (; i < s.size(); ++i) {
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// The field as the messages quote it: control characters shown as "?".
QString quoted(std::string_view v) {
  std::string s(v);
  for (char& c : s) {
    if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
  }
  return u'"' + fromCp1252(s) + u'"';
}

bool validDate(std::string_view v) {
  if (v == "00000000") return true;  // the unset date as the writer puts it
  return digitsOnly(v) && decodeDate(v) != 0;
}

}  // namespace

// Returns the first problem in layout order, or an empty string when there is none. Blank numbers,
// amounts and dates pass, as decodeLine reads them as 0; a month with its year may not be blank.
QString lineProblem(const LineLayout& layout, const ArchivoTXT& line) {
  const std::string_view text = line.TEXTO.view();
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const LineField& f = layout.fields[i];
    // Positions in a layout count from 1. substr throws if a field starts past the end of the
    // text.
    const std::string_view v = text.substr(size_t(f.pos - 1), f.width);
    const auto name = [&] { return prefixedName(f); };
    switch (f.enc) {
      case Enc::Text:
      case Enc::KeyText:
        if (hasControl(v)) return QStringLiteral("el campo %1 tiene caracteres de control").arg(name());
        if (f.enc == Enc::KeyText && allBlank(v) &&
            (std::string_view(f.field) == "BPS" || std::string_view(f.field) == "DOCUMENTO"))
          return QStringLiteral("el campo %1 está en blanco").arg(name());
        break;
      case Enc::Zero2:
      case Enc::Num2:
      case Enc::Num3:
      case Enc::Num4:
      {
        const std::string_view t = trim(v);
        // A field stored as a signed number (days worked) may carry the
        // writer's leading minus; an unsigned code never does.
        const bool minus = !t.empty() && t[0] == '-';
        // The table is looked up only when a minus is present. For a signed field the minus is cut
        // off before the digit check, so a lone "-" still fails.
        const FieldDef* fd = minus ? fieldsIn(layout, labelOf(f.src))[i] : nullptr;
        const bool signedField = fd && fd->type == FieldType::Long;
        const std::string_view digits = signedField ? t.substr(1) : t;
        if (!t.empty() && !digitsOnly(digits))
          return QStringLiteral("el campo %1 no es un número: %2").arg(name(), quoted(v));
        break;
      }
      case Enc::MonthOf: {
        const std::string_view t = trim(v);
        // The layout must place the year directly after its month: it is read here as the next
        // field, and the message quotes both as one stretch of text.
        const LineField& y = layout.fields[i + 1];
        const std::string_view year = trim(text.substr(size_t(y.pos - 1), y.width));
        const int64_t m = digitsOnly(t) ? decodeWhole(t) : 0;
        const int64_t yy = digitsOnly(year) ? decodeWhole(year) : 0;
        if (m < 1 || m > 12 || yy < 1 || yy > 9999)
          return QStringLiteral("el campo %1 no es un mes válido: %2")
              .arg(name(), quoted(text.substr(size_t(f.pos - 1), size_t(f.width + y.width))));
        break;
      }
      case Enc::YearOf: break;  // with its month
      case Enc::Amount10:
      case Enc::Amount15:
      case Enc::Grouped15:
        if (!amountCents(v, f.enc == Enc::Grouped15))
          return QStringLiteral("el campo %1 no es un importe con dos decimales: %2").arg(name(), quoted(v));
        break;
      case Enc::Period:
        // With its third and fourth positions blank the field is skipped, just as decodeLine then
        // leaves the record's value alone.
        if (v.substr(2, 2).find_first_not_of(' ') == std::string_view::npos) break;  // not read
        [[fallthrough]];
      case Enc::Date:
        if (!allBlank(v) && !validDate(v)) return QStringLiteral("el campo %1 no es una fecha válida: %2").arg(name(), quoted(v));
        break;
    }
  }
  return {};
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Entries run parallel to layout.fields, with nullptr where `dest` has no such field; a
// layout type outside kLayouts makes at() throw.
const std::vector<const FieldDef*>& fieldsIn(const LineLayout& layout, Label dest) {
  static const FieldMap map = buildFieldMap();
  return map.at({layout.type, int(dest)});
}

// Tells the user itself, so a caller such as copyDeclaration just returns when this is true. The
// buffer counts as empty only when both BPS and MES are unset.
bool noDeclaration(Workspace& ws) {
  const Declaracion& d = ws.rec<Label::Declaracion>();
  if (!d.BPS.isEmpty() || d.MES != 0) return false;
  ws.message(QStringLiteral("ATENCION"), QStringLiteral("No hay ninguna declaración seleccionada"));
  return true;
}

QString monthText(int32_t month) { return Picture::of("@d14").formatDate(month); }

void loadDeclarationCompany(Workspace& ws) {
  const Declaracion& d = ws.rec<Label::Declaracion>();
  ws.clear(Label::Empresa);
  Empresa& e = ws.rec<Label::Empresa>();
  e.BPS = d.BPS;
  e.RUT = d.RUT;
  // The key fields were filled in for the search, so a failed fetch clears the buffer again;
  // otherwise it would hold a company with only its BPS and RUT. The failure is not reported to
  // the caller.
  if (!ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT).ok()) ws.clear(Label::Empresa);
}

// Writes exactly eight characters and no terminator, so it can work straight inside a line. Day
// number 0, the unset date, becomes eight zeros.
void encodeDate(int32_t dayNumber, char* out) {
  const Ymd d = dayNumber == 0 ? Ymd{} : splitDate(dayNumber);
  if (d.year == 0) {
    std::memset(out, '0', 8);
    return;
  }
  if (d.day < 0 || d.day > 99 || d.month < 0 || d.month > 99 || d.year < 0 || d.year > 9999) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d%02d%04d", d.day, d.month, d.year);
    std::memcpy(out, buf, 8);
    return;
  }
  // ddmmyyyy, as "%02d%02d%04d" writes it.
  const int parts[] = {d.day / 10, d.day % 10, d.month / 10, d.month % 10, d.year / 1000, d.year / 100 % 10,
                       d.year / 10 % 10, d.year % 10};
  // For 5 March 2014 the parts are 0 5 0 3 2 0 1 4, written as 05032014.
  for (int i = 0; i < 8; ++i) out[i] = char('0' + parts[i]);
}

// Returns 0, the unset date, for a wrong length, a character that is no digit, or a day, month and
// year that makeDate does not accept. Callers that must tell these from a real unset date check
// the text first, as validDate does.
int32_t decodeDate(std::string_view s) {
  if (s.size() != 8) return 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
  }
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  return makeDate(num(0, 2), num(2, 2), num(4, 4)).value_or(0);
}

// Blank or unreadable text gives 0, the same as a true zero; lineProblem is what tells them apart.
double decodeAmount(std::string_view text, bool grouped) {
  const std::string s = cleanNumber(text, grouped);
  if (s.empty()) return 0;
  double v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  bool neg = false;
  if (*b == '-') {
    neg = true;
    ++b;
  }
  const auto r = std::from_chars(b, e, v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != e) return 0;
  return neg ? -v : v;
}

// Decimals are cut off, not rounded: "12.90" gives 12. Digits are taken in only while the value is
// below 10^12, so an overlong number stops growing at 13 digits instead of overflowing.
int64_t decodeWhole(std::string_view text) {
  const std::string s = cleanNumber(text, false);
  if (s.empty()) return 0;
  int64_t v = 0;
  bool neg = false;
  for (char c : s) {
    if (c == '-') neg = true;
    else if (c == '.') break;
    else if (v < 1000000000000LL) v = v * 10 + (c - '0');
  }
  return neg ? -v : v;
}

// On false, `out` is only partly filled and must not be used, and `badField`, when given, names
// the field that failed. The layout has to keep every field within its length, since encodeField
// writes directly into the string's buffer.
bool encodeLine(const LineLayout& layout, const LineSources& src, std::string& out,
                const char** badField) {
  out.assign(layout.length, ' ');
  out[0] = layout.type;
  // The field tables of the five sources, looked up once per line.
  const std::vector<const FieldDef*>* bySource[5] = {};
  size_t i = 0;
  for (const LineField& f : layout.fields) {
    // A reference into bySource, so the assignment below fills the slot for later fields of the
    // same source. The index is the numeric value of Src, which must stay below 5.
    const std::vector<const FieldDef*>*& table = bySource[size_t(f.src)];
    if (!table) table = &fieldsIn(layout, labelOf(f.src));
    const FieldDef* fd = (*table)[i++];
    if (!encodeField(f, fd, src.of(f.src), out.data() + f.pos - 1)) {
      if (badField) *badField = f.field;
      return false;
    }
  }
  return true;
}

void decodeLine(const LineLayout& layout, const ArchivoTXT& line, Label dest, char* record,
                bool keys) {
  const std::vector<const FieldDef*>& fields = fieldsIn(layout, dest);
  const std::string_view text = line.TEXTO.view();
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const LineField& f = layout.fields[i];
    const FieldDef* fd = fields[i];
    // Skipped fields keep what the record held, so the caller decides what stands there
    // beforehand. Without `keys`, the layout's key fields are left alone as well.
    if (!fd || (f.key && !keys)) continue;
    const std::string_view v = text.substr(size_t(f.pos - 1), f.width);
    switch (f.enc) {
      case Enc::Text: setFieldText(record, *fd, v); break;
      // Keys lose the blanks on both sides, while plain text is handed over as it stands in the
      // line.
      case Enc::KeyText: setFieldText(record, *fd, trim(v)); break;
      case Enc::Period:
        if (allBlank(v.substr(2, 2))) break;
        [[fallthrough]];
      case Enc::Date: setFieldInt(record, *fd, decodeDate(v)); break;
      case Enc::MonthOf: {
        // The month and the year that follows it make one month value.
        const LineField& y = layout.fields[i + 1];
        const int64_t m = decodeWhole(v);
        const int64_t year = decodeWhole(text.substr(size_t(y.pos - 1), y.width));
        // The ranges are checked before narrowing to int, and a month or year outside them stores
        // 0.
        const auto month = m >= 1 && m <= 12 && year >= 1 && year <= 9999
                               ? makeMonth(int(m), int(year)) : std::nullopt;
        setFieldInt(record, *fd, month.value_or(0));
        break;
      }
      case Enc::YearOf: break;
      case Enc::Amount10:
      case Enc::Amount15:
      case Enc::Grouped15:
        setFieldReal(record, *fd, decodeAmount(v, f.enc == Enc::Grouped15));
        break;
      default: setFieldInt(record, *fd, decodeWhole(v)); break;
    }
  }
}

}  // namespace vt::exchange
