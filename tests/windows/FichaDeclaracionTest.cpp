// The declaration form through its real widgets: the duplicate check and
// its reset, the look-ups and the save pass, the lines list inside it with
// the totals after each line form, and what "&Cancelar" keeps.
#include "windows/FichaDeclaracion.h"

#include <QCheckBox>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>

#include "export/ExportSource.h"
#include "windows/FichaDeclaraTra.h"
#include "tests/support/FormDriving.h"
#include "windows/Forms.h"
#include "listform/ListExport.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

// The bar is part of the text: the tests compare the whole message as the desk recorded it, so
// both halves and the bar must match.
const char* kDuplicate = "Ya existe Declaracion para esa empresa en ese mes|Utilice el boton cambiar";

// The forms, the helpers and the checks all work on the one workspace `ws`, whose record buffers
// they share. Loading a record through a helper therefore replaces what an open form holds, which
// is why stored headers are read back only once the form is done with. Messages go to the desk of
// `folder`, where the tests read and clear them.
class FichaDeclaracionTest : public ::testing::Test {
 protected:
  // The forms are registered first, because no test here builds a line form itself: the lines list
  // opens it. The company is stored before the contractor, and the tests choose companies by that
  // order: row 0 is the company, row 1 the contractor.
  void SetUp() override {
    registerForms();
    ws = folder.workspace();
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, company));
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, contractor));
    for (const Trabajadores& w : workers) ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w));
  }
  // A widget passed to deleteLater is deleted only when its DeferredDelete event is delivered, and
  // no event loop runs between tests. Sending the events here deletes such forms while `ws` and
  // `folder` still exist, and keeps a finished window from being found by the next test.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  std::unique_ptr<FichaDeclaracion> openNew() {
    auto f = std::make_unique<FichaDeclaracion>(*ws, Request::Insert);
    f->show();
    return f;
  }
  // A stored declaration of January 2014 with one line of 1000 and 50.
  Declaracion storeJanuary() {
    // The figures go straight into the records without any form computing them. Header and line
    // agree from the start, 1 line, 1000 and 50, so later differences in the totals come from what
    // a test does.
    Declaracion d = sample::header(company, sample::month(1, 2014));
    d.CANT = 1;
    d.TOTALIMPONIBLE = 1000;
    d.TOTALAPORTACION = 50;
    EXPECT_TRUE(sample::store(*ws, Label::Declaracion, d));
    EXPECT_TRUE(sample::store(*ws, Label::DeclaraTra, sample::line(d, workers[0], 1000, 50)));
    return d;
  }
  // The header must be in the workspace's record buffer before the form is built, since the form
  // opens on the record found there. Only the key fields of `d` need to be right for that; the
  // rest is read from the file.
  std::unique_ptr<FichaDeclaracion> openStored(const Declaracion& d, Request r = Request::Change) {
    EXPECT_TRUE(sample::load(*ws, d));
    auto f = std::make_unique<FichaDeclaracion>(*ws, r);
    f->show();
    return f;
  }
  // Looks the window up afresh at each call and gives null when no line form is shown. Several
  // tests rely on the null to prove that an insert was refused before a line form opened.
  static FormWindow* lineForm() { return test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaraTra")); }
  // Adds a permanent worker's line of contribution type `tipo` through the
  // line form, choosing the worker of row `worker` in the workers list.
  void addLine(FichaDeclaracion& f, int worker, int tipo, const char* haberes, const char* tickets = nullptr) {
    // `tipo` has to be 2 or 3: a new line starts as a permanent worker's, and the line form
    // refuses type 1 for such a worker. Without `tickets` their entry is left as the form opened
    // it.
    f.innerList(QStringLiteral("LINES"))->insert();
    FormWindow* lf = lineForm();
    ASSERT_NE(lf, nullptr);
    // The choice is set up before the click, because the click opens the list and comes back only
    // once the list is closed.
    test::chooseInNextList(worker);
    test::click(lf, "BUSCARTRABAJADOR");
    test::click(lf, ("DTRA:TIPOAPORTACION:" + std::to_string(tipo)).c_str());
    test::type(lf, "DTRA:HABERES", haberes);
    if (tickets) test::type(lf, "DTRA:TOTALTICKETS", tickets);
    test::click(lf, "OK");
    ASSERT_TRUE(lf->hasFinished()) << folder.desk.lines().join("\n").toStdString();
    // Deletes the finished line form now, so that the next lineForm() cannot find it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Read as the user sees them, with separators and decimals, so the display format is checked
  // along with the value.
  QStringList totals(QWidget* f) {
    return {test::shown(f, "DEC:CANT"), test::shown(f, "DEC:TOTALIMPONIBLE"), test::shown(f, "DEC:TOTALAPORTACION")};
  }
  // The stored header of the company (no contract) for a month.
  Declaracion stored(int32_t mes) {
    // The header is built without a contracting company, so a declaration by contract is not found
    // this way. The load overwrites the workspace's declaration record, and the caller gets a copy
    // of it.
    Declaracion d = sample::header(company, mes);
    EXPECT_TRUE(sample::load(*ws, d));
    return ws->rec<Label::Declaracion>();
  }

  // Declared before `ws` so that it is destroyed after it: the workspace closes while its folder
  // still exists.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  Empresa company = sample::company("2143256", "210000000012", "Transportes del Este S.A.");
  Empresa contractor = sample::company("5000", "210000000099", "Constructora Norte");
  // The surname holds the single byte ED for the accented i, as the records store text, while the
  // tests of the list expect the Unicode character. The escape ends before the g, which is not a
  // hexadecimal digit. The order matters too: addLine chooses row 0 for the first worker and row 1
  // for the second.
  std::vector<Trabajadores> workers{sample::worker(1, "1000001", "Rodr\xEDguez"), sample::worker(1, "1000002", "Pereira")};
};

// Follows one declaration through a line added, changed, deleted and added again, comparing the
// totals after each step, then reads the header back from the file.
TEST_F(FichaDeclaracionTest, TotalsFollowEveryLineFormAndAreStoredWithTheHeader) {
  const Declaracion d = storeJanuary();
  auto f = openStored(d);
  EXPECT_EQ(totals(f.get()), (QStringList{"1", "1,000.00", "50.00"}));
  for (const char* name : {"DEC:CANT", "DEC:TOTALIMPONIBLE", "DEC:TOTALAPORTACION"})
    EXPECT_TRUE(test::entry(f.get(), name)->isReadOnly()) << name;
  // Added: type 3 of January 2014, 1000 and tickets 200: 1200 and 11.
  addLine(*f, 1, 3, "1000", "200");
  // 1000 and 1200 make 2200; 50 and 11 make 61. The 11 is half a percent of the 1000 earned plus
  // half a percent of the 1200 with tickets, 5 and 6.
  EXPECT_EQ(totals(f.get()), (QStringList{"2", "2,200.00", "61.00"}));
  ListWindow* lines = f->innerList(QStringLiteral("LINES"));
  ASSERT_EQ(lines->model().rowCount(), 2);
  EXPECT_EQ(lines->model().text(1, 3), "Pereira");  // the surname, joined
  // Changed: 2000 and tickets 200 give 2200 and 21.
  lines->setCurrent(1);
  lines->change();
  ASSERT_NE(lineForm(), nullptr);
  // Only the earnings are typed; the tickets of 200 stay from the stored line. The contribution
  // becomes 10 on 2000 plus 11 on 2200, so 21, and the total 50 + 21 = 71.
  test::type(lineForm(), "DTRA:HABERES", "2000");
  test::click(lineForm(), "OK");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(totals(f.get()), (QStringList{"2", "3,200.00", "71.00"}));
  // Deleted.
  lines->setCurrent(1);
  // The answer is queued first, because remove() asks for confirmation before it deletes the line.
  folder.desk.answer(Yes);
  lines->remove();
  EXPECT_EQ(totals(f.get()), (QStringList{"1", "1,000.00", "50.00"}));
  // Type 2 takes half a percent of 300, so 1.5. With the January line that gives the 1300 and 51.5
  // expected in the stored header.
  addLine(*f, 1, 2, "300");
  test::click(f.get(), "OK");
  ASSERT_TRUE(f->hasFinished());
  const Declaracion after = stored(d.MES);
  EXPECT_EQ(after.CANT, 2);
  EXPECT_DOUBLE_EQ(after.TOTALIMPONIBLE, 1300);
  EXPECT_DOUBLE_EQ(after.TOTALAPORTACION, 51.5);
}

// A line is stored when its own form is accepted, so cancelling the declaration cannot leave the
// old header in place: its count of 1 would no longer match the 2 lines in the file.
TEST_F(FichaDeclaracionTest, CancellingAChangedDeclarationStillStoresTheTotalsOfItsLines) {
  const Declaracion d = storeJanuary();
  auto f = openStored(d);
  addLine(*f, 1, 3, "1000", "200");
  test::click(f.get(), "Cancel");
  const Declaracion after = stored(d.MES);
  EXPECT_EQ(after.CANT, 2);
  EXPECT_DOUBLE_EQ(after.TOTALIMPONIBLE, 2200);
  EXPECT_DOUBLE_EQ(after.TOTALAPORTACION, 61);
  // Without a line form, a cancel writes nothing.
  auto g = openStored(d);
  test::click(g.get(), "Cancel");
  EXPECT_EQ(sample::records(*ws, Label::Declaracion).size(), 1u);
}

// The desktop killed after a line's save and before the declaration's
// "&Aceptar": the line and its header's count and totals were stored in
// one transaction, so they agree. The form runs in a child process (this
// test program, running the child test below on this folder), which is
// killed once the line form has saved.
TEST_F(FichaDeclaracionTest, AKillAfterALinesSaveLeavesHeaderAndLinesAgreeing) {
  // Stored by the parent before the child starts, since the child only opens this declaration and
  // adds a line to it.
  const Declaracion d = storeJanuary();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Hands the child the parent's folder; the child's own SetUp still fills a separate one.
  env.insert(QStringLiteral("VT_CHILD_FOLDER"), folder.path());
  child.setProcessEnvironment(env);
  // The child test is disabled so that an ordinary run skips it, and it needs both flags: one to
  // allow disabled tests, the other to run nothing but this one.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=FichaDeclaracionTest.DISABLED_ChildSavesALineAndWaits"});
  QByteArray out;
  // Waits up to 300 times 100 ms, about 30 seconds. The output is collected over the rounds
  // because the word may arrive after the test framework's own lines, or in pieces.
  for (int i = 0; i < 300 && !out.contains("SAVED"); ++i) {
    child.waitForReadyRead(100);
    out += child.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains("SAVED")) << out.toStdString();
  child.kill();
  ASSERT_TRUE(child.waitForFinished(10000));
  // Shows that the child was really ended by the kill and did not leave by itself, in which case
  // its normal closing could have written something more.
  EXPECT_EQ(QProcess::CrashExit, child.exitStatus());

  // A newly opened workspace reads what is in the files after the kill, with nothing kept from
  // before it.
  auto after = folder.workspace();
  DeclarationTotals lines;
  // Adds up the stored lines themselves, 1000 + 1200 and 50 + 11; the header read below must then
  // hold the same three figures.
  ASSERT_TRUE(declarationTotals(*after, d, lines));
  EXPECT_EQ(2, lines.count);
  EXPECT_DOUBLE_EQ(2200, lines.taxable);
  EXPECT_DOUBLE_EQ(61, lines.contribution);
  const Declaracion h = stored(d.MES);
  EXPECT_EQ(lines.count, h.CANT);
  EXPECT_DOUBLE_EQ(lines.taxable, h.TOTALIMPONIBLE);
  EXPECT_DOUBLE_EQ(lines.contribution, h.TOTALAPORTACION);
}

// The child of the test above: opens the stored declaration of the folder
// it is given to change, adds a line through the line form, says so and
// waits to be killed.
TEST_F(FichaDeclaracionTest, DISABLED_ChildSavesALineAndWaits) {
  // Without the variable the test fails at once, so a run that includes disabled tests by hand
  // does not end up in the endless wait below.
  const QString path = qEnvironmentVariable("VT_CHILD_FOLDER");
  ASSERT_FALSE(path.isEmpty());
  // Replaces the workspace that SetUp opened on the child's own folder. The workers list still has
  // the second worker in row 1, because the parent's SetUp stored the same workers in the same
  // order.
  ws = std::make_unique<Workspace>(path, folder.desk, QStringLiteral("Test"));
  const Declaracion d = sample::header(company, sample::month(1, 2014));
  auto f = openStored(d);
  addLine(*f, 1, 3, "1000", "200");
  // Printed only after addLine has returned, with the line form closed. Output to a pipe is
  // buffered, so without the flush the parent could wait in vain for the word.
  std::printf("SAVED\n");
  std::fflush(stdout);
  // Keeps events running with the declaration form still open and not accepted, the state the
  // parent wants to interrupt. The loop has no end of its own.
  for (;;) QTest::qWait(100);
}

// The two lines reach the file before any header does, so the cancel has to delete them; otherwise
// they would stay behind under a key with no declaration.
TEST_F(FichaDeclaracionTest, CancellingANewDeclarationRemovesTheLinesAddedThroughIt) {
  auto f = openNew();
  test::type(f.get(), "DEC:MES", "02/2014");
  test::chooseInNextList(0);
  test::click(f.get(), "BUSCAREMPRESA");
  EXPECT_EQ(test::shown(f.get(), "DEC:RUT"), "210000000012");
  addLine(*f, 0, 2, "1000");
  addLine(*f, 1, 2, "500");
  EXPECT_EQ(sample::records(*ws, Label::DeclaraTra).size(), 2u);
  // Once it holds a line, its key stays.
  EXPECT_TRUE(test::entry(f.get(), "DEC:MES")->isReadOnly());
  // The lines are stored under the month and companies of the header. A key changed after the
  // first line would leave them under the old one, so every control that could change it is
  // closed, the look-up button and the contract tick included.
  EXPECT_TRUE(test::entry(f.get(), "DEC:BPS")->isReadOnly());
  EXPECT_FALSE(f->control("BUSCAREMPRESA")->isEnabled());
  EXPECT_FALSE(f->control("DEC:CONTRATISTA")->isEnabled());
  test::click(f.get(), "Cancel");
  EXPECT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());
  EXPECT_TRUE(sample::records(*ws, Label::Declaracion).empty());
}

