// Where the focus mark is drawn: 8 dialog units left of the focused
// control, whatever control it is, on the control's row; the windows leave
// it that room (tests/windows/FocusMarkPlacesTest.cpp).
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

TEST(FocusMark, StandsEightDialogUnitsLeftOfTheFocusedControl) {
  QWidget window;
  window.resize(500, 200);
  const int dlu10 = DialogUnits::of(window.font()).px(10);
  auto* entry = new QLineEdit(&window);
  entry->setGeometry(100, 20, 120, 22);
  auto* lookup = new QPushButton(QStringLiteral("..."), &window);  // a look-up after the entry
  lookup->setGeometry(220 + dlu10, 20, 24, 22);
  auto* alone = new QPushButton(QStringLiteral("Buscar"), &window);
  alone->setGeometry(100, 80, 80, 22);
  auto* next = new QPushButton(QStringLiteral("Salir"), &window);  // in a row of buttons
  next->setGeometry(180 + dlu10, 80, 80, 22);
  FocusMark mark(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const int dlu8 = DialogUnits::of(window.font()).px(8);

  for (QWidget* focused : {static_cast<QWidget*>(entry), static_cast<QWidget*>(lookup),
                           static_cast<QWidget*>(alone), static_cast<QWidget*>(next)}) {
    SCOPED_TRACE(focused->metaObject()->className() + std::string(" at ") + std::to_string(focused->x()));
    focused->setFocus();
    QApplication::processEvents();
    QLabel* m = mark.label();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->isVisible());
    const QRect g = focused->geometry();
    EXPECT_EQ(m->x(), g.left() - dlu8);
    for (QWidget* other : {static_cast<QWidget*>(entry), static_cast<QWidget*>(lookup), static_cast<QWidget*>(alone),
                           static_cast<QWidget*>(next)})
      EXPECT_FALSE(m->geometry().intersects(other->geometry())) << other->metaObject()->className();
    // On the control's row.
    EXPECT_GE(m->geometry().center().y(), g.top());
    EXPECT_LE(m->geometry().center().y(), g.bottom());
  }
  // It leaves the window with the focus.
  entry->setFocus();
  QApplication::processEvents();
  window.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(mark.label()->isVisible());
}

}  // namespace
}  // namespace vt
