#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <cstring>
#include <string>

#include "core/Dates.h"
#include "data/DeclarationLines.h"
#include "tests/support/TestFolder.h"

using namespace vt;

namespace {

int32_t month(int m, int y) { return *makeMonth(m, y); }

DeclaraTra line(const char* bps, const char* sub, int32_t mes, uint16_t pais, const char* doc, double imponible = 0,
                double aportacion = 0) {
  DeclaraTra t;
  t.BPS = bps;
  t.BPSSUB = sub;
  t.MES = mes;
  t.PAIS = pais;
  t.TIPO = "DO";
  t.DOCUMENTO = doc;
  t.TOTALIMPONIBLE = imponible;
  t.APORTACION = aportacion;
  return t;
}

void store(Workspace& ws, const DeclaraTra& t) {
  ws.rec<Label::DeclaraTra>() = t;
  ASSERT_TRUE(ws.add(Label::DeclaraTra)) << t.DOCUMENTO.str();
}

Declaracion header(const char* bps, const char* sub, int32_t mes) {
  Declaracion d;
  d.BPS = bps;
  d.BPSSUB = sub;
  d.MES = mes;
  return d;
}

std::vector<std::string> documents(Workspace& ws, const Declaracion& d) {
  DeclarationLines lines(ws, d);
  std::vector<std::string> out;
  DeclaraTra t;
  Status s;
  while ((s = lines.next(t))) out.push_back(std::to_string(t.PAIS) + t.DOCUMENTO.str());
  EXPECT_EQ(err::NoRecord, s.code);
  EXPECT_EQ(err::NoRecord, lines.next(t).code);  // the end stays the end
  return out;
}

}  // namespace

TEST(DeclarationLines, readsOnlyTheDeclarationsLinesInKeyOrder) {
  test::TestFolder f;
  auto ws = f.workspace();
  const int32_t mar = month(3, 2014), apr = month(4, 2014);
  store(*ws, line("200", "", mar, 1, "30"));
  store(*ws, line("200", "", mar, 1, "10"));
  store(*ws, line("200", "", apr, 1, "11"));   // next month
  store(*ws, line("200", "9", mar, 1, "12"));  // under contract
  store(*ws, line("2000", "", mar, 1, "13"));  // a longer BPS
  store(*ws, line("199", "", mar, 1, "14"));   // before it
  store(*ws, line("200", "", mar, 0, "99"));
  store(*ws, line("200", "", mar, 2, "05"));
  EXPECT_EQ((std::vector<std::string>{"099", "110", "130", "205"}), documents(*ws, header("200", "", mar)));
  EXPECT_EQ((std::vector<std::string>{"112"}), documents(*ws, header("200", "9", mar)));
  EXPECT_EQ((std::vector<std::string>{"111"}), documents(*ws, header("200", "", apr)));
  EXPECT_TRUE(documents(*ws, header("200", "", month(5, 2014))).empty());
  EXPECT_TRUE(documents(*ws, header("201", "", mar)).empty());
}

TEST(DeclarationLines, keyTextsMatchWithoutRegardToCase) {
  test::TestFolder f;
  auto ws = f.workspace();
  const int32_t mar = month(3, 2014);
  store(*ws, line("ab1", "", mar, 1, "1"));
  store(*ws, line("AB1", "", mar, 1, "2"));
  EXPECT_EQ(2u, documents(*ws, header("Ab1", "", mar)).size());
}