// Runs once for a plain declaration and once for one by contract, whose key also holds the
// contracting company.
TEST_F(FichaDeclaracionTest, ADuplicateIsToldAndTheKeyReset) {
  struct Case {
    bool contract;
    const char* bpssubAfter;
  };
  for (const Case& c : {Case{false, ""}, Case{true, "0"}}) {
    SCOPED_TRACE(c.contract);
    Declaracion d = sample::header(company, sample::month(3, 2014));
    if (c.contract) {
      d.CONTRATISTA = 1;
      d.BPSSUB = contractor.BPS;
      d.RUTSUB = contractor.RUT;
    }
    ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
    folder.desk.messages.clear();
    auto f = openNew();
    // The contracting company is given first, so that in both cases the company's own number is
    // what completes the key.
    if (c.contract) {
      test::click(f.get(), "DEC:CONTRATISTA");
      EXPECT_TRUE(f->control("GROUPCONTRATA")->isEnabled());
      test::chooseInNextList(1);  // stored order: the contractor second
      test::click(f.get(), "BUSCARCONTRATA");
      EXPECT_EQ(test::shown(f.get(), "DEC:BPSSUB"), "5000");
    }
    test::type(f.get(), "DEC:MES", "03/2014");
    // The month alone does not make a key, so nothing is tested yet, although a declaration of
    // that month is stored.
    EXPECT_TRUE(folder.desk.messages.empty());
    test::chooseInNextList(0);
    test::click(f.get(), "BUSCAREMPRESA");  // the last of the key's values
    EXPECT_EQ(folder.desk.texts(), QStringList{kDuplicate});
    EXPECT_EQ(test::shown(f.get(), "DEC:MES"), "");
    EXPECT_EQ(test::shown(f.get(), "DEC:BPS"), "0");
    // The reset puts "0" in the contracting company only for a declaration by contract; otherwise
    // the field stays blank as it was.
    EXPECT_EQ(test::shown(f.get(), "DEC:BPSSUB"), c.bpssubAfter);
    f->cancel();
    // The form worked in the same record buffer and reset the key there, so the stored header is
    // loaded again before it is erased. Each round then starts with no declaration in the file.
    ASSERT_TRUE(sample::load(*ws, d));
    ASSERT_TRUE(ws->erase(Label::Declaracion).ok());
  }
}

