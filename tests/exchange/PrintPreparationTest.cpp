/*
 * Tests the preparation of a declaration for printing at three levels: the split of one
 * contribution by its type, the building of one print line from a declaration line, and the
 * filling of the work files from the declaration loaded in the workspace. The last level needs the
 * declaration stored and then loaded before preparePrint, which is given nothing but the
 * workspace.
 */
#include <gtest/gtest.h>

#include "exchange/PrintPreparation.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

TEST(PrintPreparation, splitsTheContributionByType) {
  struct Case {
    uint16_t type;
    int32_t mes;
    double imponible, tickets, aportacion;
    double porc4, pat, obr;
  };
  const int32_t dec2013 = sample::month(12, 2013), jan2014 = sample::month(1, 2014);
  // Type 1 puts the whole contribution in PORC4 and type 2 in PORC5PAT. Type 3 divides it: 12
  // becomes 6 and 6 in December 2013, while 11 becomes 6 and 5 in January 2014 with 200 of
  // tickets. Types 0 and 9 leave all three at zero although the contribution is 50.
  const Case cases[] = {
      {1, jan2014, 1000, 0, 50, 50, 0, 0},  {2, jan2014, 100, 0, 5, 0, 5, 0},
      {3, dec2013, 240, 0, 12, 0, 6, 6},    {3, jan2014, 1200, 200, 11, 0, 6, 5},
      {0, jan2014, 1000, 0, 50, 0, 0, 0},   {9, jan2014, 1000, 0, 50, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DeclaraTra t;
    t.TIPOAPORTACION = c.type;
    t.MES = c.mes;
    t.TOTALIMPONIBLE = c.imponible;
    t.TOTALTICKETS = c.tickets;
    t.APORTACION = c.aportacion;
    AuxDT a;
    splitContribution(t, a);
    EXPECT_DOUBLE_EQ(c.porc4, a.PORC4) << c.type;
    EXPECT_DOUBLE_EQ(c.pat, a.PORC5PAT) << c.type;
    EXPECT_DOUBLE_EQ(c.obr, a.PORC5OBR) << c.type;
  }
}

TEST(PrintPreparation, copiesEveryFieldAndRecomputesTheTaxableTotal) {
  sample::Declaration s = sample::simple(1);
  DeclaraTra& l = s.lines[0];
  l.OTROSHABERES = 20.25;
  l.TOTALTICKETS = 100;
  l.TOTALIMPONIBLE = 1;  // stale: the work line recomputes it
  l.DESDESEGURO = sample::date(2, 5, 2014);
  l.FECHABAJA = sample::date(20, 5, 2014);
  l.CODBAJA = 7;
  const AuxDT a = printLine(l);
  EXPECT_EQ(l.BPS, a.BPS);
  EXPECT_EQ(l.DOCUMENTO, a.DOCUMENTO);
  EXPECT_EQ(l.JORNALES, a.JORNALES);
  EXPECT_EQ(l.TOTALTICKETS, a.TOTALTICKETS);
  EXPECT_EQ(l.DESDESEGURO, a.DESDESEGURO);
  EXPECT_EQ(l.FECHABAJA, a.FECHABAJA);
  // The cause goes over under another field name, CODBAJA to CODLBAJA.
  EXPECT_EQ(7, a.CODLBAJA);
  // The sample line's 1000, OTROSHABERES 20.25 and TOTALTICKETS 100 give 1120.25; the stale 1 must
  // not come through.
  EXPECT_DOUBLE_EQ(1000 + 20.25 + 100, a.TOTALIMPONIBLE);
  EXPECT_DOUBLE_EQ(l.APORTACION, a.PORC4);
}

TEST(PrintPreparation, theWorkFilesHoldOnlyTheLastDeclaration) {
  test::TestFolder t;
  auto ws = t.workspace();
  sample::Declaration first = sample::simple(3);
  // Fewer lines than the first declaration, so a line left over from the first run would show in
  // the count of 2.
  sample::Declaration second = sample::simple(2, sample::month(6, 2014));
  second.lines[1].TIPOAPORTACION = 2;
  sample::recount(first);
  sample::recount(second);
  ASSERT_TRUE(sample::storeDeclaration(*ws, first));
  ASSERT_TRUE(sample::storeDeclaration(*ws, second));
  for (const sample::Declaration* d : {&first, &second}) {
    ASSERT_TRUE(sample::load(*ws, d->head));
    ASSERT_TRUE(preparePrint(*ws));
  }
  const auto headers = sample::records(*ws, Label::AuxDC);
  ASSERT_EQ(1u, headers.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&second.head), sizeof second.head), headers[0]);
  const auto lines = sample::records(*ws, Label::AuxDT);
  ASSERT_EQ(2u, lines.size());
  AuxDT a;
  // The record comes as raw bytes in a string, so it is copied into a real AuxDT before its fields
  // are read.
  std::memcpy(reinterpret_cast<char*>(&a), lines[1].data(), sizeof a);
  EXPECT_EQ(sample::month(6, 2014), a.MES);
  // The second line was given type 2, so its contribution appears whole here and PORC4 stays at
  // zero.
  EXPECT_DOUBLE_EQ(second.lines[1].APORTACION, a.PORC5PAT);
  EXPECT_EQ(0, a.PORC4);
  EXPECT_TRUE(t.desk.messages.empty());
}
