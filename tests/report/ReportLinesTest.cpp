/*
 * Checks the declaration report from single amounts up to whole pages. computeLine is tested
 * directly for the contribution of each type, and DeclarationReport by resolving a page into draw
 * items and reading the text at exact coordinates. Pagination is tested alone for which page and
 * height each line and the totals block get. Positions are sums of a margin, a block top and
 * multiples of the 177 row height, so a layout change has to be repeated here.
 */
#include <gtest/gtest.h>

#include "tests/report/ReportSupport.h"

namespace vt {
namespace {

using test::auxLine;
using test::month;
using test::textAt;

struct LineCase {
  const char* name;
  AuxDT aux;
  double aportacion, trabajador, empresa;
  // As printed in the columns "Aporte", "Trabajador" and "Empresa".
  const char* aporte;
  const char* trab;
  const char* emp;
};

// Columns of a line row on the page.
constexpr double kAporteX = 500 + 6865, kTrabX = 500 + 7552, kEmpX = 500 + 8240;
// The page body starts at 1500 and the declaration block takes 750 of the first page, so its lines
// start at 2250.
constexpr double kFirstLineTop = 1500 + 750;

TEST(ReportLines, computesEachContributionTypeAsPrinted) {
  // In January 2014 a type 3 line of 1200 with 200 in tickets gives the company 0.5 % of 1200 = 6
  // and the worker 0.5 % of 1000 = 5, together 11. A month earlier both halves are taken on the
  // full amount: 5 + 5 on 1000. Type 1 pays 4 % in January 2013 and 5 % from February, but concept
  // 5 already pays 5 % in January.
  const LineCase cases[] = {
      {"type 1, January 2013: 4 %", auxLine(1, month(1, 2013), 1000), 40, 0, 40, "40.00", "<none>", "40.00"},
      {"type 1, February 2013: 5 %", auxLine(1, month(2, 2013), 1000), 50, 0, 50, "50.00", "<none>", "50.00"},
      {"type 1, March 2013", auxLine(1, month(3, 2013), 1000), 50, 0, 50, "50.00", "<none>", "50.00"},
      {"type 1, concept 5 in January 2013", auxLine(1, month(1, 2013), 1000, 0, 0, 5), 50, 0, 50, "50.00", "<none>", "50.00"},
      {"type 2", auxLine(2, month(1, 2013), 1000), 5, 0, 5, "5.00", "<none>", "5.00"},
      {"type 3, December 2013", auxLine(3, month(12, 2013), 1000, 200), 10, 5, 5, "10.00", "5.00", "5.00"},
      {"type 3, January 2014: worker without tickets", auxLine(3, month(1, 2014), 1200, 200), 11, 5, 6, "11.00", "5.00", "6.00"},
      {"type 0 keeps what is stored", auxLine(0, month(1, 2014), 1000, 0, 7.25), 7.25, 0, 0, "7.25", "<none>", "<none>"},
      {"stored contribution is recomputed", auxLine(1, month(3, 2013), 1000, 0, 99), 50, 0, 50, "50.00", "<none>", "50.00"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportLine line{c.aux, {}, {}, 0, 0};
    ReportTotals t;
    // Changes `line` in place and leaves c.aux as it was, so the report below starts again from
    // the stored values and does its own computing.
    computeLine(line, t);
    EXPECT_NEAR(c.aportacion, line.aux.APORTACION, 1e-9);
    EXPECT_NEAR(c.trabajador, line.L_TRABAJADOR, 1e-9);
    EXPECT_NEAR(c.empresa, line.L_EMPRESA, 1e-9);

    DeclarationReport report(ReportHeader{});
    report.addLine(ReportLine{c.aux, {}, {}, 0, 0});
    std::vector<DrawItem> items;
    report.resolvePage(0, items);
    EXPECT_EQ(QString::fromLatin1(c.aporte), textAt(items, kAporteX, kFirstLineTop));
    EXPECT_EQ(QString::fromLatin1(c.trab), textAt(items, kTrabX, kFirstLineTop));
    EXPECT_EQ(QString::fromLatin1(c.emp), textAt(items, kEmpX, kFirstLineTop));
  }
}

TEST(ReportLines, typeZeroChangesNoTotal) {
  ReportTotals t;
  ReportLine line{auxLine(0, month(1, 2014), 1000, 0, 7.25), {}, {}, 0, 0};
  computeLine(line, t);
  // The line keeps its 7.25, but none of it may reach the sums.
  EXPECT_EQ(0, t.L_APORTACION1 + t.L_APORTACION2 + t.L_APORTACION3);
  EXPECT_EQ(0, t.L_PORC4 + t.L_PORC5PAT + t.L_PORC5OBR + t.L_PATRON);
}

// One line of each type: the totals block prints the sums of the recomputed
// lines, and "Totales :" the header's stored totals even when they differ.
TEST(ReportLines, totalsBlockShowsSumsAndStoredHeaderTotals) {
  ReportHeader h;
  h.dc.CANT = 4;
  h.dc.TOTALIMPONIBLE = 4000;
  h.dc.TOTALAPORTACION = 1234.5;  // not what the lines add up to
  DeclarationReport report(h);
  report.addLine({auxLine(1, month(12, 2013), 1000, 0, 50), {}, {}, 0, 0});
  report.addLine({auxLine(2, month(12, 2013), 1000, 0, 5), {}, {}, 0, 0});
  report.addLine({auxLine(3, month(12, 2013), 1000, 0, 10), {}, {}, 0, 0});
  report.addLine({auxLine(0, month(12, 2013), 1000, 0, 77), {}, {}, 0, 0});
  // Needed before the pages are counted and read, as it closes the lines and lets the totals block
  // be placed.
  report.finish();
  ASSERT_EQ(1, report.pageCount());
  std::vector<DrawItem> items;
  report.resolvePage(0, items);
  // The block starts right under the four rows, and the cells' offsets are measured from there.
  const double top = kFirstLineTop + 4 * 177;
  struct Cell { const char* what; int x, y; const char* text; };
  // "Total :" is the 50.00 and 10.00 above it. The 77 stored in the type 0 line shows in no cell,
  // and 1,234.50 is the header's own figure.
  const Cell cells[] = {
      {"Total de Declaraciones", 1510, 52, "4"},
      {"Totales : imponible", 5302, 52, "4,000.00"},
      {"Totales : aportacion", 6542, 52, "1,234.50"},
      {"No Permanentes", 2427, 354, "50.00"},
      {"Permanentes", 2427, 563, "10.00"},
      {"Total :", 2240, 823, "60.00"},
      {"al 0.5 %", 4896, 354, "5.00"},
      {"1 - 5 %", 8563, 354, "50.00"},
      {"2 - 0,5 %", 8563, 563, "5.00"},
      {"3 - 0,5% y 0,5 %", 8563, 781, "10.00"},
      {"caption", 1875, 823, "Total :"},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QString::fromLatin1(c.text), textAt(items, 500 + c.x, top + c.y));
  }
}

TEST(ReportLines, missingWorkerPrintsBlankNames) {
  DeclarationReport report(ReportHeader{});
  ReportLine known{auxLine(2, month(1, 2014), 100), "PEREZ", "ANA", 0, 0};
  report.addLine(known);
  // No names, as for a worker that was not found: the document is still printed and the name
  // columns stay empty.
  report.addLine({auxLine(2, month(1, 2014), 100, 0, 0, 1, "999"), {}, {}, 0, 0});
  std::vector<DrawItem> items;
  report.resolvePage(0, items);
  EXPECT_EQ("PEREZ", textAt(items, 500 + 1667, kFirstLineTop));
  EXPECT_EQ("ANA", textAt(items, 500 + 3052, kFirstLineTop));
  EXPECT_EQ("999", textAt(items, 500 + 625, kFirstLineTop + 177));
  EXPECT_EQ("<none>", textAt(items, 500 + 1667, kFirstLineTop + 177));
  EXPECT_EQ("<none>", textAt(items, 500 + 3052, kFirstLineTop + 177));
}

// Without a totals block totalsPage is -1 and totalsTop is 0.
struct PageCase {
  int lines;
  bool totals;
  int pages;
  int totalsPage;
  int totalsTop;
};

// 31 lines fit under the declaration block and 35 on a following page; the
// totals block (1198 high) follows the last line when it fits above 7750.
TEST(Pagination, placesLinesAndTotals) {
  // After 24 lines the block would end at 2250 + 4248 + 1198 = 7696 and fits; after 25 it would
  // end at 7873, so it moves to the top of a new page. On page 1 the same limit falls between 28
  // lines (7654) and 29 (7831), hence the cases 59 and 60. With no lines there is no page, even if
  // totals are asked for.
  const PageCase cases[] = {
      {0, true, 0, -1, 0},
      {1, true, 1, 0, 2250 + 177},
      {24, true, 1, 0, 2250 + 24 * 177},
      {25, true, 2, 1, 1500},
      {31, true, 2, 1, 1500},
      {31, false, 1, -1, 0},
      {32, false, 2, -1, 0},
      {66, false, 2, -1, 0},
      {67, false, 3, -1, 0},
      {59, true, 2, 1, 1500 + 28 * 177},
      {60, true, 3, 2, 1500},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.lines);
    const Pagination p(c.lines, c.totals);
    EXPECT_EQ(c.pages, p.pageCount());
    EXPECT_EQ(c.totalsPage, p.totalsPage());
    EXPECT_EQ(c.totalsTop, p.totalsTop());
  }
  const Pagination p(100, true);
  EXPECT_EQ(31, p.linesOn(0));
  EXPECT_EQ(35, p.linesOn(1));
  EXPECT_EQ(34, p.linesOn(2));
  EXPECT_EQ(2, p.pageOfLine(66));
  EXPECT_EQ(1500, p.topOfLine(31));
  EXPECT_EQ(2250 + 30 * 177, p.topOfLine(30));
}

TEST(DeclarationReport, everyPageHasHeaderAndFooter) {
  ReportHeader h;
  h.runAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
  DeclarationReport report(h);
  // 40 lines put 31 on the first page and 9 on the second, where the totals block also fits, so
  // there are two pages.
  for (int i = 0; i < 40; ++i) report.addLine({auxLine(2, month(1, 2014), 100), {}, {}, 0, 0});
  report.finish();
  ASSERT_EQ(2, report.pageCount());
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    std::vector<DrawItem> items;
    report.resolvePage(p, items);
    EXPECT_EQ("05/03/2024", textAt(items, 500 + 625, 500 + 52));
    EXPECT_EQ("09:07", textAt(items, 500 + 1406, 500 + 52));
    EXPECT_EQ(QString::number(p + 1), textAt(items, 500 + 625, 500 + 313));
    EXPECT_EQ("Version 3.6", textAt(items, 500 + 104, 7750));
    EXPECT_EQ("VANTU", textAt(items, 500 + 8229, 7750));
    // The declaration block stands on the first page only.
    EXPECT_EQ(p == 0 ? "MES:" : "<none>", textAt(items, 500 + 365, 1500));
  }
}

}  // namespace
}  // namespace vt
