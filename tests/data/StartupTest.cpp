/*
 * Runs the program's start-up on a test folder and checks the messages it shows, the files it
 * makes and the records it copies. The upgrade tests first seed previous-version records through a
 * workspace; most then call start(), which takes Startup through openFiles, runUpgrades and
 * shutdown, and read the outcome back through another workspace. The folder and its desk belong to
 * the fixture, so a second start in the same test meets the files the first one left. One test
 * calls an upgrade directly to make it fail, and the last covers the settings file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "data/Startup.h"
#include "tests/support/TestFolder.h"

using namespace vt;

// googletest finds PrintTo by argument-dependent lookup, so these overloads stand outside the
// unnamed namespace, in the global one where QString lives.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
[[maybe_unused]] static void PrintTo(const QStringList& s, std::ostream* os) { PrintTo(s.join(QStringLiteral("\n")), os); }

namespace {

const QString kWorkersStart = QStringLiteral("ATENCION / Atencion!! se van a actualizar los trabajadores a la version 2");
const QString kLinesStart =
    QStringLiteral("ATENCION / Atencion!! se van a actualizar las declaraciones a la version 3.5");
const QString kDone = QStringLiteral("Atencion / Proceso finalizado");

struct Startup_ : ::testing::Test {
  // The default lets the plain TEST_F use this fixture, while StartupOnBoth_ passes its own
  // engine.
  explicit Startup_(test::Engine e = test::Engine::Embedded) : t(e) {}
  test::TestFolder t;

  // Writes previous-version records through a workspace of its own, closed
  // afterwards, as the previous program left them.
  void oldWorkers(std::initializer_list<const char*> docs) {
    auto ws = t.workspace();
    for (const char* d : docs) {
      ws->clear(Label::Trabajant);
      auto& w = ws->rec<Label::Trabajant>();
      w.PAIS = 1;
      w.TIPO = "DO";
      w.DOCUMENTO = d;
      // One byte, é in Latin-1. The escape ends at E9 because r is not a hex digit; a letter from
      // a to f there would be taken into it.
      w.APELLIDO1 = "P\xE9rez";  // Pérez
      w.FECHANAC = 2440000;
      w.SEXO = 2;
      // A failed ASSERT leaves only this helper, which must return void for it; the calling test
      // goes on.
      ASSERT_TRUE(ws->add(Label::Trabajant));
    }
  }
  void oldLines(int n) {
    auto ws = t.workspace();
    for (int i = 0; i < n; ++i) {
      ws->clear(Label::DeclaraTraAnt);
      auto& d = ws->rec<Label::DeclaraTraAnt>();
      d.BPS = "100";
      d.MES = 2460371;
      d.DOCUMENTO = "111";
      // Only the amounts tell the lines apart: n = 3 gives 1000.5, 1001.5 and 1002.5, which a
      // double holds exactly.
      d.HABERES = 1000.5 + i;
      d.TOTALIMPONIBLE = 1000.5 + i;
      d.APORTACION = 50.025;
      d.CODBAJA = 3;
      ASSERT_TRUE(ws->add(Label::DeclaraTraAnt));
    }
  }
  int64_t count(Label l) {
    auto ws = t.workspace();
    // Starts at -1 so that a count that fails is not mistaken for an empty file.
    int64_t n = -1;
    EXPECT_TRUE(ws->count(l, n));
    return n;
  }
  // Runs the start-up as the frame does and returns its messages.
  QStringList start(bool* ok = nullptr) {
    t.desk.messages.clear();
    Startup s(t.path(), t.desk);
    // The upgrades run even if opening returned false; ok is true only when both succeeded.
    bool opened = s.openFiles();
    bool upgraded = s.runUpgrades();
    if (ok) *ok = opened && upgraded;
    s.shutdown();
    return t.desk.lines();
  }
};

// The start-up and its upgrades, on both engines.
struct StartupOnBoth_ : Startup_, ::testing::WithParamInterface<test::Engine> {
  // GetParam() is static and set before the fixture is built, so it can already choose the engine
  // for the base.
  StartupOnBoth_() : Startup_(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Engines, StartupOnBoth_, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         test::engineName);

}  // namespace

TEST_P(StartupOnBoth_, firstRunInAnEmptyFolderCreatesItsFilesSilently) {
  bool ok = false;
  EXPECT_EQ(QStringList(), start(&ok));
  EXPECT_TRUE(ok);
  for (const char* f : {"DecTra35.tps", "DecTra.tps", "Trabaj.tps", "Trabaj2.tps", "Generados.tps"})
    EXPECT_TRUE(t.holds(f)) << f;
  for (const char* f : {"Empresa.tps", "Declara.tps", "TrabEm.tps", "AuxDTN.tps", "Paises"})
    EXPECT_FALSE(t.holds(f)) << f;
}

TEST_P(StartupOnBoth_, workersUpgradeCopiesEveryWorkerWithBlankNewFieldsOnce) {
  oldWorkers({"111", "222"});
  EXPECT_EQ((QStringList{kWorkersStart, kDone}), start());
  for (const Message& m : t.desk.messages) {
    EXPECT_EQ(Icon::Exclamation, m.icon);
    EXPECT_EQ(int(Ok), m.buttons);
  }
  auto ws = t.workspace();
  ws->clear(Label::Trabajadores);
  // w refers to the workspace's own record buffer: the key goes in through it, and after fetch it
  // shows the stored record.
  auto& w = ws->rec<Label::Trabajadores>();
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = "222";
  ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  EXPECT_EQ(QStringLiteral("Pérez"), w.APELLIDO1.toQString());
  EXPECT_EQ(2440000, w.FECHANAC);
  EXPECT_EQ(2, w.SEXO);
  EXPECT_TRUE(w.DOMICILIO.isEmpty());
  EXPECT_TRUE(w.DEPARTAMENTO.isEmpty());
  EXPECT_TRUE(w.TELEFONO.isEmpty());
  EXPECT_EQ(2, count(Label::Trabajadores));
  EXPECT_EQ(2, count(Label::Trabajant));  // the previous version stays
  // At the next start nothing happens.
  EXPECT_EQ(QStringList(), start());
  EXPECT_EQ(2, count(Label::Trabajadores));
}

TEST_P(StartupOnBoth_, workersUpgradeDoesNotRunWhenTrabajadoresHoldsARecord) {
  oldWorkers({"111", "222"});
  {
    auto ws = t.workspace();
    ws->clear(Label::Trabajadores);
    // One unrelated record is enough to hold the upgrade back: the count stays 1 instead of
    // reaching 3.
    ws->rec<Label::Trabajadores>().DOCUMENTO = "999";
    ASSERT_TRUE(ws->add(Label::Trabajadores));
  }
  EXPECT_EQ(QStringList(), start());
  EXPECT_EQ(1, count(Label::Trabajadores));
}

TEST_P(StartupOnBoth_, declarationsUpgradeDeletesThePrintLinesAndCopiesWithNoTickets) {
  oldLines(3);
  {
    auto ws = t.workspace();
    ws->clear(Label::AuxDT);
    ASSERT_TRUE(ws->add(Label::AuxDT));
  }
  // Without this check, the file's absence after the start would prove nothing.
  ASSERT_TRUE(t.holds("AuxDTN.tps"));
  EXPECT_EQ((QStringList{kLinesStart, kDone}), start());
  EXPECT_FALSE(t.holds("AuxDTN.tps"));
  auto ws = t.workspace();
  ws->clear(Label::DeclaraTra);
  ASSERT_TRUE(ws->set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC));
  std::vector<double> haberes;
  while (ws->next(Label::DeclaraTra)) {
    const DeclaraTra& d = ws->rec<Label::DeclaraTra>();
    haberes.push_back(d.HABERES);
    EXPECT_TRUE(d.BPS == "100");
    EXPECT_EQ(2460371, d.MES);
    EXPECT_EQ(0.0, d.TOTALTICKETS);
    EXPECT_EQ(d.HABERES, d.TOTALIMPONIBLE);
    EXPECT_EQ(50.025, d.APORTACION);
    EXPECT_EQ(3, d.CODBAJA);
  }
  // The seeded lines differ only in their amounts, so the test does not rely on the order in which
  // next returns them.
  std::sort(haberes.begin(), haberes.end());
  EXPECT_EQ((std::vector<double>{1000.5, 1001.5, 1002.5}), haberes);
  EXPECT_EQ(QStringList(), start());
}

TEST_P(StartupOnBoth_, declarationsUpgradeDoesNotRunWhenDeclaraTraHoldsALineAndKeepsThePrintLines) {
  oldLines(2);
  {
    auto ws = t.workspace();
    ws->clear(Label::DeclaraTra);
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
    ws->clear(Label::AuxDT);
    ASSERT_TRUE(ws->add(Label::AuxDT));
  }
  EXPECT_EQ(QStringList(), start());
  EXPECT_EQ(1, count(Label::DeclaraTra));
  EXPECT_EQ(1, count(Label::AuxDT));
}

TEST_P(StartupOnBoth_, bothUpgradesDueRunWorkersFirstEachWithItsMessages) {
  // Seeded in the opposite order to the expected messages, so the order comes from the start-up.
  oldLines(1);
  oldWorkers({"111"});
  EXPECT_EQ((QStringList{kWorkersStart, kDone, kLinesStart, kDone}), start());
  EXPECT_EQ(1, count(Label::Trabajadores));
  EXPECT_EQ(1, count(Label::DeclaraTra));
}

TEST_P(StartupOnBoth_, anUpgradeThatCannotFrameItsTransactionIsDueAgain) {
  oldWorkers({"111"});
  Startup s(t.path(), t.desk);
  ASSERT_TRUE(s.openFiles());
  auto other = t.workspace();
  // A second workspace holds Trabajadores, so the upgrade announces itself and then cannot begin
  // its transaction.
  Transaction hold(*other, {Label::Trabajadores}, 1);
  ASSERT_TRUE(hold.ok());
  t.desk.messages.clear();
  EXPECT_EQ(Upgrade::Failed, upgradeWorkers(s.workspace()));
  EXPECT_EQ((QStringList{kWorkersStart, QStringLiteral("Transaction cancelled / Error: (File Is Already Locked) "
                                                       "attempting to frame the transaction on Trabajadores.")}),
            t.desk.lines());
  hold.rollback();
  t.desk.messages.clear();
  // The failed attempt left the upgrade due, so the same call succeeds once the hold is released.
  EXPECT_EQ(Upgrade::Done, upgradeWorkers(s.workspace()));
  EXPECT_EQ((QStringList{kWorkersStart, kDone}), t.desk.lines());
}

TEST_F(Startup_, settingsKeepWhatAnotherToolWroteAndAreWrittenBackAtTheEnd) {
  {
    QFile f(t.file(QStringLiteral("VT.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Otro]\nclave=valor\n");
  }
  {
    // Neither openFiles nor shutdown is called here: the new value must be in the file once s goes
    // out of scope.
    Startup s(t.path(), t.desk);
    EXPECT_EQ(QStringLiteral("valor"), s.settings().store().value(QStringLiteral("Otro/clave")).toString());
    s.settings().store().setValue(QStringLiteral("Otro/nueva"), 7);
  }
  QSettings back(t.file(QStringLiteral("VT.INI")), QSettings::IniFormat);
  EXPECT_EQ(QStringLiteral("valor"), back.value(QStringLiteral("Otro/clave")).toString());
  EXPECT_EQ(7, back.value(QStringLiteral("Otro/nueva")).toInt());
}
