/*
 * Keeps one button of a group reachable by Tab and turns plain arrow keys into moves within the
 * group. One filter, owned by the group, watches the buttons present when makeOptionGroup runs. An
 * arrow clicks the next usable button, the resulting toggle moves the tab stop, and a button that
 * is enabled, disabled or loses focus has the stop worked out again.
 */
#include "desk/OptionGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>

namespace vt {
namespace {

// One tab stop per group: the checked button, else the first enabled one.
void placeTabStop(QButtonGroup* g) {
  const auto buttons = g->buttons();
  QAbstractButton* stop = g->checkedButton();
  if (!stop || !stop->isEnabled()) {
    stop = nullptr;
    for (QAbstractButton* b : buttons)
      if (b->isEnabled()) {
        stop = b;
        break;
      }
  }
  for (QAbstractButton* b : buttons) {
    const Qt::FocusPolicy p = b == stop ? Qt::StrongFocus : Qt::ClickFocus;
    if (b->focusPolicy() != p) b->setFocusPolicy(p);
  }
}

class OptionKeys : public QObject {
 public:
  explicit OptionKeys(QButtonGroup* g) : QObject(g), m_group(g) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    auto* b = qobject_cast<QAbstractButton*>(o);
    if (!b) return false;
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      // Arrows on the number pad carry the keypad modifier and must still count as plain ones.
      const auto mods = k->modifiers() & ~Qt::KeypadModifier;
      int step = 0;
      if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Right) step = 1;
      if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Left) step = -1;
      if (step == 0 || mods != Qt::NoModifier) return false;
      const auto buttons = m_group->buttons();
      const int n = int(buttons.size());
      const int at = int(buttons.indexOf(b));
      if (at < 0) return false;
      for (int i = 1; i <= n; ++i) {
        // Adding n keeps the index from going negative: Up on button 0 of 3 gives (-1 + 3) % 3 =
        // 2. At i == n the search is back at the starting button.
        QAbstractButton* next = buttons[((at + step * i) % n + n) % n];
        if (!next->isEnabled() || next->isHidden()) continue;
        next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // A click, as the mouse gives, so the form reacts to the choice.
        if (!next->isChecked()) next->click();
        break;
      }
      // Taken even when nothing moved, so the button's own arrow handling does not run as well.
      return true;
    }
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FocusOut) placeTabStop(m_group);
    return false;
  }

 private:
  QButtonGroup* m_group;
};

}  // namespace

void makeOptionGroup(QButtonGroup* group) {
  auto* keys = new OptionKeys(group);
  for (QAbstractButton* b : group->buttons()) b->installEventFilter(keys);
  QObject::connect(group, &QButtonGroup::buttonToggled, group, [group](QAbstractButton*, bool) { placeTabStop(group); });
  placeTabStop(group);
}

}  // namespace vt