// The duplicate check of a company typed comes before its look-up: the
// look-up cancelled does not skip it, and processing goes on after it with
// the key reset (the list opens for the company "0").
TEST_F(FichaDeclaracionTest, TheDuplicateCheckOfABpsTypedComesBeforeItsLookUp) {
  // A declaration whose company is not (or no longer) in the companies file.
  Declaracion d = sample::header(sample::company("777", "", ""), sample::month(3, 2014));
  ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
  auto f = openNew();
  test::type(f.get(), "DEC:MES", "03/2014");
  QStringList toldWhenTheListOpened;
  // Set up before the company is typed, because typing opens the list and waits for it. The
  // messages are copied at that moment: reading them only afterwards could not tell whether the
  // check came before or after the list.
  test::whenModal([&](QWidget* dialog) {
    toldWhenTheListOpened = folder.desk.texts();
    dialog->findChild<ListWindow*>()->finish(Response::Cancelled);
  });
  test::type(f.get(), "DEC:BPS", "777");
  EXPECT_EQ(toldWhenTheListOpened, QStringList{kDuplicate});
  // Still a single message once the list is closed: the cancelled look-up does not lead to a
  // second one.
  EXPECT_EQ(folder.desk.texts(), QStringList{kDuplicate});
  EXPECT_EQ(test::shown(f.get(), "DEC:MES"), "");
  EXPECT_EQ(test::shown(f.get(), "DEC:BPS"), "0");
  EXPECT_EQ(test::shown(f.get(), "DEC:RUT"), "");
  f->cancel();
}

