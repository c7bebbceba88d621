#pragma once

#include <QString>

#include "core/Desk.h"

class QWidget;

namespace vt {

// The desk of the desktop program: message boxes modal to the window they
// are shown from, the
// progress window, the file dialog, opening documents with xdg-open, the
// page preview and the wait cursor.
class QtDesk : public Desk {
 public:
  QtDesk();

  Button message(const Message& m) override;
  std::unique_ptr<Progress> progress(const QString& title, bool cancellable) override;
  std::unique_ptr<Progress> reportProgress(const QString& title) override;
  // A progress window whose button is "Cancelar".
  std::unique_ptr<Progress> waiting(const QString& title, const QString& text) override;
  std::optional<QString> chooseFile(const FileRequest& request) override;
  std::optional<QStringList> chooseFiles(const FileRequest& request) override;
  // Runs the opener command (xdg-open) on the file: 42 when it took the
  // file, 2 when the file does not exist, 31 when the desktop has no program
  // for it (or the command is missing or fails). It returns once the opener
  // has said how it went (or has kept the file 3 seconds, as a program that
  // shows it in a terminal does); meanwhile the program takes no input.
  int openDocument(const QString& path) override;
  bool preview(const PageSet& pages, const QString& title) override;
  void setBusy(bool busy) override;

  // The program that opens documents; "xdg-open" unless changed.
  void setOpenCommand(const QString& command) { m_openCommand = command; }
  // The caption of a message that has none of its own: the program's.
  QString caption() const { return m_caption; }

 private:
  QString m_openCommand = QStringLiteral("xdg-open");
  QString m_caption;
  int m_busy = 0;
};

// The window that dialogs of the desk are shown over: the active
// application-modal window, else the active window, else the dialog shown
// last that still waits.
QWidget* dialogParent();

}  // namespace vt
