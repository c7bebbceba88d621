// The frame's menus by keyboard: every menu and entry answers to a letter
// of its own, and the entry the arrows make current stays current however
// the pointer rests over the opened menu.
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "desk/Fitting.h"
#include "tests/app/FrameTest.h"

namespace vt {
namespace {

// The letter of a caption ("Importar &Planilla": 'p'); 0 when it has none.
QChar letterOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

class MenuKeysTest : public test::FrameTest<> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    start();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }
  QString windowsShown() {
    QApplication::processEvents();
    QStringList out;
    for (QMdiSubWindow* s : frame->area()->subWindowList()) out << heldWindow(s)->objectName();
    return out.join(u' ');
  }
};

TEST_F(MenuKeysTest, EveryMenuAndEntryHasALetterOfItsOwn) {
  QString bar;
  for (QAction* m : frame->menuBar()->actions()) {
    const QChar l = letterOf(m->text());
    EXPECT_FALSE(l.isNull()) << m->text().toStdString();
    EXPECT_FALSE(bar.contains(l)) << m->text().toStdString();
    bar += l;
    QString letters;
    for (QAction* a : m->menu()->actions()) {
      if (a->isSeparator()) continue;
      const QChar e = letterOf(a->text());
      EXPECT_FALSE(e.isNull()) << a->text().toStdString();
      EXPECT_FALSE(letters.contains(e)) << a->text().toStdString() << " in " << m->text().toStdString();
      letters += e;
    }
  }
}

// The pointer resting over the opened menu: the desktop sends it motion
// as the menu appears under it, a hand on the mouse trembles. The entry
// the keyboard made current stays, so the arrows count from it.
TEST_F(MenuKeysTest, ThePointerRestingOverAMenuLeavesTheKeyboardsEntryCurrent) {
  QMenu* utiles = frame->findChild<QMenu*>("UTILES");
  ASSERT_NE(utiles, nullptr);
  QTest::keyClick(frame.get(), Qt::Key_U, Qt::AltModifier);
  ASSERT_EQ(QApplication::activePopupWidget(), utiles);
  ASSERT_NE(utiles->activeAction(), nullptr);
  EXPECT_EQ(utiles->activeAction()->objectName(), "UTILESIMPORTAR");
  // Motion over the separator with the pointer where it stands.
  QAction* separator = nullptr;
  for (QAction* a : utiles->actions())
    if (a->isSeparator()) separator = a;
  ASSERT_NE(separator, nullptr);
  const QPoint over = utiles->actionGeometry(separator).center();
  for (int i = 0; i < 10; ++i) {
    QMouseEvent still(QEvent::MouseMove, over, QCursor::pos(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(utiles, &still);
  }
  ASSERT_NE(utiles->activeAction(), nullptr);
  EXPECT_EQ(utiles->activeAction()->objectName(), "UTILESIMPORTAR");
  QTest::keyClick(utiles, Qt::Key_Down);
  QTest::keyClick(utiles, Qt::Key_Return);
  EXPECT_EQ(windowsShown(), "ImportarPlanilla");
}

// A letter chooses its entry at once.
TEST_F(MenuKeysTest, ALetterChoosesItsEntry) {
  QTest::keyClick(frame.get(), Qt::Key_M, Qt::AltModifier);
  QMenu* m = frame->findChild<QMenu*>("MANTENIMIENTO");
  ASSERT_EQ(QApplication::activePopupWidget(), m);
  QTest::keyClick(m, Qt::Key_T);
  EXPECT_EQ(windowsShown(), "BrowseTrabajadores");
}

}  // namespace
}  // namespace vt
