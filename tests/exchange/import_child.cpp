// Runs one import in a process of its own for the kill tests: import_child
// FOLDER FILE. While the file is stored it prints "stored N" for every
// progress report of the second pass and "commit" before the commit, so a
// test can kill it at a chosen moment.
#include <QCoreApplication>
#include <cstdio>

#include "exchange/Importer.h"
#include "core/ScriptedDesk.h"

namespace {

class Announcer : public vt::Progress {
 public:
  void setText(const QString& line1, const QString& line2) override {
    if (line1.startsWith(QStringLiteral("Importando")))
      std::printf("stored %s\n", line2.section(u' ', -1).toLatin1().constData());
    else if (line1.startsWith(QStringLiteral("Guardando")))
      std::printf("commit\n");
    std::fflush(stdout);
  }
  void setPercent(int) override {}
  bool poll() override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  vt::ScriptedDesk desk;
  vt::Workspace ws(QString::fromLocal8Bit(argv[1]), desk, QStringLiteral("Importar"));
  Announcer progress;
  const bool ok = vt::exchange::importFile(ws, QString::fromLocal8Bit(argv[2]), &progress).ok();
  std::printf("%s\n", ok ? "done" : "failed");
  return ok ? 0 : 1;
}
