/*
 * Drives a ListWindow over the Empresa file with simulated keys and clicks, then checks the
 * highlighted row, the rows its model holds, the forms it opens and the record it leaves in the
 * workspace. Tests that need rows call seed() first, then build and show the window with open().
 * Questions go to the test folder's desk, which records them and gives back answers set
 * beforehand. Forms opened from a plain list are found again by name with openForm(), while a
 * look-up blocks its caller and has to be driven from a handler armed earlier.
 */
#include "listform/ListWindow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "desk/DialogUnits.h"
#include "listform/FocusMark.h"
#include "listform/FormWindow.h"
#include "windows/Forms.h"
#include "tests/support/GuiScript.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

class ListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerForms();
    ws = folder.workspace();
  }
  void seed() {
    // The stored order, 300 100 200 400 150, is neither the order by BPS nor the one by name, so a
    // sorted list proves that a key was used.
    test::addCompanies(*ws, {{"300", "3", "Pinos SA"},
                             {"100", "1", "Mercado Central"},
                             {"200", "2", "Alfa Ltda"},
                             {"400", "4", "Zeta SRL"},
                             {"150", "5", "Norte SA"}});
  }
  // The caller owns the window. It is shown here because isVisible() on a button is false for as
  // long as its window is hidden.
  std::unique_ptr<ListWindow> open(const ListDecl& d, Request r = Request::None) {
    auto w = std::make_unique<ListWindow>(*ws, d, r);
    w->show();
    return w;
  }
  // The shown value of column `col` of the highlighted row.
  static QString highlighted(ListWindow& w, int col = 0) { return w.model().text(w.current(), col); }
  // The form the list opened as a window of its own (no frame in tests).
  static FormWindow* openForm(const char* name) { return test::shownWindow<FormWindow>(name); }

  // Declared before ws and so destroyed after it: the workspace goes while its folder and desk
  // still exist.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

TEST_F(ListWindowTest, EmptyListOffersOnlyInsert) {
  auto w = open(browseEmpresa());
  EXPECT_TRUE(w->button(ButtonRole::Insert)->isEnabled());
  EXPECT_FALSE(w->button(ButtonRole::Change)->isEnabled());
  EXPECT_FALSE(w->button(ButtonRole::Delete)->isEnabled());
  EXPECT_FALSE(w->button(ButtonRole::Export)->isEnabled());
  EXPECT_FALSE(w->button(ButtonRole::Select)->isVisible());
  w->view()->setFocus();
  // The key has to be as inert as the disabled button: with no row to act on, neither the question
  // nor a form may appear.
  QTest::keyClick(w->view(), Qt::Key_Delete);
  EXPECT_TRUE(folder.desk.messages.empty());
  EXPECT_EQ(openForm("FichaEmpresa"), nullptr);
}

TEST_F(ListWindowTest, SelectButtonOnlyInSelectMode) {
  seed();
  struct Case {
    Request request;
    bool shown;
    QStringList menu;
  };
  // Select mode adds "&Elegir" before "Exportar" and leaves the other entries in place.
  const Case cases[] = {
      {Request::None, false, {"&Insertar", "&Cambiar", "&Borrar", "Exportar"}},
      {Request::Select, true, {"&Insertar", "&Cambiar", "&Borrar", "&Elegir", "Exportar"}},
  };
  for (const Case& c : cases) {
    auto w = open(browseEmpresa(), c.request);
    EXPECT_EQ(w->button(ButtonRole::Select)->isVisible(), c.shown);
    EXPECT_EQ(w->button(ButtonRole::Select)->isEnabled(), c.shown);
    EXPECT_TRUE(w->button(ButtonRole::Export)->isEnabled());
    QStringList menu;
    for (QAction* a : w->contextMenu()->actions()) menu << a->text();
    EXPECT_EQ(menu, c.menu);
  }
}

