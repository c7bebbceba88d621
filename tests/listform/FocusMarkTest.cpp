// Where the focus mark is drawn: 8 dialog units left of the focused
// control, or on its right when a control stands right before it.
#include "listform/FocusMark.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "desk/DialogUnits.h"

namespace vt {
namespace {

TEST(FocusMark, StaysClearOfTheControlBeforeTheFocusedOne) {
  QWidget window;
  window.resize(500, 200);
  auto* entry = new QLineEdit(&window);
  entry->setGeometry(100, 20, 120, 22);
  auto* lookup = new QPushButton(QStringLiteral("..."), &window);  // right after the entry
  lookup->setGeometry(223, 20, 24, 22);
  auto* alone = new QPushButton(QStringLiteral("Buscar"), &window);  // room on its left
  alone->setGeometry(100, 80, 80, 22);
  auto* next = new QPushButton(QStringLiteral("Salir"), &window);  // in a row of buttons
  next->setGeometry(184, 80, 80, 22);
  FocusMark mark(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const int dlu8 = DialogUnits::of(window.font()).px(8);

  struct Case {
    QWidget* focused;
    bool onTheRight;
  };
  for (const Case& c : {Case{entry, false}, Case{lookup, true}, Case{alone, false}, Case{entry, false}}) {
    SCOPED_TRACE(c.focused->metaObject()->className() + std::string(" at ") + std::to_string(c.focused->x()));
    c.focused->setFocus();
    QApplication::processEvents();
    QLabel* m = mark.label();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->isVisible());
    const QRect g = c.focused->geometry();
    EXPECT_FALSE(m->geometry().intersects(g));
    for (QWidget* other : {static_cast<QWidget*>(entry), static_cast<QWidget*>(lookup), static_cast<QWidget*>(alone),
                           static_cast<QWidget*>(next)})
      EXPECT_FALSE(m->geometry().intersects(other->geometry())) << other->metaObject()->className();
    if (c.onTheRight) {
      EXPECT_GT(m->x(), g.right());
      EXPECT_LE(m->x() - g.right(), dlu8);
    } else {
      EXPECT_EQ(m->x(), g.left() - dlu8);
    }
    // On the control's row.
    EXPECT_GE(m->geometry().center().y(), g.top());
    EXPECT_LE(m->geometry().center().y(), g.bottom());
  }
  // A button after another button keeps the mark on its left.
  next->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(mark.label()->x(), next->x() - dlu8);
}

}  // namespace
}  // namespace vt
