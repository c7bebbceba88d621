/*
 * Shows a set of pages on screen, one at a time, and reports whether the user chose to print; the
 * printing is left to the caller. The dialog holds the zoom choice and the view holds the current
 * page, and buttons, keys and zoom changes come together in go(), which brings the page into
 * range, passes it to the view and updates the label and buttons. The view then draws from the
 * page set in its paint event. Both keep only a reference to that set, so it must outlive the
 * dialog.
 */
#include "desk/PagePreview.h"

#include "desk/Fitting.h"
#include "desk/OpenerModal.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace vt {
namespace {

// One page drawn at the zoom, straight from the page set on every paint:
// the preview keeps no picture of any page.
class PageView : public QWidget {
 public:
  explicit PageView(const PageSet& pages, QWidget* parent) : QWidget(parent), m_pages(pages) {
    setObjectName(QStringLiteral("PAGEVIEW"));
    // Qt does not clear the background under this attribute, so paintEvent must cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Hides QWidget::show() and does not make the widget visible; it sets the page and resizes the
  // view to the page's size in pixels. The range of `page` is checked when painting.
  void show(int page, double zoom) {
    m_page = page;
    m_zoom = zoom;
    const QSizeF in = m_pages.pageSizeInches();
    setFixedSize(int(in.width() * dpi() * zoom), int(in.height() * dpi() * zoom));
    // Two pages at one zoom have the same size, so the resize alone would not bring a repaint.
    update();
  }
  int page() const { return m_page; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The page starts as a printer's does, black ink and no fill, whatever
    // colours the view inherits from the dark area it sits on.
    p.setPen(QPen(Qt::black));
    p.setBrush(Qt::NoBrush);
    // Pages are drawn in thousandths of an inch. At 96 dpi and 150 % the scale is 0.144, so a
    // width of 8500 units covers 1224 pixels, the same width show() gives an 8.5 inch page.
    const double s = dpi() * m_zoom / 1000.0;
    p.scale(s, s);
    // An empty set still leaves page 0 current, and then only the white sheet is painted.
    if (m_page >= 0 && m_page < m_pages.pageCount()) m_pages.drawPage(m_page, p);
  }

 private:
  double dpi() const { return logicalDpiX(); }

  const PageSet& m_pages;
  int m_page = 0;
  double m_zoom = 1;
};

class PreviewDialog : public QDialog {
 public:
  PreviewDialog(const PageSet& pages, const QString& title, QWidget* parent)
      : QDialog(parent), m_pages(pages) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("PAGEPREVIEW"));

    auto* bar = new QHBoxLayout;
    m_first = button(QStringLiteral("FIRST"), QStringLiteral("|<"), bar);
    m_prev = button(QStringLiteral("PREVIOUS"), QStringLiteral("< Anterior"), bar);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("PAGE"));
    m_label->setMinimumWidth(120);
    m_label->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_label);
    m_next = button(QStringLiteral("NEXT"), QStringLiteral("Siguiente >"), bar);
    m_last = button(QStringLiteral("LAST"), QStringLiteral(">|"), bar);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("ZOOM"));
    for (int z : {50, 75, 100, 125, 150, 200, 300}) m_zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    // Starts at 100 %. The index is set before the signal is connected, since go() needs the view,
    // which does not exist yet.
    m_zoom->setCurrentIndex(2);
    bar->addWidget(m_zoom);
    bar->addStretch();
    m_print = button(QStringLiteral("PRINT"), QStringLiteral("&Imprimir"), bar);
    m_close = button(QStringLiteral("CLOSE"), QStringLiteral("&Cerrar"), bar);

    m_view = new PageView(pages, this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SCROLL"));
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setWidget(m_view);

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(scroll, 1);

    connect(m_first, &QPushButton::clicked, this, [this] { go(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { go(m_view->page() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { go(m_view->page() + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { go(m_pages.pageCount() - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { go(m_view->page()); });
    connect(m_print, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_print->setEnabled(pages.pageCount() > 0);
    m_print->setDefault(true);

    // Sizes the view first, because fitTheScreen() takes the window's width from it.
    go(0);
    m_scroll = scroll;
    fitTheScreen();
    // Once the desktop has framed the window, its own frame counts: the
    // whole window, frame included, stands inside the working area.
    refitWhenFramed(this, [this] { fitTheScreen(); });
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_PageDown: go(m_view->page() + 1); return;
      case Qt::Key_PageUp: go(m_view->page() - 1); return;
      case Qt::Key_Home: go(0); return;
      case Qt::Key_End: go(m_pages.pageCount() - 1); return;
      // The index stops at either end of the list. A real change reaches go() through the combo's
      // signal and keeps the current page.
      case Qt::Key_Plus: m_zoom->setCurrentIndex(std::min(m_zoom->currentIndex() + 1, m_zoom->count() - 1)); return;
      case Qt::Key_Minus: m_zoom->setCurrentIndex(std::max(m_zoom->currentIndex() - 1, 0)); return;
      default: QDialog::keyPressEvent(e);
    }
  }

 private:
  QPushButton* button(const QString& name, const QString& text, QHBoxLayout* bar) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Otherwise a navigation button with the focus would become the default and take Enter from
    // the print button.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
  }

  void go(int page) {
    const int n = m_pages.pageCount();
    // Callers may ask for one page too far: with 3 pages, index 3 becomes 2. Without pages the
    // upper bound is held at 0, as std::clamp needs bounds in order, and all four navigation
    // buttons end up disabled.
    page = std::clamp(page, 0, std::max(n - 1, 0));
    m_view->show(page, m_zoom->currentData().toInt() / 100.0);
    m_label->setText(n == 0 ? QStringLiteral("Sin páginas")
                            : QStringLiteral("Página %1 de %2").arg(page + 1).arg(n));
    m_first->setEnabled(page > 0);
    m_prev->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < n);
    m_last->setEnabled(page + 1 < n);
  }

  // As wide as the page at its zoom (and the tool row), no wider than the
  // screen's working area, as tall as that area, frame included; placed
  // inside it.
  void fitTheScreen() {
    const QRect area = workingArea(parentWidget() ? parentWidget() : this);
    if (area.isEmpty()) return;
    // Room for the vertical scroll bar is counted even when it is hidden, so that its appearance
    // does not cover part of the page's width.
    const int chrome = 2 * m_scroll->frameWidth() + m_scroll->verticalScrollBar()->sizeHint().width() +
                       layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const QSize wanted(std::max(m_view->width() + chrome, layout()->minimumSize().width()), area.height());
    const QRect at = placeInside(area, desktopFrame(this), wanted, Down::Top);
    resize(at.size());
    move(at.topLeft());
  }

  const PageSet& m_pages;
  QScrollArea* m_scroll = nullptr;
  PageView* m_view;
  QLabel* m_label;
  QComboBox* m_zoom;
  QPushButton *m_first, *m_prev, *m_next, *m_last, *m_print, *m_close;
};

}  // namespace

bool showPagePreview(const PageSet& pages, const QString& title, QWidget* parent) {
  PreviewDialog dialog(pages, title, parent);
  // Blocks until the dialog ends. Closing it, or hiding it without an answer, gives false.
  return runForOpener(dialog) == QDialog::Accepted;
}

}  // namespace vt
