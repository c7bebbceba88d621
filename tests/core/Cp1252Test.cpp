/*
 * Checks the conversion between Unicode text and Windows-1252 bytes in both directions, against
 * fixed examples and against Qt's own codec. Text that has no byte form is refused as a whole.
 */
#include <gtest/gtest.h>

#include <QStringDecoder>

#include "core/Cp1252.h"

using namespace vt;

namespace {
// The five byte values to which Windows-1252 assigns no character.
constexpr unsigned char kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
}

TEST(Cp1252, roundTripsSpanishAndEuro) {
  const QString text = QStringLiteral("ñÁ€");
  const auto bytes = toCp1252(text);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string("\xF1\xC1\x80"), *bytes);
  EXPECT_EQ(text, fromCp1252(*bytes));
}

TEST(Cp1252, undefinedBytesDecodeToTheirControlAndBack) {
  for (unsigned char b : kUndefined) {
    const std::string in(1, char(b));
    const QString s = fromCp1252(in);
    ASSERT_EQ(1, s.size());
    // Byte 0x81 becomes U+0081, so data holding such bytes survives a read and a write.
    EXPECT_EQ(char16_t(b), s[0].unicode()) << int(b);
    EXPECT_EQ(int(b), cp1252Byte(char32_t(b)));
    const auto back = toCp1252(s);
    ASSERT_TRUE(back) << int(b);
    EXPECT_EQ(in, *back);
  }
}

TEST(Cp1252, everyByteRoundTripsAndDefinedOnesMatchTheSystemCodec) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  const QString decoded = fromCp1252(all);
  const auto back = toCp1252(decoded);
  ASSERT_TRUE(back);
  EXPECT_EQ(all, *back);

  QStringDecoder codec("windows-1252");
  ASSERT_TRUE(codec.isValid());
  for (int b = 0; b < 256; ++b) {
    // Skipped because codecs may differ on the unassigned bytes; the test above covers them.
    if (std::find(std::begin(kUndefined), std::end(kUndefined), b) != std::end(kUndefined)) continue;
    const char c = char(b);
    const QString expected = codec.decode(QByteArrayView(&c, 1));
    EXPECT_EQ(expected, fromCp1252(std::string_view(&c, 1))) << b;
  }
}

TEST(Cp1252, refusesCharactersWithoutAWindows1252Form) {
  // U+0080 is refused because byte 0x80 already means the euro sign; "ab" before a foreign
  // character doesn't save the text.
  for (const QString& s : {QStringLiteral("\u0100"), QStringLiteral("ab\u4E2D"), QStringLiteral("\u0080"),
                          QStringLiteral("\U0001F600")}) {
    EXPECT_FALSE(toCp1252(s)) << s.toStdString();
  }
  EXPECT_EQ(-1, cp1252Byte(0x0100));
  EXPECT_EQ(0x80, cp1252Byte(0x20AC));
  EXPECT_EQ(0x9F, cp1252Byte(0x0178));
}
