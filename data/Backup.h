#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "core/Desk.h"
#include "data/BackupArchive.h"
#include "data/DataSource.h"
#include "data/Status.h"

namespace vt {

class Workspace;

// Why a backup is made: asked for, or automatically before a step that
// replaces data, or at the first close of the desktop program in a day.
enum class BackupKind { Asked, BeforeUpgrade, BeforeReplace, BeforeRestore, BeforeCopy, AtClose };

// Where backups go and how many automatic ones are kept: VT.INI, section
// [Respaldos], keys Carpeta (default "respaldos" in the data folder; a
// relative folder is taken in the data folder) and Conservar (default 10).
struct BackupSettings {
  QString folder;
  int keep = 10;
};
BackupSettings backupSettings(const QString& dataFolder);

struct BackupResult {
  Status status;
  QString path;  // the archive written
  Manifest manifest;
};

// Backs up the data set of `source` (the files of `folder`, or a schema on
// a server) into one zip archive of every data file as the embedded engine
// stores it, with its manifest. Every file is read inside one read
// transaction, so the backup is one moment of the data set, whatever other
// windows and stations save meanwhile. The archive is made under a
// temporary name beside `zipPath`, put on disk and renamed to it, so a
// full disk or a kill never leaves part of one; `zipPath` must not exist.
// An empty `zipPath` is the backups folder's "VANTU-AAAAMMDD-HHMMSS.zip"
// (an automatic one ends "-MOTIVO.zip"); a relative one is taken in
// `folder`. Progress is shown through the desk and may be cancelled. An
// automatic backup then removes the oldest automatic ones beyond the number
// to keep. On any failure nothing is written and the status says why.
BackupResult backUp(const QString& folder, const DataSource& source, const QString& zipPath, BackupKind kind,
                    Desk& desk);
// The folder's own data set.
BackupResult backUp(const QString& folder, const QString& zipPath, Desk& desk);

// The automatic backup before a step of `kind`: made as backUp() does into
// the backups folder. Its status, when not ok, carries the whole message
// for the user: why the backup failed and that the step was not done; the
// caller then does not do the step. Call it outside any transaction.
Status autoBackup(const QString& folder, const DataSource& source, BackupKind kind, Desk& desk);
Status autoBackup(const QString& folder, BackupKind kind, Desk& desk);
Status autoBackup(Workspace& ws, BackupKind kind);

// True when the data set of `folder` has had no backup at a close of the
// desktop program today.
bool dailyBackupDue(const QString& folder);

// A backup found in the backups folder, newest first, for the list of the
// restore window.
struct BackupEntry {
  QString path;
  int64_t bytes = 0;
  Status status;  // not ok: not a backup this program can restore, and why
  Manifest manifest;
  bool automatic = false;
  int64_t declarations() const;
  int64_t lines() const;
};
std::vector<BackupEntry> listBackups(const QString& folder);

}  // namespace vt
