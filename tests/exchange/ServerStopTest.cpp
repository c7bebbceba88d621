#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "tests/support/Sample.h"
#include "data/DataSource.h"
#include "data/RecordStore.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestServer.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using namespace vt::exchange;

// A server that goes away in the middle of an import: a cluster of its own
// for the test, since it is stopped.

namespace {

QString serverScript(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(VT_TEST_SERVER_SCRIPT), args);
  if (!p.waitForFinished(120000)) return QStringLiteral("timed out");
  const QString out = QString::fromUtf8(p.readAll());
  return p.exitCode() == 0 ? QString() : out + QStringLiteral(" (exit %1)").arg(p.exitCode());
}

// A cluster started for one test and removed after it.
struct OwnCluster {
  QTemporaryDir dir;
  QString state = dir.filePath(QStringLiteral("server"));
  QString error = serverScript({QStringLiteral("start"), state});
  ~OwnCluster() { serverScript({QStringLiteral("stop"), state}); }
  QString uri() const {
    QFile f(state);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
  }
};

// Stops the server once the import has stored its first lines.
class StopDuringImport : public Progress {
 public:
  explicit StopDuringImport(OwnCluster& c) : m_cluster(c) {}
  void setText(const QString& line1, const QString&) override {
    if (stopped || !line1.startsWith(QStringLiteral("Importando"))) return;
    if (++m_reports < 3) return;
    stopError = serverScript({QStringLiteral("kill"), m_cluster.state});
    stopped = true;
  }
  void setPercent(int) override {}
  bool poll() override { return false; }
  bool stopped = false;
  QString stopError;

 private:
  OwnCluster& m_cluster;
  int m_reports = 0;
};

std::vector<std::vector<std::string>> snapshot(Workspace& ws) {
  std::vector<std::vector<std::string>> s;
  for (Label l : {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra})
    s.push_back(sample::records(ws, l));
  return s;
}

}  // namespace

