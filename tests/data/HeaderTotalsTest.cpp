// Headers against their lines: the declarations whose stored header
// disagrees with the lines under its key, lines without a header, and the
// repair of the headers from their lines, on both engines.
#include <gtest/gtest.h>

#include "data/HeaderTotals.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;

namespace {

struct HeaderTotals_ : ::testing::TestWithParam<test::Engine> {
  test::TestFolder t{GetParam()};
  std::unique_ptr<Workspace> ws = t.workspace();
  const Empresa company = sample::company("2143256", "210000000012", "Transportes del Este S.A.");
  const Trabajadores worker = sample::worker(1, "1000001");

  // A header of `mes` holding `cant`, `imponible`, `aporte`, with lines of
  // the given taxable totals (contribution 5 % of each).
  void declaration(int m, int cant, double imponible, double aporte, std::vector<double> lines, bool header = true,
                   const char* bpssub = "") {
    Declaracion d = sample::header(company, sample::month(m, 2014));
    d.BPSSUB = bpssub;
    d.CANT = uint16_t(cant);
    d.TOTALIMPONIBLE = imponible;
    d.TOTALAPORTACION = aporte;
    if (header) {
      ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
    }
    for (double v : lines) {
      DeclaraTra l = sample::line(d, worker, v, v * 0.05);
      l.TOTALIMPONIBLE = v;
      ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, l));
    }
  }
  QStringList found() {
    std::vector<TotalsMismatch> out;
    EXPECT_TRUE(findTotalsMismatches(*ws, out));
    QStringList s;
    for (const TotalsMismatch& m : out) s << describeMismatch(m);
    return s;
  }
};

}  // namespace

TEST_P(HeaderTotals_, mismatchesAreFoundNamedAndRepairedFromTheLines) {
  declaration(1, 2, 300, 15, {100, 200});                    // agrees
  declaration(2, 6, 7002, 350.1, {1000, 2000, 3000, 3001.6});  // another client wrote it
  declaration(3, 3, 10, 1, {});                               // a header without lines
  declaration(4, 0, 0, 0, {100, 50.2}, false);               // lines without a header
  declaration(5, 1, 100.000001, 5.0000001, {100});            // agrees to the cent
  declaration(2, 1, 500, 25, {500}, true, "5000");            // under contract, agrees
  const QStringList mismatches = {
      "Declaración 2143256 02/2014: la cabecera dice 6 líneas, total 7002.00, aportación 350.10; sus líneas "
      "suman 4 líneas, total 9001.60, aportación 450.08",
      "Declaración 2143256 03/2014: la cabecera dice 3 líneas, total 10.00, aportación 1.00; sus líneas suman 0 "
      "líneas, total 0.00, aportación 0.00",
      "Declaración 2143256 04/2014: 2 líneas, total 150.20, aportación 7.51 sin su cabecera",
  };
  EXPECT_EQ(mismatches, found());

  std::vector<TotalsMismatch> changed;
  ASSERT_TRUE(repairHeaderTotals(*ws, nullptr, changed));
  ASSERT_EQ(2u, changed.size());
  EXPECT_EQ(4, changed[0].lines.count);
  EXPECT_EQ(6, changed[0].header.count);
  EXPECT_EQ(0, changed[1].lines.count);
  EXPECT_EQ(QStringList{mismatches.back()}, found());  // the lines without a header stay as they are

  Declaracion feb = sample::header(company, sample::month(2, 2014));
  ASSERT_TRUE(sample::load(*ws, feb));
  EXPECT_EQ(4, ws->rec<Label::Declaracion>().CANT);
  EXPECT_DOUBLE_EQ(9001.6, ws->rec<Label::Declaracion>().TOTALIMPONIBLE);
  EXPECT_DOUBLE_EQ(450.08, ws->rec<Label::Declaracion>().TOTALAPORTACION);
}

TEST_P(HeaderTotals_, oneDeclarationIsRepairedAloneOrIsNotThere) {
  declaration(2, 6, 7002, 350.1, {1000, 2000});
  declaration(3, 3, 10, 1, {});
  std::vector<TotalsMismatch> changed;
  Declaracion feb = sample::header(company, sample::month(2, 2014));
  ASSERT_TRUE(repairHeaderTotals(*ws, &feb, changed));
  ASSERT_EQ(1u, changed.size());
  EXPECT_EQ(2, changed[0].lines.count);
  EXPECT_EQ(1, found().size());  // March is left as it was
  changed.clear();
  ASSERT_TRUE(repairHeaderTotals(*ws, &feb, changed));
  EXPECT_TRUE(changed.empty());
  Declaracion jun = sample::header(company, sample::month(6, 2014));
  EXPECT_EQ(err::NotFound, repairHeaderTotals(*ws, &jun, changed).code);
}

INSTANTIATE_TEST_SUITE_P(Engines, HeaderTotals_, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         test::engineName);
