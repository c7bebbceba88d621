#pragma once

#include <memory>

#include "desk/Window.h"

class QLineEdit;
class QPushButton;

namespace vt {

class Workspace;

// "Importar Empresas" and "Importar Trabajadores": the path of a CSV file,
// typed or chosen with the file dialog; "&Importar" loads its companies, or
// its workers and their links, and shows the outcome: the counts, or every
// problem with its line (at most 25 of them, then how many more) when
// nothing was stored. The window stays open for further files until
// "&Salir".
class ImportarArchivo : public Window {
  Q_OBJECT
 public:
  enum class Kind { Empresas, Trabajadores };

  // The window works on `ws`, which it owns from then on.
  ImportarArchivo(Kind kind, std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~ImportarArchivo() override;

  Workspace& workspace() { return *m_ws; }

  // The look-up button: the file dialog (CSV files); cancelling it keeps
  // the path as it was.
  void chooseFile();
  // "&Importar": loads the file and tells the outcome.
  void runImport();

 private:
  Kind m_kind;
  std::unique_ptr<Workspace> m_ws;
  QLineEdit* m_archivo = nullptr;
  QPushButton* m_import = nullptr;
  bool m_running = false;
};

}  // namespace vt
