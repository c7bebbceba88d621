#include "listform/FocusMark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "desk/DialogUnits.h"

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
  // has the focus.
  if (!now->statusTip().isEmpty()) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* frame = qobject_cast<QMainWindow*>(top)) frame->statusBar()->showMessage(now->statusTip());
    }
  }
  const DialogUnits du = DialogUnits::of(now->font());
  m_label->adjustSize();
  const QRect g = now->geometry();
  const int h = m_label->sizeHint().height();
  QRect at(QPoint(g.left() - du.px(8), g.top() + qMin(g.height(), 2 * h) / 2 - h / 2), m_label->size());
  // A button right after an entry on its row (a look-up button) has no
  // room on its left: the mark goes on its right instead. (In a row of
  // buttons the mark keeps its place.)
  const auto taken = [&](const QRect& r, bool entriesOnly) {
    for (QObject* o : host->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && w != now && w != m_label && !w->isWindow() && w->isVisible() && w->focusPolicy() != Qt::NoFocus &&
          !(entriesOnly && qobject_cast<QAbstractButton*>(w)) && w->geometry().intersects(r))
        return true;
    }
    return false;
  };
  if (qobject_cast<QAbstractButton*>(now) && taken(at, true)) {
    const QRect right = at.translated(g.right() + 1 + du.px(2) - at.left(), 0);
    if (!taken(right, false)) at = right;
  }
  m_label->move(at.topLeft());
  m_label->show();
  m_label->raise();
}

}  // namespace vt