// The contracting company's button tests the key before its list opens:
// the company then chosen is not tested until the key is accepted again.
TEST_F(FichaDeclaracionTest, TheContractingCompanysButtonChecksForADuplicateBeforeItsList) {
  auto f = openNew();
  test::click(f.get(), "DEC:CONTRATISTA");
  test::type(f.get(), "DEC:MES", "03/2014");
  test::type(f.get(), "DEC:BPS", company.BPS.toQString());
  test::type(f.get(), "DEC:BPSSUB", contractor.BPS.toQString());
  // Each field typed is accepted without a message, since no declaration with this key is stored
  // so far. The duplicate must come afterwards for the button to be what finds it.
  ASSERT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();
  // The same key stored meanwhile by another window.
  Declaracion d = sample::header(company, sample::month(3, 2014));
  d.CONTRATISTA = 1;
  d.BPSSUB = contractor.BPS;
  d.RUTSUB = contractor.RUT;
  // A second workspace on the same folder stands for the other window; the record buffers of the
  // open form are not touched.
  auto other = folder.workspace();
  ASSERT_TRUE(sample::store(*other, Label::Declaracion, d));
  QStringList toldWhenTheListOpened;
  test::whenModal([&](QWidget* dialog) {
    toldWhenTheListOpened = folder.desk.texts();
    auto* list = dialog->findChild<ListWindow*>();
    list->setCurrent(1);  // stored order: the contractor second
    list->choose();
  });
  test::click(f.get(), "BUSCARCONTRATA");
  EXPECT_EQ(toldWhenTheListOpened, QStringList{kDuplicate});
  EXPECT_EQ(folder.desk.texts(), QStringList{kDuplicate});
  EXPECT_EQ(test::shown(f.get(), "DEC:MES"), "");
  EXPECT_EQ(test::shown(f.get(), "DEC:BPS"), "0");
  // The reset came first and the choice from the list second, so the contractor's number stands
  // here and not the "0" of the reset.
  EXPECT_EQ(test::shown(f.get(), "DEC:BPSSUB"), "5000");
  f->cancel();
}

