#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "desk/Window.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace vt {

namespace exchange {
struct ImportRow;
}
class Workspace;

class OutcomeTable;

// "Importar": the path of a declaration file, typed or chosen with the file
// dialog, and the import of that file into the data files. Several files
// (chosen together, or typed each in quotes) or a folder (chosen with its
// own button, or typed) are imported each on its own, oldest month first;
// the table under the buttons then shows each file with its declaration,
// lines and outcome, and Enter on a row shows that file's messages. The
// window stays open for further imports until "Salir".
class Importar : public Window {
  Q_OBJECT
 public:
  // The window works on `ws`, which it owns from then on.
  explicit Importar(std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~Importar() override;

  Workspace& workspace() { return *m_ws; }

  // The look-up button: the file dialog, one or more files; cancelling it
  // empties the path.
  void chooseFile();
  // "Carpeta": the folder dialog; cancelling it keeps the path.
  void chooseFolder();
  // "Importar": imports what the path names, with a progress window.
  void runImport();
  OutcomeTable* table() const { return m_table; }

  // The paths an entry names: each quoted one, or the whole text.
  static QStringList pathsOf(const QString& text);

 private:
  void showRows(const std::vector<exchange::ImportRow>& rows);

  std::unique_ptr<Workspace> m_ws;
  QLineEdit* m_archivo = nullptr;
  QPushButton* m_lookup = nullptr;
  QPushButton* m_import = nullptr;
  QLabel* m_summary = nullptr;
  OutcomeTable* m_table = nullptr;
  std::vector<QStringList> m_messages;  // of each row of the table
  bool m_running = false;
};

}  // namespace vt
