#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QDirIterator>
#include <QElapsedTimer>
#include <map>

#include "data/DataSource.h"
#include "data/RecordStore.h"
#include "data/Restore.h"
#include "data/Tally.h"
#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using namespace vt::exchange;
using test::ToolRun;

// Copying a folder's data set to a server's schema and back.

namespace {

// copy-data waits on a server and prints its refusals on standard error.
ToolRun tool(const QString& folder, const QStringList& args) {
  return test::runTool(folder, args, test::ToolErrors::Merged, 120000);
}

const Label kCopied[] = {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra,
                         Label::Paises};

std::map<Label, std::vector<std::string>> contents(test::TestFolder& t) {
  std::map<Label, std::vector<std::string>> out;
  auto ws = t.workspace();
  for (Label l : kCopied) out[l] = sample::records(*ws, l);
  return out;
}

void seed(test::TestFolder& t) {
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(3);
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 1;
  ws->rec<Label::Paises>().PAIS = "Uruguay";
  ASSERT_TRUE(ws->add(Label::Paises));
  ws->clear(Label::Categorias);
  ASSERT_TRUE(ws->open(Label::Categorias));  // an empty file is copied too
}

}  // namespace

TEST(CopyData, aFolderGoesToTheServerWholeAndComesBackTheSame) {
  test::TestFolder folder;
  seed(folder);
  const auto before = contents(folder);
  test::TestFolder server(test::Engine::Server);
  ASSERT_TRUE(server.server->available());

  const ToolRun to = tool(folder.path(), {"copy-data", "--to", server.server->uri()});
  ASSERT_EQ(0, to.exitCode) << to.lines().join('\n').toStdString();
  EXPECT_TRUE(to.lines().contains(QStringLiteral("copy-data\tDeclaraTra: 3 registros"))) << to.lines().join('\n').toStdString();
  EXPECT_TRUE(to.lines().contains(QStringLiteral("copy-data\tCategorias: 0 registros"))) << to.lines().join('\n').toStdString();
  int verified = 0;
  for (const QString& l : to.lines()) verified += l.startsWith(QStringLiteral("verificado\t")) ? 1 : 0;
  EXPECT_EQ(7, verified);  // the five of the declaration, Paises and Categorias
  EXPECT_EQ(before, contents(server));

  // A schema holding records is not overwritten unless asked.
  const ToolRun again = tool(folder.path(), {"copy-data", "--to", server.server->uri()});
  EXPECT_EQ(1, again.exitCode);
  ASSERT_FALSE(again.lines().isEmpty());
  EXPECT_TRUE(again.lines().last().contains(QStringLiteral("ya tiene datos"))) << again.lines().last().toStdString();
  {
    auto ws = folder.workspace();
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = 2;
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  const auto changed = contents(folder);
  EXPECT_EQ(0, tool(folder.path(), {"copy-data", "--to", server.server->uri(), "--replace"}).exitCode);
  EXPECT_EQ(changed, contents(server));

  // Back into an empty folder; a folder with data files is refused.
  test::TestFolder back;
  const ToolRun from = tool(back.path(), {"copy-data", "--from", server.server->uri()});
  ASSERT_EQ(0, from.exitCode) << from.lines().join('\n').toStdString();
  EXPECT_EQ(changed, contents(back));
  const ToolRun refused = tool(back.path(), {"copy-data", "--from", server.server->uri()});
  EXPECT_EQ(1, refused.exitCode);
  EXPECT_EQ(changed, contents(back));
}

TEST(CopyData, aUriWithAPasswordOrNoDirectionIsAUsageError) {
  test::TestFolder folder;
  for (const QStringList& args : {QStringList{"copy-data", "--to", "postgresql://ana:secreto@127.0.0.1:1/x"},
                                  QStringList{"copy-data"}, QStringList{"copy-data", "--from"},
                                  QStringList{"copy-data", "--from", "postgresql://127.0.0.1:1/x", "--replace"}}) {
    const ToolRun r = tool(folder.path(), args);
    EXPECT_EQ(2, r.exitCode) << args.join(' ').toStdString();
  }
  const ToolRun global = tool(folder.path(), {"--database", "postgresql://ana:secreto@127.0.0.1:1/x", "dump", "Empresa"});
  EXPECT_EQ(2, global.exitCode);
  EXPECT_FALSE(global.lines().join('\n').contains(QStringLiteral("secreto")));
  EXPECT_EQ(QStringList{}, QDir(folder.path()).entryList(QDir::Files));
}

TEST(CopyData, theDatabaseOptionPutsACommandOnTheServerOverTheFoldersSetting) {
  test::TestFolder source;
  seed(source);
  const QString file = [&] {
    auto ws = source.workspace();
    EXPECT_TRUE(sample::load(*ws, sample::simple(3).head));
    source.desk.answer(Yes);
    return generateDeclaration(*ws, false).path;
  }();
  test::TestFolder server(test::Engine::Server);
  test::TestFolder folder;
  // The folder names another data set; the option wins.
  {
    QFile ini(folder.file(QStringLiteral("VT.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Datos]\nServidor=\"postgresql:///otra?host=/nonexistent-socket-folder\"\n");
  }
  const ToolRun r = tool(folder.path(), {"--database", server.server->uri(), "import", file});
  ASSERT_EQ(0, r.exitCode) << r.lines().join('\n').toStdString();
  EXPECT_EQ(QStringList{QStringLiteral("VT.INI")}, QDir(folder.path()).entryList(QDir::Files));
  auto ws = server.workspace();
  EXPECT_EQ(3u, sample::records(*ws, Label::DeclaraTra).size());
}

namespace {

// A data set on the server of three declarations of 9,999 lines and more:
// 50,002 lines in all, the bulk written by the server itself.
void seedLarge(test::TestFolder& server) {
  {
    auto ws = server.workspace();
    sample::Declaration s = sample::simple(2);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  }
  test::ServerClient c(server.server->serverUri());
  ASSERT_TRUE(c.exec("INSERT INTO " + server.server->table("DeclaraTra") +
                     "(\"BPS\", \"MES\", \"PAIS\", \"TIPO\", \"DOCUMENTO\", \"HABERES\", \"TOTALIMPONIBLE\") "
                     "SELECT '2143256', 2456000 + g % 5, 1, 'DO', (3000000 + g)::text, g % 1000, g % 1000 "
                     "FROM generate_series(1, 50000) g"));
}

// The data files of the folder that are there, by disk name.
QStringList dataFilesIn(const QString& folder) {
  QStringList out;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const QString name = QString::fromLatin1(fileDef(DiskFile(i)).diskName);
    if (QFile::exists(QDir(folder).filePath(name))) out << name;
  }
  return out;
}

// Every file's count and checksum, by label; a file that is not there or
// cannot be read is left out.
std::map<QString, Tally> tallies(RecordStore& store) {
  std::map<QString, Tally> out;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const DiskFile f = DiskFile(i);
    Tally t;
    if (store.openFile(f, true) && tallyFile(store, f, t)) out[QLatin1String(fileDef(f).name)] = t;
  }
  return out;
}

}  // namespace

// copy-data --from killed at moments along its run, chosen by what it has
// printed: the folder is left with no data file or with every one, whole
// (a copy killed while it put its files in place is finished by the next
// use of the folder), and the copy run again after a kill works.
TEST(CopyData, aCopyFromTheServerKilledAtAnyMomentLeavesNothingOrEverything) {
  test::TestFolder server(test::Engine::Server);
  seedLarge(server);
  const auto serverTallies = [&] {
    auto store = makePostgresStore(serverSource(server.server->uri()));
    return tallies(*store);
  }();
  ASSERT_EQ(50002, serverTallies.at(QStringLiteral("DeclaraTra")).rows);

  struct Moment {
    const char* after;  // the line printed before the kill
    int waitMs;
  };
  // While the files are copied (DeclaraTra's 50,002 lines after the
  // Declaracion line), then while they are put in place, after the last
  // check.
  const Moment moments[] = {{"copy-data\tEmpresa:", 0},           {"copy-data\tDeclaracion:", 100},
                            {"verificado\tDeclaraTra", 0},         {"verificado\tDeclaraTra", 40},
                            {"verificado\tDeclaraTra", 120},       {"verificado\tDeclaraTra", 300}};
  // One copy per moment, all at once, each killed at its own moment.
  struct Run {
    explicit Run(const Moment& m) : moment(m) {}
    const Moment& moment;
    test::TestFolder into;
    QProcess child;
    QString seen;
    QElapsedTimer since;  // since its line was seen
    bool killed = false;
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (const Moment& m : moments) {
    runs.push_back(std::make_unique<Run>(m));
    Run& r = *runs.back();
    r.child.start(QStringLiteral(VANTU_TOOL), {"--dir", r.into.path(), "copy-data", "--from", server.server->uri()});
    ASSERT_TRUE(r.child.waitForStarted());
  }
  for (bool pending = true; pending;) {
    pending = false;
    for (auto& r : runs) {
      if (r->killed) continue;
      if (r->child.state() != QProcess::Running) {
        r->killed = true;  // it ended on its own before its moment
        continue;
      }
      pending = true;
      r->child.waitForReadyRead(2);
      r->seen += QString::fromUtf8(r->child.readAllStandardOutput());
      if (!r->seen.contains(QLatin1String(r->moment.after))) continue;
      if (!r->since.isValid()) r->since.start();
      if (r->since.elapsed() < r->moment.waitMs) continue;
      r->child.kill();
      r->child.waitForFinished();
      r->killed = true;
    }
  }

  int nothing = 0;
  bool ranAgain = false;
  for (auto& r : runs) {
    SCOPED_TRACE(std::string(r->moment.after) + " +" + std::to_string(r->moment.waitMs) + " ms");
    const QString folder = r->into.path();
    // As the kill left it: a journal of files being put in place, or no
    // data file, or all of them.
    const QStringList left = dataFilesIn(folder);
    const bool placing = QFile::exists(r->into.file(QStringLiteral(".restauracion-pendiente")));
    if (!placing) {
      EXPECT_TRUE(left.isEmpty() || left.size() == int(serverTallies.size())) << left.join(' ').toStdString();
    }
    // As the next use of the folder finds it: nothing, or everything whole.
    finishInterruptedRestore(folder);
    const auto got = tallies(*makeSqliteStore(folder));
    // No data file of the copy's is left beside the data (a staging folder
    // the kill caught while it was being removed goes a minute later).
    QDirIterator staged(folder, {QStringLiteral("*.tps"), QStringLiteral("Paises")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
    while (staged.hasNext()) {
      const QString path = staged.next();
      EXPECT_EQ(folder, QFileInfo(path).absolutePath()) << path.toStdString();
    }
    if (!got.empty()) {
      EXPECT_EQ(serverTallies, got);
      continue;
    }
    ++nothing;
    EXPECT_TRUE(dataFilesIn(folder).isEmpty());
    if (ranAgain) continue;
    // The copy run again after a kill works.
    ranAgain = true;
    const ToolRun again = tool(folder, {"copy-data", "--from", server.server->uri()});
    EXPECT_EQ(0, again.exitCode) << again.lines().join('\n').toStdString();
    EXPECT_EQ(serverTallies, tallies(*makeSqliteStore(folder)));
  }
  EXPECT_GT(nothing, 0);
}

// Only tables that carry the program's signature are its data: a table of
// another program under one of its names is refused, naming it, with
// --replace too, and is left as it was.
TEST(CopyData, aTableOfAnotherProgramIsNeverReplaced) {
  test::TestFolder folder;
  seed(folder);
  test::TestFolder server(test::Engine::Server);
  test::ServerClient c(server.server->serverUri());
  ASSERT_TRUE(c.exec("CREATE SCHEMA \"" + server.server->name().toStdString() + "\""));
  // Another program's companies: other columns, and the same ones (a
  // table that would read as the program's, without its signature).
  for (const char* ddl : {static_cast<const char*>("(id int, nombre text)"), static_cast<const char*>(nullptr)}) {
    c.exec("DROP TABLE IF EXISTS " + server.server->table("Empresa"));
    if (ddl) {
      ASSERT_TRUE(c.exec("CREATE TABLE " + server.server->table("Empresa") + ddl));
    } else {
      std::string cols;
      for (const FieldDef& f : *labelDef(Label::Empresa).fields)
        cols += std::string(cols.empty() ? "" : ", ") + "\"" + f.name + "\" " +
                (f.type == FieldType::String ? "text" : f.type == FieldType::Real ? "double precision" : "bigint");
      ASSERT_TRUE(c.exec("CREATE TABLE " + server.server->table("Empresa") + "(" + cols + ", rowid bigint)"));
    }
    ASSERT_TRUE(c.exec("INSERT INTO " + server.server->table("Empresa") + " DEFAULT VALUES"));
    for (bool replace : {false, true}) {
      QStringList args{"copy-data", "--to", server.server->uri()};
      if (replace) args << "--replace";
      const ToolRun r = tool(folder.path(), args);
      EXPECT_EQ(1, r.exitCode) << (ddl ? ddl : "same columns");
      ASSERT_FALSE(r.lines().isEmpty());
      EXPECT_TRUE(r.lines().last().contains(QStringLiteral("tiene una tabla Empresa que no es de este programa")))
          << r.lines().last().toStdString();
      EXPECT_EQ("1", c.one("SELECT count(*) FROM " + server.server->table("Empresa")));
      EXPECT_EQ("<none>", c.one("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = '" + server.server->name().toStdString() +
                                "' AND tablename = 'DeclaraTra'"));
    }
  }
}

// A server that refuses the connection is told as such, not as a schema
// that holds data.
TEST(CopyData, aRefusedConnectionIsToldAsSuch) {
  test::TestFolder folder;
  seed(folder);
  const QString uri = QStringLiteral("postgresql:///planillas?host=/nonexistent-socket-folder&connect_timeout=2");
  for (const QStringList& args : {QStringList{"copy-data", "--to", uri}, QStringList{"copy-data", "--to", uri, "--replace"}}) {
    const ToolRun r = tool(folder.path(), args);
    EXPECT_EQ(1, r.exitCode);
    ASSERT_FALSE(r.lines().isEmpty());
    const QString last = r.lines().last();
    EXPECT_TRUE(last.contains(QStringLiteral("No se puede conectar con el servidor de datos /nonexistent-socket-folder/planillas")))
        << last.toStdString();
    EXPECT_FALSE(last.contains(QStringLiteral("ya tiene datos"))) << last.toStdString();
  }
}
