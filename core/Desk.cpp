/*
 * Supplies what a desk does when it implements no more than message(): progress that shows
 * nothing, dialogs that count as cancelled, documents that find no program. The defaults reach one
 * another through virtual calls, so overriding progress() also changes reportProgress() and
 * waiting(), and overriding chooseFile() also changes chooseFiles(). ask() and tell() both end in
 * message(), as does a failed openDocumentOrTell() whose code has a text.
 */
#include "core/Desk.h"

namespace vt {
namespace {

class SilentProgress : public Progress {
 public:
  void setText(const QString&, const QString&) override {}
  void setPercent(int) override {}
  // Answers that nobody cancelled, so a loop that polls this object runs to its end.
  bool poll() override { return false; }
};

}  // namespace

std::unique_ptr<Progress> Desk::progress(const QString&, bool) {
  return std::make_unique<SilentProgress>();
}

std::unique_ptr<Progress> Desk::reportProgress(const QString& title) { return progress(title, true); }

// The text is set before the object is handed over. The caller owns the result and ends the wait
// display by destroying it.
std::unique_ptr<Progress> Desk::waiting(const QString& title, const QString& text) {
  std::unique_ptr<Progress> p = progress(title, true);
  p->setText(text);
  return p;
}

std::optional<QString> Desk::chooseFile(const FileRequest&) { return std::nullopt; }

std::optional<QStringList> Desk::chooseFiles(const FileRequest& request) {
  // A cancelled chooseFile() stays a cancel here instead of becoming an empty list, so a list that
  // is returned holds one path.
  if (const std::optional<QString> one = chooseFile(request)) return QStringList{*one};
  return std::nullopt;
}

int Desk::openDocument(const QString&) { return 31; }

bool Desk::preview(const PageSet&, const QString&) { return false; }

void Desk::setBusy(bool) {}

Button Desk::ask(const QString& caption, const QString& text, int buttons, Button defaultButton,
                 Icon icon) {
  return message(Message{caption, text, icon, buttons, defaultButton});
}

void Desk::tell(const QString& caption, const QString& text, Icon icon) {
  message(Message{caption, text, icon, Ok, Ok});
}

QString openErrorText(int code) {
  switch (code) {
    case 0: return QStringLiteral("Out of memory or file is corrupt when running program");
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Path not found");
    case 5: return QStringLiteral("Sharing violation");
    case 6: return QStringLiteral("Data segment error");
    case 8: return QStringLiteral("Not enough memory to run program");
    case 10: return QStringLiteral("Incorrect Windows version");
    case 11: return QStringLiteral("Invalid program file.  Non Windows or corrupt .exe file");
    case 12: return QStringLiteral("Not a Windows program");
    case 13: return QStringLiteral("MS-DOS 4.0 program");
    case 14: return QStringLiteral("Unknown program type");
    case 15: return QStringLiteral("Can not run a real mode program");
    case 16: return QStringLiteral("This program is already running and can only have one instance running");
    case 19: return QStringLiteral("This is a compressed program file");
    case 20: return QStringLiteral("One or more run time libraries are missing or corrupt");
    case 21: return QStringLiteral("This program requires 32bit extension for Windows");
    case 31: return QStringLiteral("No program associated with this file");
    default: return QString();
  }
}

void openDocumentOrTell(Desk& desk, const QString& path) {
  const int code = desk.openDocument(path);
  if (code > 32) return;
  const QString text = openErrorText(code);
  // A code without a text, such as 32, ends with no message. The default openDocument() gives 31,
  // which shows "No program associated with this file" with the path below it.
  if (!text.isEmpty()) desk.message(Message{QString(), text + u'|' + path, Icon::None, Ok, Ok});
}

// Empty parts are kept, so positions hold: "a||c" gives three entries, and a text without a bar
// gives one.
QStringList splitBar(const QString& text) { return text.split(QLatin1Char('|')); }

}  // namespace vt