TEST_F(FichaDeclaracionTest, InChangeModeTheKeyCannotChangeAndNoDuplicateIsTold) {
  const Declaracion d = storeJanuary();
  auto f = openStored(d);
  for (const char* name : {"DEC:MES", "DEC:BPS", "DEC:BPSSUB"}) EXPECT_TRUE(test::entry(f.get(), name)->isReadOnly()) << name;
  for (const char* name : {"BUSCAREMPRESA", "BUSCARCONTRATA", "DEC:CONTRATISTA"})
    EXPECT_FALSE(f->control(name)->isEnabled()) << name;
  // The declaration's own record is in the file under this very key, yet saving it does not count
  // as a duplicate.
  test::click(f.get(), "OK");
  EXPECT_TRUE(folder.desk.messages.empty());
  EXPECT_TRUE(f->hasFinished());
}

TEST_F(FichaDeclaracionTest, ADuplicateStoredMeanwhileStopsTheSave) {
  auto f = openNew();
  test::type(f.get(), "DEC:MES", "04/2014");
  test::chooseInNextList(0);
  test::click(f.get(), "BUSCAREMPRESA");
  auto other = folder.workspace();
  ASSERT_TRUE(sample::store(*other, Label::Declaracion, sample::header(company, sample::month(4, 2014))));
  // The key was free when it was entered, so only a check repeated in the save pass can find the
  // other declaration. The one record counted below is the other window's.
  test::click(f.get(), "OK");
  EXPECT_EQ(folder.desk.texts(), QStringList{kDuplicate});
  EXPECT_FALSE(f->hasFinished());
  EXPECT_EQ(sample::records(*ws, Label::Declaracion).size(), 1u);
}

TEST_F(FichaDeclaracionTest, ACancelledCompanyLookUpStopsTheSaveAtItsField) {
  auto f = openNew();
  test::type(f.get(), "DEC:MES", "03/2014");
  test::chooseInNextList(-1);
  test::type(f.get(), "DEC:BPS", "777");  // no such company: the list, cancelled
  EXPECT_EQ(test::shown(f.get(), "DEC:RUT"), "");
  EXPECT_EQ(f->focusWidget(), test::entry(f.get(), "DEC:BPS"));
  // A choice serves one list only. The save pass looks the company up again, so a second cancel
  // has to be prepared.
  test::chooseInNextList(-1);
  test::click(f.get(), "OK");
  EXPECT_FALSE(f->hasFinished());
  EXPECT_TRUE(sample::records(*ws, Label::Declaracion).empty());
  // Chosen this time: stored.
  test::chooseInNextList(0);
  test::click(f.get(), "OK");
  EXPECT_TRUE(f->hasFinished());
  EXPECT_EQ(sample::records(*ws, Label::Declaracion).size(), 1u);
}

