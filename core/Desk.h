#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace vt {

// Buttons of a message box, as flags; the values are the ones the system's
// window runtime uses, so that a set of buttons is one number.
enum Button : int {
  NoButton = 0,
  Ok = 1,
  Yes = 2,
  No = 4,
  Abort = 8,
  Retry = 16,
  Ignore = 32,
  Cancel = 64,
};

enum class Icon { None, Exclamation, Question, Hand, Information };

// One modal message: "|" in the text starts a new line.
struct Message {
  QString caption;
  QString text;
  Icon icon = Icon::None;
  int buttons = Ok;
  Button defaultButton = Ok;
  // Texts of buttons in place of their usual ones ("&Reemplazar" on Yes),
  // for a question whose answers are not yes and no.
  std::vector<std::pair<Button, QString>> buttonTexts = {};
};

// A long run shown to the user, with a bar and a way to cancel it.
class Progress {
 public:
  virtual ~Progress() = default;
  // Up to two lines of text under the title.
  virtual void setText(const QString& line1, const QString& line2 = QString()) = 0;
  // Percentage of the bar, 0..100.
  virtual void setPercent(int percent) = 0;
  // Lets the window handle its pending events. Returns true when the user
  // asked to cancel (the Cancel button or Esc) since the last call.
  virtual bool poll() = 0;
  // Whether the cancel poll() told of last came from Esc, rather than from
  // the Cancel button or the window's close box.
  virtual bool escaped() const { return false; }
};

// A file dialog's request. Filters are pairs of a name and its patterns
// ("TXT Files", "*.txt").
struct FileRequest {
  QString title;
  QList<QPair<QString, QString>> filters;
  QString initialPath;
  bool save = false;
  bool folder = false;  // a folder is chosen, not a file
};

// Pages to preview, drawn on demand; sizes in inches.
class PageSet {
 public:
  virtual ~PageSet() = default;
  virtual int pageCount() const = 0;
  virtual QSizeF pageSizeInches() const = 0;
  // Draws page `index` (0-based) on a painter whose device is set up for
  // the page, in thousandths of an inch.
  virtual void drawPage(int index, QPainter& painter) const = 0;
};

// The one place that talks to the user and the desktop: message boxes,
// progress, file dialogs, opening a document, previewing pages. The desktop
// program implements it with windows, the command-line companion with lines
// of output, tests with a script.
class Desk {
 public:
  virtual ~Desk() = default;

  // Shows a message and waits; returns the button pressed. A desk that cannot
  // ask returns the default button.
  virtual Button message(const Message& m) = 0;

  // Starts a progress window; it closes when the object is destroyed. On
  // the desktop its button is "Cancelar".
  virtual std::unique_ptr<Progress> progress(const QString& title, bool cancellable);
  // The declaration report's progress window, whose button is "Cancel" as
  // the rest of the report's texts are its own. By default progress().
  virtual std::unique_ptr<Progress> reportProgress(const QString& title);

  // Tells that a write waits for another station to finish saving, with a
  // way to stop waiting (its poll() answers true). On the desktop a
  // progress window with "Cancelar"; on the command line the text on the
  // error output. By default a cancellable progress with the text.
  virtual std::unique_ptr<Progress> waiting(const QString& title, const QString& text);

  // A file dialog; nothing when the user cancelled. It does not change the
  // process's current folder.
  virtual std::optional<QString> chooseFile(const FileRequest& request);
  // The same for one or more existing files; nothing when cancelled. A
  // desk without a dialog of its own asks chooseFile for one.
  virtual std::optional<QStringList> chooseFiles(const FileRequest& request);

  // Opens a document with the application the desktop associates with it.
  // Returns the desktop's result code: above 32 is success, 2 means that the
  // file was not found, 31 that no program is associated with it.
  virtual int openDocument(const QString& path);

  // Shows pages to look through; true when the user asked to print them.
  virtual bool preview(const PageSet& pages, const QString& title);

  // The wait cursor, nested: each true is paired with a false.
  virtual void setBusy(bool busy);

  // Convenience for the common cases.
  Button ask(const QString& caption, const QString& text, int buttons, Button defaultButton,
             Icon icon = Icon::Question);
  void tell(const QString& caption, const QString& text, Icon icon = Icon::Exclamation);
};

// Text of a desktop result code of 32 or less when opening a document; empty
// when the code has no text of its own.
QString openErrorText(int code);

// Opens a document through the desktop and, when that fails, tells the user
// with the code's text and the file name on its second line.
void openDocumentOrTell(Desk& desk, const QString& path);

// Splits a "&Yes|&No" list of button captions.
QStringList splitBar(const QString& text);

}  // namespace vt
