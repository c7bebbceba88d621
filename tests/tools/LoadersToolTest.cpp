/*
 * Runs the loader commands of the command-line tool against a temporary data folder and judges
 * them by exit code, printed lines and dumps. CSV files are written into the folder and loaded in
 * order: country codes, companies, then workers with their company links. A dump taken after the
 * first load is the reference against which later loads are compared, so each step depends on the
 * ones before it. A second test covers wrong arguments and a missing file.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/OfficeFiles.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

// Argument-dependent lookup finds this overload because QString lives in the global namespace, so
// a failed comparison prints the text itself.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A failed ASSERT_TRUE returns from this helper only. The calling test goes on, and the load that
// follows then fails on the file.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

ToolRun tool(test::TestFolder& t, const QStringList& args) { return runTool(t.path(), args); }

// Uses EXPECT, not ASSERT, because the function returns a value. On a failed dump the lines are
// still returned and the size checks of the caller stop the test.
QStringList dump(test::TestFolder& t, const char* label) {
  const ToolRun r = tool(t, {QStringLiteral("dump"), QString::fromLatin1(label)});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  return r.lines();
}

// A new data folder filled from files alone: the countries, 50 companies
// and 10,000 workers, 500 of whom work for two companies. Loading the same
// workers again changes nothing and says so; a file in which one worker
// moved changes that worker only.
TEST(LoadersTool, aNewFolderIsFilledFromFilesAlone) {
  test::TestFolder t;
  const test::Office office;
  writeFile(t.file("paises.csv"), test::officeCountries());
  writeFile(t.file("empresas.csv"), test::officeCompanies(office));
  writeFile(t.file("trabajadores.csv"), test::officeWorkers(office));

  ToolRun r = tool(t, {"load-codes", "Paises", "paises.csv"});
  ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
  r = tool(t, {"load-companies", "empresas.csv"});
  ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
  EXPECT_EQ(QStringList{"ATENCION\tEmpresas: 50 agregadas, 0 cambiadas, 0 sin cambios"}, r.lines());
  r = tool(t, {"load-workers", "trabajadores.csv"});
  ASSERT_EQ(0, r.exitCode) << r.out.left(2000).toStdString();
  // 10,000 workers with one link each plus a second link for 500 of them make 10,500. Both counts
  // come in one output line, parted by a bar.
  EXPECT_EQ(QStringList{"ATENCION\tTrabajadores: 10000 agregados, 0 cambiados, 0 sin cambios|"
                        "Vínculos con empresas: 10500 agregados, 0 cambiados, 0 sin cambios"},
            r.lines());

  const QStringList workers = dump(t, "Trabajadores");
  ASSERT_EQ(10000, workers.size());
  EXPECT_EQ("1\tDO\t4000000\tApellido0\tSegundo\tNombre0\t\t01/01/1960\t1\t1\tCalle 0 n 0\tMONTEVIDEO\t091000000",
            workers.front());
  const QStringList links = dump(t, "TrabEmpre");
  ASSERT_EQ(10500, links.size());
  // Worker 4000000 is one of those with two companies: the same person appears under two company
  // numbers.
  EXPECT_TRUE(links.contains("1001\t210000000000\t1\tDO\t4000000\t01/03/2000"));
  EXPECT_TRUE(links.contains("1002\t210000000001\t1\tDO\t4000000\t01/03/2000"));
  EXPECT_EQ(50, dump(t, "Empresa").size());

  r = tool(t, {"load-workers", "trabajadores.csv"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QStringList{"ATENCION\tNo cambió nada: los 10000 trabajadores y los 10500 vínculos con empresas del "
                        "archivo ya estaban guardados así"},
            r.lines());

  // Worker 7 has one row, worker 3 two: both rows of 3 carry its new address.
  writeFile(t.file("mudanza.csv"), test::officeWorkers(office, 3));
  r = tool(t, {"load-workers", "mudanza.csv"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QStringList{"ATENCION\tTrabajadores: 0 agregados, 1 cambiados, 9999 sin cambios|"
                        "Vínculos con empresas: 0 agregados, 0 cambiados, 10500 sin cambios"},
            r.lines());
  const QStringList after = dump(t, "Trabajadores");
  ASSERT_EQ(workers.size(), after.size());
  QStringList changed;
  // Rows are compared by position, so a dump in another order would also show up here as changes.
  for (qsizetype i = 0; i < after.size(); ++i)
    if (after[i] != workers[i]) changed << after[i];
  EXPECT_EQ(QStringList{"1\tDO\t4000003\tApellido3\tSegundo\tNombre3\t\t04/04/1963\t2\t1\tCamino Nuevo 99\tPAYSANDU\t091000003"},
            changed);
  // The move touches the worker's address only; the links must come out exactly as before.
  EXPECT_EQ(links, dump(t, "TrabEmpre"));
}

TEST(LoadersTool, usageErrorsExitTwoAndAMissingFileOne) {
  test::TestFolder t;
  for (const char* command : {"load-companies", "load-workers"}) {
    // A wrong number of file names gives 2, whether too few or too many; a well-formed call whose
    // file is missing gives 1 and a single line.
    EXPECT_EQ(2, tool(t, {command}).exitCode) << command;
    EXPECT_EQ(2, tool(t, {command, "a.csv", "b.csv"}).exitCode) << command;
    const ToolRun r = tool(t, {command, "no-existe.csv"});
    EXPECT_EQ(1, r.exitCode) << command;
    ASSERT_EQ(1, r.lines().size()) << r.out.toStdString();
    EXPECT_TRUE(r.lines()[0].contains("No existe el archivo")) << r.out.toStdString();
  }
}

}  // namespace
