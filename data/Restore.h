#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/Desk.h"
#include "data/BackupArchive.h"
#include "data/Status.h"

namespace vt {

// A data file of a data set as it stands, for saying what a restore would
// replace.
struct HeldFile {
  DiskFile file{};
  int64_t records = 0;
  Status status;  // not ok: the file is there but cannot be read
};

// The files the data set of `folder` holds (its own files, or its schema on
// the server its settings name), those that are not there left out.
std::vector<HeldFile> heldFiles(const QString& folder);
// True when one of them holds records or cannot be read.
bool holdsData(const std::vector<HeldFile>& files);

struct RestoreResult {
  Status status;
  Manifest manifest;
  // The automatic backup made of what the data set held, with --replace.
  QString replacedBackup;
};

// Restores the backup archive `zipPath` into the data set of `folder`: its
// own files, or its schema on the server its settings name. The whole
// archive is checked first (its zip, its manifest, every file's size,
// SHA-256, records and their checksum); a damaged, cut, foreign or newer
// archive is refused, naming what is wrong, before anything is written. A
// data set that holds records is refused unless `replace`; then an
// automatic backup of it is made first, and a failure of that backup stops
// the restore. The data set then holds exactly the archive's files, made
// anew by the engine, every count and checksum checked against the
// manifest; then the start-up upgrades run, as at a start, for an archive
// of an older layout. On a server the restore is one transaction; in a
// folder the files are made beside it and put in place together, so that a
// restore killed at any moment leaves the folder as it was or whole (the
// next use of the folder finishes putting them in place). Progress and the
// upgrades' messages go through the desk.
RestoreResult restoreBackup(const QString& folder, const QString& zipPath, bool replace, Desk& desk);

// Puts the files `names`, made whole in `made` (a folder inside a staging
// folder of `folder`, named "nuevo"), in place in `folder` together, and
// removes the files `drop`: the files are put on disk and a journal is
// written first, so that a kill at any moment leaves the folder as it was
// or whole, the next use of the folder finishing what was begun. Every
// writer of the folder waits meanwhile. Not ok, with the folder as it was,
// when the journal could not be written or the writers not held.
Status placeTogether(const QString& folder, const QString& made, const QStringList& names,
                     const QStringList& drop = {});

// The prefix of the staging folders in which copy-data --from builds a
// folder's files before they are put in place.
constexpr const char* kCopyStagingPrefix = "copia-datos";

// Finishes a restore (or a copy into the folder) of `folder` killed while
// it put its files in place; nothing when none was; and removes what one
// killed earlier left in its staging folders. Every opening of a folder's
// data set calls it.
void finishInterruptedRestore(const QString& folder);

}  // namespace vt
