#include "desk/Hosting.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "desk/Fitting.h"
#include "desk/OpenerModal.h"
#include "desk/QtDesk.h"

namespace vt {
namespace {

QPointer<QMdiArea> g_area;

}  // namespace

void setFrameArea(QMdiArea* area) { g_area = area; }
QMdiArea* frameArea() { return g_area; }

void openChild(Window* w, QWidget* opener, std::function<void(Response)> done) {
  // An opener inside a sub-window is disabled with its frame, so that it
  // cannot be closed under the window it waits for.
  for (QWidget* p = opener; p; p = p->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
      opener = sub;
      break;
    }
  }
  QPointer<QWidget> op(opener);
  if (op) op->setEnabled(false);
  QWidget* host = w;
  QMdiSubWindow* sub = nullptr;
  if (g_area) {
    sub = g_area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    sub->setWindowIcon(w->windowIcon());
    // A window larger than the frame's area (a small screen) is held in a
    // scroll area that the sub-window fits; elsewhere it opens as designed.
    // The sub-window's own frame: title bar and borders round its window.
    const QSize hint = w->sizeHint().expandedTo(w->minimumSize());
    const QSize frame = hint.isValid() ? sub->sizeHint() - hint : QSize(0, 0);
    const QSize room = g_area->viewport()->size() - frame;
    if (QWidget* held = g_area->isVisible() ? fitted(w, room) : w; held != w) {
      sub->setWidget(nullptr);
      sub->setWidget(held);
      held->show();
      sub->setMinimumSize(sub->minimumSizeHint().boundedTo(g_area->viewport()->size()));
      sub->resize(static_cast<FitScroll*>(held)->fittedSize(frame, g_area->viewport()->size()));
    } else {
      sub->setMinimumSize(sub->sizeHint().expandedTo(w->minimumSize()));
    }
    host = sub;
  } else {
    w->setAttribute(Qt::WA_DeleteOnClose);
  }
  QObject::connect(w, &Window::finished, host, [op, host, done](Response r) {
    if (op) op->setEnabled(true);
    if (done) done(r);
    host->close();
    if (op) op->activateWindow();
  });
  host->show();
  w->show();
  // Its top-left corner inside the area, and as much of it as fits.
  if (sub) {
    const QSize area = g_area->viewport()->size();
    const QRect g = sub->geometry();
    const QPoint at(std::clamp(g.x(), 0, std::max(0, area.width() - g.width())),
                    std::clamp(g.y(), 0, std::max(0, area.height() - g.height())));
    if (at != g.topLeft()) sub->move(at);
  }
  w->focusFirstControl();
}

Response runModal(Window* w) {
  // The control that had the focus gets it back when the window closes,
  // so the user types on where they were (a look-up opened on leaving an
  // entry hands the focus on to the control the user was going to); without
  // this, a desktop that activates no window leaves the keyboard nowhere.
  QPointer<QWidget> before = focusedControl();
  QDialog dialog(dialogParent());
  dialog.setObjectName(QStringLiteral("ModalHost"));
  dialog.setWindowTitle(w->windowTitle());
  dialog.setWindowIcon(w->windowIcon());
  dialog.setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  w->setModalHosted(true);
  // A window larger than the screen's working area, less the desktop's
  // frame round the dialog, is held in a scroll area that fits it.
  const QRect area = workingArea(dialog.parentWidget());
  const QSize room = area.size() - desktopFrame(&dialog);
  QWidget* held = area.isValid() ? fitted(w, room) : w;
  layout->addWidget(held);
  // Wide enough for its title on a desktop's title bar ("Ingrese Mes a
  // Crear" over a small prompt): the title in bold, and the bar's buttons.
  QFont bold = dialog.font();
  bold.setBold(true);
  const int titled = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 160;
  if (held == w) {
    dialog.setMinimumSize(w->minimumSize().expandedTo(QSize(titled, 0)));
  } else {
    dialog.setMinimumSize(QSize(titled, held->minimumSizeHint().height()).boundedTo(room));
    // Placed inside the working area with the desktop's frame, its title
    // bar on the screen; again once the desktop has told its own frame.
    const auto fit = [&dialog, area, scroll = static_cast<FitScroll*>(held)] {
      const QSize frame = desktopFrame(&dialog);
      const QRect at = placeInside(area, frame, scroll->fittedSize(QSize(0, 0), area.size() - frame), Down::Centred);
      dialog.resize(at.size());
      dialog.move(at.topLeft());
    };
    fit();
    refitWhenFramed(&dialog, fit);
  }
  QObject::connect(w, &Window::finished, &dialog, [&dialog](Response r) {
    dialog.done(r == Response::Completed ? QDialog::Accepted : QDialog::Rejected);
  });
  // The dialog's close box ends the window as its own close would (a form
  // thereby cancels and gives back its record).
  QObject::connect(&dialog, &QDialog::finished, w, [w](int) {
    if (!w->hasFinished()) w->close();
    if (!w->hasFinished()) w->finish(Response::Cancelled);
  });
  QObject::connect(w, &QWidget::windowTitleChanged, &dialog, &QWidget::setWindowTitle);
  w->focusFirstControl();
  // Only the window it was opened from waits; the frame's other windows
  // stay usable meanwhile.
  if (!w->hasFinished()) runForOpener(dialog, before);
  const Response r = w->response();
  delete w;
  giveFocusBack(before);
  return r;
}

void openFrom(Window* opener, Window* w, bool modal, std::function<void(Response)> done) {
  if (modal || (opener && opener->isModalHosted())) {
    const Response r = runModal(w);
    if (done) done(r);
  } else {
    openChild(w, opener, std::move(done));
  }
}

}  // namespace vt