TEST(ServerStop, aServerStoppedDuringAnImportStoresNothingAndTheNextImportAfterItsRestartSucceeds) {
  OwnCluster cluster;
  ASSERT_TRUE(cluster.error.isEmpty()) << cluster.error.toStdString();
  // The file to import, made in an embedded folder.
  test::TestFolder source;
  QString file;
  {
    auto ws = source.workspace();
    sample::Declaration s = sample::simple(3000);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    ASSERT_TRUE(sample::load(*ws, s.head));
    source.desk.answer(Yes);
    file = generateDeclaration(*ws, false).path;
  }
  QTemporaryDir folder;
  {
    QFile ini(folder.filePath(QStringLiteral("VT.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Datos]\nServidor=\"" + cluster.uri().toUtf8() + "\"\nEsquema=corte\n");
  }
  ScriptedDesk desk;
  Workspace ws(folder.path(), desk, QStringLiteral("Importar"));
  {
    // Another declaration stored before.
    sample::Declaration other = sample::simple(2, sample::month(4, 2014));
    sample::recount(other);
    ASSERT_TRUE(sample::storeDeclaration(ws, other));
  }
  const auto before = snapshot(ws);

  StopDuringImport stop(cluster);
  const ImportResult cut = importFile(ws, file, &stop);
  ASSERT_TRUE(stop.stopped) << "the import ended before the server could be stopped";
  ASSERT_TRUE(stop.stopError.isEmpty()) << stop.stopError.toStdString();
  EXPECT_FALSE(cut.ok()) << cut.status.fileText.toStdString();
  EXPECT_FALSE(ws.inTransaction());
  const QString all = desk.lines().join('\n');
  const QString server = serverSource(cluster.uri()).serverName();
  EXPECT_TRUE(all.contains(QStringLiteral("Se perdió la conexión con el servidor de datos ") + server))
      << all.toStdString();

  // While it is down, an operation says so and stores nothing.
  ws.clear(Label::Paises);
  const Status down = ws.add(Label::Paises);
  EXPECT_FALSE(down.ok());
  EXPECT_TRUE(down.text.contains(server)) << down.text.toStdString();

  ASSERT_EQ(QString(), serverScript({QStringLiteral("restart"), cluster.state}));
  EXPECT_EQ(before, snapshot(ws));  // the same workspace reconnects; nothing of the import
  desk.messages.clear();
  const ImportResult again = importFile(ws, file);
  ASSERT_TRUE(again.ok()) << desk.lines().join('\n').toStdString();
  EXPECT_EQ(3000u, sample::records(ws, Label::Trabajadores).size());  // the two of April among them
  EXPECT_EQ(3002u, sample::records(ws, Label::DeclaraTra).size());
}

namespace {

// How many of the server's COPYs into `table` are held at a row that
// another transaction's uncommitted insert of the same key holds, after
// storing rows before it.
int heldCopies(test::ServerClient& c, const char* table) {
  const std::string n = c.one(
      "SELECT count(*) FROM pg_catalog.pg_stat_activity a JOIN pg_catalog.pg_stat_progress_copy p USING (pid) "
      "WHERE a.query LIKE 'COPY %" + std::string(table) + "%' AND a.wait_event_type = 'Lock' "
      "AND p.tuples_processed > 0");
  return std::atoi(n.c_str());
}

}  // namespace

// The server stopped at once (as a crash or a cut stops it) while a
// station's import is in the middle of the COPY of its workers: the
// command says the server was lost and fails, nothing of the import is
// stored once the server is back, and the import run again succeeds.
TEST(ServerStop, aServerStoppedInTheMiddleOfACopyStoresNothingAndTheImportRunAgainSucceeds) {
  OwnCluster cluster;
  ASSERT_TRUE(cluster.error.isEmpty()) << cluster.error.toStdString();
  constexpr int kLines = 3000;
  test::TestFolder source;
  QString file;
  {
    auto ws = source.workspace();
    sample::Declaration s = sample::simple(kLines);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    ASSERT_TRUE(sample::load(*ws, s.head));
    source.desk.answer(Yes);
    file = generateDeclaration(*ws, false).path;
    ASSERT_FALSE(file.isEmpty());
  }
  QTemporaryDir folder;
  {
    QFile ini(folder.filePath(QStringLiteral("VT.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Datos]\nServidor=\"" + cluster.uri().toUtf8() + "\"\nEsquema=corte\n");
  }
  std::vector<std::vector<std::string>> before;
  {
    ScriptedDesk desk;
    Workspace ws(folder.path(), desk);
    sample::Declaration other = sample::simple(2, sample::month(4, 2014));
    sample::recount(other);
    ASSERT_TRUE(sample::storeDeclaration(ws, other));
    before = snapshot(ws);
  }
  const QString lost =
      QStringLiteral("Se perdió la conexión con el servidor de datos ") + serverSource(cluster.uri()).serverName();

  // Another client's insert of one of the file's workers, left open, holds
  // the import's COPY of workers at that row, with the rows before it sent
  // and stored in the import's transaction.
  test::ServerClient holder(cluster.uri());
  ASSERT_TRUE(holder.ok());
  ASSERT_TRUE(holder.exec("BEGIN"));
  ASSERT_TRUE(holder.exec("INSERT INTO corte.\"Trabajadores\"(\"PAIS\", \"TIPO\", \"DOCUMENTO\") VALUES (1, 'DO', '" +
                          std::to_string(1000001 + kLines / 2) + "')"));
  QProcess import;
  import.setProcessChannelMode(QProcess::MergedChannels);
  import.start(QStringLiteral(VANTU_TOOL), {QStringLiteral("--dir"), folder.path(), QStringLiteral("import"), file});
  ASSERT_TRUE(import.waitForStarted());
  test::ServerClient watch(cluster.uri());
  ASSERT_TRUE(watch.ok());
  bool held = false;
  for (int i = 0; i < 1200 && !held && import.state() == QProcess::Running; ++i) {
    held = heldCopies(watch, "Trabajadores") > 0;
    if (!held) import.waitForFinished(100);
  }
  ASSERT_TRUE(held) << "the import's COPY was not seen under way: "
                    << QString::fromUtf8(import.readAll()).toStdString();
  ASSERT_EQ(QString(), serverScript({QStringLiteral("kill"), cluster.state}));
  ASSERT_TRUE(import.waitForFinished(120000));
  const QString said = QString::fromUtf8(import.readAll());
  EXPECT_EQ(QProcess::NormalExit, import.exitStatus());
  EXPECT_EQ(1, import.exitCode()) << said.toStdString();
  EXPECT_TRUE(said.contains(lost)) << said.toStdString();

  ASSERT_EQ(QString(), serverScript({QStringLiteral("restart"), cluster.state}));
  ScriptedDesk desk;
  Workspace ws(folder.path(), desk);
  EXPECT_EQ(before, snapshot(ws));
  const test::ToolRun again = test::runTool(folder.path(), {QStringLiteral("import"), file}, test::ToolErrors::Merged);
  ASSERT_EQ(0, again.exitCode) << again.out.toStdString();
  EXPECT_EQ(size_t(kLines), sample::records(ws, Label::Trabajadores).size());  // the two of April among them
  EXPECT_EQ(size_t(kLines + 2), sample::records(ws, Label::DeclaraTra).size());
}

TEST(ServerStop, aStationKilledDuringAnImportLeavesTheDataSetAsItWasAndItsLockFree) {
  test::TestFolder source;
  QString file;
  {
    auto ws = source.workspace();
    sample::Declaration s = sample::simple(6000);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    ASSERT_TRUE(sample::load(*ws, s.head));
    source.desk.answer(Yes);
    file = generateDeclaration(*ws, false).path;
  }
  test::TestFolder t(test::Engine::Server);
  auto ws = t.workspace();
  {
    sample::Declaration other = sample::simple(2, sample::month(4, 2014));
    sample::recount(other);
    ASSERT_TRUE(sample::storeDeclaration(*ws, other));
  }
  const auto before = snapshot(*ws);
  QProcess child;
  child.start(QStringLiteral(VT_IMPORT_CHILD), {t.path(), file});
  ASSERT_TRUE(child.waitForStarted());
  bool killed = false;
  while (!killed && child.state() == QProcess::Running) {
    if (!child.canReadLine() && !child.waitForReadyRead(30000)) break;
    while (child.canReadLine()) {
      const QString line = QString::fromLatin1(child.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("stored ")) && line.section(u' ', 1).toInt() > 0) {
        child.kill();
        killed = true;
        break;
      }
    }
  }
  child.waitForFinished();
  ASSERT_TRUE(killed) << "the import ended before it could be killed";
  EXPECT_EQ(before, snapshot(*ws));
  // The server ended the dead station's transaction: its lock is free.
  Transaction tx(*ws, {Label::Empresa}, 2);
  EXPECT_TRUE(tx.ok()) << tx.status().text.toStdString();
}

namespace {

// Ends every connection of the server whose last statement named the
// schema, as a restart of the server or a cut would, but the test's own.
void cutConnections(test::TestFolder& t) {
  test::ServerClient c(t.server->serverUri());
  c.one("SELECT count(pg_catalog.pg_terminate_backend(pid, 10000)) FROM pg_catalog.pg_stat_activity "
        "WHERE pid <> pg_catalog.pg_backend_pid() AND query LIKE '%\"" + t.server->name().toStdString() + "\"%'");
}

}  // namespace

// The connection lost under a read and under a generation is told the one
// way, naming the server, without the client library's own lines.
TEST(ServerStop, aLostConnectionIsSaidOneWayInReadsAndInGeneration) {
  test::TestFolder t(test::Engine::Server);
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(3);
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  ASSERT_TRUE(sample::load(*ws, s.head));
  const QString lost =
      QStringLiteral("Se perdió la conexión con el servidor de datos ") + serverSource(t.server->uri()).serverName();

  cutConnections(t);
  ws->clear(Label::Empresa);
  ws->rec<Label::Empresa>().BPS = s.head.BPS;
  ws->rec<Label::Empresa>().RUT = s.head.RUT;
  const Status read = ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT);
  EXPECT_EQ(lost.toStdString(), read.text.toStdString());
  EXPECT_EQ(lost.toStdString(), read.fileText.toStdString());

  ASSERT_TRUE(sample::load(*ws, s.head));  // connected again
  cutConnections(t);
  t.desk.messages.clear();
  t.desk.answer(Yes);
  const GenerateResult g = generateDeclaration(*ws, false);
  EXPECT_NE(GenerateResult::Outcome::Generated, g.outcome);
  const QString all = t.desk.lines().join(u'|');
  EXPECT_TRUE(all.contains(lost)) << all.toStdString();
  for (const Message& m : t.desk.messages) {
    EXPECT_FALSE(m.text.contains(u'\n')) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains(QStringLiteral("terminat"), Qt::CaseInsensitive)) << m.text.toStdString();
  }
}

// The connection lost under look-ups sent together (a generation's workers
// and links) is told the one way, every answer taken in, and the next
// look-ups connect again and find what they found before.
TEST(ServerStop, aConnectionLostUnderLookUpsSentTogetherIsSaidAndTheNextFind) {
  test::TestFolder t(test::Engine::Server);
  auto ws = t.workspace();
  std::vector<Trabajadores> stored;
  for (int i = 0; i < 600; ++i) stored.push_back(sample::worker(1, std::to_string(100000 + i).c_str()));
  {
    Transaction tx(*ws, {Label::Trabajadores}, 1);
    for (const Trabajadores& w : stored) ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w));
    ASSERT_TRUE(tx.commit());
  }
  std::vector<const char*> low, high;
  for (int i = 0; i < 300; ++i) {
    low.push_back(reinterpret_cast<const char*>(&stored[size_t(i)]));
    high.push_back(reinterpret_cast<const char*>(&stored[size_t(i + 300)]));
  }
  const DiskFile file = labelDef(Label::Trabajadores).file;
  const KeyNo key = Trabajadores::CLAVEPAISTIPODOCUMENTO;
  auto lookUp = [&](std::vector<Row>& a, std::vector<Row>& b, size_t& failed) {
    return ws->store().findEachTogether({{file, key, &low, &a}, {file, key, &high, &b}}, failed);
  };
  std::vector<Row> a, b;
  size_t failed = 0;
  ASSERT_TRUE(lookUp(a, b, failed));
  ASSERT_EQ(300u, a.size());
  for (size_t i = 0; i < 300; ++i) {
    ASSERT_NE(0, a[i].rowid) << i;
    ASSERT_NE(0, b[i].rowid) << i;
  }

  cutConnections(t);
  std::vector<Row> lostA, lostB;
  const Status s = lookUp(lostA, lostB, failed);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ((QStringLiteral("Se perdió la conexión con el servidor de datos ") + serverSource(t.server->uri()).serverName())
                .toStdString(),
            s.text.toStdString());
  EXPECT_LT(failed, 2u);

  std::vector<Row> againA, againB;
  ASSERT_TRUE(lookUp(againA, againB, failed));
  for (size_t i = 0; i < 300; ++i) {
    EXPECT_EQ(a[i].rowid, againA[i].rowid) << i;
    EXPECT_EQ(b[i].record, againB[i].record) << i;
  }
}