// The month is asked for before the company, whether or not the company is given, and the
// contracting company only when the contract is ticked. Each attempt gives one message, for the
// first value missing, and puts the focus on its field.
TEST_F(FichaDeclaracionTest, AnIncompleteKeyIsRefusedForALineAndAtSave) {
  struct Case {
    bool month, company, contract;
    const char* message;
    const char* focus;
  };
  const Case cases[] = {
      {false, false, false, "Debe Indicar el Mes", "DEC:MES"},
      {true, false, false, "Debe Indicar el BPS", "DEC:BPS"},
      {false, true, false, "Debe Indicar el Mes", "DEC:MES"},
      {true, true, true, "Si es Por Contrato Debe Indicar el BPS", "DEC:BPSSUB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto f = openNew();
    if (c.month) test::type(f.get(), "DEC:MES", "05/2014");
    if (c.company) {
      test::chooseInNextList(0);
      test::click(f.get(), "BUSCAREMPRESA");
    }
    if (c.contract) test::click(f.get(), "DEC:CONTRATISTA");
    // Round 0 asks for a new line and round 1 presses the accept button; both must be refused in
    // the same way.
    for (int trigger = 0; trigger < 2; ++trigger) {
      folder.desk.messages.clear();
      if (trigger == 0) f->innerList(QStringLiteral("LINES"))->insert();
      else test::click(f.get(), "OK");
      EXPECT_EQ(folder.desk.texts(), QStringList{c.message}) << trigger;
      EXPECT_EQ(lineForm(), nullptr);
      EXPECT_EQ(f->focusWidget(), f->control(c.focus)) << trigger;
    }
    EXPECT_FALSE(f->hasFinished());
    EXPECT_TRUE(sample::records(*ws, Label::Declaracion).empty());
    f->cancel();
  }
}

TEST_F(FichaDeclaracionTest, UntickingTheContractKeepsItsCompanyButNoLongerAsksForIt) {
  auto f = openNew();
  EXPECT_FALSE(f->control("GROUPCONTRATA")->isEnabled());
  test::click(f.get(), "DEC:CONTRATISTA");
  test::chooseInNextList(1);
  test::click(f.get(), "BUSCARCONTRATA");
  test::click(f.get(), "DEC:CONTRATISTA");
  EXPECT_FALSE(f->control("GROUPCONTRATA")->isEnabled());
  EXPECT_EQ(test::shown(f.get(), "DEC:BPSSUB"), "5000");
  // Read from the record, as unticking has to keep the whole contracting company there and not
  // just the number shown.
  EXPECT_EQ(ws->rec<Label::Declaracion>().RUTSUB.toQString(), "210000000099");
  // Blank the contracting company as stored: no longer tested.
  ws->rec<Label::Declaracion>().BPSSUB = "";
  test::type(f.get(), "DEC:MES", "05/2014");
  test::chooseInNextList(0);
  test::click(f.get(), "BUSCAREMPRESA");
  folder.desk.messages.clear();
  f->innerList(QStringLiteral("LINES"))->insert();
  EXPECT_TRUE(folder.desk.messages.empty());
  // The line form opening is the proof that the key was accepted with a blank contracting company.
  ASSERT_NE(lineForm(), nullptr);
  // Closes the line form before the declaration form that opened it is destroyed.
  lineForm()->cancel();
}

TEST_F(FichaDeclaracionTest, AnEmptyDeclarationCountsNothingAndHasNothingToExport) {
  auto f = openNew();
  EXPECT_EQ(f->windowTitle(), "Ficha Declaración");
  EXPECT_EQ(totals(f.get()), (QStringList{"0", "0.00", "0.00"}));
  EXPECT_FALSE(f->innerList(QStringLiteral("LINES"))->button(ButtonRole::Export)->isEnabled());
  // Inserting is offered although the key is still empty: an incomplete key is refused when the
  // button is used, not by disabling it.
  EXPECT_TRUE(f->innerList(QStringLiteral("LINES"))->button(ButtonRole::Insert)->isEnabled());
  EXPECT_EQ(f->control("DEC:CANT")->toolTip(), "Cantidad de Trabajadores");
  EXPECT_EQ(f->control("DEC:CANT")->statusTip(), "Cantidad de Trabajadores");
}

TEST_F(FichaDeclaracionTest, ALineBeyondWhatTheFileCarriesIsRefused) {
  Declaracion d = sample::header(company, sample::month(6, 2014));
  ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
  {
    // All the lines are stored in one transaction, and the block ends it before the form opens and
    // reads them.
    Transaction tx(*ws, {Label::DeclaraTra}, 2, true);
    ASSERT_TRUE(tx.ok());
    for (int i = 0; i < kMaxDeclarationLines; ++i) {
      // Document numbers run from 2000000 to 2009998, so that no two lines share a key. These
      // workers are not stored in the workers file; the count does not need them.
      Trabajadores w = sample::worker(1, std::to_string(2000000 + i).c_str());
      ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, sample::line(d, w, 100, 5)));
    }
    ASSERT_TRUE(tx.commit().ok());
  }
  auto f = openStored(d);
  // The header was stored without a count, so the 9999 comes from the lines themselves.
  EXPECT_EQ(f->totals().count, kMaxDeclarationLines);
  EXPECT_EQ(test::shown(f.get(), "DEC:CANT"), "9,999");
  f->innerList(QStringLiteral("LINES"))->insert();
  ASSERT_EQ(folder.desk.messages.size(), 1u);
  EXPECT_TRUE(folder.desk.messages[0].text.contains("9999"));
  EXPECT_EQ(lineForm(), nullptr);
}

