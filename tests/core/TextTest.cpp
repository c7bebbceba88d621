/*
 * Pins down the fixed-width Text<N>: it cuts or pads to N bytes, compares without regard to
 * trailing blanks, and takes Qt strings only when Windows-1252 can hold each character that was
 * given.
 */
#include <gtest/gtest.h>

#include "core/Text.h"

using namespace vt;

TEST(Text, longerValueKeepsItsFirstCharactersShorterIsPadded) {
  Text<5> cut("abcdefgh");
  EXPECT_EQ("abcde", cut.view());
  Text<5> padded("ab");
  EXPECT_EQ("ab   ", padded.view());
  EXPECT_EQ("ab", padded.trimmed());
  Text<4> def;
  EXPECT_EQ("    ", def.view());
  EXPECT_TRUE(def.isEmpty());
  static_assert(sizeof(Text<14>) == 14);
}

TEST(Text, comparisonsIgnoreTrailingBlanksOnly) {
  Text<6> a("ab");
  EXPECT_TRUE(a == "ab");
  EXPECT_TRUE(a == "ab    ");
  EXPECT_TRUE(a == Text<10>("ab  "));
  EXPECT_FALSE(a == " ab");
  EXPECT_FALSE(a == "abc");
  EXPECT_FALSE(a == "a");
  Text<3> blanks("   ");
  EXPECT_TRUE(blanks.isEmpty());
  EXPECT_TRUE(blanks == "");
  EXPECT_TRUE(blanks == Text<1>());
}

TEST(Text, screenTextIsStoredAsWindows1252AndCut) {
  Text<4> t;
  ASSERT_TRUE(t.setText(QStringLiteral("ñÁ€xyz")));
  // One byte each: ñ is F1, Á is C1, € is 80, so with x the four places are full.
  EXPECT_EQ(std::string("\xF1\xC1\x80x"), t.view());
  EXPECT_EQ(QStringLiteral("ñÁ€x"), t.toQString());
  EXPECT_EQ(QStringLiteral("ñÁ€x").toUtf8(), t.toUtf8());
}

TEST(Text, refusesACharacterWithoutWindows1252FormAndKeepsTheValue) {
  Text<8> t("keep");
  // The storable a comes first, so a half-done store would show.
  EXPECT_FALSE(t.setText(QStringLiteral("a\u0100b")));
  EXPECT_EQ("keep    ", t.view());
  t.clear();
  EXPECT_TRUE(t.isEmpty());
}
