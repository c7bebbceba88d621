#pragma once

#include <memory>
#include <vector>

#include "desk/Window.h"
#include "export/ExportSource.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

class OutcomeTable;
class Workspace;

// "Declarar Mes": the month (mm/yyyy, as the month prompt takes it) and the
// folder of payroll files (typed, or chosen with its look-up button);
// "&Revisar" checks every file and shows the table without storing
// anything, "&Generar" (after a question) stores each file's lines in its
// declaration and generates its file, with a progress window over the
// declarations. The table then lists each declaration with its lines,
// totals and outcome, the companies of the month before without a file and
// the files ignored; Enter on a row shows its messages, "E&xportar" exports
// the table as every list exports, "&Abrir Carpeta" opens the folder the
// declaration files are written to. The window stays open until "&Salir".
class DeclararMes : public Window {
  Q_OBJECT
 public:
  // The window works on `ws`, which it owns from then on.
  explicit DeclararMes(std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~DeclararMes() override;

  Workspace& workspace() { return *m_ws; }
  OutcomeTable* table() const { return m_table; }

  void chooseFolder();
  // "&Revisar" (check) and "&Generar".
  void run(bool check);
  void exportTable();
  void openFolder();

 private:
  std::unique_ptr<Workspace> m_ws;
  QLineEdit* m_mes = nullptr;
  QLineEdit* m_carpeta = nullptr;
  QPushButton* m_revisar = nullptr;
  QPushButton* m_generar = nullptr;
  QPushButton* m_exportar = nullptr;
  QLabel* m_summary = nullptr;
  OutcomeTable* m_table = nullptr;
  std::vector<QStringList> m_messages;  // of each row of the table
  ExportMemory m_evo;
  bool m_running = false;
};

}  // namespace vt