TEST_F(FichaDeclaracionTest, TheLinesListShowsItsGroupsAndExportsWithTheSurname) {
  const Declaracion d = storeJanuary();
  auto f = openStored(d, Request::View);
  ListWindow* lines = f->innerList(QStringLiteral("LINES"));
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->view()->statusTip(), "Browsing Records");
  const QStringList groups{"", "", "", "", "", "Declaracion de Haberes", "Declaracion de Haberes",
                           "Declaracion de Haberes", "Declaracion de Haberes", "Declaracion de Haberes",
                           "Declaracion Aportes", "Declaracion Aportes", "", ""};
  // Columns 5 to 9 stand under the earnings heading, 10 and 11 under the contributions heading,
  // and the others have none.
  for (int c = 0; c < 14; ++c) EXPECT_EQ(lines->model().group(c), groups[c]) << c;
  EXPECT_EQ(lines->model().text(0, 3), "Rodr\u00EDguez");
  // No other earnings and no tickets: both zeros show alike, as amounts.
  EXPECT_EQ(lines->model().text(0, 7).trimmed(), "0.00");
  EXPECT_EQ(lines->model().text(0, 8).trimmed(), "0.00");
  // View mode: nothing changes.
  EXPECT_FALSE(lines->button(ButtonRole::Insert)->isEnabled());
  EXPECT_FALSE(lines->button(ButtonRole::Change)->isEnabled());
  EXPECT_FALSE(lines->button(ButtonRole::Export)->isEnabled());
  // Filling the list again works out its buttons anew; the one line in it must not switch the
  // export back on in view mode.
  lines->refill();
  EXPECT_FALSE(lines->button(ButtonRole::Export)->isEnabled());
  EXPECT_TRUE(test::entry(f.get(), "DEC:MES")->isReadOnly());
  f->cancel();
  // Changing, the lines export.
  auto g = openStored(d);
  lines = g->innerList(QStringLiteral("LINES"));
  EXPECT_TRUE(lines->button(ButtonRole::Export)->isEnabled());
  auto source = exportSourceFor(*lines);
  ASSERT_NE(source, nullptr);
  // Compares addresses: the list has to give the very definition used for the lines of a
  // declaration, not one with equal contents.
  EXPECT_EQ(&source->exportDef(), &exportLineasDeclaracion());
  std::vector<ExportRow> rows;
  source->readAllRows(rows, {});
  ASSERT_EQ(rows.size(), 1u);
  // The surname is taken from the worker's record and exported as decoded text; the amount stays a
  // number, not the text shown in the list.
  EXPECT_EQ(std::get<QString>(rows[0][3]), "Rodr\u00EDguez");
  EXPECT_EQ(std::get<double>(rows[0][6]), 1000);
}

TEST_F(FichaDeclaracionTest, TheTwoCompaniesStandSideBySideAndTheFormFitsTheFrame) {
  auto f = openNew();
  // Positions are settled only once the pending layout events have run, so the geometry is read
  // after them.
  QApplication::processEvents();
  QWidget* own = f->control("GROUPEMPRESA");
  QWidget* contracting = f->control("GROUPCONTRATA");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(contracting, nullptr);
  EXPECT_EQ(contracting->geometry().top(), own->geometry().top());
  EXPECT_GT(contracting->geometry().left(), own->geometry().right());
  // It fits the frame of a 1024x768 screen, "&Aceptar" included.
  const QSize designed = f->minimumSize();
  EXPECT_LE(designed.width(), 1000);
  EXPECT_LE(designed.height(), 680);
  QWidget* ok = f->control("OK");
  // The button's corner is converted to the form's coordinates, since its own are relative to
  // itself and would say nothing about the form's edge.
  EXPECT_TRUE(f->rect().contains(ok->mapTo(f.get(), ok->rect().bottomRight())));
  f->cancel();
}