TEST_F(ListWindowTest, EnterChoosesTheHighlightedRowIntoTheBuffer) {
  seed();
  auto w = open(browseEmpresa(), Request::Select);
  w->view()->setFocus();
  // The list opens on 100, the lowest BPS, so one Down reaches 150, the second in key order though
  // stored last.
  QTest::keyClick(w->view(), Qt::Key_Down);
  QTest::keyClick(w->view(), Qt::Key_Return);
  EXPECT_TRUE(w->hasFinished());
  EXPECT_EQ(w->response(), Response::Completed);
  EXPECT_EQ(ws->rec<Label::Empresa>().BPS, "150");
  EXPECT_EQ(ws->rec<Label::Empresa>().NOMBRE, "Norte SA");
  // seed() passes only three values a company, so the address checks that more of the record than
  // those reaches the buffer.
  EXPECT_EQ(ws->rec<Label::Empresa>().DIRECCION, "Calle 1");
}

TEST_F(ListWindowTest, EnterOutsideSelectModeChoosesNothing) {
  seed();
  auto w = open(browseEmpresa());
  w->view()->setFocus();
  // A row is highlighted here too; only the missing Select request keeps Return from ending the
  // list.
  QTest::keyClick(w->view(), Qt::Key_Return);
  EXPECT_FALSE(w->hasFinished());
}

TEST_F(ListWindowTest, SalirInSelectModeIsCancelled) {
  seed();
  auto w = open(browseEmpresa(), Request::Select);
  // Leaving without a choice still ends the window with an answer, which lets the caller tell it
  // from a chosen row.
  QTest::mouseClick(w->button(ButtonRole::Close), Qt::LeftButton);
  EXPECT_EQ(w->response(), Response::Cancelled);
  EXPECT_TRUE(w->hasFinished());
}

TEST_F(ListWindowTest, TabsSortByKey) {
  seed();
  auto w = open(browseEmpresa());
  QStringList byBps, byName;
  // Read before the tab changes, since the same model is refilled in the order of the new tab.
  for (int i = 0; i < w->model().rowCount(); ++i) byBps << w->model().text(i, 0);
  w->tabs()->setCurrentIndex(1);
  for (int i = 0; i < w->model().rowCount(); ++i) byName << w->model().text(i, 2);
  EXPECT_EQ(byBps, QStringList({"100", "150", "200", "300", "400"}));
  EXPECT_EQ(byName, QStringList({"Alfa Ltda", "Mercado Central", "Norte SA", "Pinos SA", "Zeta SRL"}));
}

TEST_F(ListWindowTest, StepLocatorOnTheNameTab) {
  seed();
  struct Case {
    const char* start;  // name highlighted before typing
    QString typed;
    const char* expected;
  };
  // The names run Alfa, Mercado, Norte, Pinos, Zeta. Case is ignored, and the search also goes
  // back: "a" typed on Pinos returns to Alfa.
  const Case cases[] = {
      {"Mercado Central", "m", "Mercado Central"},  // already begins with M
      {"Mercado Central", "p", "Pinos SA"},
      {"Alfa Ltda", "o", "Pinos SA"},  // nothing begins with O: the next one
      {"Alfa Ltda", "N", "Norte SA"},
      {"Pinos SA", "a", "Alfa Ltda"},
  };
  for (const Case& c : cases) {
    auto w = open(browseEmpresa());
    w->tabs()->setCurrentIndex(1);
    // Row numbers depend on the tab, so the starting row is looked up by name after the switch.
    for (int i = 0; i < w->model().rowCount(); ++i)
      if (w->model().text(i, 2) == c.start) w->setCurrent(i);
    w->view()->setFocus();
    QTest::keyClicks(w->view(), c.typed);
    EXPECT_EQ(highlighted(*w, 2), c.expected) << c.start << " + " << c.typed.toStdString();
  }
}

TEST_F(ListWindowTest, NumericLocatorOnTheBpsTab) {
  seed();
  auto w = open(browseEmpresa());
  w->view()->setFocus();
  // BPS compares as text: "100", "150" and "200" sort before "3", and "300" is the first at or
  // after it. By value, 100 would already have been the answer.
  QTest::keyClicks(w->view(), "3");
  EXPECT_EQ(highlighted(*w), "300");
}

