#include <gtest/gtest.h>

#include <cstring>

#include "data/Contribution.h"
#include "exchange/CopyDeclaration.h"
#include "data/DeclarationLines.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/PrintPreparation.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

namespace {

struct Stored {
  test::TestFolder t;
  std::unique_ptr<Workspace> ws = t.workspace();
  sample::Declaration s = sample::simple(3, sample::month(3, 2014));
  Stored() {
    s.lines[1].FECHABAJA = sample::date(10, 3, 2014);
    s.lines[1].CODBAJA = 4;
    // Lines as the line form stores them, under a header that sums them.
    TotalsSum sum;
    for (DeclaraTra& l : s.lines) {
      ContributionShares shares;
      computeContribution(l, shares);
      sum.add(l);
    }
    s.head.CANT = uint16_t(sum.totals().count);
    s.head.TOTALIMPONIBLE = sum.totals().taxable;
    s.head.TOTALAPORTACION = sum.totals().contribution;
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    EXPECT_TRUE(sample::load(*ws, s.head));
  }
};

}  // namespace

// These suites run on both engines.
VT_ON_BOTH_ENGINES(CopyDeclaration);

TEST_P(CopyDeclaration, copiesHeaderAndLinesToTheNewMonth) {
  Stored d;
  d.t.desk.answer(Yes);
  EXPECT_EQ(CopyOutcome::Copied, copyDeclaration(*d.ws, sample::month(4, 2014)));
  ASSERT_EQ(1u, d.t.desk.messages.size());
  EXPECT_EQ("ATENCION", d.t.desk.messages[0].caption);
  EXPECT_EQ("Desea Copiar la Declaración ?", d.t.desk.messages[0].text);
  EXPECT_EQ(No, d.t.desk.messages[0].defaultButton);

  const auto heads = sample::records(*d.ws, Label::Declaracion);
  ASSERT_EQ(2u, heads.size());
  Declaracion april = d.s.head;
  april.MES = sample::month(4, 2014);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&april), sizeof april), heads[1]);
  std::vector<std::string> expected;
  for (const DeclaraTra& l : d.s.lines) expected.emplace_back(reinterpret_cast<const char*>(&l), sizeof l);
  for (DeclaraTra l : d.s.lines) {
    l.MES = april.MES;
    expected.emplace_back(reinterpret_cast<const char*>(&l), sizeof l);
  }
  EXPECT_EQ(expected, sample::records(*d.ws, Label::DeclaraTra));
}

TEST_P(CopyDeclaration, refusesAnExistingDeclarationAMonthOfZeroAndANo) {
  struct Case {
    int32_t month;
    Button answer;
    CopyOutcome outcome;
    const char* message;  // after the question
  };
  const Case cases[] = {
      {sample::month(3, 2014), Yes, CopyOutcome::Refused,
       "Ya existe Declaracion para esa empresa en ese mes (03/2014)|No se copia la declaración"},
      {0, Yes, CopyOutcome::Refused, "No se indicó el Mes a Crear|No se copia la declaración"},
      {sample::month(4, 2014), No, CopyOutcome::NotConfirmed, nullptr},
  };
  for (const Case& c : cases) {
    Stored d;
    d.t.desk.answer(c.answer);
    const auto linesBefore = sample::records(*d.ws, Label::DeclaraTra);
    EXPECT_EQ(c.outcome, copyDeclaration(*d.ws, c.month));
    ASSERT_EQ(c.message ? 2u : 1u, d.t.desk.messages.size());
    if (c.message) {
      EXPECT_EQ(QString(c.message), d.t.desk.messages[1].text);
    }
    EXPECT_EQ(1u, sample::records(*d.ws, Label::Declaracion).size());
    EXPECT_EQ(linesBefore, sample::records(*d.ws, Label::DeclaraTra));
  }
}

