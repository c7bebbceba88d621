#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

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
        // An old Mac's line ends: CR alone ends a line.
        GoodCase{"crOnly", "code;name\r1;A\r\r2;B\r", u';', true, codeName, {{2, {"1", "A"}}, {4, {"2", "B"}}}},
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
    testing::Values(BadCase{"empty", "", err::InvalidFile, "está vacío"},
                    BadCase{"onlyBom", "\xEF\xBB\xBF", err::InvalidFile, "está vacío"},
                    BadCase{"onlyBlankLines", "\r\n \n\n", err::InvalidFile, "está vacío"},
                    BadCase{"binary", QByteArray("code;name\n1;A\0B\n", 16), err::InvalidFile,
                            "no es un archivo de texto"},
                    BadCase{"noSeparatorInHeader", "codigo nombre\n1;A\n", err::InvalidFile, "no tiene separador"},
                    BadCase{"quoteInsideUnquotedField", "code;name\n1;A\"B\n", err::InvalidFile, "línea 2"},
                    BadCase{"textAfterClosingQuote", "code;name\n1;A\n2;\"B\"C\n", err::InvalidFile, "línea 3"},
                    BadCase{"unclosedQuoteNamesTheLineItStarts", "code;name\n1;A\n2;\"B\n\nC\n", err::InvalidFile,
                            "línea 3"}),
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

// A file written from parts, for the cases that need a large file.
QString writeParts(const QTemporaryDir& dir, const std::vector<QByteArray>& parts) {
  const QString path = dir.filePath(QStringLiteral("grande.csv"));
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (const QByteArray& p : parts) f.write(p);
  return path;
}

// The reader holds the file a chunk at a time: what crosses from one chunk
// to the next (a UTF-8 sequence, a CR LF, a quoted field, a record) reads
// as if the file were whole, and lines keep their numbers.
TEST(CsvFile, readsAcrossChunksOneRecordAtATime) {
  QTemporaryDir dir;
  std::vector<QByteArray> parts{"code;name\r\n"};
  QByteArray filler;
  int line = 2;
  while (filler.size() < 64 * 1024 - 40) {
    filler += QByteArray::number(line) + ";x\r\n";
    ++line;
  }
  parts.push_back(filler);
  const int quotedLine = line;
  // The quoted field, the "ñ" and a CR LF straddle the 64 KiB boundary.
  parts.push_back(QByteArray("1;\"Espa\xC3\xB1") + QByteArray(60, 'a') + "\r\n" + QByteArray(70000, 'b') +
                  "\"\r\n2;fin\r\n");
  CsvReader reader(writeParts(dir, parts));
  ASSERT_TRUE(reader.open().ok()) << reader.status().text.toStdString();
  EXPECT_TRUE(reader.utf8());
  EXPECT_EQ(QStringList({"code", "name"}), reader.header());
  CsvRow row;
  int rows = 0;
  while (reader.next(row) && row.line < quotedLine) {
    EXPECT_EQ(QByteArray::number(row.line), row.fields[0].toLatin1());
    ++rows;
  }
  EXPECT_EQ(quotedLine - 2, rows);
  ASSERT_EQ(quotedLine, row.line);
  EXPECT_TRUE(row.cut);  // 70,000 bytes: only the beginning is kept
  EXPECT_EQ(std::vector<int>{1}, row.cutCells);
  // "ñ" is two bytes and one character; the CR LF becomes one LF.
  EXPECT_EQ(kCsvCellBytes - 2, row.fields[1].size());
  const QString begins = QStringLiteral(u"Españ") + QString(60, u'a') + QStringLiteral("\nb");
  EXPECT_EQ(begins, row.fields[1].left(begins.size()));
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(quotedLine + 2, row.line);
  EXPECT_EQ(QStringList({"2", "fin"}), row.fields);
  EXPECT_FALSE(row.cut);
  EXPECT_FALSE(reader.next(row));
  EXPECT_TRUE(reader.status().ok());
  EXPECT_EQ(100, reader.percent());
}

// One byte that is not UTF-8, far past the first chunk, makes the whole
// file Windows-1252, the records before it too.
TEST(CsvFile, aLateWindows1252ByteDecidesTheWholeFile) {
  QTemporaryDir dir;
  CsvTable t;
  ASSERT_TRUE(readCsv(writeParts(dir, {"code;name\n1;\xC3\xB1\n", QByteArray(200000, ' ') + "\n2;\xF1\n"}), t).ok());
  EXPECT_FALSE(t.utf8);
  ASSERT_EQ(2u, t.rows.size());
  EXPECT_EQ(QStringLiteral(u"Ã±"), t.rows[0].fields[1]);
  EXPECT_EQ(QStringLiteral(u"ñ"), t.rows[1].fields[1]);
}

// A record of more cells than are kept is kept in part and marked so.
TEST(CsvFile, aRecordOfTooManyCellsIsCut) {
  QTemporaryDir dir;
  CsvTable t;
  ASSERT_TRUE(readCsv(writeParts(dir, {"a;b\n", QByteArray(100000, ';') + "\n1;2\n"}), t).ok());
  ASSERT_EQ(2u, t.rows.size());
  EXPECT_TRUE(t.rows[0].cut);
  EXPECT_EQ(kCsvCellsKept, t.rows[0].fields.size());
  EXPECT_FALSE(t.rows[1].cut);
}

// Past its limit of records a file is refused by the first pass, naming
// the line of the first record too many; blank lines and records of
// blanks do not count.
TEST(CsvFile, aFilePastItsLimitIsRefusedAtTheFirstRecordTooMany) {
  QTemporaryDir dir;
  QByteArray rows;
  for (int i = 1; i <= 3; ++i) rows += QByteArray::number(i) + ";x\n;\n\n";
  const QString path = writeParts(dir, {"code;name\n", rows});
  CsvReader three(path, 3);
  EXPECT_TRUE(three.open().ok());
  CsvReader two(path, 2);
  const Status s = two.open();
  EXPECT_EQ(err::InvalidFile, s.code);
  EXPECT_TRUE(two.tooManyRows());
  EXPECT_EQ(8, two.overLimitLine());
  EXPECT_TRUE(s.text.contains(QStringLiteral("más de 2 líneas"))) << s.text.toStdString();
  CsvRow row;
  EXPECT_FALSE(two.next(row));
}

// The check of a large file tells its progress and can be stopped.
TEST(CsvFile, theCheckTellsItsProgressAndStopsWhenAsked) {
  QTemporaryDir dir;
  QByteArray rows;
  while (rows.size() < 300000) rows += "1;Uruguay\n";
  const QString path = writeParts(dir, {"code;name\n", rows});
  std::vector<int> seen;
  CsvReader reader(path);
  ASSERT_TRUE(reader.open([&](int p) {
                      seen.push_back(p);
                      return true;
                    })
                  .ok());
  ASSERT_GE(seen.size(), 4u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(100, seen.back());
  CsvReader stopped(path);
  EXPECT_FALSE(stopped.open([](int) { return false; }).ok());
  EXPECT_TRUE(stopped.cancelled());
}

}  // namespace