TEST_F(FichaDeclaracionTest, HomeAndEndOnTheLinesButtonsMoveInTheLinesButNotFromAnEntry) {
  const Declaracion d = storeJanuary();
  ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, sample::line(d, workers[1], 300, 1.5)));
  auto f = openStored(d);
  QApplication::processEvents();
  ListWindow* lines = f->innerList(QStringLiteral("LINES"));
  ASSERT_EQ(lines->model().rowCount(), 2);
  lines->setCurrent(0);
  // End in one of the form's entries stays in the entry.
  auto* month = qobject_cast<QLineEdit*>(f->control("DEC:MES"));
  ASSERT_NE(month, nullptr);
  month->setFocus();
  // The cursor starts at the beginning so that End has something to do in the entry; the list's
  // current line must stay at 0 meanwhile.
  month->setCursorPosition(0);
  QTest::keyClick(month, Qt::Key_End);
  EXPECT_EQ(month->cursorPosition(), month->text().size());
  EXPECT_EQ(lines->current(), 0);
  // On the list's "Agrega" End goes to the last line, Home to the first.
  QWidget* agrega = lines->button(ButtonRole::Insert);
  agrega->setFocus();
  QTest::keyClick(agrega, Qt::Key_End);
  EXPECT_EQ(lines->current(), 1);
  QTest::keyClick(agrega, Qt::Key_Home);
  EXPECT_EQ(lines->current(), 0);
  // The keys move the current line but leave the focus on the button, so it can be pressed or the
  // keys used again.
  EXPECT_EQ(QApplication::focusWidget(), agrega);
  f->cancel();
}

// The lines belong to a key, not to a header record: once month and company are both known, the
// list and the totals take in what is already stored there, 1000 + 300 and 50 + 1.5.
TEST_F(FichaDeclaracionTest, ANewDeclarationShowsAndCountsTheLinesItsKeyAlreadyHas) {
  // Two lines stored under March 2014 before any header was.
  const Declaracion d = sample::header(company, sample::month(3, 2014));
  ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, sample::line(d, workers[0], 1000, 50)));
  ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, sample::line(d, workers[1], 300, 1.5)));
  auto f = openNew();
  ListWindow* lines = f->innerList(QStringLiteral("LINES"));
  test::type(f.get(), "DEC:MES", "03/2014");
  EXPECT_EQ(lines->model().rowCount(), 0);  // no company yet
  test::chooseInNextList(0);
  test::click(f.get(), "BUSCAREMPRESA");
  EXPECT_EQ(lines->model().rowCount(), 2);
  EXPECT_EQ(totals(f.get()), (QStringList{"2", "1,300.00", "51.50"}));
  test::click(f.get(), "OK");
  ASSERT_TRUE(f->hasFinished());
  const Declaracion after = stored(d.MES);
  EXPECT_EQ(after.CANT, 2);
  EXPECT_DOUBLE_EQ(after.TOTALIMPONIBLE, 1300);
  EXPECT_DOUBLE_EQ(after.TOTALAPORTACION, 51.5);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A new declaration has no RUT read yet: the one company with the BPS
// typed is taken, no list; where several companies share the BPS, the list
// opens at the first of them.
TEST_F(FichaDeclaracionTest, ABpsTypedWithNoRutTakesItsOnlyCompanyOrOpensTheListAtItsFirst) {
  auto f = openNew();
  bool listed = false;  // a list that should not open is closed, and told
  // An unexpected list would hold the test inside the typing below, so after two seconds the timer
  // closes it and notes that it was there. The form is the timer's context: if the form goes, the
  // timer does nothing.
  QTimer::singleShot(2000, f.get(), [&listed] {
    if (QWidget* w = vt::topDialog()) {
      listed = true;
      w->close();
    }
  });
  test::type(f.get(), "DEC:BPS", "2143256");
  EXPECT_FALSE(listed);
  EXPECT_EQ(test::shown(f.get(), "DEC:RUT"), "210000000012");
  EXPECT_EQ(ws->rec<Label::Declaracion>().RUT, "210000000012");
  f->cancel();

  // Now two companies have the number 5000. This one is stored later but has the lower RUT, ending
  // in 11 against 99, so it has to come first.
  ASSERT_TRUE(sample::store(*ws, Label::Empresa, sample::company("5000", "210000000011", "Norte Sur")));
  // A company just below 5000 shows that the list opens at the first match and not merely at a row
  // near it.
  ASSERT_TRUE(sample::store(*ws, Label::Empresa, sample::company("4999", "1", "Anterior")));
  auto g = openNew();
  QString first;
  test::whenModal([&first](QWidget* dialog) {
    auto* list = dialog->findChild<ListWindow*>();
    ASSERT_NE(list, nullptr);
    // Noted before choosing, as the row the list opened at; choose() then takes that same row,
    // which is why the RUT shown at the end must match it.
    first = list->model().text(list->current(), 0) + u' ' + list->model().text(list->current(), 1);
    list->choose();
  });
  test::type(g.get(), "DEC:BPS", "5000");
  EXPECT_EQ(first, "5000 210000000011");
  EXPECT_EQ(test::shown(g.get(), "DEC:RUT"), "210000000011");
  g->cancel();
}

}  // namespace
}  // namespace vt
