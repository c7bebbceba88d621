#pragma once

#include <QString>
#include <memory>

#include "core/Desk.h"
#include "data/Settings.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// What a data upgrade did.
enum class Upgrade {
  NotDue,  // the target holds records or the previous version holds none
  Done,    // announced, copied, committed and "Proceso finalizado" shown
  Failed,  // a file could not be opened or the transaction not framed or
           // committed; its message was shown and the target is unchanged,
           // so the upgrade is due again at the next start
};

// Opens the files the main frame opens before it shows itself: DeclaraTra,
// DeclaraTraAnt, Trabajant, Trabajadores and the register of generated
// files Generados, as every open does (created empty when missing, so a
// data folder of an earlier version gets an empty register; messages
// through the desk). The files related to
// DeclaraTra are opened when first used. False when one could not be
// opened; the others are still tried.
bool openMainFiles(Workspace& ws);

// The automatic backup before the upgrades of one start: made once, before
// the first upgrade that is due; when it fails, its message is shown and no
// upgrade runs (they are due again at the next start).
struct UpgradeBackup {
  bool wanted = true;
  bool made = false;
  bool failed = false;
};

// Workers to version 2: when Trabajadores is empty and Trabajant holds
// records, announces it, copies every worker with blank address, department
// and telephone in one bulk transaction (lock wait 1 second), skipping
// silently the ones that cannot be added, and says "Proceso finalizado".
// Without `backup`, an automatic backup of its own is made first when due.
Upgrade upgradeWorkers(Workspace& ws, UpgradeBackup* backup = nullptr);

// Declarations to version 3.5: when DeclaraTra is empty and DeclaraTraAnt
// holds lines, deletes "AuxDTN.tps" (whatever comes of it), announces it,
// copies every line with TOTALTICKETS 0 in one bulk transaction, skipping
// the ones that cannot be added, and says "Proceso finalizado".
Upgrade upgradeDeclarations(Workspace& ws, UpgradeBackup* backup = nullptr);

// The print work files (AuxDC.tps, AuxDTN.tps) hold nothing but the last
// print, filled anew for every print: true when `f` is one of them and `why`
// (a failed open or read) tells that what it holds cannot be used (another
// structure, another owner password, a damaged file or key), rather than
// that it cannot be written, is locked, or is missing. Such a file stops
// neither the start nor a backup.
bool unusablePrintWorkFile(DiskFile f, const Status& why);

// Reads the key indexes of every data file of the folder through (a check
// that grows with the files, so it is for a repair run, not for every
// start): a damaged one is told with "Invalid Key" and rebuilt, as opening
// a file does when a key must be rebuilt; "Key was not built" when that
// fails. A print work file (AuxDC.tps, AuxDTN.tps) that cannot be opened
// for what it holds is made anew, empty, with a note: it holds nothing but
// the last print. False when a file could not be opened or a key not
// rebuilt.
bool repairDamagedKeys(Workspace& ws);

// The workers upgrade, then the declarations upgrade, after one automatic
// backup when one of them is due (none with `backupFirst` false: after a
// restore, the archive restored is that backup). False when one failed.
bool runUpgrades(Workspace& ws, bool backupFirst = true);

// The life of the process without its window: the settings store is opened
// when this is made, then the frame calls openFiles(), shows itself, calls
// runUpgrades() and takes user input; shutdown() (or the destructor) closes
// the labels and writes the settings back. It never ends the process.
class Startup {
 public:
  // Opens "VT.INI" in `folder` and sets up the main thread's workspace,
  // whose procedure name for messages is "Main".
  Startup(const QString& folder, Desk& desk);
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  Workspace& workspace() { return *m_ws; }
  Settings& settings() { return *m_settings; }

  bool openFiles() { return openMainFiles(*m_ws); }
  bool runUpgrades() { return vt::runUpgrades(*m_ws); }
  // Closes every label of the main workspace and writes the settings
  // back. Calling it again does nothing.
  void shutdown();

 private:
  std::unique_ptr<Settings> m_settings;
  std::unique_ptr<Workspace> m_ws;
  bool m_done = false;
};

}  // namespace vt
