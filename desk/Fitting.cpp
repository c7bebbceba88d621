/*
 * Keeps a window usable on a screen or in a frame smaller than its design. A host passes its
 * window and the free room to fitted(), which wraps the window in a FitScroll when it is too
 * large; fittedSize() and placeInside() then give the host its size and place. Frame sizes may be
 * guesses at first, so refitWhenFramed() repeats the fit once the real frame is known.
 */
#include "desk/Fitting.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "desk/DialogUnits.h"
#include "desk/Window.h"

namespace vt {
namespace {

// Zero until the desktop has framed the window, since both geometries are then equal; callers read
// zero as "not known yet".
QSize frameOf(const QWidget* w) { return w->frameGeometry().size() - w->size(); }

}  // namespace

QSize desktopFrame(const QWidget* w) {
  if (!w) return {};
  const QSize own = frameOf(w);
  if (w->isVisible() && !own.isNull()) return own;
  // The same desktop frames every window of the program alike: the
  // parent's frame, else that of any shown framed window.
  if (const QWidget* p = w->parentWidget() ? w->parentWidget()->window() : nullptr;
      p && p->isVisible() && !frameOf(p).isNull())
    return frameOf(p);
  for (const QWidget* t : QApplication::topLevelWidgets())
    if (t != w && t->isVisible() && !frameOf(t).isNull()) return frameOf(t);
  return {};
}

// Without a screen the rectangle is invalid; runModal tests for that and leaves the window
// unwrapped.
QRect workingArea(const QWidget* near) {
  const QScreen* s = near ? near->screen() : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

QRect placeInside(QRect area, QSize frame, QSize wanted, Down down) {
  // A 1200x400 window in a 1000x700 area with a 10x30 frame gets 990x400 inside, at x offset 0
  // and, centred, y offset 135. The lower bound of zero matters when the frame alone exceeds the
  // area.
  const QSize inside = wanted.boundedTo(area.size() - frame).expandedTo(QSize(0, 0));
  const QSize whole = inside + frame;
  const int x = area.left() + std::max(0, (area.width() - whole.width()) / 2);
  const int y = area.top() + (down == Down::Top ? 0 : std::max(0, (area.height() - whole.height()) / 2));
  return QRect(QPoint(x, y), inside);
}

namespace {

class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget* w, std::function<void()> fit) : QObject(w), m_w(w), m_fit(std::move(fit)) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    const auto t = e->type();
    if ((t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize) && m_w->isVisible() && !m_fitting) {
      const QSize frame = frameOf(m_w);
      if (frame != m_frame) {
        m_frame = frame;
        // The fit moves and resizes this same widget, which sends new events here; the flag stops
        // it from calling itself again.
        m_fitting = true;
        m_fit();
        m_fitting = false;
      }
    }
    return false;
  }

 private:
  QWidget* m_w;
  std::function<void()> m_fit;
  // No real frame has this size, so the first event seen while visible runs the fit even when the
  // frame is zero.
  QSize m_frame{-1, -1};
  bool m_fitting = false;
};

}  // namespace

// The watch is a child of `w` and dies with it, so whatever `fit` captures must stay valid as long
// as `w` gets events.
void refitWhenFramed(QWidget* w, std::function<void()> fit) { new FrameWatch(w, std::move(fit)); }

FitScroll::FitScroll(Window* w) {
  setObjectName(QStringLiteral("Fitted"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(true);
  setWidget(w);
  // The host shows the window's title and icon.
  setWindowTitle(w->windowTitle());
  setWindowIcon(w->windowIcon());
  connect(w, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { reveal(now); });
}

Window* FitScroll::held() const { return qobject_cast<Window*>(widget()); }

void FitScroll::reveal(QWidget* control) {
  Window* w = held();
  if (!control || !w || !w->isAncestorOf(control)) return;
  // The whole control, with its focus mark 8 dialog units to its left (not
  // only its text cursor, as the scroll area would do by itself); its
  // top-left part when it is larger than the area.
  const DialogUnits du = DialogUnits::of(control->font());
  const QRect r = QRect(control->mapTo(w, QPoint(0, 0)), control->size()).adjusted(-du.px(14), -du.py(4), du.px(4), du.py(4));
  // The scrolled window sits at a negative position: scrolled down by 120, its y is -120 and the
  // view starts at 120.
  const QRect seen(-w->pos(), viewport()->size());
  const auto bring = [](QScrollBar* bar, int from, int to, int seenFrom, int seenTo, int length) {
    if (to - from > length || from < seenFrom) bar->setValue(from);
    else if (to > seenTo) bar->setValue(to - length + 1);
  };
  bring(horizontalScrollBar(), r.left(), r.right(), seen.left(), seen.right(), seen.width());
  bring(verticalScrollBar(), r.top(), r.bottom(), seen.top(), seen.bottom(), seen.height());
}

void FitScroll::keyPressEvent(QKeyEvent* e) { e->ignore(); }

QWidget* fitted(Window* w, QSize room) {
  const QSize need = w->minimumSize().expandedTo(w->minimumSizeHint());
  if (need.width() <= room.width() && need.height() <= room.height()) return w;
  return new FitScroll(w);
}

QSize FitScroll::fittedSize(QSize frame, QSize room) const {
  // The window's size with the host's frame, and a scroll bar along each
  // side that does not fit.
  const Window* w = held();
  QSize want = w->size().expandedTo(w->minimumSize()) + frame;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // With a bar of 16, 800x600 in a room of 1000x500 becomes 816x500. Width goes first, so the
  // height test counts the horizontal bar.
  if (want.width() > room.width()) want.rheight() += bar;
  if (want.height() > room.height()) want.rwidth() += bar;
  return want.boundedTo(room);
}

Window* heldWindow(QWidget* held) {
  if (auto* s = qobject_cast<FitScroll*>(held)) return s->held();
  return qobject_cast<Window*>(held);
}

Window* heldWindow(const QMdiSubWindow* sub) { return sub ? heldWindow(sub->widget()) : nullptr; }

}  // namespace vt
