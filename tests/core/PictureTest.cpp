#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/Dates.h"
#include "core/Picture.h"

using namespace vt;

namespace {

// One row: the picture, the value, the exact text with its padding, and whether the value fitted.
struct NumberCase {
  const char* picture;
  double value;
  const char* expected;
  bool fits;
};

// The width counts every character: "@n15.2" turns 1234567.8 into the 12 characters of
// 1,234,567.80 and puts three spaces before them. In these rows '_' drops the thousands commas, a
// leading 0 fills with zeros and a final b blanks a zero. Blanking looks at the rounded value, so
// 0.001 with two decimals comes out blank, and -0.004 loses its sign.
const NumberCase kNumbers[] = {
    {"@n15.2", 1234567.8, "   1,234,567.80", true},
    {"@n6", 12345, "12,345", true},
    {"@n7", 12345, " 12,345", true},
    {"@n6", 123, "   123", true},
    {"@n_10.2", 1234.5, "   1234.50", true},
    {"@n_15.2", 1234567.8, "     1234567.80", true},
    {"@n02", 5, "05", true},
    {"@n04", 1975, "1975", true},
    {"@n_3", 7, "  7", true},
    {"@n_3", 0, "  0", true},
    {"@n_2", 0, " 0", true},
    {"@n3b", 0, "   ", true},
    {"@n3b", 4, "  4", true},
    {"@n10.2b", 0.001, "          ", true},
    {"@n6.2", 0, "  0.00", true},
    // Negative numbers carry their "-" inside the width.
    {"@n-6", -12, "   -12", true},
    {"@n-10.2", -1234.5, " -1,234.50", true},
    {"@n_10.2", -1234.5, "  -1234.50", true},
    {"@n04", -5, "-005", true},
    {"@n_3", -12, "-12", true},
    // Wider than the picture: every position marked.
    {"@n_3", 1234, "###", false},
    {"@n_3", -123, "###", false},
    {"@n6", 1234567, "######", false},
    {"@n02", 100, "##", false},
    {"@n_10.2", 99999999.995, "##########", false},
    // Half away from zero on the shortest decimal form.
    {"@n_6.2", 1.005, "  1.01", true},
    {"@n_6.2", 2.675, "  2.68", true},
    {"@n_6.2", 0.125, "  0.13", true},
    {"@n_6.2", -1.005, " -1.01", true},
    {"@n_6.2", 1.004999, "  1.00", true},
    {"@n_6.2", -0.004, "  0.00", true},
    {"@n_6.2", 9.995, " 10.00", true},
    {"@n_3", 2.5, "  3", true},
    {"@n_3", -2.5, " -3", true},
    {"@n15.2", 999999.995, "   1,000,000.00", true},
};

class PictureNumber : public testing::TestWithParam<NumberCase> {};

}  // namespace

TEST_P(PictureNumber, formats) {
  const NumberCase& c = GetParam();
  const auto p = Picture::parse(QString::fromLatin1(c.picture));
  ASSERT_TRUE(p) << c.picture;
  // Starts as the opposite of the expected value, so the test fails if format() leaves it unset.
  bool fits = !c.fits;
  EXPECT_EQ(QString::fromLatin1(c.expected), p->format(c.value, &fits)) << c.picture << " " << c.value;
  EXPECT_EQ(c.fits, fits) << c.picture << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Table, PictureNumber, testing::ValuesIn(kNumbers));

TEST(Picture, roundingHelpersAgreeWithFormatting) {
  // The double nearest 1.005 lies slightly below it, so rounding the binary value would give 1.00;
  // working from the shortest decimal text gives 1.01.
  EXPECT_EQ(1.01, roundTo(1.005, 2));
  EXPECT_EQ(2.68, roundTo(2.675, 2));
  EXPECT_EQ(0.13, roundTo(0.125, 2));
  EXPECT_EQ(-1.01, roundTo(-1.005, 2));
  EXPECT_EQ(3.0, roundTo(2.5, 0));
  // The sign is kept apart from the digits: -1234.565 becomes negative, "1234" and "57".
  const Decimal d = roundDecimal(-1234.565, 2);
  EXPECT_TRUE(d.negative);
  EXPECT_EQ("1234", d.integer);
  EXPECT_EQ("57", d.fraction);
  EXPECT_EQ("1234.5", shortestDecimal(1234.5));
  EXPECT_EQ("0.1", shortestDecimal(0.1));
  EXPECT_EQ("-3", shortestDecimal(-3));
  // Negative zero loses its sign.
  EXPECT_EQ("0", shortestDecimal(-0.0));
}

