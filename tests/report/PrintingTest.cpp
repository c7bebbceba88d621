/*
 * Checks how printPages turns a printer's copies and collation settings into the pages it sends. A
 * RecordingPrinter takes the job and CountingPages counts the drawing, so no real printer is
 * needed. Both a finished and a refused job must leave the printer's settings as they were.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QPicture>

#include "tests/report/RecordingPrinter.h"

namespace vt {
namespace {

// Pages that only count how often they are drawn.
class CountingPages : public PageSet {
 public:
  explicit CountingPages(int n) : m_n(n) {}
  int pageCount() const override { return m_n; }
  QSizeF pageSizeInches() const override { return {11, 8.5}; }
  void drawPage(int, QPainter&) const override { ++draws; }
  mutable int draws = 0;

 private:
  int m_n;
};

struct CopyCase {
  const char* name;
  int copies;
  bool collate;
  bool driverCopies;
  std::vector<int> sent;  // pages in the order they reach the printer
  int jobCopies;          // copies the driver is asked to make
};

TEST(Printing, copiesAndCollationGiveThePageSequence) {
  // With 2 uncollated copies a capable driver gets 0,1,2 once and makes the copies itself;
  // otherwise each page is sent twice in a row. Collated copies repeat the whole set and ask the
  // driver for 1, even when it could make copies.
  const CopyCase cases[] = {
      {"one copy", 1, false, true, {0, 1, 2}, 1},
      {"driver prints copies", 2, false, true, {0, 1, 2}, 2},
      {"driver cannot print copies", 2, false, false, {0, 0, 1, 1, 2, 2}, 1},
      {"collated copies, driver prints copies", 2, true, true, {0, 1, 2, 0, 1, 2}, 1},
      {"collated copies, driver cannot", 3, true, false, {0, 1, 2, 0, 1, 2, 0, 1, 2}, 1},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    CountingPages pages(3);
    test::RecordingPrinter printer(c.copies, c.collate, c.driverCopies);
    ASSERT_TRUE(printPages(pages, printer, QStringLiteral("Imprime:Declaracion")));
    EXPECT_EQ(c.sent, printer.sent);
    EXPECT_EQ(c.jobCopies, printer.jobCopies);
    // Collation comes from the page order alone, so the job itself is not marked as collated.
    EXPECT_FALSE(printer.jobCollate);
    // A repeated page is drawn again: 2 copies of 3 pages sent one by one are 6 draws.
    EXPECT_EQ(int(c.sent.size()), pages.draws);
    // The printer's set-up is given back after the job.
    EXPECT_EQ(c.copies, printer.copies());
    EXPECT_EQ(c.collate, printer.collateCopies());
    EXPECT_EQ("Imprime:Declaracion", printer.jobTitle);
  }
}

TEST(Printing, refusedJobIsAFailureAndSendsNothing) {
  CountingPages pages(2);
  test::RecordingPrinter printer(2, true, false);
  printer.refuse = true;
  EXPECT_FALSE(printPages(pages, printer, QStringLiteral("x")));
  EXPECT_TRUE(printer.sent.empty());
  EXPECT_EQ(2, printer.copies());
  EXPECT_TRUE(printer.collateCopies());
}

}  // namespace
}  // namespace vt
