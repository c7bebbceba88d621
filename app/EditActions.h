#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace vt {

// The target of "Edición" -> "Cortar", "Copiar" and "Pegar": the entry that
// had the focus before the menu was opened, with its selection and caret.
// Opening the menu from the keyboard moves the focus to the menu bar, and
// an entry that loses the focus that way drops its selection; this keeps
// what the entry had, gives it back and runs the action there.
class EditActions : public QObject {
  Q_OBJECT
 public:
  explicit EditActions(QObject* parent = nullptr);

  void cut() { run("cut"); }
  void copy() { run("copy"); }
  void paste() { run("paste"); }

 private:
  bool eventFilter(QObject* o, QEvent* e) override;
  void run(const char* slot);

  QPointer<QLineEdit> m_entry;  // the entry left for the menu
  int m_start = -1;           // its selection, or -1 and its caret
  int m_length = 0;
  int m_caret = 0;
  bool m_back = false;  // the entry has had the focus back since
};

}  // namespace vt
