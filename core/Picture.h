#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>

namespace vt {

// A display picture, the one formatter of the program: the declaration file,
// the lists, the report and the export all format through it.
//
//   @sN      text of N characters
//   @nN      a number in N positions, blank-padded, "," every three digits
//   @n_N     blank-padded, no grouping          (@n_10.2 -> "   1234.50")
//   @n0N     zero-padded, no grouping           (@n02    -> "05")
//   .D       D decimals                         (@n15.2  -> "   1,234,567.80")
//   -        a sign may be entered
//   b        blank when the value is zero       (@n3b)
//   @d6 dd/mm/yyyy, @d5 dd/mm/yy, @d14 mm/yyyy (a month); 0 shows blank
//
// Numbers are rounded to their decimals half away from zero, on the shortest
// decimal form of the double, so 1.005 gives 1.01. A negative number carries a
// leading "-" inside the width. A value wider than the picture is shown as
// "#" in every position and reported through `fits`.
class Picture {
 public:
  enum class Kind { Text, Number, Date };
  enum class Fill { Grouped, Blank, Zero };

  // Parses a picture such as "@n_10.2"; nothing when it is not one.
  static std::optional<Picture> parse(QStringView picture);
  // For pictures fixed in the program's own tables; aborts on a bad one.
  static Picture of(const char* picture);

  Kind kind() const { return m_kind; }
  int width() const { return m_width; }
  int decimals() const { return m_decimals; }
  bool signAllowed() const { return m_sign; }
  bool blankWhenZero() const { return m_blankZero; }
  int dateStyle() const { return m_dateStyle; }
  QString text() const { return m_text; }

  // Formats a number in exactly width() positions (fewer only when blank).
  QString format(double value, bool* fits = nullptr) const;
  // Formats a date or month day number; blank for 0.
  QString formatDate(int32_t dayNumber) const;
  // Cuts a text to the picture's width.
  QString formatText(const QString& value) const;

  // Reads back what a user typed: blanks, "," separators allowed; a sign only
  // when the picture allows it. Nothing when the text is not a number.
  std::optional<double> parseNumber(QStringView input) const;
  // Reads a date (dd/mm/yyyy, dd/mm/yy) or a month (mm/yyyy); 0 for blank
  // input, nothing for text that is not a valid date.
  std::optional<int32_t> parseDate(QStringView input) const;

 private:
  Kind m_kind = Kind::Text;
  Fill m_fill = Fill::Grouped;
  int m_width = 0;
  int m_decimals = 0;
  int m_dateStyle = 0;
  bool m_sign = false;
  bool m_blankZero = false;
  QString m_text;
};

// The digits of |value| rounded half away from zero to `decimals` places, on
// the shortest decimal form of the double: integer part and fraction part.
// Used where amounts are rounded outside a picture (totals compared in cents).
struct Decimal {
  bool negative = false;
  std::string integer;   // at least "0"
  std::string fraction;  // exactly `decimals` digits
};
Decimal roundDecimal(double value, int decimals);

// value rounded half away from zero to `decimals` places, as a double.
double roundTo(double value, int decimals);

// value rounded to cents as roundTo(value, 2) rounds it, as a whole number
// of cents (1.005 is 101), without the strings roundTo goes through: what
// sums of many amounts (a declaration's totals) add up. 0 for what is not
// a finite number.
int64_t wholeCents(double value);

// The shortest decimal form of a double that reads back to the same value
// ("1234.5", "0.1", "-3"), in fixed notation whatever its size (1e64 is a 1
// and 64 zeros); "inf", "-inf" and "nan" for what is not a number another
// client may store. Used by dumps, lists, forms, exports and messages.
std::string shortestDecimal(double value);

}  // namespace vt
