#pragma once

#include <memory>

#include "desk/Window.h"

class QLineEdit;
class QPushButton;

namespace vt {

class Workspace;

// "Copia de Seguridad": where the backup of the whole data set goes (the
// backups folder's next "VANTU-AAAAMMDD-HHMMSS.zip", typed over or chosen
// with the file dialog), and the backup itself with its progress. The
// window stays open for another backup until "Salir".
class CopiaSeguridad : public Window {
  Q_OBJECT
 public:
  // The window works on `ws`, which it owns from then on.
  explicit CopiaSeguridad(std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~CopiaSeguridad() override;

  // The look-up button: the file dialog for the archive to write.
  void chooseFile();
  // "Guardar": makes the backup into the archive named, with a progress
  // window, and tells where it went or why it could not be made.
  void runBackup();

 private:
  void propose();

  std::unique_ptr<Workspace> m_ws;
  QLineEdit* m_archivo = nullptr;
  QPushButton* m_save = nullptr;
  QString m_proposed;
  bool m_running = false;
};

}  // namespace vt
