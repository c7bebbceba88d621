#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "desk/OpenerModal.h"

namespace vt::test {

// Runs `step` on the next dialog that opens (after the one up now), from
// inside its event loop: the way a test drives a look-up or form while the
// code that opened it waits.
inline void whenModal(std::function<void(QWidget*)> step) {
  // Watched, so that a window opened where a closed one stood in memory
  // still counts as new.
  QPointer<QWidget> before = vt::topDialog();
  auto* timer = new QTimer;
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(timer, &QTimer::timeout, [timer, before, step, started] {
    QWidget* now = vt::topDialog();
    if (now && now != before && now->isVisible()) {
      timer->stop();
      timer->deleteLater();
      step(now);
    } else if (started->elapsed() > 10000) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal window opened";
    }
  });
  timer->start(5);
}

// Runs `step` once the modal window named `name` is up, however many other
// windows come and go before it.
inline void whenShown(const QString& name, std::function<void(QWidget*)> step) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, name, step] {
    QWidget* w = vt::topDialog();
    if (!w || w->objectName() != name || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(w);
  });
  timer->start(5);
}

// How many progress windows are on screen now.
inline int shownProgress() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("Progress") && w->isVisible()) ++n;
  return n;
}

// The top-level window of a class (object name), null when none is shown.
template <class W>
W* shownWindow(const QString& name) {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* x = qobject_cast<W*>(w);
    if (x && x->objectName() == name && x->isVisible()) return x;
  }
  return nullptr;
}

// Whether all of `control` shows on its window: inside each of its
// parents up to the top-level one (a sub-window, a scroll area, the
// frame's area), and not hidden.
inline bool inSight(const QWidget* control) {
  if (!control || !control->isVisible()) return false;
  QRect r = control->rect();
  for (const QWidget* w = control; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
    r.translate(w->pos());
    if (!w->parentWidget()->rect().contains(r)) return false;
  }
  return true;
}

}  // namespace vt::test