// Whole cents round as roundTo rounds: half away from zero on the shortest
// digits of the double, at every magnitude, across the point where they
// take the long way, and 0 for what is not a number.
TEST(Picture, wholeCentsRoundAsRoundTo) {
  struct Case {
    double value;
    int64_t cents;
  };
  const Case cases[] = {
      {1.005, 101},           {2.675, 268},         {0.125, 13},      {-1.005, -101},    {0.005, 1},
      {0.0049, 0},            {0.0005, 0},          {-0.004, 0},      {0, 0},            {-0.0, 0},
      {1234.565, 123457},     {25000.5, 2500050},   {9999.999, 1000000}, {0.1 + 0.2, 30}, {1e-300, 0},
      {123456789.125, 12345678913}, {9999999999999.99, 999999999999999}, {12345678901234.5, 1234567890123450},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cents, wholeCents(c.value)) << shortestDecimal(c.value);
    EXPECT_EQ(std::llround(roundTo(c.value, 2) * 100), wholeCents(c.value)) << shortestDecimal(c.value);
  }
  // Amounts of every size and fraction, as lines carry them.
  for (int i = 0; i < 20000; ++i) {
    const double v = (i % 2 ? -1 : 1) * (i * 37.0 + i % 1000 / 1000.0) * (i % 7 == 0 ? 1e6 : 1);
    ASSERT_EQ(std::llround(roundTo(v, 2) * 100), wholeCents(v)) << shortestDecimal(v);
  }
  EXPECT_EQ(0, wholeCents(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(0, wholeCents(std::numeric_limits<double>::infinity()));
}

// Whatever double another client stored, the text is defined: fixed digits
// that read back to it, however large or small, and words for what is not
// a number.
TEST(Picture, shortestDecimalOfAnyDouble) {
  // The sign of a NaN is dropped, while that of an infinity is kept. The smallest double, 5e-324,
  // needs 323 zeros between the point and its 5.
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
      {1e22, "1" + std::string(22, '0')},
      {9999999.99, "9999999.99"},
      {-0.1, "-0.1"},
      {5e-324, "0." + std::string(323, '0') + "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, shortestDecimal(c.value)) << c.value;
  // Past the 64 characters a buffer once held: every digit, read back alike.
  const struct {
    double value;
    // A length of 0 means that the length isn't checked. 1e64 is a 1 and 64 zeros, 65 characters,
    // and the minus sign makes it 66.
    size_t length;
  } large[] = {{1e64, 65}, {-1e64, 66}, {1e300, 301}, {std::numeric_limits<double>::max(), 309},
               {-std::numeric_limits<double>::max(), 310}, {std::numeric_limits<double>::min(), 0}};
  for (const auto& c : large) {
    const std::string s = shortestDecimal(c.value);
    // Exact equality is meant: the text must read back to the very same double.
    EXPECT_EQ(c.value, std::strtod(s.c_str(), nullptr)) << s;
    // Rules out an exponent: only digits, a point and a minus sign may appear.
    EXPECT_EQ(std::string::npos, s.find_first_not_of("-.0123456789")) << s;
    if (c.length) {
      EXPECT_EQ(c.length, s.size()) << s;
    }
  }
}

TEST(Picture, parsesItsPartsAndRefusesWhatIsNotAPicture) {
  // The parts in order: '-' allows a sign, 10 is the full width, 2 the decimals, and b blanks a
  // zero.
  const auto p = Picture::parse(u"@n-10.2b");
  ASSERT_TRUE(p);
  EXPECT_EQ(Picture::Kind::Number, p->kind());
  EXPECT_EQ(10, p->width());
  EXPECT_EQ(2, p->decimals());
  EXPECT_TRUE(p->signAllowed());
  EXPECT_TRUE(p->blankWhenZero());
  const auto s = Picture::parse(u"@s16");
  ASSERT_TRUE(s);
  EXPECT_EQ(Picture::Kind::Text, s->kind());
  EXPECT_EQ(16, s->width());
  // Text is cut at the width but not padded up to it, unlike numbers.
  EXPECT_EQ(QStringLiteral("abcd"), Picture::of("@s4").formatText(QStringLiteral("abcdef")));
  EXPECT_EQ(QStringLiteral("ab"), Picture::of("@s4").formatText(QStringLiteral("ab")));
  // "@n2.2" is refused because a point and two decimals already take three characters; trailing
  // characters such as the x in "@s4x" are refused too.
  for (const char* bad : {"", "@", "@n", "@x5", "n5", "@s", "@s4x", "@n5.", "@n2.2", "@n0", "@d7", "@d", "@n5q"}) {
    EXPECT_FALSE(Picture::parse(QString::fromLatin1(bad))) << bad;
  }
}

TEST(Picture, formatsDatesAndMonths) {
  const int32_t day = *makeDate(7, 3, 1975);
  EXPECT_EQ(QStringLiteral("07/03/1975"), Picture::of("@d6").formatDate(day));
  EXPECT_EQ(QStringLiteral("07/03/75"), Picture::of("@d5").formatDate(day));
  EXPECT_EQ(QStringLiteral("03/1975"), Picture::of("@d14").formatDate(day));
  // Years are padded to four digits, so the first day still fills the width.
  EXPECT_EQ(QStringLiteral("01/0001"), Picture::of("@d14").formatDate(kFirstDay));
  EXPECT_EQ(QStringLiteral("31/12/9999"), Picture::of("@d6").formatDate(kLastDay));
  // Zero and negative day numbers give empty text, not a row of zeros.
  for (const char* pic : {"@d6", "@d5", "@d14"}) {
    EXPECT_EQ(QString(), Picture::of(pic).formatDate(0)) << pic;
    EXPECT_EQ(QString(), Picture::of(pic).formatDate(-3)) << pic;
  }
  // The width is the length of the written date: 07/03/1975 takes 10.
  EXPECT_EQ(10, Picture::of("@d6").width());
  EXPECT_EQ(8, Picture::of("@d5").width());
  EXPECT_EQ(7, Picture::of("@d14").width());
}

TEST(Picture, readsTypedNumbers) {
  const Picture amount = Picture::of("@n15.2");
  const Picture signedAmount = Picture::of("@n-10.2");
  // Surrounding spaces and thousands commas are ignored.
  EXPECT_EQ(1234567.8, *amount.parseNumber(u" 1,234,567.80 "));
  EXPECT_EQ(0.0, *amount.parseNumber(u"   "));
  EXPECT_EQ(12.0, *amount.parseNumber(u"12"));
  EXPECT_EQ(-5.25, *signedAmount.parseNumber(u"-5.25"));
  // A minus sign is accepted only where the picture has one; the same kind of input passes with
  // the signed picture above.
  EXPECT_FALSE(amount.parseNumber(u"-5"));
  for (const char16_t* bad : {u"abc", u"1.2.3", u"12-", u"1x", u"--1"}) {
    EXPECT_FALSE(signedAmount.parseNumber(bad)) << QString::fromUtf16(bad).toStdString();
  }
}

TEST(Picture, readsTypedDatesAndRefusesInvalidOnes) {
  const Picture d6 = Picture::of("@d6");
  const Picture d5 = Picture::of("@d5");
  const Picture month = Picture::of("@d14");
  EXPECT_EQ(*makeDate(7, 3, 1975), *d6.parseDate(u"07/03/1975"));
  EXPECT_EQ(*makeDate(7, 3, 1975), *d6.parseDate(u" 7/3/1975 "));
  // Two-digit years are placed in a century: 75 reads as 1975 and 05 as 2005.
  EXPECT_EQ(*makeDate(7, 3, 1975), *d5.parseDate(u"07/03/75"));
  EXPECT_EQ(*makeDate(7, 3, 2005), *d5.parseDate(u"07/03/05"));
  EXPECT_EQ(*makeMonth(2, 2024), *month.parseDate(u"02/2024"));
  // Typed without separators.
  EXPECT_EQ(*makeDate(7, 3, 1975), *d6.parseDate(u"07031975"));
  // Six digits are read as day, month and two-digit year, even with a picture that writes four.
  EXPECT_EQ(*makeDate(7, 3, 1975), *d6.parseDate(u"070375"));
  EXPECT_EQ(*makeMonth(2, 2024), *month.parseDate(u"022024"));
  // Blank input is a valid entry meaning no date, distinct from the empty result of a refused one.
  EXPECT_EQ(0, *d6.parseDate(u""));
  EXPECT_EQ(0, *month.parseDate(u"  "));
  // "31042024" has the right length but names a day April lacks; "7031975" has seven digits, which
  // fits neither typed form.
  for (const char16_t* bad : {u"31/04/2024", u"29/02/2023", u"00/01/2024", u"01/13/2024", u"1/1", u"a/b/c",
                              u"01/01/2024/1", u"7-3-1975", u"7031975", u"31042024", u"0703197"}) {
    EXPECT_FALSE(d6.parseDate(bad)) << QString::fromUtf16(bad).toStdString();
  }
  // A month picture takes no day, so full dates are refused, and "132024" fails on month 13.
  for (const char16_t* bad : {u"13/2024", u"00/2024", u"01/01/2024", u"2024", u"132024", u"01012024"}) {
    EXPECT_FALSE(month.parseDate(bad)) << QString::fromUtf16(bad).toStdString();
  }
}
