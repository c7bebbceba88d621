#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMdiArea;
class QMenu;

namespace vt {

class Desk;
class EditActions;
class Startup;
class Workspace;

// "Main": the application frame. It holds the other windows as child windows
// under its menu bar; the entries of the program's windows (its table of
// windows) start each on a new workspace; the other entries are the
// standard actions.
class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  // `startup` has opened the settings and made the main workspace.
  MainFrame(Startup& startup, Desk& desk, const QString& folder);
  ~MainFrame() override;

  // The frame's opening: opens the start-up files, shows the frame, runs the
  // data upgrades over it with the menu locked, then takes input. False when
  // the start-up files could not be opened.
  bool open();

  QMdiArea* area() const { return m_area; }
  Workspace& workspace();

  // Starts a menu procedure by name on a new workspace; a procedure whose
  // window is not part of the program yet says so.
  void start(const char* procedure, const QString& caption);

  // Closes every window and the frame, so that the program opens the data
  // folder `folder` (the same one or another) in a new frame; `between`,
  // when given, runs after the data set is closed and before it is opened
  // again (a restore, say). The process's main loop asks takeReopen().
  struct Reopen {
    QString folder;
    std::function<void()> between;
  };
  void reopen(const QString& folder, std::function<void()> between = {});
  std::optional<Reopen> takeReopen();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenu();
  // The table's windows that the menu of that object name starts.
  void addWindowEntries(QMenu* menu, const char* menuName);
  void fillWindowMenu();
  void arrangeIcons();
  void printerSetup();
  // "Carpeta de Datos...": another data folder, chosen by the user.
  void chooseDataFolder();

  Startup& m_startup;
  Desk& m_desk;
  QString m_folder;
  QMdiArea* m_area = nullptr;
  QMenu* m_windowMenu = nullptr;
  EditActions* m_edit = nullptr;
  std::optional<Reopen> m_reopen;
};

}  // namespace vt
