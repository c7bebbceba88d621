#include "Window.h"

#include <QCloseEvent>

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

void Window::closeEvent(QCloseEvent* e) {
  if (!m_finished) finish(Response::Cancelled);
  e->accept();
}

}  // namespace vt
