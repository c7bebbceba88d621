#pragma once

#include <memory>

#include "desk/Window.h"

class QLineEdit;
class QPushButton;

namespace vt {

class Workspace;

// "Importar Planilla": the company, month and contracting company of a
// declaration and the path of a payroll file (CSV), typed or chosen with
// the file dialog; "Agregar Líneas" adds the file's rows to that
// declaration. A missing declaration is offered to be created with them;
// for one that holds lines it asks "La declaración ya tiene N líneas." with
// "&Reemplazar", "&Agregar" and "&Cancelar". The window stays open for
// further files until "Salir".
class ImportarPlanilla : public Window {
  Q_OBJECT
 public:
  // The window works on `ws`, which it owns from then on.
  explicit ImportarPlanilla(std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~ImportarPlanilla() override;

  Workspace& workspace() { return *m_ws; }

  // The look-up button: the file dialog (CSV files); cancelling it keeps
  // the path as it was.
  void chooseFile();
  // "Agregar Líneas": checks the entries and adds the file's rows.
  void runAdd();

 private:
  std::unique_ptr<Workspace> m_ws;
  QLineEdit* m_bps = nullptr;
  QLineEdit* m_mes = nullptr;
  QLineEdit* m_bpssub = nullptr;
  QLineEdit* m_archivo = nullptr;
  QPushButton* m_add = nullptr;
  bool m_running = false;
};

}  // namespace vt
