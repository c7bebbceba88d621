#pragma once

#include <memory>

#include "desk/Window.h"

class QLineEdit;
class QPushButton;

namespace vt {

class Workspace;

// "Importar": the path of a declaration file, typed or chosen with the file
// dialog, and the import of that file into the data files. The window stays
// open for further imports until "Salir".
class Importar : public Window {
  Q_OBJECT
 public:
  // The window works on `ws`, which it owns from then on.
  explicit Importar(std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~Importar() override;

  Workspace& workspace() { return *m_ws; }

  // The look-up button: the file dialog; cancelling it empties the path.
  void chooseFile();
  // "Importar": imports the file named by the path, with a progress window.
  void runImport();

 private:
  std::unique_ptr<Workspace> m_ws;
  QLineEdit* m_archivo = nullptr;
  QPushButton* m_lookup = nullptr;
  QPushButton* m_import = nullptr;
  bool m_running = false;
};

}  // namespace vt
