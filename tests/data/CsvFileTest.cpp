#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/CsvFile.h"

using namespace vt;

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
[[maybe_unused]] static void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << " \"" << s.toStdString() << '"';
  *os << " }";
}

namespace {

struct Expected {
  int line;
  QStringList fields;
};

struct GoodCase {
  const char* name;
  QByteArray bytes;
  QChar separator;
  bool utf8;
  QStringList header;
  std::vector<Expected> rows;
};

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("codigos.csv"));
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
  f.close();
  return path;
}

const QStringList codeName{QStringLiteral("code"), QStringLiteral("name")};

[[maybe_unused]] void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class CsvGood : public testing::TestWithParam<GoodCase> {};

TEST_P(CsvGood, readsHeaderRowsLinesSeparatorAndEncoding) {
  const GoodCase& c = GetParam();
  QTemporaryDir dir;
  CsvTable t;
  const Status s = readCsv(writeFile(dir, c.bytes), t);
  ASSERT_TRUE(s.ok()) << s.text.toStdString();
  EXPECT_EQ(c.separator, t.separator);
  EXPECT_EQ(c.utf8, t.utf8);
  EXPECT_EQ(c.header, t.header);
  ASSERT_EQ(c.rows.size(), t.rows.size());
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(c.rows[i].line, t.rows[i].line) << "row " << i;
    EXPECT_EQ(c.rows[i].fields, t.rows[i].fields) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvGood,
    testing::Values(
        GoodCase{"semicolon", "code;name\n1;Uruguay\n2;Argentina\n", u';', true, codeName,
                 {{2, {"1", "Uruguay"}}, {3, {"2", "Argentina"}}}},
        GoodCase{"comma", "code,name\r\n1,Uruguay\r\n", u',', true, codeName, {{2, {"1", "Uruguay"}}}},
        GoodCase{"noFinalLineBreak", "code;name\n7;Chile", u';', true, codeName, {{2, {"7", "Chile"}}}},
        // A comma inside a field of a file that separates with ';' is text.
        GoodCase{"otherSeparatorIsText", "code;name\n3;Paz, La\n", u';', true, codeName, {{2, {"3", "Paz, La"}}}},
        GoodCase{"quotedSeparatorAndQuote", "code,name\n4,\"Korea, \"\"Sur\"\"\"\n", u',', true, codeName,
                 {{2, {"4", "Korea, \"Sur\""}}}},
        GoodCase{"spacesAroundUnquotedDroppedInsideQuotesKept", "code;name\n 5 ; Peru \n6;\" Bolivia \"\n", u';',
                 true, codeName, {{2, {"5", "Peru"}}, {3, {"6", " Bolivia "}}}},
        GoodCase{"utf8WithoutBom", "code;name\n1;Espa\xC3\xB1" "a \xE2\x82\xAC\n", u';', true, codeName,
                 {{2, {"1", QStringLiteral(u"España €")}}}},
        GoodCase{"utf8WithBom", "\xEF\xBB\xBF" "code;name\n1;Espa\xC3\xB1" "a\n", u';', true, codeName,
                 {{2, {"1", QStringLiteral(u"España")}}}},
        GoodCase{"windows1252", "code;name\r\n1;Espa\xF1" "a \x80\r\n", u';', false, codeName,
                 {{2, {"1", QStringLiteral(u"España €")}}}},
        // One invalid UTF-8 sequence anywhere makes the whole file Windows-1252.
        GoodCase{"windows1252AfterUtf8LookingText", "code;name\n1;\xC3\xB1\n2;\xF1\n", u';', false, codeName,
                 {{2, {"1", QStringLiteral(u"Ã±")}}, {3, {"2", QStringLiteral(u"ñ")}}}},
        GoodCase{"multiLineQuotedFieldKeepsLineNumbers",
                 "code;name\n1;\"Primera\nSegunda\r\nTercera\"\n2;Otro\n", u';', true, codeName,
                 {{2, {"1", "Primera\nSegunda\nTercera"}}, {5, {"2", "Otro"}}}},
        GoodCase{"blankLinesSkippedLinesCounted", "\n  \ncode;name\n\n1;A\r\n\r\n   \n2;B\n\n", u';', true,
                 codeName, {{5, {"1", "A"}}, {8, {"2", "B"}}}},
        GoodCase{"emptyFieldsAndShortRows", "code;name\n;\n9\n", u';', true, codeName,
                 {{2, {"", ""}}, {3, {"9"}}}},
        GoodCase{"headerOnly", "Code;NAME\n", u';', true, {"Code", "NAME"}, {}}),
    [](const testing::TestParamInfo<GoodCase>& i) { return std::string(i.param.name); });

struct BadCase {
  const char* name;
  QByteArray bytes;
  int code;
  const char* textPart;
};

[[maybe_unused]] void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class CsvBad : public testing::TestWithParam<BadCase> {};

TEST_P(CsvBad, failsWithASpanishTextAndAnEmptyTable) {
  const BadCase& c = GetParam();
  QTemporaryDir dir;
  CsvTable t;
  t.header = QStringList{"previo"};
  const Status s = readCsv(writeFile(dir, c.bytes), t);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(c.code, s.code);
  EXPECT_TRUE(s.text.contains(QString::fromUtf8(c.textPart))) << s.text.toStdString();
  EXPECT_TRUE(t.header.isEmpty());
  EXPECT_TRUE(t.rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvBad,
    testing::Values(BadCase{"empty", "", err::InvalidFile, "esta vacio"},
                    BadCase{"onlyBom", "\xEF\xBB\xBF", err::InvalidFile, "esta vacio"},
                    BadCase{"onlyBlankLines", "\r\n \n\n", err::InvalidFile, "esta vacio"},
                    BadCase{"binary", QByteArray("code;name\n1;A\0B\n", 16), err::InvalidFile,
                            "no es un archivo de texto"},
                    BadCase{"noSeparatorInHeader", "codigo nombre\n1;A\n", err::InvalidFile, "no tiene separador"},
                    BadCase{"quoteInsideUnquotedField", "code;name\n1;A\"B\n", err::InvalidFile, "linea 2"},
                    BadCase{"textAfterClosingQuote", "code;name\n1;A\n2;\"B\"C\n", err::InvalidFile, "linea 3"},
                    BadCase{"unclosedQuoteNamesTheLineItStarts", "code;name\n1;A\n2;\"B\n\nC\n", err::InvalidFile,
                            "linea 3"}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(CsvFile, aMissingFileIsNotFound) {
  QTemporaryDir dir;
  CsvTable t;
  const Status s = readCsv(dir.filePath(QStringLiteral("no-existe.csv")), t);
  EXPECT_EQ(err::NoFile, s.code);
  EXPECT_TRUE(s.text.startsWith(QStringLiteral("No existe el archivo"))) << s.text.toStdString();
}

TEST(CsvFile, aFolderCannotBeRead) {
  QTemporaryDir dir;
  CsvTable t;
  const Status s = readCsv(dir.path(), t);
  EXPECT_EQ(err::NoAccess, s.code);
  EXPECT_TRUE(s.text.startsWith(QStringLiteral("No se puede leer el archivo"))) << s.text.toStdString();
}

}  // namespace
