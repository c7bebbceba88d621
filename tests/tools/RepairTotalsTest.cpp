// A header that disagrees with its lines, as another client may leave it:
// init names it, repair-totals recomputes it from the lines and says what
// it changed, and init is quiet afterwards.
#include <gtest/gtest.h>

#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

namespace {

// The declaration of 01/2014 holds count 6 and 7002.00 over two lines of
// 1000 and 2000; the lines of 02/2014 have no header.
void disagreeing(test::TestFolder& t) {
  // The workspace is released on return, before the tool opens the folder in a process of its own.
  auto ws = t.workspace();
  const Empresa e = sample::company("2143256", "210000000012", "Transportes del Este S.A.");
  const Trabajadores w = sample::worker(1, "1000001");
  Declaracion d = sample::header(e, sample::month(1, 2014));
  // Wrong on purpose: the lines stored below add up to count 2 and 1000 + 2000 = 3000.00, against
  // 6 and 7002.00 here.
  d.CANT = 6;
  d.TOTALIMPONIBLE = 7002;
  d.TOTALAPORTACION = 0;
  ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
  for (double v : {1000.0, 2000.0}) {
    DeclaraTra l = sample::line(d, w, v, 0);
    // Set by hand because this is the amount that the totals are checked against.
    l.TOTALIMPONIBLE = v;
    ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, l));
  }
  // Only the copy in memory moves to February and it is never stored, so the line made from it has
  // no header.
  d.MES = sample::month(2, 2014);
  DeclaraTra orphan = sample::line(d, w, 10, 0);
  orphan.TOTALIMPONIBLE = 10;
  ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, orphan));
}

// The same texts serve several expectations; the February one is reported by init and by
// repair-totals alike.
const QString kJanuary = QStringLiteral(
    "Declaración 2143256 01/2014: la cabecera dice 6 líneas, total 7002.00, aportación 0.00; sus líneas suman 2 "
    "líneas, total 3000.00, aportación 0.00");
const QString kFebruary =
    QStringLiteral("Declaración 2143256 02/2014: 1 línea, total 10.00, aportación 0.00 sin su cabecera");

}  // namespace

TEST(ToolRepairTotals, initNamesTheDisagreementAndRepairSaysWhatItChanged) {
  test::TestFolder t;
  disagreeing(t);
  ToolRun r = runTool(t.path(), {"init"});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  // A disagreement is a notice and not a failure: init still exits with 0, and the whole notice is
  // one output line with bars between its parts.
  EXPECT_EQ(QStringList{"ATENCION\tHay declaraciones cuyas cabeceras no coinciden con sus líneas|" + kJanuary + "|" +
                        kFebruary + "|Para recalcular las cabeceras desde sus líneas: vantu-tool repair-totals"},
            r.lines());

  r = runTool(t.path(), {"repair-totals"});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  // Corrections come with an empty caption, and what cannot be corrected comes under ATENCION.
  // February is left alone because there is no header to recompute.
  EXPECT_EQ((QStringList{"\tDeclaración 2143256 01/2014: la cabecera decía 6 líneas, total 7002.00, aportación "
                         "0.00; ahora dice 2 líneas, total 3000.00, aportación 0.00",
                         "\tSe recalculó 1 cabecera", "ATENCION\t" + kFebruary + "; no se corrigen"}),
            r.lines());

  // With January repaired only the orphan line remains, and the hint to run repair-totals is gone,
  // as it would not help there.
  r = runTool(t.path(), {"init"});
  EXPECT_EQ(QStringList{"ATENCION\tHay declaraciones cuyas cabeceras no coinciden con sus líneas|" + kFebruary},
            r.lines());
  // Repairing a header that already agrees is a success that changes nothing.
  r = runTool(t.path(), {"repair-totals", "2143256", "01/2014"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QStringList{"\tLa cabecera de 2143256 01/2014 ya coincide con sus líneas"}, r.lines());
}

TEST(ToolRepairTotals, oneDeclarationByItsKeyAndWhatIsNotThere) {
  test::TestFolder t;
  disagreeing(t);
  ToolRun r = runTool(t.path(), {"repair-totals", "2143256", "01/2014", "--bpssub", ""});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  // With a key given, only that declaration is treated: neither the number of headers nor the
  // February orphan is mentioned.
  EXPECT_EQ(1, r.lines().size());
  EXPECT_TRUE(r.lines().value(0).contains("ahora dice 2 líneas, total 3000.00")) << r.out.toStdString();
  // February has a line but no header, so by key it counts as a declaration that does not exist.
  r = runTool(t.path(), {"repair-totals", "2143256", "02/2014"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ(QStringList{"ERROR\tNo existe la declaración de 2143256 para el mes 02/2014"}, r.lines());
  // A BPS without its month, or an argument too many, is a usage error (2), unlike a key that is
  // not found (1).
  EXPECT_EQ(2, runTool(t.path(), {"repair-totals", "2143256"}).exitCode);
  EXPECT_EQ(2, runTool(t.path(), {"repair-totals", "2143256", "01/2014", "extra"}).exitCode);
}
