#include "listform/Halt.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "desk/Hosting.h"

namespace vt {
namespace {

HaltHandler& handler() {
  static HaltHandler h;
  return h;
}

void endProgram(const QString& text) {
  // The frame's closing must not end the program with success first.
  QApplication::setQuitOnLastWindowClosed(false);
  closeProgramWindows();
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  QCoreApplication::exit(1);
}

}  // namespace

void setHaltHandler(HaltHandler h) { handler() = std::move(h); }

void haltProgram(const QString& text) {
  if (handler()) {
    handler()(text);
    return;
  }
  QTimer::singleShot(0, qApp, [text] { endProgram(text); });
}

void closeProgramWindows() {
  if (QMdiArea* area = frameArea()) {
    const auto subs = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      QPointer<QMdiSubWindow> s(*it);
      if (s) s->close();
    }
  }
  // Windows of their own (modal hosts, windows opened without a frame),
  // then the frame.
  QList<QPointer<QWidget>> own, frames;
  for (QWidget* w : QApplication::topLevelWidgets()) (qobject_cast<QMainWindow*>(w) ? frames : own).append(w);
  for (const QPointer<QWidget>& w : own)
    if (w && w->isVisible()) w->close();
  for (const QPointer<QWidget>& w : frames)
    if (w) w->close();
}

}  // namespace vt
