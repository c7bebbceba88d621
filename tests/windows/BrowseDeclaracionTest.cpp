// The declarations list, its actions and the month prompt, through the
// real windows with a scripted desk.
#include "desk/Fitting.h"
#include "windows/BrowseDeclaracion.h"

#include "data/Contribution.h"
#include "data/DeclarationLines.h"
#include "data/GeneratedFiles.h"
#include "core/Picture.h"
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMessageBox>
#include <QWindow>
#include <QMdiSubWindow>

#include "export/ExportSource.h"
#include "listform/FormWindow.h"
#include "windows/Forms.h"
#include <QPrinter>

#include "app/MainFrame.h"
#include "desk/Hosting.h"
#include "desk/PagePrinting.h"
#include "desk/QtDesk.h"
#include "app/Program.h"
#include "data/Startup.h"
#include "tests/support/EveryDataFile.h"
#include "tests/support/FormDriving.h"
#include "tests/support/GuiScript.h"
#include "listform/Halt.h"
#include "listform/ListExport.h"
#include "listform/ListWindow.h"
#include "listform/Procedures.h"
#include "windows/PidoMes.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestFrame.h"

namespace vt {
namespace {

// The scripted desk reports a message as its caption, " / " and its text, so comparing whole lines
// checks both parts at once. The three actions of the list leave this line when no row is
// highlighted.
const QString kNone = QStringLiteral("ATENCION / No hay ninguna declaración seleccionada");

// Two workspaces work on the same folder here: `ws` stores and reads records for the test, and
// each opened window gets its own from `folder.workspace()`. They share files but not record
// buffers, so a change made through `ws` shows in the list only after it reads again.
class BrowseDeclaracionTest : public ::testing::Test {
 protected:
  // `G_MES` is a global that outlives a test, and the month prompt starts from it. Without the
  // reset, a month copied by an earlier test would already stand in the entry.
  void SetUp() override {
    G_MES = 0;
    registerForms();
    ws = folder.workspace();
  }
  // No event loop runs between tests, so a finished window waiting for its deferred deletion would
  // linger. Sending those events here destroys it while `folder` still exists, and the next test's
  // search by name cannot find it.
  void TearDown() override {
    if (ListWindow* w = list()) w->finish(Response::Cancelled);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Opens the list as the menu does; no frame here, so it is a window of
  // its own.
  ListWindow* open() {
    startProcedure("BrowseDeclaracion", folder.workspace());
    ListWindow* w = list();
    EXPECT_NE(w, nullptr);
    return w;
  }
  static ListWindow* list() { return test::shownWindow<ListWindow>(QStringLiteral("BrowseDeclaracion")); }
  static void click(ListWindow* w, const char* action) { QTest::mouseClick(w->action(action), Qt::LeftButton); }
  // Highlights the row whose month shows `month` and whose BPS is `bps`.
  static void highlight(ListWindow* w, const QString& bps, const QString& month) {
    // Only columns 0 (month) and 1 (BPS) are compared and the first match wins, so a company's own
    // declaration hides one it has under contract for the same month. Without a match the test
    // fails but runs on, with the former highlight in place.
    for (int r = 0; r < w->model().rowCount(); ++r)
      if (w->model().text(r, 1) == bps && w->model().text(r, 0) == month) return w->setCurrent(r);
    ADD_FAILURE() << "no row " << bps.toStdString() << " " << month.toStdString();
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The test is marked as
  // failed and goes on with its next line.
  void store(const sample::Declaration& d) { ASSERT_TRUE(sample::storeDeclaration(*ws, d)); }

  // Members are destroyed in reverse order, so `ws` goes before the folder whose files it works
  // on. Keep `folder` declared first.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

TEST_F(BrowseDeclaracionTest, ShowsTheContractMarkAndContractingCompanyOnlyUnderContract) {
  sample::Declaration own = sample::simple(1, sample::month(3, 2014));
  store(own);
  // Same company and same month as `own`: the two records differ in the contracting company, which
  // is part of the key. The empty BPSSUB sorts before "5000", so the own declaration is row 0 and
  // the contract is row 1.
  sample::Declaration contract = sample::simple(0, sample::month(3, 2014));
  contract.head.CONTRATISTA = 1;
  contract.head.BPSSUB = "5000";
  contract.head.RUTSUB = "210000000099";
  store(contract);
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Declaraciones");
  EXPECT_EQ(w->tabs()->tabText(0), "Por BPS y  Mes");
  EXPECT_EQ(w->view()->statusTip(), "Browsing the Declaracion file");
  EXPECT_EQ(w->workspace().procedure(), "Declaracion");
  ListModel& m = w->model();
  ASSERT_EQ(m.rowCount(), 2);
  struct Expect {
    int row;
    bool mark;
    const char* bpssub;
    const char* rutsub;
  };
  for (const Expect& e : {Expect{0, false, "", ""}, Expect{1, true, "5000", "210000000099"}}) {
    EXPECT_EQ(m.text(e.row, 0), "03/2014");
    EXPECT_EQ(m.text(e.row, 1), "2143256");
    EXPECT_EQ(m.text(e.row, 3), "Transportes del Este S.A.");
    // The contract mark is a picture, not text: the cell must have a decoration exactly when the
    // row is under contract, while its display text stays empty in both rows.
    EXPECT_EQ(m.data(m.index(e.row, 4), Qt::DecorationRole).isValid(), e.mark) << e.row;
    EXPECT_EQ(m.data(m.index(e.row, 4), Qt::DisplayRole).toString(), "") << e.row;
    EXPECT_EQ(m.text(e.row, 5), e.bpssub);
    EXPECT_EQ(m.text(e.row, 6), e.rutsub);
  }
  // Headings by column: 1 to 3 stand under "Empresa", 5 and 6 under "Contrata", while the month
  // (0) and the contract mark (4) have none.
  const QStringList groups{"", "Empresa", "Empresa", "Empresa", "", "Contrata", "Contrata"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(m.group(c), groups[c]) << c;
}

TEST_F(BrowseDeclaracionTest, RowsAreOrderedByCompanyThenContractingCompanyThenMonth) {
  const Empresa a = sample::company("3000", "30", "Alfa");
  const Empresa b = sample::company("1000", "10", "Beta");
  ASSERT_TRUE(sample::store(*ws, Label::Empresa, a));
  ASSERT_TRUE(sample::store(*ws, Label::Empresa, b));
  // Stored out of order.
  for (auto [e, sub, m] : std::vector<std::tuple<Empresa, const char*, int>>{
           {a, "", 3}, {a, "200", 1}, {b, "", 2}, {a, "", 1}, {a, "", 2}}) {
    Declaracion d = sample::header(e, sample::month(m, 2014));
    d.BPSSUB = sub;
    // An empty `sub` is a company's own declaration. Only a row with a contracting company gets
    // the contract flag.
    if (*sub) d.CONTRATISTA = 1;
    ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
  }
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  // Company 1000 comes first although its name, Beta, sorts after Alfa, so the order follows the
  // number. Within 3000 the contracting company outranks the month: 01/2014 under "200" comes
  // after the own 03/2014.
  const QStringList expected{"1000||02/2014", "3000||01/2014", "3000||02/2014", "3000||03/2014",
                             "3000|200|01/2014"};
  QStringList rows;
  for (int r = 0; r < w->model().rowCount(); ++r)
    rows << w->model().text(r, 1) + "|" + w->model().text(r, 5) + "|" + w->model().text(r, 0);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(w->model().text(0, 3), "Beta");
}

TEST_F(BrowseDeclaracionTest, ImprimirTwiceLeavesOnlyTheSecondDeclarationInTheWorkFiles) {
  sample::Declaration first = sample::simple(2, sample::month(3, 2014));
  first.lines[0].APORTACION = 50;
  first.lines[1].TIPOAPORTACION = 2;
  first.lines[1].APORTACION = 5;
  sample::recount(first);
  store(first);
  sample::Declaration second = sample::simple(3, sample::month(4, 2014));
  second.workers.clear();
  second.links.clear();
  sample::recount(second);
  store(second);
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);

  highlight(w, "2143256", "03/2014");
  // The answer is queued before the click because the action runs to its end inside the click and
  // takes the answer from the desk on its way.
  folder.desk.answer(Yes);  // the preview
  click(w, "Imprimir");
  EXPECT_EQ(folder.desk.previews, 1);
  auto aux = sample::records(*ws, Label::AuxDT);
  ASSERT_EQ(aux.size(), 2u);
  // These pointers look straight into the strings held by `aux`. They are good only until `aux` is
  // assigned again for the second declaration.
  const auto* l0 = reinterpret_cast<const AuxDT*>(aux[0].data());
  const auto* l1 = reinterpret_cast<const AuxDT*>(aux[1].data());
  EXPECT_EQ(l0->PORC4, 50);
  EXPECT_EQ(l1->PORC4, 0);
  EXPECT_EQ(l0->PORC5PAT, 0);
  EXPECT_EQ(l1->PORC5PAT, 5);
  EXPECT_EQ(l0->PORC5OBR + l1->PORC5OBR, 0);

  highlight(w, "2143256", "04/2014");
  folder.desk.answer(Yes);
  click(w, "Imprimir");
  EXPECT_EQ(folder.desk.previews, 2);
  const auto heads = sample::records(*ws, Label::AuxDC);
  // One header, not two, and below three lines, not 2 + 3 = 5: printing April must first empty
  // what printing March left in the work files.
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(reinterpret_cast<const AuxDC*>(heads[0].data())->MES, sample::month(4, 2014));
  aux = sample::records(*ws, Label::AuxDT);
  ASSERT_EQ(aux.size(), 3u);
  for (const std::string& r : aux) EXPECT_EQ(reinterpret_cast<const AuxDT*>(r.data())->MES, sample::month(4, 2014));
}

TEST_F(BrowseDeclaracionTest, ImprimirHaltsTheProgramWhenTheReportSaysSo) {
  sample::Declaration d = sample::simple(1, sample::month(3, 2014));
  d.workers.clear();  // the workers file is not made here
  store(d);
  // The fixture's own workspace is closed before the workers file is planted, so the list's
  // workspace is the one that meets it.
  ws.reset();
  {
    QFile f(folder.file("Trabaj2.tps"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that exists and has a size but is no data file, so opening it
    // fails as invalid rather than as missing.
    f.write(QByteArray(4096, 'x'));
  }
  QStringList halted;
  // With a handler set, the halt text is collected and the test carries on to look at it. The
  // handler refers to the local `halted`, so it must be taken away again before this test returns.
  setHaltHandler([&halted](const QString& t) { halted << t; });
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  folder.desk.answer(Yes);
  click(w, "Imprimir");
  setHaltHandler({});
  EXPECT_EQ(halted, QStringList{"Invalid File!"});
  // The Yes queued for the preview stays unused: the halt has to come before anything is shown.
  EXPECT_EQ(folder.desk.previews, 0);
  ASSERT_FALSE(folder.desk.messages.empty());
  EXPECT_EQ(folder.desk.messages.back().caption, "Invalid File");
}

TEST_F(BrowseDeclaracionTest, CopyOfMarchToAprilIsListedAndHighlighted) {
  sample::Declaration march = sample::simple(3, sample::month(3, 2014));
  // Lines as the line form computes them, and the header's totals over them.
  ContributionShares shares;
  for (DeclaraTra& l : march.lines) computeContribution(l, shares);
  store(march);
  DeclarationTotals totals;
  // The totals are computed from the lines in the files, so this has to follow `store`. The header
  // is then loaded to make it the current record, given the totals and put back, and `march.head`
  // takes the stored result for the comparisons with April.
  ASSERT_TRUE(declarationTotals(*ws, march.head, totals).ok());
  ASSERT_TRUE(sample::load(*ws, march.head));
  ws->rec<Label::Declaracion>().CANT = uint16_t(totals.count);
  ws->rec<Label::Declaracion>().TOTALIMPONIBLE = totals.taxable;
  ws->rec<Label::Declaracion>().TOTALAPORTACION = totals.contribution;
  ASSERT_TRUE(ws->put(Label::Declaracion).ok());
  march.head = ws->rec<Label::Declaracion>();
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  // The step is registered before the click because the prompt runs a modal loop inside it:
  // `click` returns only when the prompt and the question after it are done. An ASSERT in the step
  // leaves the step alone, not the test.
  test::whenModal([](QWidget* dialog) {
    auto* entry = dialog->findChild<QLineEdit*>("G:MES");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "");  // no month entered yet
    entry->setText("04/2014");
    QTest::mouseClick(dialog->findChild<QPushButton*>("Siguiente"), Qt::LeftButton);
  });
  folder.desk.answer(Yes);
  click(w, "CopiarDeclaracion");
  EXPECT_EQ(G_MES, sample::month(4, 2014));
  EXPECT_EQ(folder.desk.lines(), QStringList{"ATENCION / Desea Copiar la Declaración ?"});
  ASSERT_EQ(w->model().rowCount(), 2);
  // April sorts after March, so the copy is row 1. The highlight must have moved there from row 0.
  ASSERT_EQ(w->current(), 1);
  EXPECT_EQ(w->model().text(1, 0), "04/2014");
  EXPECT_EQ(w->model().text(1, 3), "Transportes del Este S.A.");
  // This points into the record held by the list's row, so it is read before the list has a reason
  // to fill its rows again.
  const auto* april = reinterpret_cast<const Declaracion*>(w->model().row(1)->record.data());
  EXPECT_EQ(april->CANT, 3);
  // Both months under the same rules: the same totals.
  EXPECT_EQ(april->TOTALIMPONIBLE, march.head.TOTALIMPONIBLE);
  EXPECT_EQ(april->TOTALAPORTACION, march.head.TOTALAPORTACION);
  int aprilLines = 0;
  // The file holds the lines of both months. Each comparison adds 1 for an April line and 0 for
  // another, so March's three lines do not count.
  for (const std::string& r : sample::records(*ws, Label::DeclaraTra))
    aprilLines += reinterpret_cast<const DeclaraTra*>(r.data())->MES == sample::month(4, 2014);
  EXPECT_EQ(aprilLines, 3);
  // Opened, it shows the same lines in April.
  w->change();
  auto* form = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaracion"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QLineEdit*>("DEC:MES")->text(), "04/2014");
  ListWindow* lines = form->innerList(QStringLiteral("LINES"));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->model().rowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    const auto* l = reinterpret_cast<const DeclaraTra*>(lines->model().row(r)->record.data());
    EXPECT_EQ(l->MES, sample::month(4, 2014));
    // Documents and wages are compared place by place, so the copy must also keep the order of
    // March's lines.
    EXPECT_EQ(l->DOCUMENTO, march.lines[size_t(r)].DOCUMENTO);
    EXPECT_EQ(l->HABERES, march.lines[size_t(r)].HABERES);
  }
  form->cancel();
}

// "Copiar Declaración" clicked with the mouse inside the frame, its prompt
// and question answered by keys, leaves the keyboard on the list: the next
// key moves its highlight.
TEST_F(BrowseDeclaracionTest, AfterACopyClickedWithTheMouseKeysReachTheList) {
  store(sample::simple(1, sample::month(3, 2014)));
  test::TestFrame host(1000, 700);
  ASSERT_TRUE(host.show());
  QMainWindow& frame = host.window;
  QtDesk desk;
  // This workspace asks its questions through a real `QtDesk`, not the scripted one, so the
  // question is a message box that needs a key. The workspace keeps using `desk`, which therefore
  // has to outlive the window.
  ASSERT_TRUE(startProcedure("BrowseDeclaracion", std::make_unique<Workspace>(folder.path(), desk, "Declaracion")));
  ListWindow* w = list();
  ASSERT_NE(w, nullptr);
  QApplication::processEvents();
  bool asked = false;
  test::whenModal([&](QWidget* prompt) {
    prompt->findChild<QLineEdit*>("G:MES")->setText("04/2014");
    // The step for the question is set up while the prompt is still open. The Return below closes
    // the prompt and brings up the question within the same click, leaving no later moment to
    // register it.
    test::whenModal([&](QWidget* question) {
      auto* box = qobject_cast<QMessageBox*>(question);
      ASSERT_NE(box, nullptr);
      asked = true;
      QTest::keyClick(box->windowHandle(), Qt::Key_S);  // "&Sí"
      // If the letter has not closed the box, its Yes button is clicked instead. Otherwise the
      // modal loop would go on and the test would hang.
      if (!box->isHidden()) box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(prompt->windowHandle(), Qt::Key_Return);
  });
  QPushButton* copy = w->action("CopiarDeclaracion");
  // The click is sent to the frame's native window at the button's place, mapped to frame
  // coordinates, not to the button itself. It so passes through Qt's normal delivery, which
  // decides where the focus goes, the very thing under test.
  QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, copy->mapTo(&frame, copy->rect().center()));
  QApplication::processEvents();
  EXPECT_TRUE(asked);
  ASSERT_EQ(w->model().rowCount(), 2);
  EXPECT_EQ(w->current(), 1);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(frame.windowHandle(), Qt::Key_Up);
  EXPECT_EQ(w->current(), 0);
  // The frame and the desk are locals and are gone before `TearDown` runs, so the list has to be
  // finished here.
  w->finish(Response::Cancelled);
}

// The actions and the forms that read many files, on a folder holding every
// data file at once: more than the embedded engine attaches to one
// connection.
TEST_F(BrowseDeclaracionTest, ItsActionsAndFormsWorkOnAFolderHoldingEveryDataFile) {
  sample::Declaration march = sample::simple(2, sample::month(3, 2014));
  sample::recount(march);
  ASSERT_TRUE(test::fillEveryDataFile(*ws, folder.path(), march));
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  highlight(w, "2143256", "03/2014");
  folder.desk.answer(Yes);  // the preview
  click(w, "Imprimir");
  EXPECT_EQ(folder.desk.previews, 1);
  EXPECT_EQ(sample::records(*ws, Label::AuxDT).size(), 2u);
  // The row is highlighted anew before each action, so no step depends on where the one before
  // left the highlight.
  highlight(w, "2143256", "03/2014");
  folder.desk.answer(Yes);
  click(w, "GenerarArchivo");
  // The name is the BPS, a dash, then month and year without a slash: 03/2014 of 2143256 gives
  // "2143256-032014.txt".
  EXPECT_TRUE(QFile::exists(folder.file("2143256-032014.txt"))) << folder.desk.lines().join('\n').toStdString();
  highlight(w, "2143256", "03/2014");
  test::whenModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("G:MES")->setText("04/2014");
    QTest::mouseClick(dialog->findChild<QPushButton*>("Siguiente"), Qt::LeftButton);
  });
  folder.desk.answer(Yes);
  click(w, "CopiarDeclaracion");
  ASSERT_EQ(w->model().rowCount(), 2);

  // The declaration form and a line with every look-up.
  highlight(w, "2143256", "03/2014");
  w->change();
  auto* form = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaracion"));
  ASSERT_NE(form, nullptr);
  ListWindow* lines = form->innerList(QStringLiteral("LINES"));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->model().rowCount(), 2);
  lines->setCurrent(0);
  lines->change();
  auto* line = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaraTra"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(test::shown(line, "TRA:NOMBRE1"), "Juan");
  EXPECT_EQ(test::shown(line, "CAT:CATEGORIA"), "Chofer");
  test::type(line, "DTRA:CODBAJA", "1");
  EXPECT_EQ(test::shown(line, "BAJ:MOTIVOBAJA"), "Renuncia");
  test::click(line, "DTRA:TIPOAPORTACION:2");  // a permanent worker's
  test::type(line, "DTRA:HABERES", "2000");
  test::click(line, "OK");
  ASSERT_TRUE(line->hasFinished()) << folder.desk.lines().join('\n').toStdString();
  // The finished line form is only due for deletion, and no event loop runs here. This destroys it
  // before the declaration form is accepted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::click(form, "OK");
  ASSERT_TRUE(form->hasFinished()) << folder.desk.lines().join('\n').toStdString();
  for (const QString& l : folder.desk.lines()) EXPECT_FALSE(l.contains(QStringLiteral("Error"))) << l.toStdString();
  // The header is read again from the file through a lambda called on the spot. It uses EXPECT
  // because ASSERT cannot stand in a function that returns a value.
  const Declaracion after = [&] {
    EXPECT_TRUE(sample::load(*ws, march.head));
    return ws->rec<Label::Declaracion>();
  }();
  EXPECT_EQ(after.CANT, 2);
  EXPECT_DOUBLE_EQ(after.TOTALIMPONIBLE, 2000 + march.lines[1].TOTALIMPONIBLE);
}

// "Generado": the date of the last file generated for a declaration, with a
// mark once the declaration changed after it; none for one never generated.
TEST_F(BrowseDeclaracionTest, GeneradoShowsTheLastFileAndMarksAChangeAfterIt) {
  // April with the line form's code tables and a register row that is not
  // of its declaration as stored (another digest).
  sample::Declaration april = sample::simple(1, sample::month(4, 2014));
  sample::recount(april);
  ASSERT_TRUE(test::fillEveryDataFile(*ws, folder.path(), april));
  // Months are held as day numbers, so `MES + 2` is a date two days further on, the one the
  // prepared register row carries. The " *" is expected from the start because that row's digest
  // does not match the declaration.
  const QString aprilShown = Picture::of("@d6").formatDate(april.head.MES + 2) + " *";
  sample::Declaration march = sample::simple(2, sample::month(3, 2014));
  sample::recount(march);
  store(march);
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  constexpr int kGenerado = 7;
  ASSERT_EQ(w->model().headerData(kGenerado, Qt::Horizontal, Qt::DisplayRole).toString(), "Generado");
  highlight(w, "2143256", "03/2014");
  EXPECT_EQ(w->model().text(w->current(), kGenerado), "");

  folder.desk.answer(Yes);
  click(w, "GenerarArchivo");
  std::optional<Generados> last;
  ASSERT_TRUE(lastGenerated(*ws, march.head.BPS, march.head.BPSSUB, march.head.MES, last).ok());
  ASSERT_TRUE(last.has_value()) << folder.desk.lines().join('\n').toStdString();
  // The expected date comes from the register row, not from the clock, so a run that crosses
  // midnight still compares equal.
  const QString date = Picture::of("@d6").formatDate(last->FECHA);
  highlight(w, "2143256", "03/2014");
  EXPECT_EQ(w->model().text(w->current(), kGenerado), date);
  // Generating March must not touch April's entry: its date and mark stay as they were.
  highlight(w, "2143256", "04/2014");
  EXPECT_EQ(w->model().text(w->current(), kGenerado), aprilShown);

  // A line changed through the forms.
  highlight(w, "2143256", "03/2014");
  w->change();
  auto* form = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaracion"));
  ASSERT_NE(form, nullptr);
  ListWindow* lines = form->innerList(QStringLiteral("LINES"));
  ASSERT_NE(lines, nullptr);
  lines->setCurrent(0);
  lines->change();
  auto* line = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaraTra"));
  ASSERT_NE(line, nullptr);
  test::click(line, "DTRA:TIPOAPORTACION:2");  // a permanent worker's
  // Changing the days worked alters the content after the file was generated. The date shown must
  // remain that of the file, now followed by the mark.
  test::type(line, "DTRA:JORNALES", "25");
  test::click(line, "OK");
  ASSERT_TRUE(line->hasFinished()) << folder.desk.lines().join('\n').toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::click(form, "OK");
  ASSERT_TRUE(form->hasFinished()) << folder.desk.lines().join('\n').toStdString();
  highlight(w, "2143256", "03/2014");
  EXPECT_EQ(w->model().text(w->current(), kGenerado), date + " *");
  highlight(w, "2143256", "04/2014");
  EXPECT_EQ(w->model().text(w->current(), kGenerado), aprilShown);
}

TEST_F(BrowseDeclaracionTest, EmptyListDisablesExportAndTheActionsSayNothingIsChosen) {
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  // Export and Change are disabled on an empty list, but the three actions stay enabled and answer
  // with a message. Three clicks therefore give exactly three equal lines.
  EXPECT_FALSE(w->button(ButtonRole::Export)->isEnabled());
  EXPECT_FALSE(w->button(ButtonRole::Change)->isEnabled());
  for (const char* a : {"Imprimir", "GenerarArchivo", "CopiarDeclaracion"}) {
    EXPECT_TRUE(w->action(a)->isEnabled()) << a;
    click(w, a);
  }
  EXPECT_EQ(folder.desk.lines(), QStringList(3, kNone));
  EXPECT_EQ(folder.desk.previews, 0);
  EXPECT_TRUE(QDir(folder.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

TEST_F(BrowseDeclaracionTest, AfterItsRowIsGoneALoadedDeclarationIsNotActedOn) {
  sample::Declaration d = sample::simple(2, sample::month(3, 2014));
  store(d);
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  // Loaded once, then deleted by another window, and the list refilled.
  folder.desk.answer(Cancel);  // no preview, no print
  click(w, "Imprimir");
  // The window's record buffer still holds the printed declaration, and keeps it after the row is
  // gone. The actions must therefore go by the highlight (-1 after the refill), not by what the
  // buffer contains.
  ASSERT_EQ(w->workspace().rec<Label::Declaracion>().BPS.toQString(), "2143256");
  ASSERT_TRUE(sample::load(*ws, d.head));
  ASSERT_TRUE(ws->erase(Label::Declaracion).ok());
  w->refill();
  ASSERT_EQ(w->current(), -1);
  // Clears what "Imprimir" may have left, so that the two lines expected below come from the two
  // clicks that follow.
  folder.desk.messages.clear();
  click(w, "GenerarArchivo");
  click(w, "CopiarDeclaracion");
  EXPECT_EQ(folder.desk.lines(), QStringList(2, kNone));
  EXPECT_TRUE(QDir(folder.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
  EXPECT_TRUE(sample::records(*ws, Label::Declaracion).empty());
}

TEST_F(BrowseDeclaracionTest, AfterBorraOfTheLastRowTheActionsActOnNothing) {
  store(sample::simple(2, sample::month(3, 2014)));
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  folder.desk.answer(Yes);  // "Confirm Delete"
  QTest::mouseClick(w->button(ButtonRole::Delete), Qt::LeftButton);
  ASSERT_EQ(folder.desk.messages.size(), 1u);
  EXPECT_EQ(folder.desk.messages[0].caption, "Confirm Delete");
  EXPECT_EQ(w->model().rowCount(), 0);
  EXPECT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());  // its lines went with it
  folder.desk.messages.clear();
  for (const char* a : {"Imprimir", "GenerarArchivo", "CopiarDeclaracion"}) click(w, a);
  EXPECT_EQ(folder.desk.lines(), QStringList(3, kNone));
  EXPECT_TRUE(sample::records(*ws, Label::Declaracion).empty());
  EXPECT_TRUE(QDir(folder.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

TEST_F(BrowseDeclaracionTest, AHighlightedRowDeletedElsewhereRefreshesTheListAndDoesNothing) {
  store(sample::simple(1, sample::month(3, 2014)));
  store(sample::simple(0, sample::month(4, 2014)));
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->model().rowCount(), 2);
  highlight(w, "2143256", "03/2014");
  // Only the key fields matter here, so the company name is left empty. `fetch` finds the record
  // by BPS, contracting company and month, and `erase` then deletes the one just fetched. The list
  // is not told and still shows the row.
  ws->rec<Label::Declaracion>() = sample::header(sample::company("2143256", "210000000012", ""), sample::month(3, 2014));
  ASSERT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES).ok());
  ASSERT_TRUE(ws->erase(Label::Declaracion).ok());
  for (const char* a : {"Imprimir", "GenerarArchivo", "CopiarDeclaracion"}) {
    highlight(w, "2143256", "03/2014");
    click(w, a);
    // No message at all, not even the one for an empty choice: a row was highlighted, only its
    // record is missing. The action drops it from the list, which goes from two rows to one, and
    // stops.
    EXPECT_TRUE(folder.desk.messages.empty()) << a << folder.desk.lines().join("\n").toStdString();
    ASSERT_EQ(w->model().rowCount(), 1) << a;
    EXPECT_EQ(w->model().text(0, 0), "04/2014");
    // Put the deleted row back on screen for the next action.
    w->refillAt(sample::records(*ws, Label::Declaracion)[0].data(), 0);
    // March is stored again, the list reads it, and the record is erased behind its back. Each
    // action so starts from the same stale row. It is stored without lines, as the header alone
    // makes the row.
    store(sample::simple(0, sample::month(3, 2014)));
    w->model().reload();
    ws->rec<Label::Declaracion>() =
        sample::header(sample::company("2143256", "210000000012", ""), sample::month(3, 2014));
    ASSERT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES).ok());
    ASSERT_TRUE(ws->erase(Label::Declaracion).ok());
  }
  EXPECT_EQ(folder.desk.previews, 0);
  EXPECT_TRUE(QDir(folder.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

TEST_F(BrowseDeclaracionTest, OpeningAgainBringsBackTheOneWindow) {
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  w->showMinimized();
  startProcedure("BrowseDeclaracion", folder.workspace());
  int shown = 0;
  // Adds 1 for each visible top-level window of that name, so a second window would give 2. The
  // list was minimised first, so opening it again has to restore it as well.
  for (QWidget* x : QApplication::topLevelWidgets())
    shown += x->objectName() == "BrowseDeclaracion" && x->isVisible();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(w->isMinimized());
}

TEST_F(BrowseDeclaracionTest, ExportsItsRowsWithTheCompanyName) {
  store(sample::simple(1, sample::month(3, 2014)));
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->button(ButtonRole::Export)->isEnabled());
  auto source = exportSourceFor(*w);
  ASSERT_NE(source, nullptr);
  // Compared by address: the list must use the very definition that `exportDeclaraciones()`
  // returns, not an equal one.
  EXPECT_EQ(&source->exportDef(), &exportDeclaraciones());
  std::vector<ExportRow> rows;
  source->readAllRows(rows, {});
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 10u);
  EXPECT_EQ(std::get<QString>(rows[0][3]), "Transportes del Este S.A.");
  // The month is exported as its number, not as the text "03/2014" the list shows. `std::get`
  // throws if the cell holds another type, so these lines check the type too.
  EXPECT_EQ(std::get<double>(rows[0][0]), sample::month(3, 2014));
}

TEST(BrowseDeclaracionFrame, TheMenuEntryKeepsOneWindowAndBringsItBack) {
  registerProgram();
  test::TestFolder folder;
  Startup startup(folder.path(), folder.desk);
  {
    // The frame has a scope of its own so that it and its windows are destroyed before
    // `startup.shutdown()`.
    MainFrame frame(startup, folder.desk, folder.path());
    frame.open();
    QAction* entry = frame.findChild<QAction*>("BROWSEDECLARACION");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    frame.findChild<QAction*>("AYUDAACERCADE")->trigger();
    ASSERT_EQ(frame.area()->subWindowList().size(), 2);
    // `subWindowList()` gives the windows in order of creation by default, so index 0 is the list
    // and 1 the window opened after it. That second window is made active while the list is
    // minimised, so the entry must both restore and activate the list.
    QMdiSubWindow* list = frame.area()->subWindowList()[0];
    ASSERT_EQ(heldWindow(list)->objectName(), "BrowseDeclaracion");
    list->showMinimized();
    frame.area()->setActiveSubWindow(frame.area()->subWindowList()[1]);
    entry->trigger();
    EXPECT_EQ(frame.area()->subWindowList().size(), 2);
    EXPECT_FALSE(list->isMinimized());
    EXPECT_EQ(frame.area()->activeSubWindow(), list);
    EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();
    frame.close();
    // Windows closed with the frame wait for deferred deletion. They are destroyed here, while the
    // frame and `startup` still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  startup.shutdown();
}

// The month prompt on its own.
class PidoMesTest : public ::testing::Test {
 protected:
  void SetUp() override { G_MES = 0; }
  // Opens the prompt modally and runs `step` in it.
  void run(std::function<void(QWidget*)> step) {
    // The step has to be registered first: `pidoMes` does not return until the prompt is closed,
    // and only the step closes it.
    test::whenModal(std::move(step));
    pidoMes(*ws);
  }
  test::TestFolder folder;
  // The initialiser calls `folder.workspace()`, so `folder` must be declared above it.
  std::unique_ptr<Workspace> ws = folder.workspace();
};

TEST_F(PidoMesTest, TakesAMonthAndRefusesTextThatIsNot) {
  struct Case {
    const char* text;
    int32_t month;  // G_MES afterwards; -1: refused, the last month kept
  };
  const int32_t last = sample::month(2, 2014);
  // An empty text is accepted and gives 0, while "13/2014", "00/2014" and "abc" are refused. The
  // valid "12/2013" sits at the upper edge of the month range.
  const Case cases[] = {
      {"04/2014", sample::month(4, 2014)}, {"12/2013", sample::month(12, 2013)}, {"", 0},
      {"13/2014", -1},                     {"abc", -1},                          {"00/2014", -1},
  };
  for (const Case& c : cases) {
    G_MES = last;
    folder.desk.messages.clear();
    bool stayed = false;
    run([&](QWidget* dialog) {
      auto* entry = dialog->findChild<QLineEdit*>("G:MES");
      entry->setText(c.text);
      QTest::mouseClick(dialog->findChild<QPushButton*>("Siguiente"), Qt::LeftButton);
      // A prompt still visible after "Siguiente" means that the text was refused. For "13/2014"
      // the entry must then show "02/2014" again, the month held before, and keep the focus.
      stayed = dialog->isVisible();
      if (stayed) {
        EXPECT_EQ(entry->text(), "02/2014") << c.text;
        EXPECT_TRUE(entry->hasFocus()) << c.text;
        // A valid month is entered so that the prompt can close. Without it the modal loop would
        // not end and `pidoMes` would not return. It equals `last`, so `G_MES` can still be
        // compared with the month held before.
        entry->setText("02/2014");
        QTest::mouseClick(dialog->findChild<QPushButton*>("Siguiente"), Qt::LeftButton);
      }
    });
    EXPECT_EQ(stayed, c.month < 0) << c.text;
    EXPECT_EQ(G_MES, c.month < 0 ? last : c.month) << c.text;
    EXPECT_EQ(folder.desk.messages.size(), c.month < 0 ? 1u : 0u) << c.text;
  }
}

TEST_F(PidoMesTest, ShowsTheMonthEnteredTheTimeBeforeAndItsCloseBoxActsAsSiguiente) {
  EXPECT_EQ(G_MES, 0);
  run([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Ingrese Mes a Crear");
    dialog->findChild<QLineEdit*>("G:MES")->setText("05/2014");
    dialog->close();  // the close box
  });
  EXPECT_EQ(G_MES, sample::month(5, 2014));
  QString shown;
  run([&shown](QWidget* dialog) {
    shown = dialog->findChild<QLineEdit*>("G:MES")->text();
    // Escape closes the prompt too, and since the entry was not touched the month stays at
    // 05/2014.
    QTest::keyClick(dialog->findChild<QLineEdit*>("G:MES"), Qt::Key_Escape);
  });
  EXPECT_EQ(shown, "05/2014");
  EXPECT_EQ(G_MES, sample::month(5, 2014));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Each button of the list answers to a letter of its own (Alt and the
// letter), "Imprimir", "Generar Archivo" and "Copiar Declaración" too.
TEST_F(BrowseDeclaracionTest, EveryButtonHasALetterOfItsOwn) {
  ListWindow* w = open();
  ASSERT_NE(w, nullptr);
  QString letters;
  for (QPushButton* b : w->findChildren<QPushButton*>()) {
    // Buttons the list keeps hidden are passed over, as their letters cannot clash with those on
    // screen.
    if (!b->isVisibleTo(w)) continue;
    const qsizetype at = b->text().indexOf(u'&');
    ASSERT_GE(at, 0) << b->text().toStdString();
    // The letter is the character after the ampersand, in lower case because Alt and a letter
    // ignore case: "&Sí" gives "s".
    const QChar l = b->text().at(at + 1).toLower();
    EXPECT_FALSE(letters.contains(l)) << b->text().toStdString();
    letters += l;
  }
  // Eight distinct letters also fix the number of visible buttons, so a button added to or hidden
  // from the list makes this fail.
  EXPECT_EQ(letters.size(), 8);
}

}  // namespace
}  // namespace vt
