// Windows larger than the room they open in (a small screen): they open
// with their top-left corner in sight, fit their host, and the part that
// does not fit comes into view as the focus moves there.
#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "desk/Fitting.h"
#include "desk/Hosting.h"
#include "tests/support/GuiScript.h"
#include "tests/support/TestFrame.h"

namespace vt {
namespace {

// A window of `cols` x `rows` entries, 160 x 40 pixels apart, designed at
// the size they take.
struct Grid {
  Window* w = new Window;
  std::vector<QLineEdit*> entries;
  Grid(int cols, int rows) {
    auto* g = new QGridLayout(w);
    g->setHorizontalSpacing(40);
    g->setVerticalSpacing(16);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        auto* e = new QLineEdit(w);
        e->setObjectName(QStringLiteral("E%1_%2").arg(r).arg(c));
        e->setFixedSize(120, 24);
        g->addWidget(e, r, c);
        entries.push_back(e);
      }
    w->setDesignedSize(g->minimumSize());
  }
};

class WindowFitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.show()); }
  QMdiSubWindow* sub() const { return area->subWindowList().isEmpty() ? nullptr : area->subWindowList().last(); }

  test::TestFrame host{640, 480};
  QMdiArea* area = host.area;
};

TEST_F(WindowFitTest, AWindowThatFitsOpensAsDesignedAndOneTooLargeFitsTheAreaWithItsCornerInSight) {
  Grid small(2, 3);
  openChild(small.w, nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(sub());
  EXPECT_EQ(sub()->widget(), small.w) << "a window that fits keeps its own host";
  EXPECT_EQ(heldWindow(sub()), small.w);
  const QSize designed = small.w->minimumSize();
  EXPECT_EQ(small.w->size(), designed);
  small.w->finish(Response::Cancelled);
  QApplication::processEvents();

  Grid big(8, 16);  // about 1280 x 640 pixels, in a 640 x 480 frame
  openChild(big.w, nullptr);
  // Shown and laid out at once, when its first control takes the focus.
  EXPECT_TRUE(big.w->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), big.entries.front());
  EXPECT_GT(big.entries[1]->x(), big.entries[0]->x());
  QApplication::processEvents();
  ASSERT_TRUE(sub());
  const QRect room = area->viewport()->rect();
  EXPECT_TRUE(room.contains(sub()->geometry())) << "sub-window " << sub()->geometry().x() << ","
                                                << sub()->geometry().y() << " " << sub()->width() << "x"
                                                << sub()->height();
  EXPECT_EQ(heldWindow(sub()), big.w);
  EXPECT_TRUE(qobject_cast<FitScroll*>(sub()->widget()));
  EXPECT_EQ(big.w->size(), big.w->minimumSize()) << "the layout stays as designed";
  // The first control has the focus and is in sight, the last one is not.
  EXPECT_EQ(QApplication::focusWidget(), big.entries.front());
  EXPECT_TRUE(test::inSight(big.entries.front()));
  EXPECT_FALSE(test::inSight(big.entries.back()));
}

TEST_F(WindowFitTest, TabAndBacktabBringEachFocusedControlIntoSight) {
  Grid big(8, 16);
  openChild(big.w, nullptr);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), big.entries.front());
  for (size_t i = 1; i < big.entries.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), big.entries[i]);
    ASSERT_TRUE(test::inSight(big.entries[i])) << "entry " << i;
  }
  for (size_t i = big.entries.size() - 1; i-- > 0;) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), big.entries[i]);
    ASSERT_TRUE(test::inSight(big.entries[i])) << "entry " << i;
  }
  // A focus set by the program (a refused value sends it back) too.
  big.entries.back()->setFocus();
  EXPECT_TRUE(test::inSight(big.entries.back()));
}

TEST_F(WindowFitTest, AModalWindowLargerThanTheScreenFitsItsWorkingArea) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  Grid big(screen.width() / 160 + 2, screen.height() / 40 + 2);
  QRect shown;
  bool firstInSight = false, lastInSight = true;
  test::whenModal([&](QWidget* dialog) {
    shown = dialog->frameGeometry();
    firstInSight = QApplication::focusWidget() == big.entries.front() && test::inSight(big.entries.front());
    big.entries.back()->setFocus();
    lastInSight = test::inSight(big.entries.back());
    big.w->finish(Response::Completed);
  });
  EXPECT_EQ(runModal(big.w), Response::Completed);
  EXPECT_TRUE(screen.contains(shown)) << shown.width() << "x" << shown.height() << " at " << shown.x() << ","
                                      << shown.y();
  EXPECT_TRUE(firstInSight);
  EXPECT_TRUE(lastInSight);
}

// A top-level window in a 1024 x 768 working area, with the frame a window
// manager draws (openbox: 1 pixel on each side, a title bar of 20 and a
// grip of 5 below) or none: the whole window, frame included, stays inside.
TEST(PlaceInside, TheWholeFramedWindowStandsInsideTheArea) {
  const QRect area(0, 0, 1024, 768);
  struct Case {
    QSize frame, wanted;
    Down down;
    QRect expected;  // frame's top-left, inside's size
  } cases[] = {
      {{2, 25}, {1024, 768}, Down::Top, {0, 0, 1022, 743}},     // the preview: as tall as the area
      {{0, 0}, {1024, 768}, Down::Top, {0, 0, 1024, 768}},      // no window manager
      {{2, 25}, {600, 768}, Down::Top, {211, 0, 600, 743}},     // narrower: centred across
      {{2, 25}, {1300, 400}, Down::Centred, {0, 171, 1022, 400}},  // wider: as wide as the area
      {{2, 25}, {300, 200}, Down::Centred, {361, 271, 300, 200}},
  };
  for (const Case& c : cases) {
    const QRect at = placeInside(area, c.frame, c.wanted, c.down);
    EXPECT_EQ(at, c.expected) << c.wanted.width() << "x" << c.wanted.height();
    EXPECT_TRUE(area.contains(QRect(at.topLeft(), at.size() + c.frame)));
  }
  // A working area that does not start at the screen's corner (a panel).
  EXPECT_EQ(placeInside(QRect(0, 30, 1024, 738), {2, 25}, {1024, 738}, Down::Top), QRect(0, 30, 1022, 713));
}

}  // namespace
}  // namespace vt
