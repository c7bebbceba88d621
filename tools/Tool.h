#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

#include "core/Desk.h"

namespace vt::tool {

// A desk for the command line: every message is one line, the caption, a
// tab and the text with its "|" kept; questions are answered Yes (or with
// the default button when Yes is not offered).
class LineDesk : public Desk {
 public:
  explicit LineDesk(FILE* out) : m_out(out) {}
  Button message(const Message& m) override;
  int openDocument(const QString& path) override;
  // Writes the text once to the error output; nobody can stop the wait.
  std::unique_ptr<Progress> waiting(const QString& title, const QString& text) override;
  void setOut(FILE* out) { m_out = out; }
  int messageCount() const { return m_count; }
  QStringList texts;  // every message text, in order

 private:
  FILE* m_out;
  int m_count = 0;
};

// What a command gets: the data folder (already the current folder), its
// arguments after the command name, and the desk.
struct Context {
  QString folder;
  QStringList args;
  LineDesk& desk;
  FILE* out;
};

// Exit codes: 0 done, 1 refused or failed, 2 usage error.
using Run = int (*)(Context&);

struct Command {
  const char* name;
  const char* usage;  // "dump LABEL"
  Run run;
};

// Commands register themselves from their own source files.
struct Register {
  Register(const Command& c);
};

// Prints a line to standard error and returns 2.
int usageError(const QString& text);

}  // namespace vt::tool
