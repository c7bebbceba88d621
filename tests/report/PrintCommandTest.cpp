/*
 * Runs the tool's print command on a folder seeded with one declaration and checks the exit code,
 * the output line and the text of the PDF. seedDeclaration stores the company, the declaration,
 * its lines and a worker, and closes the files before runTool works on the same folder. The tests
 * expect exit code 0 for a print that was made, 1 for one that cannot be made and 2 for a command
 * without a destination.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "tests/report/ReportSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

namespace vt {
namespace {

using test::runTool;
using test::ToolRun;

// A stored declaration of March 2014 with two lines, one of a stored worker.
void seedDeclaration(Workspace& ws) {
  ws.clear(Label::Empresa);
  ws.rec<Label::Empresa>().BPS = "2100345";
  ws.rec<Label::Empresa>().RUT = "210034500018";
  ws.rec<Label::Empresa>().NOMBRE = "CONSTRUCTORA DEL SUR";
  // A failed ASSERT leaves only this helper, not the test that called it, and it compiles here
  // because the helper returns void.
  ASSERT_TRUE(ws.add(Label::Empresa));
  ws.clear(Label::Declaracion);
  Declaracion& d = ws.rec<Label::Declaracion>();
  d.MES = test::month(3, 2014);
  d.BPS = "2100345";
  d.RUT = "210034500018";
  // CANT and TOTALIMPONIBLE agree with the lines stored below: 2 lines of 1000 give 2000.
  d.CANT = 2;
  d.TOTALIMPONIBLE = 2000;
  d.TOTALAPORTACION = 55;
  ASSERT_TRUE(ws.add(Label::Declaracion));
  for (const char* doc : {"40123456", "39876543"}) {
    ws.clear(Label::DeclaraTra);
    DeclaraTra& l = ws.rec<Label::DeclaraTra>();
    // BPS and MES repeat the declaration's values, which is what ties a line to it.
    l.BPS = "2100345";
    l.MES = test::month(3, 2014);
    l.PAIS = 1;
    l.TIPO = "DO";
    l.DOCUMENTO = doc;
    l.HABERES = 1000;
    l.DECLARA = 2;
    l.TIPOAPORTACION = 1;
    l.APORTACION = 50;
    ASSERT_TRUE(ws.add(Label::DeclaraTra));
  }
  // Only 40123456 gets a worker record. The line of 39876543 has none and must still be printed.
  ws.clear(Label::Trabajadores);
  ws.rec<Label::Trabajadores>().PAIS = 1;
  ws.rec<Label::Trabajadores>().TIPO = "DO";
  ws.rec<Label::Trabajadores>().DOCUMENTO = "40123456";
  ws.rec<Label::Trabajadores>().APELLIDO1 = "RODRIGUEZ";
  ASSERT_TRUE(ws.add(Label::Trabajadores));
  ws.closeAll();
}

TEST(PrintCommand, fillsTheWorkFilesAndWritesThePdf) {
  test::TestFolder f;
  seedDeclaration(*f.workspace());
  const QString pdf = f.file(QStringLiteral("marzo.pdf"));
  const ToolRun r = runTool(f.path(), {QStringLiteral("print"), QStringLiteral("2100345"),
                                       QStringLiteral("03/2014"), QStringLiteral("--pdf"), pdf});
  EXPECT_EQ(0, r.exitCode) << r.out.toStdString();
  // The whole output is one line of tab-separated fields: the result, the page count in the
  // singular for 1, and the path as it was given.
  EXPECT_EQ(QStringLiteral("OK\t1 página\t%1\n").arg(pdf), r.out);
  ASSERT_GT(QFileInfo(pdf).size(), 1000);
  // Without pdftotext the test ends here and passes on the checks already made.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  text.waitForFinished(30000);
  const QString page = QString::fromUtf8(text.readAllStandardOutput());
  // The company name is stored only in Empresa and the surname only in Trabajadores, so finding
  // them shows that both records were looked up.
  EXPECT_TRUE(page.contains(QStringLiteral("CONSTRUCTORA DEL SUR")));
  EXPECT_TRUE(page.contains(QStringLiteral("RODRIGUEZ")));
  EXPECT_TRUE(page.contains(QStringLiteral("39876543")));
}

TEST(PrintCommand, refusesWhatItCannotPrint) {
  test::TestFolder f;
  seedDeclaration(*f.workspace());
  const ToolRun missing = runTool(f.path(), {QStringLiteral("print"), QStringLiteral("999"),
                                             QStringLiteral("03/2014"), QStringLiteral("--pdf"),
                                             f.file(QStringLiteral("x.pdf"))});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_TRUE(missing.out.startsWith(QStringLiteral("ERROR\t"))) << missing.out.toStdString();
  // This declaration exists, so the printer's name is the only reason left to refuse.
  const ToolRun printer = runTool(f.path(), {QStringLiteral("print"), QStringLiteral("2100345"),
                                             QStringLiteral("03/2014"), QStringLiteral("--printer"),
                                             QStringLiteral("NoSuchPrinter")});
  EXPECT_EQ(1, printer.exitCode);
  EXPECT_EQ("ERROR\tNo existe la impresora NoSuchPrinter\n", printer.out);
  // Neither --pdf nor --printer is given, which is a usage error and not a failed print.
  EXPECT_EQ(2, runTool(f.path(), {QStringLiteral("print"), QStringLiteral("2100345"),
                                  QStringLiteral("03/2014")}).exitCode);
}

}  // namespace
}  // namespace vt
