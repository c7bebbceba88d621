#include "desk/OpenerModal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace vt {
namespace {

// The dialogs waiting for their answer, in the order they were shown.
std::vector<QPointer<QDialog>>& waitingDialogs() {
  static std::vector<QPointer<QDialog>> open;
  return open;
}

// Ends the dialog's loop when the dialog is hidden by the program without
// an answer (QDialog::exec ends then too).
class HideWatch : public QObject {
 public:
  explicit HideWatch(QEventLoop& loop) : m_loop(loop) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide && !e->spontaneous()) m_loop.quit();
    return false;
  }

 private:
  QEventLoop& m_loop;
};

// The control last given the focus back.
QPointer<QWidget>& givenBack() {
  static QPointer<QWidget> w;
  return w;
}

}  // namespace

QWidget* focusedControl() {
  if (QWidget* f = QApplication::focusWidget()) return f;
  QWidget* g = givenBack();
  if (g && g->isVisible() && g->isEnabled() && g->window()->focusWidget() == g) return g;
  return nullptr;
}

void giveFocusBack(QWidget* control) {
  if (!control || !control->isVisible() || !control->isEnabled()) return;
  givenBack() = control;
  control->window()->activateWindow();
  control->setFocus(Qt::OtherFocusReason);
}

QWidget* openerWindow(QWidget* from) {
  if (!from) from = focusedControl();
  if (!from) from = QApplication::activeWindow();
  for (QWidget* p = from; p; p = p->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    if (p->isWindow()) return p;
  }
  return nullptr;
}

int runForOpener(QDialog& dialog, QWidget* from) {
  // The control that has the keyboard now gets it back when the dialog is
  // done: the opener is disabled meanwhile, which takes the focus from it,
  // and a desktop that activates no window would leave the keyboard nowhere.
  QPointer<QWidget> before = focusedControl();
  QPointer<QWidget> opener = openerWindow(from);
  if (opener == &dialog || (opener && dialog.isAncestorOf(opener))) opener = nullptr;
  // Only an opener this call disabled is enabled again: one already
  // waiting for another window stays as it was.
  const bool disabled = opener && opener->isEnabled();
  if (disabled) {
    // The focus leaves the opener first, so that disabling it does not
    // hand the focus (and the activation) to another of the frame's windows.
    for (QWidget* f : {QApplication::focusWidget(), opener->window()->focusWidget()})
      if (f && (f == opener || opener->isAncestorOf(f))) f->clearFocus();
    opener->setEnabled(false);
    // A dialog shown over its opener is the opener's child: it stays usable.
    if (!dialog.isEnabled()) dialog.setEnabled(true);
  }
  dialog.setWindowModality(Qt::NonModal);
  // It is not minimized out of sight while its opener waits for it.
  dialog.setWindowFlags((dialog.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) &
                        ~Qt::WindowMinimizeButtonHint);
  dialog.setResult(0);
  waitingDialogs().push_back(&dialog);
  {
    QEventLoop loop;
    HideWatch watch(loop);
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.installEventFilter(&watch);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
    dialog.removeEventFilter(&watch);
    QObject::disconnect(&dialog, &QDialog::finished, &loop, nullptr);
  }
  auto& open = waitingDialogs();
  open.erase(std::remove_if(open.begin(), open.end(),
                            [&](const QPointer<QDialog>& d) { return !d || d == &dialog; }),
             open.end());
  if (disabled && opener) opener->setEnabled(true);
  if (!QApplication::activeModalWidget()) giveFocusBack(before);
  return dialog.result();
}

QWidget* topDialog() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  const auto& open = waitingDialogs();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (*it && (*it)->isVisible()) return it->data();
  return nullptr;
}

bool dialogsWaiting() {
  return std::any_of(waitingDialogs().begin(), waitingDialogs().end(), [](const QPointer<QDialog>& d) { return bool(d); });
}

}  // namespace vt
