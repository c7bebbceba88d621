#include "app/EditActions.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace vt {
namespace {

bool toMenu(Qt::FocusReason r) { return r == Qt::MenuBarFocusReason || r == Qt::PopupFocusReason; }

bool isMenu(QWidget* w) { return qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w); }

}  // namespace

EditActions::EditActions(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool EditActions::eventFilter(QObject* o, QEvent* e) {
  // Seen before the entry handles its focus-out, so before it deselects.
  if (e->type() == QEvent::FocusOut) {
    auto* f = static_cast<QFocusEvent*>(e);
    // Going to the menu bar and on to its menu, an entry may lose the focus
    // twice; what it had is what it had the first time.
    auto* entry = qobject_cast<QLineEdit*>(o);
    if (entry && toMenu(f->reason()) && (entry != m_entry || m_back)) {
      m_entry = entry;
      m_back = false;
      m_start = entry->selectionStart();
      m_length = entry->selectedText().size();
      m_caret = entry->cursorPosition();
    }
  } else if (e->type() == QEvent::FocusIn) {
    // Another control taken by the user ends what was kept.
    auto* f = static_cast<QFocusEvent*>(e);
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w == m_entry) m_back = true;
    else if (w && !isMenu(w) && !toMenu(f->reason())) m_entry = nullptr;
  }
  return QObject::eventFilter(o, e);
}

void EditActions::run(const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  if (m_entry && (!focus || focus == m_entry || isMenu(focus))) {
    QLineEdit* entry = m_entry;
    m_entry = nullptr;
    entry->setFocus(Qt::PopupFocusReason);
    if (m_start < 0 || m_length == 0) entry->setCursorPosition(m_caret);
    else if (m_caret == m_start) entry->setSelection(m_start + m_length, -m_length);  // selected leftwards
    else entry->setSelection(m_start, m_length);
    QMetaObject::invokeMethod(entry, slot);
    return;
  }
  // Whatever kind of entry has the focus, when it has the action.
  const QByteArray signature = QByteArray(slot) + "()";
  if (focus && focus->metaObject()->indexOfMethod(signature.constData()) >= 0) QMetaObject::invokeMethod(focus, slot);
}

}  // namespace vt
