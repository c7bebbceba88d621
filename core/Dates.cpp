/*
 * Turns calendar dates into day numbers and back with integer arithmetic alone. makeDate checks
 * its input before computing, and splitDate accepts just the range makeDate can produce, so the
 * two undo each other.
 */
#include "core/Dates.h"

namespace vt {
namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int m, int y) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool isValidDate(int day, int month, int year) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysIn(month, year);
}

std::optional<int32_t> makeDate(int day, int month, int year) {
  if (!isValidDate(day, month, year)) return std::nullopt;
  // Gregorian calendar to Julian Day Number (Fliegel and Van Flandern).
  const int a = (14 - month) / 12;
  // The year is counted from March, which puts the leap day last: 1 January 2000 gives a = 1, y =
  // 6799, m = 10 and the day number 2451545.
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

std::optional<int32_t> makeMonth(int month, int year) { return makeDate(1, month, year); }

Ymd splitDate(int32_t jdn) {
  if (jdn < kFirstDay || jdn > kLastDay) return {};
  const int a = jdn + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  Ymd r;
  r.day = e - (153 * m + 2) / 5 + 1;
  r.month = m + 3 - 12 * (m / 10);
  r.year = 100 * b + d - 4800 + m / 10;
  return r;
}

int32_t monthStart(int32_t dayNumber) {
  const Ymd d = splitDate(dayNumber);
  if (d.year == 0) return 0;
  // The year test has ruled out day numbers outside the range, so makeMonth holds a value here.
  return *makeMonth(d.month, d.year);
}

}  // namespace vt
