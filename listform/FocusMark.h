#pragma once

#include <QObject>
#include <QPointer>

#include <QLabel>
class QWidget;

namespace vt {

// Marks the control that has the focus inside a window with a grey "»"
// 8 dialog units to its left; the mark follows the focus and leaves the
// control that loses it. Controls keep their own colours, fonts and frames.
// A window leaves 10 dialog units free on the left of every control that
// takes the focus (between a prompt and its entry, an entry and its
// look-up button, two buttons of a row), so the mark stands clear of
// prompts and of the control before.
class FocusMark : public QObject {
  Q_OBJECT
 public:
  explicit FocusMark(QWidget* window);

  // The mark, for tests: visible while a control of the window has the focus.
  QLabel* label() const { return m_label; }

 private:
  void follow(QWidget* now);

  QWidget* m_window;
  QPointer<QLabel> m_label;
};

}  // namespace vt
