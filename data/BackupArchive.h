#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/Desk.h"
#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

// The archive of a backup: a zip holding a manifest, "manifiesto.json", and
// every data file of the data set as the embedded engine stores it, under
// its disk name ("DecTra35.tps"). The manifest says which program made it,
// when, from which engine, and for each file its label, record count,
// records' checksum (a Tally), size and SHA-256, so that an archive is
// checked whole before anything of it is used.

// The archive layout this program writes and reads; a later program that
// changes it writes a higher number, which this one refuses.
constexpr int kBackupFormat = 1;
inline constexpr const char* kManifestName = "manifiesto.json";

struct ArchivedFile {
  DiskFile file{};
  QString diskName;   // "DecTra35.tps"
  QString label;      // "DeclaraTra"
  int64_t records = 0;
  QByteArray sum;     // checksum of the records, as a Tally gives it
  QByteArray sha256;  // of the file's bytes, hex
  int64_t bytes = 0;
};

struct Manifest {
  QString version;  // of the program that made it
  int format = kBackupFormat;
  QDateTime made;   // local time
  QString engine;   // "SQLite" or "PostgreSQL"
  QString origin;   // the data folder, or the server and schema
  QString reason;   // empty for a backup asked for; what an automatic one came before
  std::vector<ArchivedFile> files;

  const ArchivedFile* find(DiskFile f) const;
  // Records of a file; 0 when the archive does not hold it.
  int64_t records(DiskFile f) const;
};

QByteArray manifestJson(const Manifest& m);
// Reads a manifest. A text that is not a manifest of this program, or one
// that names an unknown file, gives a failure that says so.
Status parseManifest(const QByteArray& json, Manifest& out);

// -1, 0 or 1 as version a ("3.7") is older than, equal to or newer than b,
// compared number by number.
int compareVersions(const QString& a, const QString& b);

// Writes the archive at `zipPath` (which must not exist): the manifest, then
// every file of the manifest from `filesFolder`. Progress tells the bytes
// compressed; a cancel stops it with err::Transaction. Nothing is left at
// `zipPath` on a failure.
Status writeArchive(const QString& zipPath, const Manifest& m, const QString& filesFolder, Progress* progress);

// The manifest of an archive, read without checking the files (for a list
// of backups). A file that is not a backup of this program gives a failure
// naming what is wrong.
Status readManifest(const QString& zipPath, Manifest& m);

// Checks a whole archive and extracts its files into `folder`: the zip must
// be sound, its manifest this program's (not made by a newer version), every
// member listed in it and every listed file present, with the size and
// SHA-256 the manifest gives. On a failure the text names what is wrong
// and the extracted files are removed.
Status extractArchive(const QString& zipPath, const QString& folder, Manifest& m, Progress* progress);

// A folder of work files beside a destination (a backup being written, a
// restore being staged), named ".PREFIX-XXXXXX" in `parent` and removed
// when the object ends. While it lives it holds a lock, so that sweep()
// removes only the folders of runs that died.
class StagingFolder {
 public:
  StagingFolder(const QString& parent, const QString& prefix);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  // Not ok when the folder could not be made, with the reason.
  const Status& status() const { return m_status; }
  const QString& path() const { return m_path; }
  QString file(const QString& name) const;
  // Keeps the folder when the object ends (its contents were handed on).
  void keep() { m_keep = true; }
  // Removes the staging folders of `prefix` in `parent` that nobody holds.
  static void sweep(const QString& parent, const QString& prefix);
  // Removes a staging folder, its lock last.
  static void remove(const QString& path);

 private:
  QString m_path;
  Status m_status;
  int m_lock = -1;
  bool m_keep = false;
};

// Puts a file's bytes on disk.
Status syncFile(const QString& path);
// Puts a folder's entries (names made, renamed, removed) on disk.
void syncFolder(const QString& folder);
// Renames `from` over `to` (same file system) and puts the rename on disk.
Status renameDurably(const QString& from, const QString& to);
// The SHA-256 (hex) and size of a file.
Status hashFile(const QString& path, QByteArray& sha256, int64_t& bytes);

}  // namespace vt
