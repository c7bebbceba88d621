/*
 * Checks the verifier's findings on a generated file that is altered in one respect at a time, and
 * the codec's reading of dates and numbers beneath it. Each case of Checks starts from a fresh
 * sample of three workers, changes its lines, writes them to a file and compares the complete list
 * of messages. The later tests cover a file that cannot be read, other line ends, round trips of
 * dates, and the widths of text fields against those of the records.
 */
#include <gtest/gtest.h>

#include "exchange/DeclarationCodec.h"
#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/exchange/ThreeWorkerFile.h"
#include "exchange/Verifier.h"

using namespace vt;
using namespace vt::exchange;

namespace {

using sample::put;
using sample::threeWorkerFile;

// Line `type` (the first of that type) of `lines`.
std::string& lineOf(std::vector<std::string>& lines, char type) {
  for (std::string& l : lines) {
    if (!l.empty() && l[0] == type) return l;
  }
  // Static, so that the reference returned stays valid. The string is empty, so a put further
  // along the line throws std::out_of_range and the missing line does not go unnoticed.
  static std::string none;
  return none;
}

}  // namespace

struct CheckCase {
  const char* name;
  void (*change)(std::vector<std::string>&);
  // The complete list in order; an empty one means that the file must pass without a word.
  std::vector<const char*> messages;  // "caption / text"
};

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, reportInTheirOrderAndForm) {
  std::vector<std::string> lines = threeWorkerFile();
  ASSERT_EQ(10u, lines.size());
  GetParam().change(lines);
  test::TestFolder t;
  sample::writeFile(t.file("in.txt"), lines);
  const Verification v = verifyFile(t.desk, t.file("in.txt"));
  QStringList expected;
  for (const char* m : GetParam().messages) expected << QString::fromUtf8(m);
  EXPECT_EQ(expected, t.desk.lines());
  int errors = 0;
  // Only ERROR and ATENCION count as errors. The AVISO that goes with a difference does not, so
  // countDiffers brings two messages but one error.
  for (const QString& m : expected) errors += m.startsWith("ERROR") || m.startsWith("ATENCION");
  EXPECT_EQ(errors, v.errors);
  for (const Message& m : t.desk.messages) EXPECT_EQ(Icon::Exclamation, m.icon);
}

