#pragma once

#include <cstdint>

#include "desk/Window.h"

class QLineEdit;
class QPushButton;

namespace vt {

class Workspace;

// The month a declaration is copied to: one value for the whole program, a
// month's day number, 0 (no month) when the program starts. The month
// prompt edits it and it keeps the last month entered.
extern int32_t G_MES;

// "Ingrese Mes a Crear": the prompt "Mes a Crear :" over one entry of G_MES
// as mm/yyyy, showing the month entered last, and "Siguiente", which takes
// the entry into G_MES and closes the window. Text that is not a month is
// refused with a message: G_MES keeps its month and the focus goes back to
// the entry. An empty entry is no month (0). The close box and Esc act as
// "Siguiente"; there is no cancel (the question that follows the prompt
// can be answered No).
class PidoMes : public Window {
  Q_OBJECT
 public:
  explicit PidoMes(Workspace& ws, QWidget* parent = nullptr);

  QLineEdit* entry() const { return m_entry; }
  // "Siguiente": true when the entry was taken and the window ends.
  bool siguiente();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  Workspace& m_ws;
  QLineEdit* m_entry = nullptr;
  QPushButton* m_next = nullptr;
};

// Opens the month prompt application-modal on `ws` and returns once it is
// closed, with G_MES holding the month.
void pidoMes(Workspace& ws);

}  // namespace vt
