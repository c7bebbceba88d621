/*
 * Starts the command-line tool and hands control to one command. The command files' static
 * Register objects fill a shared list before main runs; main chooses the kind of Qt application,
 * strips the global options, finds the command by name, moves into the data folder, checks the
 * data source and calls the command's run function. Commands speak through LineDesk, which prints
 * each message as a line and answers questions itself, so nothing waits for a user. The value run
 * returns becomes the exit status.
 */
#include <QCoreApplication>
#ifdef VT_HAS_REPORT
#include <QGuiApplication>
#endif
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Version.h"
#include "data/DataSource.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

// The list is a local static because the Register objects live in other source files, whose order
// of initialization is not fixed; the first to call this creates the list.
std::vector<Command>& commands() {
  static std::vector<Command> c;
  return c;
}

QByteArray local(const QString& s) { return s.toLocal8Bit(); }

}  // namespace

Register::Register(const Command& c) { commands().push_back(c); }

Button LineDesk::message(const Message& m) {
  ++m_count;
  texts.push_back(m.text);
  std::fprintf(m_out, "%s\t%s\n", local(m.caption).constData(), local(m.text).constData());
  std::fflush(m_out);
  // Yes is chosen whenever it is offered, even if another button is the default, so a command goes
  // ahead with whatever it asks.
  if (m.buttons & Yes) return Yes;
  return m.defaultButton;
}

namespace {
// Reports nothing and never asks for a stop: poll always returns false.
class QuietProgress : public Progress {
 public:
  void setText(const QString&, const QString&) override {}
  void setPercent(int) override {}
  bool poll() override { return false; }
};
}  // namespace

// The text goes to stderr, which keeps stdout to the lines a script would read.
std::unique_ptr<Progress> LineDesk::waiting(const QString&, const QString& text) {
  std::fprintf(stderr, "%s\n", local(text).constData());
  std::fflush(stderr);
  return std::make_unique<QuietProgress>();
}

// Maps the result to the codes returned here: a missing file gives 2, success 42.
// QProcess::execute returns -2 when xdg-open cannot be started, and that gives 31 like other
// failures, except an exit code of 2, which stays 2.
int LineDesk::openDocument(const QString& path) {
  if (!QFileInfo::exists(path)) return 2;
  const int rc = QProcess::execute(QStringLiteral("xdg-open"), {path});
  if (rc == 0) return 42;
  return rc == -2 ? 31 : (rc == 2 ? 2 : 31);
}

// Returns the usage status so that a command can print and leave in one statement.
int usageError(const QString& text) {
  std::fprintf(stderr, "%s\n", local(text).constData());
  return 2;
}

}  // namespace vt::tool

using namespace vt::tool;

static void printUsage(FILE* out) {
  std::fprintf(out, "usage: vantu-tool [--dir DIR] [--database URI] COMMAND [ARGS]\n"
                    "       vantu-tool --version | --help\ncommands:\n");
  for (const Command& c : commands()) std::fprintf(out, "  %s\n", c.usage);
}

static int usage() {
  printUsage(stderr);
  return 2;
}

static int help() {
  printUsage(stdout);
  std::fprintf(stdout,
               "options:\n"
               "  --dir DIR       the data folder (default: the current folder)\n"
               "  --database URI  the PostgreSQL server that holds the data set\n"
               "  --version       print the program's version and exit\n"
               "  --help          print this help and exit\n"
               "environment:\n"
               "  VANTU_DATABASE        the server's URI, when --database is not given\n"
               "  VANTU_OWNER_PASSWORD  the owner password of the data files\n"
               "Every message is one line: caption, a tab, the text. Exit status 0 when\n"
               "the command did its work, 1 when it did not, 2 for a usage error.\n"
               "See vantu-tool(1).\n");
  return 0;
}

// Commands that draw text need a GUI application; it never shows a window,
// so the offscreen platform serves unless another one is given.
static bool drawsText(int argc, char** argv) {
#ifdef VT_HAS_REPORT
  // Works on the raw argv because the answer is needed before an application object exists. For
  // "--dir X print" the option and its value are skipped and "print" is compared; only that first
  // other word counts.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 || std::strcmp(argv[i], "--database") == 0) {
      ++i;
      continue;
    }
    return std::strcmp(argv[i], "print") == 0;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return false;
}

int main(int argc, char** argv) {
  std::unique_ptr<QCoreApplication> application;
#ifdef VT_HAS_REPORT
  if (drawsText(argc, argv)) {
    // Qt reads the platform when the application is constructed, so it must be set before.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(argc, argv);
  }
#endif
  if (!application) application = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *application;
  QStringList args = app.arguments().mid(1);
  QString folder = QDir::currentPath();
  // Global options: the data folder, and the server that holds its data
  // set (it wins over VT.INI and VANTU_DATABASE).
  while (args.size() >= 2 && (args[0] == QLatin1String("--dir") || args[0] == QLatin1String("--database"))) {
    // A repeated option overrides the earlier one. An option with no value does not enter the loop
    // and ends up as an unknown command, which prints the usage.
    if (args[0] == QLatin1String("--dir")) folder = args[1];
    else qputenv("VANTU_DATABASE", args[1].toUtf8());
    args = args.mid(2);
  }
  if (args.isEmpty()) return usage();
  if (args[0] == QLatin1String("--version")) {
    std::fprintf(stdout, "vantu-tool %s\n", local(vt::programVersion()).constData());
    return 0;
  }
  if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) return help();
  const QString name = args.takeFirst();
  for (const Command& c : commands()) {
    if (name != QLatin1String(c.name)) continue;
    // Tested only once a command has matched, so --version and --help work without a usable
    // folder. The change of folder also makes relative paths in a command resolve against the data
    // folder.
    if (!QDir(folder).exists() || !QDir::setCurrent(folder)) {
      std::fprintf(stdout, "ERROR\tNo se puede usar la carpeta de datos: %s\n", local(folder).constData());
      return 1;
    }
    // A server URI that may not be used (one carrying a password) is
    // refused before anything connects.
    if (const vt::DataSource source = vt::dataSourceOf(QDir::currentPath()); !source.refusal.isEmpty())
      return usageError(source.refusal);
    LineDesk desk(stdout);
    // currentPath is read after the change of folder, so the command gets an absolute path even
    // for "--dir data".
    Context ctx{QDir::currentPath(), args, desk, stdout};
    return c.run(ctx);
  }
  return usage();
}