TEST_F(ListWindowTest, DeleteAsksAndActsOnTheAnswer) {
  seed();
  struct Case {
    Button answer;
    int rowsAfter;
  };
  // Both cases share one workspace, so No comes first: it must leave all five rows for Yes to cut
  // to four.
  for (const Case c : {Case{No, 5}, Case{Yes, 4}}) {
    auto w = open(browseEmpresa());
    w->setCurrent(1);
    // The desk outlives each window; without this the second pass would also find the question of
    // the first.
    folder.desk.messages.clear();
    // Set before the key is sent, because the question is asked and answered while the key press
    // is still being handled.
    folder.desk.answer(c.answer);
    w->view()->setFocus();
    QTest::keyClick(w->view(), Qt::Key_Delete);
    ASSERT_EQ(folder.desk.lines(),
              QStringList{"Confirm Delete / Are you sure you want to delete the highlighted record?"});
    // With No as the default, Enter alone doesn't delete. The ASSERT above guarantees that there
    // is a message to index.
    EXPECT_EQ(folder.desk.messages[0].defaultButton, No);
    EXPECT_EQ(w->model().rowCount(), c.rowsAfter);
    QStringList shown;
    for (int i = 0; i < w->model().rowCount(); ++i) shown << w->model().text(i, 0);
    // Row 1 by BPS is 150, so that company must remain exactly when the answer was No.
    EXPECT_EQ(shown.contains("150"), c.answer == No);
  }
}

TEST_F(ListWindowTest, DoubleClickChangesOutsideSelectMode) {
  seed();
  auto w = open(browseEmpresa());
  // visualRect() is in viewport coordinates, which is why the clicks go to the viewport and not to
  // the view. Row 2 by BPS is 200.
  const QRect r = w->view()->visualRect(w->model().index(2, 0));
  QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(w->view()->viewport(), Qt::LeftButton, {}, r.center());
  FormWindow* f = openForm("FichaEmpresa");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->request(), Request::Change);
  EXPECT_EQ(qobject_cast<QLineEdit*>(f->control("EMP:BPS"))->text(), "200");
  // The list waits, disabled, for its form.
  EXPECT_FALSE(w->isEnabled());
  f->cancel();
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(ListWindowTest, InsertKeyOpensTheFormAndTheNewRowIsHighlighted) {
  seed();
  auto w = open(browseEmpresa());
  w->view()->setFocus();
  QTest::keyClick(w->view(), Qt::Key_Insert);
  FormWindow* f = openForm("FichaEmpresa");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->request(), Request::Insert);
  // 250 belongs between 200 and 300, so the highlight has to follow the new record into the middle
  // of the list instead of staying where it was or going to the end.
  qobject_cast<QLineEdit*>(f->control("EMP:BPS"))->setText("250");
  qobject_cast<QLineEdit*>(f->control("EMP:NOMBRE"))->setText("Nueva");
  QTest::mouseClick(qobject_cast<QPushButton*>(f->control("OK")), Qt::LeftButton);
  EXPECT_EQ(highlighted(*w), "250");
  EXPECT_EQ(highlighted(*w, 2), "Nueva");
  EXPECT_EQ(w->model().rowCount(), 6);
}

