// The lists and forms as the frame hosts them: the control they open on,
// where typed keys go, Enter on a button and Esc.
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "listform/FocusMark.h"
#include "listform/FormWindow.h"
#include "windows/Forms.h"
#include "tests/support/GuiScript.h"
#include "desk/Hosting.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestFrame.h"

namespace vt {
namespace {

QWidget* focus() { return nullptr; }  // keys go to the focused control

class WindowFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerForms();
    ws = folder.workspace();
    test::addCompanies(*ws, {{"100", "1", "Mercado Central"}, {"200", "2", "Alfa Ltda"}});
    ASSERT_TRUE(host.show());
  }
  // The window of a class and name open now (in the frame or modal).
  template <class W>
  static W* opened(const char* name) {
    for (QWidget* w : QApplication::allWidgets()) {
      auto* x = qobject_cast<W*>(w);
      if (x && x->objectName() == QLatin1String(name) && x->isVisible() && !x->hasFinished()) return x;
    }
    return nullptr;
  }
  ListWindow* openList(Request r = Request::None) {
    auto* list = new ListWindow(*ws, browseEmpresa(), r);
    openChild(list, nullptr);
    QApplication::processEvents();
    return list;
  }

  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  test::TestFrame host{900, 700};
  QMainWindow& frame = host.window;
  QMdiArea* area = host.area;
};

// What a window shows right after it opened: the focused control, the focus
// mark beside it, and where the first Tab goes.
struct Opening {
  QWidget* focused = nullptr;
  bool markShown = false;
  int markRight = 0;
  QWidget* afterTab = nullptr;
};
Opening look(QWidget* window, FocusMark* mark) {
  Opening o;
  QApplication::processEvents();
  o.focused = QApplication::focusWidget();
  EXPECT_TRUE(window->isAncestorOf(o.focused));
  o.markShown = mark && mark->label() && mark->label()->isVisible();
  if (o.markShown) o.markRight = mark->label()->geometry().right();
  QTest::keyClick(focus(), Qt::Key_Tab);
  o.afterTab = QApplication::focusWidget();
  QTest::keyClick(focus(), Qt::Key_Backtab);
  return o;
}

TEST_F(WindowFocusTest, ListsAndFormsOpenOnTheirFirstControlInEveryHosting) {
  // A list from the menu and its form as child windows.
  ListWindow* list = openList();
  Opening o = look(list, list->focusMark());
  EXPECT_EQ(o.focused, list->view());
  EXPECT_TRUE(o.markShown);
  EXPECT_FALSE(qobject_cast<QTabBar*>(o.afterTab));

  list->insert();
  auto* form = opened<FormWindow>("FichaEmpresa");
  ASSERT_NE(form, nullptr);
  o = look(form, form->focusMark());
  EXPECT_EQ(o.focused, form->control("EMP:BPS"));
  EXPECT_TRUE(o.markShown);
  EXPECT_LE(o.markRight, form->control("EMP:BPS")->x());
  EXPECT_EQ(o.afterTab, form->control("EMP:RUT"));
  QTest::keyClicks(focus(), "777");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->control("EMP:BPS"))->text(), "777");
  form->cancel();
  list->finish(Response::Cancelled);

  // A look-up, modal, and the form it opens, modal too.
  bool driven = false;
  test::whenModal([&](QWidget* dialog) {
    auto* modalList = dialog->findChild<ListWindow*>();
    ASSERT_NE(modalList, nullptr);
    Opening m = look(dialog, modalList->focusMark());
    EXPECT_EQ(m.focused, modalList->view());
    EXPECT_TRUE(m.markShown);
    test::whenModal([&](QWidget* formDialog) {
      auto* f = formDialog->findChild<FormWindow*>();
      ASSERT_NE(f, nullptr);
      Opening fm = look(formDialog, f->focusMark());
      EXPECT_EQ(fm.focused, f->control("EMP:BPS"));
      EXPECT_TRUE(fm.markShown);
      QTest::keyClicks(focus(), "888");
      EXPECT_EQ(qobject_cast<QLineEdit*>(f->control("EMP:BPS"))->text(), "888");
      f->cancel();
      driven = true;
    });
    modalList->insert();
    modalList->finish(Response::Cancelled);
  });
  EXPECT_EQ(lookUp(*ws, browseEmpresa()), Response::Cancelled);
  EXPECT_TRUE(driven);
}

TEST_F(WindowFocusTest, EscCancelsAFormAndGivesBackTheRecordInEveryHosting) {
  for (bool modal : {false, true}) {
    SCOPED_TRACE(modal);
    ListWindow* list = openList(modal ? Request::Select : Request::None);
    list->setCurrent(0);
    const QString before = list->model().text(0, 0);
    std::optional<Response> ended;
    QObject::connect(list, &ListWindow::formEnded, [&](Response r) { ended = r; });
    auto typeAndEscape = [&](FormWindow* f) {
      ASSERT_NE(f, nullptr);
      auto* bps = qobject_cast<QLineEdit*>(f->control("EMP:BPS"));
      bps->setFocus();
      bps->selectAll();
      QTest::keyClicks(focus(), "999");
      QTest::keyClick(focus(), Qt::Key_Escape);
    };
    if (modal) {
      // Opened from a modal list, the form is a modal dialog.
      list->setModalHosted(true);
      test::whenModal([&](QWidget* d) { typeAndEscape(d->findChild<FormWindow*>()); });
      list->change();
    } else {
      list->change();
      typeAndEscape(opened<FormWindow>("FichaEmpresa"));
    }
    QApplication::processEvents();
    EXPECT_EQ(ended, Response::Cancelled);
    EXPECT_EQ(opened<FormWindow>("FichaEmpresa"), nullptr);
    EXPECT_EQ(ws->rec<Label::Empresa>().BPS.toQString(), before);
    list->finish(Response::Cancelled);
  }
}

