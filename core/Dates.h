#pragma once

#include <cstdint>
#include <optional>

namespace vt {

// A date is a day number: the Julian Day Number of the date, so that
// consecutive days differ by one; 0 means that no date is given. A month is
// the day number of its first day. Years run from 1 to 9999, so that every
// date has a four-digit year.

struct Ymd {
  int day = 0;
  int month = 0;
  int year = 0;
};

bool isValidDate(int day, int month, int year);

// The day number of a calendar date, or nothing when the date does not exist
// (31/04, 29/02 of a common year, month 13, ...). Invalid dates are refused,
// never carried into the next month.
std::optional<int32_t> makeDate(int day, int month, int year);

// The first day of a month, or nothing for a month outside 1..12.
std::optional<int32_t> makeMonth(int month, int year);

// Day, month and year of a day number; all zero for 0 or a day number
// outside the years 1..9999.
Ymd splitDate(int32_t dayNumber);

// The first day of the month holding a day number; 0 for 0.
int32_t monthStart(int32_t dayNumber);

// Day numbers of 1 January 0001 and 31 December 9999.
constexpr int32_t kFirstDay = 1721426;
constexpr int32_t kLastDay = 5373484;

}  // namespace vt
