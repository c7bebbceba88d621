#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/Backup.h"
#include "desk/Window.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vt {

class Workspace;

// How the frame restarts on its data set around a restore: every window
// closed and the data set let go, then `between` (the restore), then the
// data set opened again as at a start. Set by the frame; without it the
// restore closes the other windows and runs in place.
using RestartWith = std::function<void(std::function<void()> between)>;
void setRestartWith(RestartWith restart);

// "Restaurar Copia": the backups found in the backups folder, newest first,
// with their date, time, size, declarations and lines (and why an archive
// cannot be restored), another archive chosen with the file dialog, what a
// restore would replace, and the restore itself: asked for confirmation,
// with every other window closed first and the data set opened again after.
class RestaurarCopia : public Window {
  Q_OBJECT
 public:
  explicit RestaurarCopia(std::unique_ptr<Workspace> ws, QWidget* parent = nullptr);
  ~RestaurarCopia() override;

  // Reads the backups folder and the data set again.
  void refresh();
  // "Otro Archivo": an archive chosen with the file dialog, added to the
  // list and highlighted.
  void chooseFile();
  // "Restaurar": restores the highlighted backup.
  void runRestore();

 private:
  void fill();
  const BackupEntry* current() const;
  void showCurrent();

  std::unique_ptr<Workspace> m_ws;
  QTreeWidget* m_list = nullptr;
  QLabel* m_folder = nullptr;
  QLabel* m_replaces = nullptr;
  QPushButton* m_restore = nullptr;
  std::vector<BackupEntry> m_entries;
  bool m_holdsData = false;
  QString m_heldText;
};

}  // namespace vt