// Each worker line adds positions 186-195 and 196-205; the three lines of
// the sample sum 3031.50 and 153.
INSTANTIATE_TEST_SUITE_P(
    Files, Checks,
    testing::Values(
        CheckCase{"asGenerated", [](std::vector<std::string>&) {}, {}},
        CheckCase{"countDiffers",
                  [](std::vector<std::string>& l) { put(lineOf(l, '2'), 68, "   4"); },
                  {"ATENCION / La cantidad de trabajadores declarados difiere del Total",
                   "AVISO / En el Total:4 - Cantidad de Trabajadores:3"}},
        CheckCase{"taxableSameWholePart",
                  [](std::vector<std::string>& l) {
                    // Taxable totals are compared by whole part: 1000.99 stated against 1000.01
                    // added passes, although they lie 98 cents apart.
                    put(lineOf(l, '2'), 72, "        1000.99");
                    put(l[3], 186, "   1000.01");
                    put(l[5], 186, "      0.00");
                    put(l[7], 186, "      0.00");
                  },
                  {}},
        CheckCase{"taxableOtherWholePart",
                  [](std::vector<std::string>& l) {
                    // Only two cents lie between 1000.99 and 1001.01, but the whole parts are 1000
                    // and 1001, so this one is told.
                    put(lineOf(l, '2'), 72, "        1000.99");
                    put(l[3], 186, "   1001.01");
                    put(l[5], 186, "      0.00");
                    put(l[7], 186, "      0.00");
                  },
                  {"ATENCION / Los Importes Imponibles declarados difieren del Total",
                   "AVISO / En el Total:1000.99 - Suma de Trabajadores:1001.01"}},
        CheckCase{"contributionWithSeparators",
                  [](std::vector<std::string>& l) {
                    // The stated total is grouped and the lines are not: 1000.00 + 200.50 + 34.06
                    // = 1234.56.
                    put(lineOf(l, '2'), 87, "       1,234.56");
                    put(l[3], 196, "   1000.00");
                    put(l[5], 196, "    200.50");
                    put(l[7], 196, "     34.06");
                  },
                  {}},
        CheckCase{"contributionDiffersByACent",
                  [](std::vector<std::string>& l) { put(lineOf(l, '2'), 87, "         153.01"); },
                  {"ATENCION / Los Importes de Aportes declarados difieren del Total",
                   "AVISO / En el Total:153.01 - Suma de Trabajadores:153"}},
        CheckCase{"twoBlocks",
                  [](std::vector<std::string>& l) {
                    // Copied first, because a vector cannot insert a range of its own elements.
                    // The second block repeats the start, Tipo1 and Tipo2 but no worker, so count
                    // and sums still agree.
                    const std::vector<std::string> again(l.begin(), l.begin() + 3);
                    l.insert(l.end(), again.begin(), again.end());
                    l.push_back("<VANTUFIN>");
                  },
                  {"ERROR / Existe más de una Línea Tipo1", "ERROR / Existe más de una Línea Tipo2"}},
        CheckCase{"tipo6WithoutTipo4",
                  [](std::vector<std::string>& l) {
                    std::erase_if(l, [](const std::string& s) { return s[0] == '4'; });
                    // With the Tipo4 lines gone, count and sums are zero; the header is set to
                    // match, so that only the missing lines are told.
                    put(lineOf(l, '2'), 68, "   0");
                    put(lineOf(l, '2'), 72, "           0.00");
                    put(lineOf(l, '2'), 87, "           0.00");
                  },
                  {"ERROR / No encuentro Líneas Tipo4"}},
        CheckCase{"linesOutsideBlocksAndOfOtherTypesIgnored",
                  [](std::vector<std::string>& l) {
                    // Placed before the start marker, where a fourth worker line must not be
                    // counted.
                    l.insert(l.begin(), lineOf(l, '4'));
                    l.insert(l.begin() + 3, "9 not a line of the file");
                    // After the two inserts index 4 is the Tipo2 line. Behind the end marker it
                    // must not be taken for a second Tipo2.
                    l.push_back(l[4]);
                  },
                  {}},
        CheckCase{"noBlock",
                  [](std::vector<std::string>& l) { l.erase(l.begin()); },
                  {"ERROR / No encuentro la Línea Tipo1", "ERROR / No encuentro la Línea Tipo2",
                   "ERROR / No encuentro Líneas Tipo4"}}),
    [](const testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST(Verifier, anUnreadableFileFailsChecksOneThreeAndSix) {
  test::TestFolder t;
  // The file was never written. Stated figures and sums are then all zero and agree, which leaves
  // only the three checks for missing lines to speak.
  const Verification v = verifyFile(t.desk, t.file("missing.txt"));
  EXPECT_FALSE(v.readable);
  EXPECT_EQ(3, v.errors);
  EXPECT_EQ((QStringList{"ERROR / No encuentro la Línea Tipo1", "ERROR / No encuentro la Línea Tipo2",
                         "ERROR / No encuentro Líneas Tipo4"}),
            t.desk.lines());
}

TEST(Verifier, readsLfLinesLongLinesAndAMissingLastEnd) {
  std::vector<std::string> lines = threeWorkerFile();
  test::TestFolder t;
  for (std::string& l : lines) {
    if (l[0] == '6') l += std::string(300, 'x');  // read as its first 255 characters
  }
  sample::writeFile(t.file("lf.txt"), lines, "\n");
  QFile f(t.file("lf.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // One byte is the whole line end, as the file was written with "\n".
  f.resize(f.size() - 1);  // no end after the end marker
  f.close();
  const Verification v = verifyFile(t.desk, t.file("lf.txt"));
  EXPECT_EQ(0, v.errors);
  EXPECT_EQ(3, v.workers);
  EXPECT_EQ(10, v.lines);
  EXPECT_EQ("2143256", v.bps.str());
  EXPECT_EQ(sample::month(5, 2014), v.month);
}

TEST(Codec, datesReadBackAsTheirDayOrZero) {
  // An impossible day such as 31022014 and a text with letters both give 0, the same as the unset
  // date, so decodeDate alone cannot tell them apart.
  const std::pair<const char*, int32_t> cases[] = {
      {"07031975", sample::date(7, 3, 1975)}, {"00000000", 0}, {"        ", 0},
      {"31022014", 0},                        {"0703197x", 0}, {"29022012", sample::date(29, 2, 2012)}};
  for (const auto& [text, day] : cases) EXPECT_EQ(day, decodeDate(text)) << text;
  // One more than the eight digits, and zeroed, so that the text is terminated for the
  // comparisons.
  char out[9] = {};
  encodeDate(0, out);
  EXPECT_STREQ("00000000", out);
  encodeDate(sample::date(1, 1, 1), out);
  EXPECT_STREQ("01010001", out);
  encodeDate(sample::date(31, 12, 9999), out);
  EXPECT_STREQ("31129999", out);
  // Every day written reads back as itself.
  for (int32_t day = sample::date(1, 1, 1900); day <= sample::date(31, 12, 2100); day += 7) {
    encodeDate(day, out);
    // Ends at the first mismatch, since the loop makes more than ten thousand rounds.
    ASSERT_EQ(day, decodeDate(out)) << out;
  }
}

TEST(Codec, numbersReadBackWithBlanksAndSeparators) {
  EXPECT_EQ(1234567.8, decodeAmount("   1,234,567.80", true));
  // Text that cannot be read gives 0 here, where amountCents gives an empty optional; the same
  // text is accepted above only because separators are allowed.
  EXPECT_EQ(0, decodeAmount("   1,234,567.80", false));
  EXPECT_EQ(-12.5, decodeAmount("    -12.50"));
  EXPECT_EQ(0, decodeAmount("   12a"));
  EXPECT_EQ(7, decodeWhole("  7"));
  EXPECT_EQ(0, decodeWhole("   "));
}

TEST(Format, textFieldsAreAsWideAsTheRecordFields) {
  // A stored text never needs cutting to fit the file.
  for (const LineLayout* l : kLayouts) {
    for (size_t i = 0; i < l->fields.size(); ++i) {
      const LineField& f = l->fields[i];
      // The list from fieldsIn runs parallel to l->fields, so entry i describes the record field
      // behind field i of the line.
      const FieldDef* fd = fieldsIn(*l, labelOf(f.src))[i];
      ASSERT_NE(nullptr, fd) << l->type << " " << f.field;
      // Only text is held to the record's width; numbers and dates are written in a form of their
      // own.
      if (f.enc == Enc::Text || f.enc == Enc::KeyText) {
        EXPECT_EQ(fd->width, f.width) << f.field;
      }
    }
  }
}
