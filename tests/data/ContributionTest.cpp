/*
 * Checks the contribution rules by worked amounts: the line form, the report and the print split
 * run through one table, and each row picks its path. The line form derives the total,
 * contribution and shares from the earnings; the report recomputes contribution and shares from a
 * given total; the print split only divides a given contribution. Separate tests cover exact
 * floating-point results, the dates at which rules change, the permitted contribution types and
 * the numeric limits of file fields.
 */
#include <gtest/gtest.h>

#include "data/Contribution.h"
#include "data/FileLimits.h"
#include "core/Dates.h"

namespace vt {
namespace {

// Gives the day number of the first of the month, so adding 30 to January reaches the 31st. The
// optional is dereferenced unchecked: pass only valid months.
int32_t month(int m, int y) { return *makeMonth(m, y); }

// Every worked number of the line form, the print split and the report in
// one table. A row gives a line as stored and what the rules make of it.
enum class Through {
  LineForm,  // computeContribution: taxable total, contribution, shares
  Report,    // contributionOfType on the taxable total as printed
  Print,     // splitForPrint of the stored contribution
};

// Which expectations count depends on `through`. Report rows do not compare `eImponible` and
// `eTickets`, and Print rows compare only the two shares and `porc4`. The earnings inputs matter
// to the line form alone, as the other paths start from `imponible` or `aportacion`.
struct Case {
  const char* name;
  Through through;
  int32_t mes;
  uint16_t concepto, tipo;
  double haberes, otros, tickets, imponible, aportacion;
  // Expected: taxable total, tickets, contribution and the two shares (for
  // the print split: PORC5OBR as worker, PORC5PAT as employer, PORC4 in
  // `porc4`).
  double eImponible, eTickets, eAportacion, eTrab, eEmp, porc4;
  // Null outside the line form rows, the only ones that read it.
  const char* caption;
};

// No row computes 77 as a share, so finding it afterwards proves the shares were left alone.
constexpr double kKept = 77;  // shares held before the computation

// Type 3 in January 2014 with earnings of 1000 and tickets of 200: the total is 1200, the employer
// pays half of 1 %, which is 6, and the worker pays half of 1 % of 1200 - 200, which is 5, so the
// contribution is 11. Before 2014 tickets are zeroed and stay out of the total, so 1000 + 200 of
// other earnings gives 6 each. Type 2 charges the employer 0.5 %, type 1 charges 4 or 5 %.
TEST(Contribution, workedNumbers) {
  const int32_t jan13 = month(1, 2013), feb13 = month(2, 2013), mar13 = month(3, 2013);
  const int32_t dec13 = month(12, 2013), jan14 = month(1, 2014);
  const Case cases[] = {
      // The line form.
      {"type 1, January 2013: 4 %", Through::LineForm, jan13, 1, 1, 1000, 0, 0, 0, 0, 1000, 0, 40, 0, 40, 0, "1 - 4 %"},
      {"type 1, February 2013: 5 %", Through::LineForm, feb13, 1, 1, 1000, 0, 0, 0, 0, 1000, 0, 50, 0, 50, 0, "1 - 5 %"},
      {"type 1, concept 5 before February 2013", Through::LineForm, jan13, 5, 1, 1000, 0, 0, 0, 0, 1000, 0, 50, 0, 50, 0,
       "1 - 5 %"},
      {"last day before the change is the month before", Through::LineForm, month(1, 2013) + 30, 1, 1, 1000, 0, 0, 0, 0,
       1000, 0, 40, 0, 40, 0, "1 - 4 %"},
      {"December 2013: tickets become 0", Through::LineForm, dec13, 1, 1, 900, 100, 100, 0, 0, 1000, 0, 50, 0, 50, 0,
       "1 - 5 %"},
      {"January 2014, type 3: worker without tickets", Through::LineForm, jan14, 1, 3, 1000, 0, 200, 0, 0, 1200, 200,
       11, 5, 6, 0, "1 - 5 %"},
      {"December 2013, type 3: half each", Through::LineForm, dec13, 1, 3, 1000, 200, 0, 0, 0, 1200, 0, 12, 6, 6, 0,
       "1 - 5 %"},
      {"type 2 on 1000", Through::LineForm, jan14, 1, 2, 1000, 0, 0, 0, 0, 1000, 0, 5, 0, 5, 0, "1 - 5 %"},
      {"type 2 counts tickets from 2014", Through::LineForm, jan14, 1, 2, 800, 100, 100, 0, 0, 1000, 100, 5, 0, 5, 0,
       "1 - 5 %"},
      {"type 0 keeps contribution and shares", Through::LineForm, jan14, 1, 0, 1000, 0, 50, 3, 7.25, 1050, 50, 7.25,
       kKept, kKept, 0, "1 - 5 %"},
      {"type 4 keeps them, tickets still zeroed", Through::LineForm, jan13, 1, 4, 1000, 0, 50, 3, 7.25, 1000, 0, 7.25,
       kKept, kKept, 0, "1 - 4 %"},
      // The report: the contribution taken again on the printed total.
      {"report: type 1 January 2013", Through::Report, jan13, 1, 1, 0, 0, 0, 1000, 99, 1000, 0, 40, 0, 40, 0, nullptr},
      {"report: type 1 March 2013", Through::Report, mar13, 1, 1, 0, 0, 0, 1000, 0, 1000, 0, 50, 0, 50, 0, nullptr},
      {"report: concept 5 January 2013", Through::Report, jan13, 5, 1, 0, 0, 0, 1000, 0, 1000, 0, 50, 0, 50, 0, nullptr},
      {"report: type 2", Through::Report, dec13, 1, 2, 0, 0, 0, 1000, 0, 1000, 0, 5, 0, 5, 0, nullptr},
      {"report: type 3 December 2013", Through::Report, dec13, 1, 3, 0, 0, 200, 1000, 0, 1000, 200, 10, 5, 5, 0, nullptr},
      {"report: type 3 January 2014", Through::Report, jan14, 1, 3, 0, 0, 200, 1200, 0, 1200, 200, 11, 5, 6, 0, nullptr},
      {"report: type 0 as stored", Through::Report, jan14, 1, 0, 0, 0, 0, 1000, 7.25, 1000, 0, 7.25, kKept, kKept, 0,
       nullptr},
      // The print split of the stored contribution.
      {"print: type 1 of 50", Through::Print, jan14, 1, 1, 0, 0, 0, 1000, 50, 0, 0, 0, 0, 0, 50, nullptr},
      {"print: type 2 of 5", Through::Print, jan14, 1, 2, 0, 0, 0, 1000, 5, 0, 0, 0, 0, 5, 0, nullptr},
      {"print: type 3 December 2013 of 12", Through::Print, dec13, 1, 3, 0, 0, 0, 1200, 12, 0, 0, 0, 6, 6, 0, nullptr},
      {"print: type 3 January 2014", Through::Print, jan14, 1, 3, 0, 0, 200, 1200, 11, 0, 0, 0, 5, 6, 0, nullptr},
      {"print: other type", Through::Print, jan14, 1, 7, 0, 0, 0, 1000, 50, 0, 0, 0, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeclaraTra t;
    t.MES = c.mes;
    t.CONCEPTO = c.concepto;
    t.TIPOAPORTACION = c.tipo;
    t.HABERES = c.haberes;
    t.OTROSHABERES = c.otros;
    t.TOTALTICKETS = c.tickets;
    t.TOTALIMPONIBLE = c.imponible;
    t.APORTACION = c.aportacion;
    ContributionShares s{kKept, kKept};
    switch (c.through) {
      case Through::LineForm:
        computeContribution(t, s);
        EXPECT_DOUBLE_EQ(c.eImponible, t.TOTALIMPONIBLE);
        EXPECT_DOUBLE_EQ(c.eTickets, t.TOTALTICKETS);
        EXPECT_DOUBLE_EQ(c.eAportacion, t.APORTACION);
        EXPECT_DOUBLE_EQ(c.eTrab, s.L_TRABAJADOR);
        EXPECT_DOUBLE_EQ(c.eEmp, s.L_EMPRESA);
        // The caption depends on month and concept, not on the row's type, so it is compared for
        // types 0, 2, 3 and 4 too.
        EXPECT_EQ(QString::fromUtf8(c.caption), typeOneCaption(c.mes, c.concepto));
        break;
      case Through::Report: {
        // The result tells whether the type has a rule. For type 0 it is false and the stored 7.25
        // stays, while the first report row passes 99 and must get 40 back. This call also fills
        // the values compared below, so it has to come first.
        EXPECT_EQ(c.tipo >= 1 && c.tipo <= 3, contributionOfType(t.MES, t.CONCEPTO, t.TIPOAPORTACION,
                                                                 t.TOTALIMPONIBLE, t.TOTALTICKETS, t.APORTACION, s));
        EXPECT_DOUBLE_EQ(c.eAportacion, t.APORTACION);
        EXPECT_DOUBLE_EQ(c.eTrab, s.L_TRABAJADOR);
        EXPECT_DOUBLE_EQ(c.eEmp, s.L_EMPRESA);
        break;
      }
      case Through::Print: {
        // Starting at -1 shows that all three outputs are written, also for type 7, where each
        // must become 0.
        double p4 = -1, pat = -1, obr = -1;
        splitForPrint(t, p4, pat, obr);
        EXPECT_DOUBLE_EQ(c.porc4, p4);
        EXPECT_DOUBLE_EQ(c.eEmp, pat);
        EXPECT_DOUBLE_EQ(c.eTrab, obr);
        break;
      }
    }
  }
}

// The rules multiply by 0.01 before halving and keep every result
// unrounded: an amount whose half percent is not a whole number of cents
// stays as computed.
TEST(Contribution, keepsTheOrderOfOperationsUnrounded) {
  DeclaraTra t;
  t.MES = month(3, 2014);
  t.TIPOAPORTACION = 3;
  t.HABERES = 1001.37;
  t.OTROSHABERES = 0.11;
  t.TOTALTICKETS = 33.33;
  ContributionShares s;
  computeContribution(t, s);
  // Added in the order earnings, other earnings, tickets. Floating-point addition is not
  // associative, so another order could change the last bit.
  const double total = 1001.37 + 0.11 + 33.33;
  const double first = total * 0.01;
  // The employer takes what is left after halving: with a total of 1034.81, 10.3481 less its half
  // is about 5.17405. The worker's half of 1 % on 1001.48 is about 5.0074.
  const double employer = first - first / 2;
  const double worker = (total - 33.33) * 0.01 / 2;
  // EXPECT_EQ demands identical doubles here, where EXPECT_DOUBLE_EQ would let differences of a
  // few units in the last place pass.
  EXPECT_EQ(total, t.TOTALIMPONIBLE);
  EXPECT_EQ(worker, s.L_TRABAJADOR);
  EXPECT_EQ(employer, s.L_EMPRESA);
  EXPECT_EQ(worker + employer, t.APORTACION);
}

TEST(Contribution, ticketsCountFromJanuary2014) {
  EXPECT_FALSE(ticketsAllowed(month(12, 2013)));
  // One day before the first of January is 31 December 2013, the last day without tickets.
  EXPECT_FALSE(ticketsAllowed(month(1, 2014) - 1));
  EXPECT_TRUE(ticketsAllowed(month(1, 2014)));
  EXPECT_TRUE(ticketsAllowed(month(6, 2020)));
  EXPECT_EQ(month(2, 2013), rateChangeFebruary2013());
  EXPECT_EQ(month(1, 2014), rateChangeJanuary2014());
}

// The first rule that applies gives the message. DECLARA 1 refuses type 1, DECLARA 2 refuses types
// 2 and 3, and then TIPOAPORTA 5 refuses types 2 and 3. The row {2, 5, 2} breaks both the second
// and the third rule and must report the second.
TEST(Contribution, typeRulesInOrder) {
  const QString r1 = QStringLiteral("El Trabajador permanente no puede tener ese Tipo de Aportación");
  const QString r2 = QStringLiteral("El Trabajador No permanente no puede tener ese Tipo de Aportación");
  const QString r3 = QStringLiteral("El Trabajador del Hormigón NO puede tener ese Tipo de Aportación");
  struct Rule {
    uint16_t declara, tipoAporta, tipo;
    QString problem;
  };
  const Rule rules[] = {
      {1, 4, 1, r1},  // the defaults of a new line
      {1, 4, 2, {}},  {1, 4, 3, {}},  {2, 4, 1, {}}, {2, 4, 2, r2}, {2, 4, 3, r2},
      {1, 5, 1, r1},  {1, 5, 2, r3},  {1, 5, 3, r3},  // a permanent Hormigon worker never passes
      {2, 5, 1, {}},  {2, 5, 2, r2},
      {0, 4, 3, {}},  {3, 4, 2, {}},  {0, 5, 2, r3}, {3, 5, 1, {}},  // other kinds skip rules 1 and 2
  };
  for (const Rule& r : rules) {
    DeclaraTra t;
    t.DECLARA = r.declara;
    t.TIPOAPORTA = r.tipoAporta;
    t.TIPOAPORTACION = r.tipo;
    EXPECT_EQ(r.problem, contributionTypeProblem(t)) << r.declara << " " << r.tipoAporta << " " << r.tipo;
  }
}

TEST(Contribution, fileLimitsOfLinesWorkersAndHeaders) {
  struct Limit {
    Label label;
    const char* field;
    double min, max;
  };
  const Limit limits[] = {
      {Label::DeclaraTra, "PAIS", 0, 999},          {Label::DeclaraTra, "CODCAT", 0, 99},
      {Label::AliasDeclaraTra, "CODBAJA", 0, 99},   {Label::DeclaraTra, "JORNALES", -99, 999},
      {Label::DeclaraTra, "HABERES", -999999.99, 9999999.99},
      {Label::DeclaraTra, "APORTACION", -999999.99, 9999999.99},
      {Label::Trabajadores, "SEXO", 0, 99},         {Label::TrabEmpre, "PAIS", 0, 999},
      {Label::Declaracion, "CANT", 0, 9999},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.field);
    const std::optional<FileLimit> f = fileLimit(l.label, l.field);
    // Ends the test on an absent limit, before the optional is dereferenced.
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(l.min, f->min);
    EXPECT_EQ(l.max, f->max);
    // The maximum itself is accepted and 0.01 beyond either end is refused, even for a
    // whole-number field: PAIS takes 999 but not 999.01.
    EXPECT_TRUE(withinFileLimit(l.label, l.field, l.max));
    EXPECT_FALSE(withinFileLimit(l.label, l.field, l.max + 0.01));
    EXPECT_FALSE(withinFileLimit(l.label, l.field, l.min - 0.01));
  }
  // A limit belongs to a label and field together: PAIS has one in DeclaraTra and none in Empresa.
  EXPECT_FALSE(fileLimit(Label::DeclaraTra, "DOCUMENTO").has_value());
  EXPECT_FALSE(fileLimit(Label::Empresa, "PAIS").has_value());
  EXPECT_FALSE(fileLimit(Label::Declaracion, "TOTALIMPONIBLE").has_value());
}

}  // namespace
}  // namespace vt
