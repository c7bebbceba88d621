/*
 * Compares the day numbers with QDate over ranges of consecutive days, then checks the limits, the
 * refusal of impossible dates and the month start. A day number of 0 stands for no date.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "core/Dates.h"

using namespace vt;

TEST(Dates, dayNumbersAreJulianDaysAndConsecutive) {
  // Crosses the end of February 1900, a century year without a 29th.
  for (QDate d(1899, 12, 25); d <= QDate(1900, 3, 5); d = d.addDays(1)) {
    EXPECT_EQ(d.toJulianDay(), *makeDate(d.day(), d.month(), d.year()));
  }
  // Crosses a year end and 29 February 2024, checking that each next day is one higher and that
  // splitting gives the same parts back.
  for (QDate d(2023, 12, 20); d <= QDate(2024, 3, 10); d = d.addDays(1)) {
    const auto n = makeDate(d.day(), d.month(), d.year());
    ASSERT_TRUE(n);
    EXPECT_EQ(d.toJulianDay(), *n);
    EXPECT_EQ(*n + 1, *makeDate(d.addDays(1).day(), d.addDays(1).month(), d.addDays(1).year()));
    const Ymd s = splitDate(*n);
    EXPECT_EQ(d.day(), s.day);
    EXPECT_EQ(d.month(), s.month);
    EXPECT_EQ(d.year(), s.year);
  }
  EXPECT_EQ(kFirstDay, *makeDate(1, 1, 1));
  EXPECT_EQ(kLastDay, *makeDate(31, 12, 9999));
}

TEST(Dates, invalidDatesAreRefusedNotCarriedOver) {
  struct Case { int d, m, y; };
  // 31/4 must not turn into 1/5; 1900 is divisible by 100 but not by 400, so it has no 29
  // February.
  for (const Case c : {Case{31, 4, 2024}, Case{29, 2, 2023}, Case{29, 2, 1900}, Case{0, 1, 2024},
                       Case{32, 1, 2024}, Case{1, 13, 2024}, Case{1, 0, 2024}, Case{1, 1, 0},
                       Case{1, 1, 10000}}) {
    EXPECT_FALSE(makeDate(c.d, c.m, c.y)) << c.d << "/" << c.m << "/" << c.y;
    EXPECT_FALSE(isValidDate(c.d, c.m, c.y));
  }
  EXPECT_TRUE(makeDate(29, 2, 2024));
  EXPECT_TRUE(makeDate(29, 2, 2000));
  EXPECT_FALSE(makeMonth(13, 2024));
  EXPECT_FALSE(makeMonth(0, 2024));
}

TEST(Dates, splitOfNoDateOrOutOfRangeIsAllZero) {
  // Takes in the numbers just outside both ends of the range.
  for (int32_t n : {0, kFirstDay - 1, kLastDay + 1, -5}) {
    const Ymd s = splitDate(n);
    EXPECT_EQ(0, s.day);
    EXPECT_EQ(0, s.month);
    EXPECT_EQ(0, s.year);
  }
}

TEST(Dates, monthStartIsTheFirstDayOfTheMonth) {
  EXPECT_EQ(*makeMonth(2, 2024), monthStart(*makeDate(29, 2, 2024)));
  EXPECT_EQ(*makeMonth(2, 2024), monthStart(*makeDate(1, 2, 2024)));
  EXPECT_EQ(*makeDate(1, 12, 2023), monthStart(*makeDate(31, 12, 2023)));
  EXPECT_EQ(*makeDate(1, 3, 2024), *makeMonth(3, 2024));
  // No date stays no date.
  EXPECT_EQ(0, monthStart(0));
}
