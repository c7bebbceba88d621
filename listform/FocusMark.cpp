#include "listform/FocusMark.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "desk/DialogUnits.h"
#include "desk/TouchKeyboard.h"

namespace vt {

FocusMark::FocusMark(QWidget* window) : QObject(window), m_window(window) {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusMark::follow(QWidget* now) {
  if (!now || now == m_window || !m_window->isAncestorOf(now) || !now->parentWidget()) {
    if (m_label) m_label->hide();
    return;
  }
  QWidget* host = now->parentWidget();
  if (!m_label || m_label->parentWidget() != host) {
    delete m_label;
    m_label = new QLabel(QStringLiteral("»"), host);
    m_label->setObjectName(QStringLiteral("FocusMark"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_label->setPalette(p);
  }
  // The control's status text shows in the frame's status bar while it
  // has the focus; a control without one clears the bar, so that no text
  // stays from a window that has closed (a look-up's list).
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* frame = qobject_cast<QMainWindow*>(top)) {
      if (now->statusTip().isEmpty()) frame->statusBar()->clearMessage();
      else frame->statusBar()->showMessage(now->statusTip());
    }
  }
  // On a touch screen an entry that gets the focus offers the on-screen
  // keyboard.
  offerOnScreenKeyboard(now);
  const DialogUnits du = DialogUnits::of(now->font());
  m_label->adjustSize();
  const QRect g = now->geometry();
  const int h = m_label->sizeHint().height();
  // Always on the control's left: the windows leave it room there, clear
  // of prompts and of the control before (see FocusMark.h).
  const QPoint at(g.left() - du.px(8), g.top() + qMin(g.height(), 2 * h) / 2 - h / 2);
  m_label->move(at);
  m_label->show();
  m_label->raise();
}

}  // namespace vt
