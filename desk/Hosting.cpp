#include "desk/Hosting.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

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
  if (g_area) {
    QMdiSubWindow* sub = g_area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    sub->setWindowIcon(w->windowIcon());
    sub->setMinimumSize(sub->sizeHint().expandedTo(w->minimumSize()));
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
  layout->addWidget(w);
  // Wide enough for its title on a desktop's title bar ("Ingrese Mes a
  // Crear" over a small prompt): the title in bold, and the bar's buttons.
  QFont bold = dialog.font();
  bold.setBold(true);
  const int titled = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 160;
  dialog.setMinimumSize(w->minimumSize().expandedTo(QSize(titled, 0)));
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
