/*
 * Runs the tool's commands on test folders and judges them by exit code, printed lines and the
 * files they leave. The first test takes one declaration through two folders, where each command
 * builds on what the earlier ones stored, so their order matters. The second holds a database lock
 * while the tool runs. Exit code 0 means done, 1 that the command failed or was refused, and 2
 * that its arguments were incomplete.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>

#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

TEST(ToolCommands, generateVerifyImportCopyAndPreparePrint) {
  test::TestFolder from, to;
  {
    // The workspace closes with this block, before the tool opens the same folder.
    auto ws = from.workspace();
    sample::Declaration s = sample::simple(2);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  }
  const ToolRun g = runTool(from.path(), {"generate", "2143256", "05/2014"});
  EXPECT_EQ(0, g.exitCode);
  EXPECT_EQ((QStringList{"Generacion de Archivo VANTU\tDesea Generar el archivo 2143256-052014 ?",
                         "ATENCION\tArchivo Generado"}),
            g.lines());
  const QString file = from.file("2143256-052014.txt");
  EXPECT_EQ(0, runTool(to.path(), {"verify", file}).exitCode);
  EXPECT_EQ(0, runTool(to.path(), {"import", file}).exitCode);
  EXPECT_EQ(1, runTool(to.path(), {"import", file}).exitCode);  // already stored
  // Works only because the import above stored 05/2014 in this folder; the commands for 06/2014
  // then need this copy.
  EXPECT_EQ(0, runTool(to.path(), {"copy", "2143256", "05/2014", "--to", "06/2014"}).exitCode);
  EXPECT_EQ(0, runTool(to.path(), {"generate", "2143256", "06/2014"}).exitCode);
  EXPECT_EQ(0, runTool(to.path(), {"prepare-print", "2143256", "06/2014"}).exitCode);
  EXPECT_EQ(1, runTool(to.path(), {"generate", "2143256", "07/2014"}).exitCode);  // no such declaration
  EXPECT_EQ(2, runTool(to.path(), {"generate", "2143256"}).exitCode);

  sample::writeFile(to.file("bad.txt"), {"<VANTUINI>", "<VANTUFIN>"});
  const ToolRun v = runTool(to.path(), {"verify", to.file("bad.txt")});
  EXPECT_EQ(1, v.exitCode);
  // The fund's two findings, then what the register says of the file.
  ASSERT_EQ(4, v.lines().size());
  EXPECT_EQ("Archivos Generados\tEste archivo no fue generado con estos datos", v.lines().last());
}

// A declarations file that cannot be read (locked by another program past
// the lock wait) is told as what it is, never as "No existe la
// declaración", and nothing is generated.
TEST(ToolCommands, aLockedDeclarationsFileIsNotAMissingDeclaration) {
  test::TestFolder from;
  {
    auto ws = from.workspace();
    sample::Declaration s = sample::simple(2);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(from.file("Declara.tps").toLocal8Bit().constData(), &db));
  // Taken on a connection of the test's own and held until runTool returns, so the tool meets the
  // lock for its whole run.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
  const ToolRun g = runTool(from.path(), {"generate", "2143256", "05/2014"}, test::ToolErrors::Merged);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(1, g.exitCode);
  EXPECT_FALSE(g.out.contains("No existe")) << g.out.toStdString();
  EXPECT_TRUE(g.out.contains("File Is Already Locked")) << g.out.toStdString();
  EXPECT_FALSE(QFile::exists(from.file("2143256-052014.txt")));
}
