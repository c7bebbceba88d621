#include <gtest/gtest.h>

#include "CopyDeclaration.h"
#include "GenerateDeclaration.h"
#include "PrintPreparation.h"
#include "Sample.h"
#include "TestFolder.h"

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
    sample::recount(s);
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
