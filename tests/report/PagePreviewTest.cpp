/*
 * Drives the page preview as a user would, by clicks and keys on the real dialog, and checks its
 * label, buttons, size and answer. The preview runs its own event loop, so the steps are queued on
 * a timer first and run inside it. Each set of steps ends with PRINT, CLOSE or Escape, which lets
 * the call return the answer the tests look at. The page sets draw next to nothing and record
 * which indexes were painted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "desk/PagePreview.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

// Pages that note which of them were drawn.
class NotingPages : public PageSet {
 public:
  explicit NotingPages(int n) : m_n(n) {}
  int pageCount() const override { return m_n; }
  QSizeF pageSizeInches() const override { return {11, 8.5}; }
  void drawPage(int index, QPainter& p) const override {
    drawn.insert(index);
    p.drawText(QPointF(1000, 1000), QString::number(index));
  }
  // Mutable because drawPage is const in the interface and still has to record the page.
  mutable std::set<int> drawn;

 private:
  int m_n;
};

// Runs `steps` on the preview once it is shown, then returns its answer.
bool withPreview(const PageSet& pages, std::function<void(QDialog&)> steps) {
  // Queued before the dialog exists: a zero timer fires only when an event loop runs, which here
  // is the preview's. The steps are copied into the lambda.
  QTimer::singleShot(0, [steps] {
    auto* d = qobject_cast<QDialog*>(vt::topDialog());
    ASSERT_NE(nullptr, d);
    steps(*d);
  });
  return showPagePreview(pages, QStringLiteral("Imprime:Declaracion"), nullptr);
}

template <class W>
W* child(QDialog& d, const char* name) {
  W* w = d.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(nullptr, w) << name;
  return w;
}

TEST(PagePreview, pagesThroughZoomsAndAsksToPrint) {
  NotingPages pages(3);
  const bool print = withPreview(pages, [&](QDialog& d) {
    auto* label = child<QLabel>(d, "PAGE");
    auto* view = child<QWidget>(d, "PAGEVIEW");
    EXPECT_EQ("Página 1 de 3", label->text());
    EXPECT_FALSE(child<QPushButton>(d, "PREVIOUS")->isEnabled());
    QTest::mouseClick(child<QPushButton>(d, "NEXT"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(d, "NEXT"), Qt::LeftButton);
    EXPECT_EQ("Página 3 de 3", label->text());
    EXPECT_FALSE(child<QPushButton>(d, "NEXT")->isEnabled());
    view->grab();  // paints the page shown
    // Page indexes start at 0, so "Página 3 de 3" is index 2.
    EXPECT_TRUE(pages.drawn.count(2));
    const int width = view->width();
    auto* zoom = child<QComboBox>(d, "ZOOM");
    // The entry is found by its data, 200, and not by its caption. The width was read before the
    // change, so the two can be compared.
    zoom->setCurrentIndex(zoom->findData(200));
    EXPECT_EQ(2 * width, view->width());
    QTest::keyClick(&d, Qt::Key_Home);
    EXPECT_EQ("Página 1 de 3", label->text());
    QTest::mouseClick(child<QPushButton>(d, "PRINT"), Qt::LeftButton);
  });
  EXPECT_TRUE(print);
}

// Upright pages of 8.27 by 11.69 inches, the declaration's.
class UprightPages : public NotingPages {
 public:
  UprightPages() : NotingPages(2) {}
  QSizeF pageSizeInches() const override { return {8.27, 11.69}; }
};

// The preview opens inside the screen's working area, as wide as its page
// (with the tool row and the scroll bar), and says the title it is given.
TEST(PagePreview, opensInsideTheWorkingAreaAtThePagesWidth) {
  UprightPages pages;
  withPreview(pages, [&](QDialog& d) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(d.frameGeometry())) << d.frameGeometry().width() << "x" << d.frameGeometry().height();
    auto* view = child<QWidget>(d, "PAGEVIEW");
    // The lower bound gives way to the screen when the page is wider than it. With a view of 800
    // on an area of 1920 the dialog must be 800 to 880 wide, or up to its minimum size hint if
    // that is larger.
    EXPECT_GE(d.width(), std::min(view->width(), area.width()));
    EXPECT_LE(d.width(), std::max(view->width() + 80, d.minimumSizeHint().width()));
    EXPECT_EQ(d.windowTitle(), "Imprime:Declaracion");
    QTest::mouseClick(child<QPushButton>(d, "CLOSE"), Qt::LeftButton);
  });
}

TEST(PagePreview, closingDoesNotPrint) {
  NotingPages pages(1);
  EXPECT_FALSE(withPreview(pages, [](QDialog& d) {
    QTest::mouseClick(child<QPushButton>(d, "CLOSE"), Qt::LeftButton);
  }));
  // Escape must give the same answer as the CLOSE button.
  EXPECT_FALSE(withPreview(pages, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }));
}

}  // namespace
}  // namespace vt
