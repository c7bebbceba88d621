// The page preview shows the page: its ink, in the part of the page in view
// when the preview opens.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

#include "desk/PagePreview.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

// Pages drawn as the printed lists draw them: text and a rule with the
// painter's own pen, near the top left corner.
class PlainPages : public PageSet {
 public:
  explicit PlainPages(QSizeF inches) : m_inches(inches) {}
  int pageCount() const override { return 1; }
  QSizeF pageSizeInches() const override { return m_inches; }
  void drawPage(int, QPainter& p) const override {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(160);
    p.setFont(f);
    p.drawText(QRect(500, 500, 6000, 400), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Empresas"));
    p.drawLine(500, 1000, 6000, 1000);
    p.drawRect(500, 1200, 3000, 600);
  }

 private:
  QSizeF m_inches;
};

// Dark pixels of the page view inside the part the scroll area shows.
int inkInView(QDialog& d) {
  auto* scroll = d.findChild<QScrollArea*>(QStringLiteral("SCROLL"));
  auto* view = d.findChild<QWidget*>(QStringLiteral("PAGEVIEW"));
  if (!scroll || !view) return -1;
  const QRect shown = QRect(view->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size()) & view->rect();
  const QImage img = view->grab().toImage();
  int ink = 0;
  for (int y = shown.top(); y <= shown.bottom(); ++y)
    for (int x = shown.left(); x <= shown.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++ink;
  return ink;
}

TEST(PagePreviewInk, TheOpenedPreviewShowsThePagesInk) {
  for (QSizeF inches : {QSizeF(11.69, 8.27), QSizeF(8.5, 11), QSizeF(4, 3)}) {
    SCOPED_TRACE(testing::Message() << inches.width() << "x" << inches.height());
    PlainPages pages(inches);
    int ink = -1;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(vt::topDialog());
      ASSERT_NE(d, nullptr);
      ink = inkInView(*d);
      d->reject();
    });
    showPagePreview(pages, QStringLiteral("Empresas"), nullptr);
    EXPECT_GT(ink, 100);
  }
}

}  // namespace
}  // namespace vt
