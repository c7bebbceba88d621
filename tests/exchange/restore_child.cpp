// Runs one restore in a process of its own for the kill tests:
// restore_child FOLDER FILE.zip [--replace]. Every progress text is printed
// as a line, and the child then waits for a line on its input before it goes
// on, so a test can kill it at a chosen step or a chosen time after it.
#include <QCoreApplication>
#include <cstdio>

#include "core/ScriptedDesk.h"
#include "data/Restore.h"

namespace {

class Stepping : public vt::Progress {
 public:
  void setText(const QString& line1, const QString&) override {
    std::printf("%s\n", line1.toUtf8().constData());
    std::fflush(stdout);
    char buf[16];
    if (!std::fgets(buf, sizeof buf, stdin)) std::exit(3);
  }
  void setPercent(int) override {}
  bool poll() override { return false; }
};

class SteppingDesk : public vt::ScriptedDesk {
 public:
  std::unique_ptr<vt::Progress> progress(const QString&, bool) override { return std::make_unique<Stepping>(); }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  SteppingDesk desk;
  const bool replace = argc > 3 && QByteArray(argv[3]) == "--replace";
  const vt::RestoreResult r = vt::restoreBackup(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), replace, desk);
  std::printf("%s\n", r.status.ok() ? "done" : r.status.text.toUtf8().constData());
  return r.status.ok() ? 0 : 1;
}
