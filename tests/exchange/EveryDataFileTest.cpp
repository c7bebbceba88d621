// Every command of vantu-tool on a data folder that holds every data file
// at once, more files than the embedded engine attaches to one connection:
// none may fail because of how many files there are.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/EveryDataFile.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::ToolRun;

namespace {

// Merges the tool's error output into out, so that a failed expectation printing shown() carries
// the error text too.
ToolRun tool(const QString& folder, const QStringList& args) {
  return test::runTool(folder, args, test::ToolErrors::Merged, 120000);
}

std::string shown(const ToolRun& r) { return r.out.toStdString(); }

// The ASSERT_TRUE leaves only this helper: the calling test goes on and fails at its next use of
// the file. Without the Text flag the \r\n in the bytes reaches the disk as given, and the file is
// closed when f goes out of scope, before the tool is started.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A folder with every data file: company 2143256 with three workers and
// their declaration of `month`.
void everyFile(test::TestFolder& t, int32_t month) {
  auto ws = t.workspace();
  // The header has to be recounted before the fill, since the fill stores s as it stands.
  sample::Declaration s = sample::simple(3, month);
  sample::recount(s);
  ASSERT_TRUE(test::fillEveryDataFile(*ws, t.path(), s));
}

}  // namespace

TEST(EveryDataFile, everyCommandWorksOnAFolderHoldingEveryDataFile) {
  test::TestFolder t;
  everyFile(t, sample::month(5, 2014));

  EXPECT_EQ(0, tool(t.path(), {"init"}).exitCode);
  // Dumps run label by label, and the message names the label, so that a failure points at one
  // table instead of at the folder.
  for (const LabelDef* d : allLabels()) {
    const ToolRun r = tool(t.path(), {"dump", QString::fromLatin1(d->name)});
    EXPECT_EQ(0, r.exitCode) << d->name << ": " << shown(r);
  }
  write(t.file("paises.csv"), "code;name\r\n1;Uruguay\r\n2;Argentina\r\n");
  EXPECT_EQ(0, tool(t.path(), {"load-codes", "Paises", "paises.csv"}).exitCode);

  // May's file is the input of verify here and of the import into the other folder below. The copy
  // then makes June, which add-lines, prepare-print and print work on, so these steps depend on
  // their order.
  const ToolRun g = tool(t.path(), {"generate", "2143256", "05/2014"});
  EXPECT_EQ(0, g.exitCode) << shown(g);
  const QString file = t.file("2143256-052014.txt");
  EXPECT_EQ(0, tool(t.path(), {"verify", file}).exitCode);
  const ToolRun c = tool(t.path(), {"copy", "2143256", "05/2014", "--to", "06/2014"});
  EXPECT_EQ(0, c.exitCode) << shown(c);
  write(t.file("planilla.csv"),
        "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,OTROSHABERES,TIPOAPORTACION\r\n"
        "1,DO,1000001,2,2,1,1,30,500,0,1\r\n");
  const ToolRun a = tool(t.path(), {"add-lines", "2143256", "06/2014", "--append", t.file("planilla.csv")});
  EXPECT_EQ(0, a.exitCode) << shown(a);
  // For month, the CSV sits in a folder of its own and carries the company's number as its name:
  // the row itself has no company column.
  ASSERT_TRUE(QDir(t.path()).mkdir("julio"));
  ASSERT_TRUE(QFile::copy(t.file("planilla.csv"), t.file("julio/2143256.csv")));
  const ToolRun m = tool(t.path(), {"month", "07/2014", t.file("julio")});
  EXPECT_EQ(0, m.exitCode) << shown(m);
  const ToolRun rt = tool(t.path(), {"repair-totals"});
  EXPECT_EQ(0, rt.exitCode) << shown(rt);
  EXPECT_EQ(0, tool(t.path(), {"prepare-print", "2143256", "06/2014"}).exitCode);
  const ToolRun p = tool(t.path(), {"print", "2143256", "06/2014", "--pdf", t.file("dj.pdf")});
  EXPECT_EQ(0, p.exitCode) << shown(p);
  EXPECT_TRUE(QFile::exists(t.file("dj.pdf")));
  // Taken after the commands that write, so the archive is made from a folder they have already
  // worked on.
  const ToolRun b = tool(t.path(), {"backup", t.file("respaldo.zip")});
  EXPECT_EQ(0, b.exitCode) << shown(b);

  // Imported into another folder holding every data file.
  test::TestFolder other;
  // April, not May: an import is refused when the declaration is already stored, and the file to
  // import is May's.
  everyFile(other, sample::month(4, 2014));
  const ToolRun i = tool(other.path(), {"import", file});
  EXPECT_EQ(0, i.exitCode) << shown(i);
  test::TestFolder restored;
  const ToolRun r = tool(restored.path(), {"restore", t.file("respaldo.zip")});
  EXPECT_EQ(0, r.exitCode) << shown(r);
  // Counts disk files, not labels. The folder was new before the restore, so a file found here was
  // put there by it.
  for (int f = 0; f < kDiskFileCount; ++f) EXPECT_TRUE(QFile::exists(restored.file(fileDef(DiskFile(f)).diskName)));
}

TEST(EveryDataFile, copyDataTakesEveryDataFileToTheServerAndBack) {
  test::TestFolder t;
  everyFile(t, sample::month(5, 2014));
  test::TestFolder server(test::Engine::Server);
  // Without a test server the test is skipped, not failed.
  if (!server.server->available()) GTEST_SKIP() << "no test server";
  const ToolRun to = tool(t.path(), {"copy-data", "--to", server.server->uri()});
  ASSERT_EQ(0, to.exitCode) << shown(to);
  int verified = 0;
  // The tool prints a line starting with "verificado" and a tab for a file it has checked on the
  // other side. Their number must equal kDiskFileCount, so a file left out is noticed even when
  // the exit code is 0.
  for (const QString& l : to.lines()) verified += l.startsWith(QStringLiteral("verificado\t")) ? 1 : 0;
  EXPECT_EQ(kDiskFileCount, verified) << shown(to);

  // A new folder, so that what it holds afterwards can only have come from the server.
  test::TestFolder back;
  const ToolRun from = tool(back.path(), {"copy-data", "--from", server.server->uri()});
  ASSERT_EQ(0, from.exitCode) << shown(from);
  for (int f = 0; f < kDiskFileCount; ++f) EXPECT_TRUE(QFile::exists(back.file(fileDef(DiskFile(f)).diskName)));
  auto a = t.workspace();
  auto b = back.workspace();
  // Compares the records of the first folder with those that made the round trip, label by label:
  // the files merely existing would not show that their rows arrived.
  for (const LabelDef* d : allLabels()) EXPECT_EQ(sample::records(*a, d->label), sample::records(*b, d->label)) << d->name;
}
