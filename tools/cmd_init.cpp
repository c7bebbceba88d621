#include "data/HeaderTotals.h"
#include "data/OpenRepair.h"
#include "data/Startup.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

// The start of the desktop program without its window: the settings store,
// the main files (created when missing) and the two data upgrades, each
// message printed as a line.
int run(Context& c) {
  if (!c.args.isEmpty()) return usageError(QStringLiteral("usage: init"));
  Startup start(c.folder, c.desk);
  // Upgrades over a file that could not be opened would only repeat its
  // message. They come first, as the start-up orders them: the
  // declarations upgrade deletes the print work file AuxDTN.tps, which the
  // check of every file's keys would otherwise stop at.
  // A damaged key index passes the opening (which sees only that every key
  // is there); init reads them through and rebuilds a damaged one.
  const bool ok = start.openFiles() && start.runUpgrades() && repairDamagedKeys(start.workspace());
  // Headers that disagree with their lines (written by another client)
  // and lines without their header are told, naming each declaration.
  bool read = true;
  if (ok) {
    std::vector<TotalsMismatch> found;
    const Status s = findTotalsMismatches(start.workspace(), found);
    read = s.ok();
    if (read) reportTotalsMismatches(start.workspace(), found);
    else warnRecordRetrieval(start.workspace(), Label::DeclaraTra, s);
  }
  start.shutdown();
  return ok && read ? 0 : 1;
}

Register r({"init", "init", run});

}  // namespace
}  // namespace vt::tool
