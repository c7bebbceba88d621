// Where the focus mark stands in every window of the program: on the left
// of each control that takes the focus, inside its group, clear of the
// prompts and of the control before it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "listform/FocusMark.h"
#include "listform/FormRegistry.h"
#include "listform/FormWindow.h"
#include "listform/ListWindow.h"
#include "tests/support/TestFolder.h"
#include "windows/Forms.h"
#include "windows/Importar.h"
#include "windows/ImportarPlanilla.h"
#include "windows/PidoMes.h"
#include "windows/ProgramWindows.h"

namespace vt {
namespace {

// The faults of the mark in `window`, one line each.
QStringList markFaults(QWidget* window) {
  QStringList faults;
  window->show();
  window->activateWindow();
  // Keyboard focus needs an active window, so without one the check stops at a single fault that
  // names the window.
  if (!QTest::qWaitForWindowActive(window)) return {window->objectName() + ": not active"};
  FocusMark* mark = window->findChild<FocusMark*>();
  if (!mark) return {window->objectName() + ": no mark"};
  // The mark moves from host to host as the focus does: the list of
  // controls must not hold it.
  QList<QPointer<QWidget>> controls;
  for (QWidget* c : window->findChildren<QWidget*>())
    if (c->objectName() != QLatin1String("FocusMark")) controls << c;
  for (QWidget* c : controls) {
    // QPointer turns null when its widget is destroyed, which events handled for an earlier
    // control may cause.
    if (!c) continue;
    // StrongFocus contains the TabFocus bit and passes, ClickFocus alone does not. A control with
    // a focus proxy hands the focus on, so it would not become the focus widget itself.
    if (!(c->focusPolicy() & Qt::TabFocus) || !c->isVisibleTo(window) || !c->isEnabled() || c->focusProxy() ||
        qobject_cast<QTabBar*>(c))
      continue;
    c->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Focus that ended up elsewhere says nothing about this control, so it is passed over and not
    // counted as a fault.
    if (QApplication::focusWidget() != c) continue;
    const QString at = window->objectName() + u' ' + c->objectName() + u' ' + c->metaObject()->className() + u':';
    QLabel* m = mark->label();
    if (!m || !m->isVisible()) {
      faults << at + QStringLiteral(" no mark shown");
      continue;
    }
    // Geometry is relative to the parent widget, so the comparisons below hold as long as the mark
    // and the control share one parent.
    const QRect g = m->geometry();
    // QRect::right() is left + width - 1. A mark at x 10 and 8 wide ends at 17: a control starting
    // at 18 passes, one at 17 is a fault.
    if (g.right() >= c->geometry().left()) faults << at + QStringLiteral(" the mark is not on its left");
    if (g.left() < 0) faults << at + QStringLiteral(" the mark is outside its group");
    for (QObject* o : c->parentWidget()->children()) {
      auto* s = qobject_cast<QWidget*>(o);
      if (!s || s == c || s == m || s->isWindow() || !s->isVisibleTo(window)) continue;
      // A label without text has nothing to cover, so it does not count as a prompt.
      const bool prompt = qobject_cast<QLabel*>(s) && !qobject_cast<QLabel*>(s)->text().isEmpty();
      const bool control = qobject_cast<QAbstractButton*>(s) || qobject_cast<QLineEdit*>(s) ||
                           qobject_cast<QComboBox*>(s);
      if ((prompt || control) && s->geometry().intersects(g))
        faults << at + QStringLiteral(" the mark stands on ") + s->objectName() + u' ' + s->metaObject()->className();
    }
  }
  return faults;
}

class FocusMarkPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    registerForms();
    ws = folder.workspace();
  }
  test::TestFolder folder;
  // Declared after folder, so it is destroyed before the folder it came from.
  std::unique_ptr<Workspace> ws;
};

TEST_F(FocusMarkPlaces, InEveryFormAndList) {
  for (const ProgramWindow& w : programWindows()) {
    if (w.form) {
      std::unique_ptr<FormWindow> f(makeForm(w.form(), *ws, Request::Insert));
      ASSERT_NE(f, nullptr);
      // Comparing the joined text with "" prints every fault of the window on failure, and EXPECT
      // lets the loop go on to the next one.
      EXPECT_EQ(markFaults(f.get()).join(u'\n').toStdString(), "");
      f->cancel();
    }
    if (w.list) {
      for (Request r : {Request::None, Request::Select}) {
        ListWindow l(*ws, w.list(), r);
        EXPECT_EQ(markFaults(&l).join(u'\n').toStdString(), "");
      }
    }
  }
}

TEST_F(FocusMarkPlaces, InTheMonthPromptAndTheImportWindows) {
  PidoMes p(*ws);
  EXPECT_EQ(markFaults(&p).join(u'\n').toStdString(), "");
  Importar i(folder.workspace());
  EXPECT_EQ(markFaults(&i).join(u'\n').toStdString(), "");
  ImportarPlanilla ip(folder.workspace());
  EXPECT_EQ(markFaults(&ip).join(u'\n').toStdString(), "");
}

}  // namespace
}  // namespace vt
