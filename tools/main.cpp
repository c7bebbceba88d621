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

#include "Tool.h"

namespace vt::tool {
namespace {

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
  if (m.buttons & Yes) return Yes;
  return m.defaultButton;
}

int LineDesk::openDocument(const QString& path) {
  if (!QFileInfo::exists(path)) return 2;
  const int rc = QProcess::execute(QStringLiteral("xdg-open"), {path});
  if (rc == 0) return 42;
  return rc == -2 ? 31 : (rc == 2 ? 2 : 31);
}

int usageError(const QString& text) {
  std::fprintf(stderr, "%s\n", local(text).constData());
  return 2;
}

}  // namespace vt::tool

using namespace vt::tool;

static int usage() {
  std::fprintf(stderr, "usage: vantu-tool [--dir DIR] COMMAND [ARGS]\ncommands:\n");
  for (const Command& c : commands()) std::fprintf(stderr, "  %s\n", c.usage);
  return 2;
}

// Commands that draw text need a GUI application; it never shows a window,
// so the offscreen platform serves unless another one is given.
static bool drawsText(int argc, char** argv) {
#ifdef VT_HAS_REPORT
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(argc, argv);
  }
#endif
  if (!application) application = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *application;
  QStringList args = app.arguments().mid(1);
  QString folder = QDir::currentPath();
  if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
    folder = args[1];
    args = args.mid(2);
  }
  if (args.isEmpty()) return usage();
  const QString name = args.takeFirst();
  for (const Command& c : commands()) {
    if (name != QLatin1String(c.name)) continue;
    if (!QDir(folder).exists() || !QDir::setCurrent(folder)) {
      std::fprintf(stdout, "ERROR\tNo se puede usar la carpeta de datos: %s\n", local(folder).constData());
      return 1;
    }
    LineDesk desk(stdout);
    Context ctx{QDir::currentPath(), args, desk, stdout};
    return c.run(ctx);
  }
  return usage();
}