TEST_F(ListWindowTest, AddingFromALookUpAndChoosingIt) {
  seed();
  bool driven = false;
  // Armed before lookUp(), which doesn't return until the list has closed. The inner handler is
  // armed before the Insert click for the same reason.
  test::whenModal([&](QWidget* list) {
    // Inside the modal look-up: Agrega opens the form, modal too.
    test::whenModal([&](QWidget* form) {
      // Typed as a user does, each entry with the focus in turn (the form
      // opens focused on its first entry).
      auto put = [form](const char* name, const char* text) {
        auto* e = form->findChild<QLineEdit*>(name);
        e->setFocus();
        e->setText(text);
      };
      put("EMP:BPS", "120");
      put("EMP:RUT", "9");
      put("EMP:NOMBRE", "Recien Agregada");
      QTest::mouseClick(form->findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    QTest::mouseClick(list->findChild<QPushButton*>("Insert"), Qt::LeftButton);
    auto* view = list->findChild<QTableView*>("List");
    view->setFocus();
    // The form has closed by now and the list highlights the new 120, so Return chooses it without
    // any move.
    QTest::keyClick(view, Qt::Key_Return);
    driven = true;
  });
  EXPECT_EQ(lookUp(*ws, browseEmpresa()), Response::Completed);
  // Catches a handler that never ran or didn't reach its end.
  EXPECT_TRUE(driven);
  EXPECT_EQ(ws->rec<Label::Empresa>().BPS, "120");
  EXPECT_EQ(ws->rec<Label::Empresa>().NOMBRE, "Recien Agregada");
}

TEST_F(ListWindowTest, FocusMarkSitsLeftOfTheFocusedControl) {
  seed();
  auto w = open(browseEmpresa());
  w->activateWindow();
  w->view()->setFocus();
  // Lets the pending activation and focus events arrive before the mark is examined.
  QApplication::processEvents();
  QLabel* mark = w->focusMark()->label();
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->text(), "»");
  EXPECT_EQ(mark->palette().color(QPalette::WindowText), QColor(128, 128, 128));
  // The distance is 8 dialog units converted with the view's own font, so the check holds whatever
  // font the test runs with.
  const int dlu8 = DialogUnits::of(w->view()->font()).px(8);
  EXPECT_EQ(mark->x(), w->view()->x() - dlu8);
}

TEST_F(ListWindowTest, ScrollingReadsTheNextPagesEitherWay) {
  std::vector<std::string> bps;
  // 1000 to 1099 all have four digits, so their order as text is also their order as numbers.
  for (int i = 0; i < 100; ++i) bps.push_back(std::to_string(1000 + i));
  std::vector<test::Company> cs;
  // Company gets pointers into the strings of bps. The reference matters: with a copy of each
  // string the pointers would dangle after every turn.
  for (const std::string& b : bps) cs.push_back({b.c_str(), "1", "Empresa"});
  test::addCompanies(*ws, cs);
  auto w = open(browseEmpresa());
  ASSERT_EQ(w->model().rowCount(), ListModel::kPage);
  QScrollBar* bar = w->view()->verticalScrollBar();
  // Reaching the end of the bar reads one page more, not the rest of the file.
  bar->setValue(bar->maximum());
  EXPECT_EQ(w->model().rowCount(), 2 * ListModel::kPage);
  // Positioned by the locator, the rows before come back with Up.
  w->view()->setFocus();
  QTest::keyClicks(w->view(), "9");  // nothing at or after "9": the end
  EXPECT_EQ(highlighted(*w), "1099");
  // The rows held now end at 1099 and don't reach back to 1000, so Up from row 0 has to read an
  // earlier page.
  w->setCurrent(0);
  // Kept as a value because rows added above shift the row numbers.
  const QString top = highlighted(*w);
  QTest::keyClick(w->view(), Qt::Key_Up);
  EXPECT_GT(w->model().rowCount(), ListModel::kPage);
  EXPECT_LT(highlighted(*w).toInt(), top.toInt());
}

TEST_F(ListWindowTest, AliasFirstTabIsStoredOrder) {
  seed();
  // Lowest BPS but added last: by key it would come first, in stored order it closes the list.
  test::addCompanies(*ws, {{"050", "1", "Primera por BPS"}});
  auto w = open(browseAliasEmpresa());
  EXPECT_EQ(w->model().text(w->model().rowCount() - 1, 0), "050");
  EXPECT_EQ(w->model().text(0, 0), "300");
}

}  // namespace
}  // namespace vt
