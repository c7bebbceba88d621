// What vantu-tool finds in a damaged folder and how it is repaired, and the
// dump's one-record-per-line form.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

namespace {

void addWorkers(test::TestFolder& t, std::initializer_list<const char*> docs) {
  auto ws = t.workspace();
  for (const char* d : docs) {
    ws->clear(Label::Trabajadores);
    auto& w = ws->rec<Label::Trabajadores>();
    w.PAIS = 1;
    w.TIPO = "DO";
    w.DOCUMENTO = d;
    w.APELLIDO1 = "Su\xE1rez";
    ASSERT_TRUE(ws->add(Label::Trabajadores));
  }
}

// The page size of a database file and the first page of one of its
// indexes, read with a connection of the test's own.
std::pair<int, int> indexPage(const QString& path, const char* index) {
  sqlite3* db = nullptr;
  std::pair<int, int> out{0, 0};
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT (SELECT page_size FROM pragma_page_size), rootpage FROM sqlite_master WHERE name=?1",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, index, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) out = {sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)};
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

}  // namespace

TEST(ToolRepair, aDamagedCatalogIsToldWithHowToRepairTheFolder) {
  test::TestFolder t;
  addWorkers(t, {"111", "222"});
  QFile catalog(t.file("VT.db"));
  ASSERT_TRUE(catalog.open(QIODevice::WriteOnly | QIODevice::Truncate));
  catalog.write(QByteArray(4096, 'x'));
  catalog.close();

  const ToolRun r = runTool(t.path(), {"init"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_TRUE(r.out.startsWith("Damaged Catalog\tThe catalog " + t.file("VT.db") + " of the data folder is damaged"))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("move VT.db out of the folder and start the program again"));
  EXPECT_FALSE(r.out.contains("Access Denied"));

  // Done as told: the catalog is made anew and the data are all there.
  ASSERT_TRUE(QFile::remove(t.file("VT.db")));
  EXPECT_EQ(0, runTool(t.path(), {"init"}).exitCode);
  const ToolRun d = runTool(t.path(), {"dump", "Trabajadores"});
  EXPECT_EQ(0, d.exitCode);
  EXPECT_EQ(2, d.out.count('\n'));
}

// A folder or a pipe where the catalog should be: init says what stands
// there, once, and fails, instead of taking every file for read-only (or
// waiting forever on the pipe).
TEST(ToolRepair, aCatalogThatIsNoFileIsToldForWhatItIs) {
  const std::pair<const char*, const char*> cases[] = {{"mkdir", "a folder"}, {"mkfifo", "a pipe"}};
  for (const auto& [make, what] : cases) {
    test::TestFolder t;
    addWorkers(t, {"111"});
    ASSERT_TRUE(QFile::remove(t.file("VT.db")));
    ASSERT_EQ(0, QProcess::execute(QString::fromLatin1(make), {t.file("VT.db")}));
    const ToolRun r = runTool(t.path(), {"init"}, test::ToolErrors::Apart, 20000);
    EXPECT_EQ(1, r.exitCode) << make;
    EXPECT_EQ(1, r.out.count(u'\n')) << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Damaged Catalog\tThe catalog %1 of the data folder is %2, not a file, so ")
                                     .arg(t.file("VT.db"), QLatin1String(what))))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("move VT.db out of the folder"));
    EXPECT_FALSE(r.out.contains("Access Denied"));
  }
  // A data file that is a folder is named, not created anew nor read-only.
  test::TestFolder t;
  ASSERT_TRUE(QDir(t.path()).mkdir("Trabaj2.tps"));
  const ToolRun r = runTool(t.path(), {"init"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_TRUE(r.out.contains("Trabaj2.tps is a folder, not a file")) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("Access Denied")) << r.out.toStdString();
}

// An index whose entries no longer match its rows opens (every key is
// there) but gives wrong answers; init reads it through and rebuilds it.
TEST(ToolRepair, initFindsADamagedKeyAndRebuildsIt) {
  test::TestFolder t;
  addWorkers(t, {"7770001", "7770002", "7770003"});
  const QString path = t.file("Trabaj2.tps");
  const auto [pageSize, root] = indexPage(path, "CLAVEPAISTIPODOCUMENTO");
  ASSERT_GT(root, 1);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(qint64(root - 1) * pageSize);
  QByteArray page = f.read(pageSize);
  const qsizetype at = page.indexOf("7770002");
  ASSERT_GE(at, 0);
  page[at + 6] = '9';  // the index now says 7770009 where the row says 7770002
  f.seek(qint64(root - 1) * pageSize);
  f.write(page);
  f.close();

  const ToolRun r = runTool(t.path(), {"init"});
  EXPECT_EQ(0, r.exitCode) << r.out.toStdString();
  EXPECT_EQ("Invalid Key\tTrabajadores key file is invalid. Key must be rebuilt.\n", r.out);
  // Repaired: a second start finds nothing, and the key finds the worker.
  EXPECT_EQ(QString(), runTool(t.path(), {"init"}).out);
  auto ws = t.workspace();
  ws->clear(Label::Trabajadores);
  ws->rec<Label::Trabajadores>().PAIS = 1;
  ws->rec<Label::Trabajadores>().TIPO = "DO";
  ws->rec<Label::Trabajadores>().DOCUMENTO = "7770002";
  EXPECT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
}

TEST(ToolDump, escapesTabsLineEndsAndBackslashesInText) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\tb", "a\\tb"}, {"x\ny", "x\\ny"}, {"c:\\d", "c:\\\\d"}, {"r\r\n", "r\\r\\n"}, {"\\t", "\\\\t"}};
  for (const auto& [stored, shown] : cases) {
    test::TestFolder t;
    {
      auto ws = t.workspace();
      ws->clear(Label::Paises);
      ws->rec<Label::Paises>().CODPAIS = 7;
      ws->rec<Label::Paises>().PAIS = stored;
      ASSERT_TRUE(ws->add(Label::Paises));
    }
    const ToolRun d = runTool(t.path(), {"dump", "Paises"});
    EXPECT_EQ(0, d.exitCode);
    EXPECT_EQ(QString("7\t") + shown + "\n", d.out) << shown;
  }
}
