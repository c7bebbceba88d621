#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "data/Relations.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

namespace {

constexpr Label kImported[] = {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion,
                               Label::DeclaraTra};

using Snapshot = std::vector<std::vector<std::string>>;

Snapshot snapshot(const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  Snapshot s;
  for (Label l : kImported) s.push_back(sample::records(ws, l));
  return s;
}

// A file of `n` workers, each with a Tipo5 line, written in `folder`.
QString bigFile(test::TestFolder& t, int n) {
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(n);
  for (DeclaraTra& l : s.lines) l.CODBAJA = 3;
  sample::recount(s);
  EXPECT_TRUE(sample::storeDeclaration(*ws, s));
  EXPECT_TRUE(sample::load(*ws, s.head));
  t.desk.answer(Yes);
  return generateDeclaration(*ws, false).path;
}

// A data folder holding another declaration already.
void seed(const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  sample::Declaration other = sample::simple(3, sample::month(4, 2014));
  sample::recount(other);
  EXPECT_TRUE(sample::storeDeclaration(ws, other));
  // Every file of the program exists, as after start-up.
  for (Label l : {Label::Paises, Label::Categorias, Label::CausalBaja, Label::AuxDC, Label::AuxDT})
    EXPECT_TRUE(ws.open(l));
  ws.closeAll();
}

void copyFolder(const QString& from, const QString& to) {
  QDir dest(to);
  for (const QString& f : dest.entryList(QDir::Files)) dest.remove(f);
  for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(QDir(from).filePath(f), dest.filePath(f));
}

// Runs the import in a child process and kills it once it has printed a
// line starting with `trigger` (and waited `delayUs` more); returns what
// the child printed last.
QString importAndKill(const QString& folder, const QString& file, const QString& trigger, int delayUs) {
  QProcess child;
  child.start(QStringLiteral(VT_IMPORT_CHILD), {folder, file});
  EXPECT_TRUE(child.waitForStarted());
  QString last;
  while (child.state() == QProcess::Running) {
    if (!child.canReadLine() && !child.waitForReadyRead(10000)) break;
    while (child.canReadLine()) {
      last = QString::fromLatin1(child.readLine()).trimmed();
      if (!last.startsWith(trigger)) continue;
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      ::kill(pid_t(child.processId()), SIGKILL);
      child.waitForFinished();
      return last;
    }
  }
  child.waitForFinished();
  return last;
}

}  // namespace

TEST(ImportAtomicity, killedDuringTheSecondPassLeavesTheFilesAsTheyWere) {
  test::TestFolder source;
  const QString file = bigFile(source, 2000);  // 6,000 worker lines
  test::TestFolder pristine, work;
  seed(pristine.path());
  const Snapshot before = snapshot(pristine.path());

  // What a whole import leaves, from a copy of the same folder.
  test::TestFolder whole;
  copyFolder(pristine.path(), whole.path());
  {
    auto ws = whole.workspace();
    ASSERT_TRUE(importFile(*ws, file).ok());
  }
  const Snapshot after = snapshot(whole.path());
  ASSERT_NE(before, after);

  std::mt19937 rng(7);
  struct Moment {
    const char* trigger;
    int maxDelayUs;
  };
  const Moment moments[] = {{"stored 512", 0},    {"stored 2048", 0},   {"stored 5120", 0},
                            {"stored", 20000},    {"stored 4096", 5000}, {"commit", 0},
                            {"commit", 2000},     {"commit", 20000}};
  int killedBeforeCommit = 0;
  for (const Moment& m : moments) {
    copyFolder(pristine.path(), work.path());
    const int delay = m.maxDelayUs ? std::uniform_int_distribution<int>(0, m.maxDelayUs)(rng) : 0;
    const QString last = importAndKill(work.path(), file, m.trigger, delay);
    SCOPED_TRACE((QString(m.trigger) + " +" + QString::number(delay) + "us, last: " + last).toStdString());
    const Snapshot now = snapshot(work.path());
    if (QString(m.trigger) == "commit") {
      // Dying in the commit leaves all or nothing.
      EXPECT_TRUE(now == before || now == after);
    } else {
      EXPECT_EQ(before, now);
      killedBeforeCommit += last.startsWith(m.trigger);
    }
  }
  EXPECT_EQ(5, killedBeforeCommit);
}

namespace {

// At the first report of the second pass, another workspace of the folder
// tries to save and reads the lists.
class OtherWindow : public Progress {
 public:
  OtherWindow(const QString& folder) : m_ws(folder, desk, QStringLiteral("Empresas")) {
    m_ws.open(Label::Empresa);
    m_ws.open(Label::Declaracion);
  }
  void setText(const QString& line1, const QString&) override { m_storing = line1.startsWith("Importando"); }
  void setPercent(int) override {}
  bool poll() override {
    if (!m_storing || tried) return false;
    tried = true;
    // A company form saving a change: it waits its lock wait of 2 seconds.
    m_ws.clear(Label::Empresa);
    m_ws.rec<Label::Empresa>().BPS = "2143256";
    m_ws.rec<Label::Empresa>().RUT = "210000000012";
    if (!m_ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT)) return false;
    const Empresa before = m_ws.rec<Label::Empresa>();
    m_ws.rec<Label::Empresa>().TELEFONO = "1111";
    saveStatus = putWithRules(m_ws, Label::Empresa, reinterpret_cast<const char*>(&before));
    companiesSeen = sample::records(m_ws, Label::Empresa).size();
    declarationsSeen = sample::records(m_ws, Label::Declaracion).size();
    return false;
  }
  ScriptedDesk desk;
  bool tried = false;
  Status saveStatus;
  size_t companiesSeen = 99, declarationsSeen = 99;
  Workspace& ws() { return m_ws; }

 private:
  Workspace m_ws;
  bool m_storing = false;
};

}  // namespace

// These suites run on both engines.
VT_ON_BOTH_ENGINES(ImportAtomicity);

TEST_P(ImportAtomicity, aSaveDuringAnImportWaitsItsLockWaitAndListsStayReadable) {
  test::TestFolder source(GetParam());
  const QString file = bigFile(source, 600);
  test::TestFolder t(GetParam());
  seed(t.path());
  OtherWindow other(t.path());
  auto ws = t.workspace();
  ASSERT_TRUE(importFile(*ws, file, &other).ok());
  ASSERT_TRUE(other.tried);
  EXPECT_FALSE(other.saveStatus.ok());
  ASSERT_EQ(1u, other.desk.messages.size()) << other.desk.lines().join("\n").toStdString();
  EXPECT_EQ("Transaction cancelled", other.desk.messages[0].caption);
  EXPECT_TRUE(other.desk.messages[0].text.endsWith("attempting to frame the transaction on Empresa."))
      << other.desk.messages[0].text.toStdString();
  EXPECT_EQ(1u, other.companiesSeen);     // the lists still show the data before the import
  EXPECT_EQ(1u, other.declarationsSeen);
  EXPECT_EQ(2u, sample::records(other.ws(), Label::Declaracion).size());  // and the import after its commit
  ws->clear(Label::Empresa);
  ws->rec<Label::Empresa>().BPS = "2143256";
  ws->rec<Label::Empresa>().RUT = "210000000012";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  EXPECT_EQ("29001234", ws->rec<Label::Empresa>().TELEFONO.str());  // the cancelled save changed nothing
}