TEST(DeclarationActions, withNothingHighlightedTellAndDoNothing) {
  test::TestFolder t;
  auto ws = t.workspace();
  ws->clear(Label::Declaracion);
  EXPECT_EQ(CopyOutcome::Refused, copyDeclaration(*ws, sample::month(4, 2014)));
  EXPECT_EQ(err::NoRecord, preparePrint(*ws).code);
  EXPECT_EQ(GenerateResult::Outcome::Refused, generateDeclaration(*ws).outcome);
  EXPECT_EQ(QStringList(3, "ATENCION / No hay ninguna declaración seleccionada"), t.desk.lines());
  EXPECT_TRUE(QDir(t.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

namespace {

// One stored declaration of `mes` with lines of the three contribution
// types and meal tickets, as the line form stores them.
struct Mixed {
  test::TestFolder t;
  std::unique_ptr<Workspace> ws = t.workspace();
  sample::Declaration s;
  // With `ticketsKept` a line of a month before 2014 still holds its meal
  // tickets, outside its taxable total (as a file of another program may
  // have brought them).
  explicit Mixed(int32_t mes, bool ticketsKept = false) {
    s = sample::simple(3, mes);
    const uint16_t types[] = {1, 2, 3};
    for (size_t i = 0; i < s.lines.size(); ++i) {
      DeclaraTra& l = s.lines[i];
      l.TIPOAPORTACION = types[i];
      l.DECLARA = types[i] == 1 ? 2 : 1;
      l.HABERES = 1000;
      l.OTROSHABERES = 1.01;
      l.TOTALTICKETS = 200;
      ContributionShares shares;
      computeContribution(l, shares);
      if (ticketsKept) l.TOTALTICKETS = 200;
    }
    TotalsSum sum;
    for (const DeclaraTra& l : s.lines) sum.add(l);
    s.head.CANT = uint16_t(sum.totals().count);
    s.head.TOTALIMPONIBLE = sum.totals().taxable;
    s.head.TOTALAPORTACION = sum.totals().contribution;
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    EXPECT_TRUE(sample::load(*ws, s.head));
  }
  std::vector<DeclaraTra> linesOf(int32_t mes) {
    std::vector<DeclaraTra> out;
    EXPECT_TRUE(DeclarationLines(*ws, s.head.BPS, s.head.BPSSUB, mes).readAll(out));
    return out;
  }
  Declaracion headerOf(int32_t mes) {
    ws->rec<Label::Declaracion>() = s.head;
    ws->rec<Label::Declaracion>().MES = mes;
    EXPECT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES));
    return ws->rec<Label::Declaracion>();
  }
};

}  // namespace

// The copied lines take the rules of the month they are copied to, and the
// copied header the count and totals of the copied lines.
TEST(CopyDeclaration, computesTheCopiedLinesUnderTheNewMonthsRules) {
  struct Line {
    double tickets, imponible, aportacion;
  };
  struct Case {
    const char* name;
    int32_t from, to;
    Line expected[3];  // types 1, 2, 3
    double taxable, contribution;
    bool ticketsKept = false;
  };
  const int32_t jan13 = sample::month(1, 2013), feb13 = sample::month(2, 2013), mar13 = sample::month(3, 2013);
  const int32_t nov13 = sample::month(11, 2013), dec13 = sample::month(12, 2013), jan14 = sample::month(1, 2014);
  const int32_t feb14 = sample::month(2, 2014);
  const Case cases[] = {
      {"4 % becomes 5 %", jan13, feb13, {{0, 1001.01, 50.0505}, {0, 1001.01, 5.00505}, {0, 1001.01, 10.0101}},
       3003.03, 50.05 + 5.01 + 10.01},
      {"type 3 split and tickets from 2014", dec13, jan14,
       {{200, 1201.01, 60.0505}, {200, 1201.01, 6.00505}, {200, 1201.01, 11.0101}}, 3603.03, 60.05 + 6.01 + 11.01, true},
      {"same side before February 2013", sample::month(12, 2012), jan13,
       {{0, 1001.01, 40.0404}, {0, 1001.01, 5.00505}, {0, 1001.01, 10.0101}}, 3003.03, 40.04 + 5.01 + 10.01},
      {"same side in 2013", mar13, nov13, {{0, 1001.01, 50.0505}, {0, 1001.01, 5.00505}, {0, 1001.01, 10.0101}},
       3003.03, 50.05 + 5.01 + 10.01},
      {"same side in 2014", jan14, feb14,
       {{200, 1201.01, 60.0505}, {200, 1201.01, 6.00505}, {200, 1201.01, 11.0101}}, 3603.03, 60.05 + 6.01 + 11.01},
      {"back before 2014 drops the tickets", jan14, dec13,
       {{0, 1001.01, 50.0505}, {0, 1001.01, 5.00505}, {0, 1001.01, 10.0101}}, 3003.03, 50.05 + 5.01 + 10.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixed d(c.from, c.ticketsKept);
    const std::vector<DeclaraTra> before = d.linesOf(c.from);
    d.t.desk.answer(Yes);
    ASSERT_EQ(CopyOutcome::Copied, copyDeclaration(*d.ws, c.to));
    const std::vector<DeclaraTra> copied = d.linesOf(c.to);
    ASSERT_EQ(3u, copied.size());
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.expected[i].tickets, copied[i].TOTALTICKETS, 1e-9) << i;
      EXPECT_NEAR(c.expected[i].imponible, copied[i].TOTALIMPONIBLE, 1e-9) << i;
      EXPECT_NEAR(c.expected[i].aportacion, copied[i].APORTACION, 1e-9) << i;
      // Everything else is the source line's.
      DeclaraTra same = before[i];
      same.MES = c.to;
      same.TOTALTICKETS = copied[i].TOTALTICKETS;
      same.TOTALIMPONIBLE = copied[i].TOTALIMPONIBLE;
      same.APORTACION = copied[i].APORTACION;
      EXPECT_EQ(0, std::memcmp(&same, &copied[i], sizeof same)) << i;
    }
    const Declaracion h = d.headerOf(c.to);
    EXPECT_EQ(3, h.CANT);
    EXPECT_DOUBLE_EQ(c.taxable, h.TOTALIMPONIBLE);
    EXPECT_DOUBLE_EQ(c.contribution, h.TOTALAPORTACION);
    // The declaration copied from stays as it was.
    const std::vector<DeclaraTra> after = d.linesOf(c.from);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(0, std::memcmp(before.data(), after.data(), before.size() * sizeof(DeclaraTra)));
  }
}

// On the same side of the rate changes a declaration stored by the rules is
// copied exactly: lines and header equal but for the month.
TEST(CopyDeclaration, sameSideOfTheChangesCopiesExactly) {
  Mixed d(sample::month(3, 2014));
  d.t.desk.answer(Yes);
  ASSERT_EQ(CopyOutcome::Copied, copyDeclaration(*d.ws, sample::month(9, 2015)));
  const std::vector<DeclaraTra> from = d.linesOf(sample::month(3, 2014));
  std::vector<DeclaraTra> to = d.linesOf(sample::month(9, 2015));
  ASSERT_EQ(from.size(), to.size());
  for (DeclaraTra& l : to) l.MES = sample::month(3, 2014);
  EXPECT_EQ(0, std::memcmp(from.data(), to.data(), from.size() * sizeof(DeclaraTra)));
  Declaracion h = d.headerOf(sample::month(9, 2015));
  h.MES = d.s.head.MES;
  EXPECT_EQ(0, std::memcmp(&h, &d.s.head, sizeof h));
}