TEST_F(WindowFocusTest, EnterOnAFocusedButtonPressesIt) {
  ListWindow* list = openList();
  std::optional<Response> ended;
  QObject::connect(list, &ListWindow::formEnded, [&](Response r) { ended = r; });
  // "&Agrega" focused and Enter: the insert form opens.
  list->button(ButtonRole::Insert)->setFocus();
  QTest::keyClick(focus(), Qt::Key_Return);
  QPointer<FormWindow> form = opened<FormWindow>("FichaEmpresa");
  ASSERT_NE(form, nullptr);
  // "&Cancelar" focused and Enter: the form ends cancelled.
  EXPECT_FALSE(ended);
  EXPECT_FALSE(form->hasFinished());
  form->control("Cancel")->setFocus();
  QTest::keyClick(focus(), Qt::Key_Return);
  EXPECT_TRUE(!form || form->hasFinished());
  EXPECT_EQ(ended, Response::Cancelled);
  list->finish(Response::Cancelled);
}

// The status bar shows the look-up list's text while it is open and keeps
// none of it once the focus is back on a control without a text of its own.
TEST_F(WindowFocusTest, TheStatusBarKeepsNoTextOfALookUpThatClosed) {
  ListWindow* list = openList();
  list->insert();
  auto* form = opened<FormWindow>("FichaEmpresa");
  ASSERT_NE(form, nullptr);
  QWidget* bps = form->control("EMP:BPS");
  ASSERT_TRUE(bps->statusTip().isEmpty());
  bps->setFocus();
  QString whileOpen;
  test::whenModal([&](QWidget* dialog) {
    QApplication::processEvents();
    whileOpen = frame.statusBar()->currentMessage();
    dialog->findChild<ListWindow*>()->finish(Response::Cancelled);
  });
  EXPECT_EQ(lookUp(*ws, browseEmpresa()), Response::Cancelled);
  QApplication::processEvents();
  EXPECT_EQ(whileOpen, "Browsing the Empresa file");
  EXPECT_EQ(QApplication::focusWidget(), bps);
  EXPECT_EQ(frame.statusBar()->currentMessage(), "");
  form->cancel();
  list->finish(Response::Cancelled);
}

// A look-up waits blocking only the list window it was opened from: another
// list window of the frame takes clicks and keys and opens its forms, the
// opener takes no input until the look-up has answered.
TEST_F(WindowFocusTest, ALookUpBlocksOnlyItsOpenerAndAnotherListStaysUsable) {
  ListWindow* first = openList();
  auto otherWs = folder.workspace();
  auto* second = new ListWindow(*otherWs, browseEmpresa(), Request::None);
  openChild(second, nullptr);
  QApplication::processEvents();
  first->window()->activateWindow();
  area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
  first->view()->setFocus();
  first->setCurrent(0);
  second->setCurrent(0);
  ASSERT_EQ(QApplication::focusWidget(), first->view());

  bool openerBlocked = false;
  int firstRowWhileWaiting = -1, secondRowClicked = -1, secondRowKeyed = -1;
  bool secondFormOpened = false;
  test::whenModal([&](QWidget* dialog) {
    auto* lookup = dialog->findChild<ListWindow*>();
    ASSERT_NE(lookup, nullptr);
    openerBlocked = !first->isEnabled();
    // Clicks and keys go through the frame's window, as the desktop sends
    // them, so that whatever blocks the frame blocks them.
    QWindow* frameWindow = frame.windowHandle();
    auto click = [&](QTableView* v, int row) {
      const QPoint at = v->viewport()->mapTo(&frame, v->visualRect(v->model()->index(row, 0)).center());
      QTest::mouseClick(frameWindow, Qt::LeftButton, {}, at);
    };
    click(first->view(), 1);
    firstRowWhileWaiting = first->current();
    // The other list: a click on its second row, a key, its insert form.
    click(second->view(), 1);
    secondRowClicked = second->current();
    QTest::keyClick(frameWindow, Qt::Key_Up);
    secondRowKeyed = second->current();
    QTest::mouseClick(second->button(ButtonRole::Insert), Qt::LeftButton);
    if (auto* f = opened<FormWindow>("FichaEmpresa")) {
      secondFormOpened = true;
      f->cancel();
    }
    // The look-up answers: its second row.
    lookup->setCurrent(1);
    lookup->view()->setFocus();
    QTest::keyClick(lookup->view(), Qt::Key_Return);
  });
  EXPECT_EQ(lookUp(*ws, browseEmpresa()), Response::Completed);
  EXPECT_TRUE(openerBlocked);
  EXPECT_EQ(firstRowWhileWaiting, 0);
  EXPECT_EQ(secondRowClicked, 1);
  EXPECT_EQ(secondRowKeyed, 0);
  EXPECT_TRUE(secondFormOpened);
  EXPECT_EQ(ws->rec<Label::Empresa>().BPS.toQString(), "200");
  // Answered, the opener takes keys again.
  EXPECT_TRUE(first->isEnabled());
  QTest::keyClick(first->view(), Qt::Key_Down);
  EXPECT_EQ(first->current(), 1);
  second->finish(Response::Cancelled);
  first->finish(Response::Cancelled);
}

}  // namespace
}  // namespace vt