TEST(DeclarationLines, leavesTheRecordBufferAndAcceptsWritesBetweenReads) {
  test::TestFolder f;
  auto ws = f.workspace();
  const int32_t mar = month(3, 2014);
  for (int i = 0; i < 300; ++i) store(*ws, line("300", "", mar, 1, std::to_string(1000 + i).c_str()));
  ws->rec<Label::DeclaraTra>() = line("sentinel", "", 7, 7, "7");
  DeclarationLines lines(*ws, header("300", "", mar));
  DeclaraTra t;
  int n = 0;
  std::string last;
  while (lines.next(t)) {
    const std::string doc = t.DOCUMENTO.str();
    EXPECT_LT(last, doc);
    last = doc;
    ++n;
    // A line of the next month written while reading: never read back.
    DeclaraTra saved = ws->rec<Label::DeclaraTra>();
    ws->rec<Label::DeclaraTra>() = line("300", "", month(4, 2014), 1, doc.c_str());
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
    ws->rec<Label::DeclaraTra>() = saved;
  }
  EXPECT_EQ(300, n);
  EXPECT_EQ("sentinel", ws->rec<Label::DeclaraTra>().BPS.str());
}

TEST(DeclarationLines, aFailedReadIsNotTheEnd) {
  test::TestFolder f;
  const int32_t mar = month(3, 2014);
  {
    auto ws = f.workspace();
    for (int i = 0; i < 100; ++i) store(*ws, line("400", "", mar, 1, std::to_string(1000 + i).c_str()));
  }
  auto ws = f.workspace();
  DeclarationLines lines(*ws, header("400", "", mar));
  DeclaraTra t;
  ASSERT_TRUE(lines.next(t));
  // Another client removes the table while the lines are being read.
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(QDir(f.path()).filePath("DecTra35.tps").toUtf8().constData(), &db));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "DROP TABLE DeclaraTra", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  Status s;
  int n = 1;
  while ((s = lines.next(t))) ++n;
  EXPECT_LT(n, 100);
  EXPECT_NE(err::NoRecord, s.code);
  EXPECT_FALSE(lines.next(t).ok());
  EXPECT_NE(err::NoRecord, lines.next(t).code);
  DeclarationTotals totals{5, 6, 7};
  EXPECT_FALSE(declarationTotals(*ws, header("400", "", mar), totals));
  EXPECT_EQ(5, totals.count);
  EXPECT_EQ(6, totals.taxable);
}

TEST(DeclarationLines, roundsHalfAwayFromZeroToCents) {
  const double cases[][2] = {{5.005, 5.01}, {-5.005, -5.01}, {1.004999, 1.0}, {0.125, 0.13}, {2.675, 2.68},
                             {1001 * 0.005, 5.01}, {0, 0}, {9999999.994, 9999999.99}};
  for (const auto& c : cases) EXPECT_EQ(c[1], roundCents(c[0])) << c[0];
}

TEST(DeclarationLines, totalsSumEachLineRoundedToCents) {
  test::TestFolder f;
  auto ws = f.workspace();
  const int32_t mar = month(3, 2014);
  // Two type 2 lines on 1001: 5.005 each, written 5.01 twice.
  store(*ws, line("500", "", mar, 1, "1", 1001, 1001 * 0.005));
  store(*ws, line("500", "", mar, 1, "2", 1001, 1001 * 0.005));
  store(*ws, line("500", "", mar, 1, "3", 0.004, -0.005));
  store(*ws, line("500", "", month(4, 2014), 1, "4", 100, 100));  // another month
  DeclarationTotals t;
  ASSERT_TRUE(declarationTotals(*ws, header("500", "", mar), t));
  EXPECT_EQ(3, t.count);
  EXPECT_EQ(2002.0, t.taxable);
  EXPECT_EQ(10.01, t.contribution);  // 5.01 + 5.01 - 0.01

  // Many small amounts sum exactly in cents.
  TotalsSum sum;
  DeclaraTra small = line("600", "", mar, 1, "1", 0.1, 0.015);
  for (int i = 0; i < 9999; ++i) sum.add(small);
  EXPECT_EQ(9999, sum.totals().count);
  EXPECT_EQ(999.9, sum.totals().taxable);
  EXPECT_EQ(199.98, sum.totals().contribution);

  DeclarationTotals none{1, 1, 1};
  ASSERT_TRUE(declarationTotals(*ws, header("501", "", mar), none));
  EXPECT_EQ(0, none.count);
  EXPECT_EQ(0, none.taxable);
  EXPECT_EQ(0, none.contribution);
}
