#include "desk/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QTabBar>

namespace vt {

Window::Window(QWidget* parent) : QWidget(parent) {}

void Window::finish(Response r) {
  if (m_finished) return;
  m_finished = true;
  m_response = r;
  emit finished(r);
  // The host closes its frame (sub-window or dialog) on finished(); a window
  // shown on its own is closed here.
  if (!parentWidget()) close();
}

bool Window::isModalHosted() const {
  for (const QWidget* p = this; p; p = p->parentWidget()) {
    if (auto* w = qobject_cast<const Window*>(p); w && w->m_modal) return true;
  }
  return false;
}

void Window::setDesignedSize(QSize size) {
  setMinimumSize(size);
  resize(size.expandedTo(this->size()));
}

void Window::focusFirstControl() {
  // The first control that takes typing; in a window where every entry is
  // read-only (a record opened to be viewed, a key shown in change mode),
  // the first control at all.
  for (const bool editableOnly : {true, false}) {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
      // A control that hands its focus on (a tab sheet to its header) is
      // judged by where the focus would go.
      QWidget* t = w;
      while (t->focusProxy()) t = t->focusProxy();
      if (!isAncestorOf(t) || !(t->focusPolicy() & Qt::TabFocus) || !t->isEnabled() || !t->isVisibleTo(this))
        continue;
      // Nor onto a header's own scroll arrows, shown while it is laid out.
      if (qobject_cast<QTabBar*>(t) || qobject_cast<QTabBar*>(t->parentWidget())) continue;
      if (auto* e = qobject_cast<QLineEdit*>(t); editableOnly && e && e->isReadOnly()) continue;
      t->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  setFocus();
}

void Window::setDefaultButton(QPushButton* b) {
  if (m_default) m_default->setDefault(false);
  m_default = b;
  if (b) b->setDefault(true);
}

void Window::keyPressEvent(QKeyEvent* e) {
  const auto mods = e->modifiers() & ~Qt::KeypadModifier;
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    auto* b = qobject_cast<QPushButton*>(focusWidget());
    if (b && isAncestorOf(b) && b->isEnabled() && b->isVisible()) {
      b->click();
      return;
    }
    if (m_default && m_default->isEnabled() && m_default->isVisible()) {
      m_default->click();
      return;
    }
  }
  if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    bool inner = false;
    for (QWidget* p = parentWidget(); p && !inner; p = p->parentWidget()) inner = qobject_cast<Window*>(p);
    if (!inner) {
      close();
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

void Window::closeEvent(QCloseEvent* e) {
  if (!m_finished) finish(Response::Cancelled);
  e->accept();
}

}  // namespace vt
