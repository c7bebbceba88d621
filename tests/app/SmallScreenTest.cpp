// The program on a 1024x768 screen: every window of the menu, and the forms
// opened from the lists, opens inside the frame's area with its focused
// control in sight, and Tab reaches every control of the line form in sight.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "desk/Fitting.h"
#include "listform/FormWindow.h"
#include "listform/ListWindow.h"
#include "tests/app/FrameTest.h"
#include "tests/support/GuiScript.h"
#include "tests/support/Sample.h"
#include "windows/Forms.h"

namespace vt {
namespace {

// Runs the frame at a fixed size, with a strict rhythm: open a window, check it with checkLatest,
// close it with closeLatest. Both helpers act on the newest sub-window, so a window left open by
// mistake would be the one the next closeLatest finds.
class SmallScreenTest : public test::FrameTest<> {
 protected:
  void SetUp() override {
    test::FrameTest<>::SetUp();
    start();
    // Comes after start(), because opening the frame sizes it to the screen's working area and
    // would override an earlier geometry.
    frame->setGeometry(0, 0, 1024, 768);
    QApplication::processEvents();
  }
  QMdiSubWindow* latest() const {
    // Creation order is asked for by name, since stacking or activation order could put another
    // window last.
    const auto subs = frame->area()->subWindowList(QMdiArea::CreationOrder);
    return subs.isEmpty() ? nullptr : subs.last();
  }
  // The window opened last: inside the area, its focused control in sight.
  Window* checkLatest(const char* what) {
    QApplication::processEvents();
    QMdiSubWindow* sub = latest();
    if (!sub) {
      // The ASSERT macros need a function returning void, so the failure is added by hand. The
      // null returned passes through the callers' qobject_cast and stops them at their own ASSERT.
      ADD_FAILURE() << what << ": no window";
      return nullptr;
    }
    // A sub-window's geometry is relative to the viewport, so it can be compared with the
    // viewport's rect without mapping.
    EXPECT_TRUE(frame->area()->viewport()->rect().contains(sub->geometry()))
        << what << ": " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && sub->isAncestorOf(focus)) << what;
    EXPECT_TRUE(test::inSight(focus)) << what << ": " << (focus ? focus->objectName().toStdString() : "none");
    return heldWindow(sub);
  }
  void closeLatest() {
    if (QMdiSubWindow* sub = latest()) heldWindow(sub)->close();
    QApplication::processEvents();
    // Delivers the pending deletion, so that latest() does not find the closed window again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(SmallScreenTest, EveryWindowOfTheMenuOpensInsideTheFrame) {
  for (const char* entry : {"BROWSEDECLARACION", "DECLARARMES", "BROWSEEMPRESA", "BROWSETRABAJADORES", "MANTPAISES",
                            "MANTCATEGORIAS", "MANTCAUSABAJA", "UTILESIMPORTAR", "UTILESIMPORTARPLANILLA",
                            "UTILESIMPORTAREMPRESAS", "UTILESIMPORTARTRABAJADORES", "UTILESCOPIASEGURIDAD",
                            "UTILESRESTAURARCOPIA", "AYUDAACERCADE"}) {
    QAction* a = frame->findChild<QAction*>(QString::fromLatin1(entry));
    ASSERT_NE(a, nullptr) << entry;
    a->trigger();
    checkLatest(entry);
    closeLatest();
  }
  EXPECT_TRUE(frame->area()->subWindowList().isEmpty());
}

TEST_F(SmallScreenTest, TheFormsFitAndTabReachesEveryControlOfTheLineFormInSight) {
  Workspace& ws = frame->workspace();
  const Empresa company = sample::company("2143256", "210000000012", "Transportes del Este S.A.");
  const Trabajadores worker = sample::worker(1, "1000001");
  const Declaracion d = sample::header(company, sample::month(1, 2014));
  // The records are stored through the frame's own workspace before any list opens, so change()
  // below has a record to open in each list. The line is built from the header and the worker,
  // which are stored ahead of it.
  ASSERT_TRUE(sample::store(ws, Label::Empresa, company));
  ASSERT_TRUE(sample::store(ws, Label::Trabajadores, worker));
  ASSERT_TRUE(sample::store(ws, Label::Declaracion, d));
  ASSERT_TRUE(sample::store(ws, Label::DeclaraTra, sample::line(d, worker, 1000, 50)));

  // A company form and a worker form from their lists.
  for (const char* entry : {"BROWSEEMPRESA", "BROWSETRABAJADORES"}) {
    frame->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
    auto* list = qobject_cast<ListWindow*>(checkLatest(entry));
    ASSERT_NE(list, nullptr);
    list->change();
    ASSERT_TRUE(qobject_cast<FormWindow*>(checkLatest("its form")));
    // The form is the newest window and goes first; the second call closes the list that opened
    // it.
    closeLatest();
    closeLatest();
  }
  // A declaration, its lines and a new line.
  frame->findChild<QAction*>(QStringLiteral("BROWSEDECLARACION"))->trigger();
  auto* declarations = qobject_cast<ListWindow*>(checkLatest("declarations"));
  ASSERT_NE(declarations, nullptr);
  declarations->change();
  auto* declaration = qobject_cast<FormWindow*>(checkLatest("declaration"));
  ASSERT_NE(declaration, nullptr);
  ListWindow* lines = declaration->innerList(QStringLiteral("LINES"));
  ASSERT_NE(lines, nullptr);
  lines->view()->setFocus();
  EXPECT_TRUE(test::inSight(lines->view()));
  lines->insert();
  auto* line = qobject_cast<FormWindow*>(checkLatest("line"));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->objectName(), "FichaDeclaraTra");
  // Tab to the last control and back: each one in sight as it takes the
  // focus, those at the far right ("Causa:", "&Cancelar") among them.
  QWidget* first = QApplication::focusWidget();
  QWidget* cancel = line->control("Cancel");
  QWidget* cause = line->control("DTRA:CODBAJA");
  ASSERT_TRUE(cancel && cause);
  bool cancelReached = false, causeReached = false;
  int steps = 0;
  // The limit ends the walk if the focus never returns to the first control. Leaving by break
  // skips the increment: with 12 controls in the ring the twelfth Tab returns to the first while
  // steps is 11.
  for (; steps < 200; ++steps) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f && line->isAncestorOf(f)) << "step " << steps;
    EXPECT_TRUE(test::inSight(f)) << f->objectName().toStdString();
    // Once true, a flag stays true, so each records whether its control had the focus at some
    // step.
    cancelReached = cancelReached || f == cancel;
    causeReached = causeReached || f == cause;
    if (f == first) break;
  }
  EXPECT_TRUE(cancelReached);
  EXPECT_TRUE(causeReached);
  // Runs steps + 1 times, as many as the Tabs sent: for steps 11, back goes from 0 to 11 and sends
  // 12 keys, which must end on the first control again.
  for (int back = 0; back <= steps; ++back) {
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the key is sent in that
    // form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(test::inSight(QApplication::focusWidget())) << QApplication::focusWidget()->objectName().toStdString();
  }
  EXPECT_EQ(QApplication::focusWidget(), first);
  // The line form is ended before the declaration that holds the list it was opened from.
  line->cancel();
  declaration->cancel();
}

}  // namespace
}  // namespace vt
