/*
 * Filters the events of the whole application to answer Alt with a letter inside the active
 * sub-window before Qt matches it against shortcuts. The key arrives first as a ShortcutOverride,
 * where handled() looks for controls with that mnemonic and act() moves the focus or presses a
 * button. The key is then kept in m_eat, so that the KeyPress following it is swallowed too. A
 * letter found on no usable control passes on untouched.
 */
#include "desk/WindowLetters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <vector>

namespace vt {
namespace {

// The text of a control that can carry a letter, or an empty one.
QString lettered(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->buddy() ? l->text() : QString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

// isVisibleTo() can hold while top itself is hidden, so top is asked as well.
bool usable(QWidget* w, QWidget* top) { return w->isVisibleTo(top) && w->isEnabled() && top->isVisible(); }

// Where the focus goes for the control `w` of the letter.
QWidget* focusOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->buddy();
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    QWidget* first = nullptr;
    for (QAbstractButton* b : g->findChildren<QAbstractButton*>()) {
      if (!b->isVisibleTo(g) || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus) continue;
      if (b->isChecked()) return b;
      if (!first) first = b;
    }
    return first;
  }
  return w;
}

void act(QWidget* w, bool alone) {
  QWidget* target = focusOf(w);
  if (!target) return;
  if (target->focusPolicy() != Qt::NoFocus) target->setFocus(Qt::ShortcutFocusReason);
  target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  auto* b = qobject_cast<QAbstractButton*>(w);
  // animateClick() releases the button a moment later, so its click handler runs after the event
  // filter has returned.
  if (alone && b) b->animateClick();
}

class Letters : public QObject {
 public:
  // As a child of the area, the filter is deleted with it.
  Letters(QMdiArea* area) : QObject(area), m_area(area) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (handled(k)) {
        m_eat = k->key();
        e->accept();
        return true;
      }
    } else if (e->type() == QEvent::KeyPress && m_eat) {
      // The key press that follows the override taken here.
      if (static_cast<QKeyEvent*>(e)->key() == m_eat) {
        m_eat = 0;
        return true;
      }
      m_eat = 0;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool handled(QKeyEvent* k) {
    if (!m_area) return false;
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    // The range is that of the Latin-1 characters, so Alt alone and F10 fall outside it and still
    // reach the menu bar.
    if (mods != Qt::AltModifier || k->key() < Qt::Key_Space || k->key() > Qt::Key_ydiaeresis) return false;
    QWidget* focus = QApplication::focusWidget();
    QMdiSubWindow* sub = m_area->activeSubWindow();
    // With the focus outside the active sub-window, the key is left to Qt.
    if (!focus || !sub || !sub->widget() || !sub->isAncestorOf(focus)) return false;
    QWidget* top = sub->widget();
    const QKeySequence pressed(k->keyCombination());
    std::vector<QWidget*> found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      const QString text = lettered(w);
      if (text.isEmpty() || !usable(w, top)) continue;
      if (QKeySequence::mnemonic(text) == pressed) found.push_back(w);
    }
    if (found.empty()) return false;
    if (found.size() == 1) {
      act(found.front(), true);
      return true;
    }
    // Several controls of the letter: the focus goes to the next one.
    size_t next = 0;
    // With three controls found and the focus on the last, (2 + 1) % 3 leads back to the first;
    // with the focus on none of them, next stays 0.
    for (size_t i = 0; i < found.size(); ++i)
      if (focusOf(found[i]) == focus) next = (i + 1) % found.size();
    act(found[next], false);
    return true;
  }

  QPointer<QMdiArea> m_area;
  int m_eat = 0;
};

}  // namespace

void preferWindowLetters(QMdiArea* area) { qApp->installEventFilter(new Letters(area)); }

}  // namespace vt
