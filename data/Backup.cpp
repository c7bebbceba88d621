/*
 * Copies a whole data set into one zip archive, thins out the older automatic archives and lists
 * those at hand. A backup reads its files through one Snapshot, copies them record by record into
 * SQLite files in a staging folder, lets the data set go, and only then hashes, zips and renames
 * the result into place. The shorter overloads fill in the data source or the kind and end in the
 * full backUp. Rotation and the daily check go by file names alone, so kindWord, freeName and
 * backupName must agree on their form.
 */
#include "data/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <memory>

#include "core/FileModes.h"
#include "core/Version.h"
#include "data/RecordStore.h"
#include "data/Startup.h"
#include "data/Tally.h"
#include "data/Workspace.h"

namespace vt {
namespace {

constexpr int kDefaultKeep = 10;
// A backup waits this long for the writer of the moment to finish; bulk
// writes (an import, a month's declarations) hold the data set longer than
// a form's save.
constexpr int kWriterWaitMs = 30000;
constexpr int kFileLockWaitMs = 2000;
const QString kStagingPrefix = QStringLiteral("respaldo");
const QString kTitle = QStringLiteral("Copia de Seguridad");

// "VANTU-20150603-140211.zip", "VANTU-20150603-140211-2-cierre.zip".
const QRegularExpression& backupName() {
  // Captures date, time, sequence and kind word: the second example gives 20150603, 140211, 2 and
  // cierre. The word may hold only a-z, so a kind word with a digit, capital or accent would not
  // match, and its backups would escape rotation.
  static const QRegularExpression re(QStringLiteral("^VANTU-(\\d{8})-(\\d{6})(?:-(\\d+))?(?:-([a-z]+))?\\.zip$"));
  return re;
}

// An empty word marks a backup the user asked for, which rotation leaves alone; an automatic kind
// needs a word of its own.
const char* kindWord(BackupKind k) {
  switch (k) {
    case BackupKind::Asked: return "";
    case BackupKind::BeforeUpgrade: return "actualizacion";
    case BackupKind::BeforeReplace: return "reemplazo";
    case BackupKind::BeforeRestore: return "restauracion";
    case BackupKind::BeforeCopy: return "copia";
    case BackupKind::AtClose: return "cierre";
  }
  return "";
}

QString kindReason(BackupKind k) {
  switch (k) {
    case BackupKind::Asked: return QString();
    case BackupKind::BeforeUpgrade: return QStringLiteral("antes de las actualizaciones de datos");
    case BackupKind::BeforeReplace: return QStringLiteral("antes de reemplazar datos");
    case BackupKind::BeforeRestore: return QStringLiteral("antes de restaurar una copia");
    case BackupKind::BeforeCopy: return QStringLiteral("antes de reemplazar los datos del servidor");
    case BackupKind::AtClose: return QStringLiteral("al cerrar el programa");
  }
  return QString();
}

// What is not done when the automatic backup before it fails.
QString notDone(BackupKind k) {
  switch (k) {
    case BackupKind::BeforeUpgrade:
      return QStringLiteral("Las actualizaciones de datos no se hicieron; se harán cuando la copia pueda hacerse.");
    case BackupKind::BeforeReplace: return QStringLiteral("No se reemplazó nada.");
    case BackupKind::BeforeRestore: return QStringLiteral("No se restauró nada.");
    case BackupKind::BeforeCopy: return QStringLiteral("No se copió nada al servidor.");
    case BackupKind::Asked:
    case BackupKind::AtClose: break;
  }
  return QString();
}

std::unique_ptr<RecordStore> storeOf(const QString& folder, const DataSource& source) {
  return source.onServer() ? makePostgresStore(source) : makeStore(folder);
}

QString fileName(const LabelDef& d) { return QString::fromLatin1(d.name); }

// Keeps the code of the failed step and appends its message. An ok status still yields a failure,
// under the file system code and with the text alone.
Status failed(const QString& text, const Status& s) {
  QString t = text;
  if (!s.ok()) t += QStringLiteral(": ") + s.said();
  return failureSaying(s.ok() ? err::FileSystem : s.code, t);
}

// Every data file of a data set, read as it stood at one moment. A store
// holds at most so many files in one read transaction (the embedded engine
// ten); when the data set has more, the files go to several stores, whose
// read transactions all begin while the data set's writer lock is held, so
// that no save falls between them.
class Snapshot {
 public:
  struct Part {
    DiskFile file;
    RecordStore* store;
  };

  // Works in two passes: a probe store finds the files that exist and open, then these are split
  // into groups, each with its own store and read transaction. With ten files per store, 23 files
  // make groups of 10, 10 and 3. After a failure the transactions already begun stay open until
  // the Snapshot is destroyed.
  Status begin(const QString& folder, const DataSource& source) {
    std::vector<DiskFile> present;
    {
      auto probe = storeOf(folder, source);
      for (int i = 0; i < kDiskFileCount; ++i) {
        const DiskFile f = DiskFile(i);
        const Status s = probe->openFile(f, true);
        // A file the data set does not have is no error; the backup goes on without it.
        if (s.code == err::NoFile) continue;
        // A print work file holds nothing but the last print: one that
        // cannot be read is left out rather than stopping the backup.
        if (unusablePrintWorkFile(f, s)) continue;
        if (!s) return failed(QStringLiteral("No se puede leer %1").arg(fileName(fileDef(f))), s);
        probe->closeFile(f);
        present.push_back(f);
      }
      // At least 1, because this is the step of the grouping loop below, which would not advance
      // on 0.
      m_perStore = std::max(1, probe->filesPerTransaction());
    }
    std::unique_ptr<RecordStore> lock;
    // A single group needs no lock: its one read transaction is already one moment.
    if (int(present.size()) > m_perStore) {
      lock = storeOf(folder, source);
      if (Status s = lock->begin({}, kWriterWaitMs, false); !s)
        return failed(QStringLiteral("Los datos están ocupados por otra escritura"), s);
    }
    for (size_t from = 0; from < present.size(); from += size_t(m_perStore)) {
      const std::vector<DiskFile> group(present.begin() + qsizetype(from),
                                        present.begin() + qsizetype(std::min(present.size(), from + size_t(m_perStore))));
      m_stores.push_back(storeOf(folder, source));
      RecordStore& st = *m_stores.back();
      for (DiskFile f : group) {
        if (Status s = st.openFile(f, true); !s)
          return failed(QStringLiteral("No se puede leer %1").arg(fileName(fileDef(f))), s);
        m_parts.push_back({f, &st});
      }
      if (Status s = st.beginRead(group); !s) return failed(QStringLiteral("No se pueden leer los datos"), s);
      // Noted only once beginRead has succeeded, so that end() closes no transaction that did not
      // begin.
      m_reading.push_back(&st);
    }
    // All readers have begun and keep their view of the data, so writers may go on. Nothing was
    // written under the lock, hence the rollback.
    if (lock) lock->rollback();
    return {};
  }

  // May be called twice: backUp calls it early to free the data set, and the destructor then finds
  // the list empty.
  void end() {
    for (RecordStore* s : m_reading) s->endRead();
    m_reading.clear();
  }
  ~Snapshot() { end(); }

  const std::vector<Part>& parts() const { return m_parts; }

 private:
  int m_perStore = kDiskFileCount;
  // Owns the stores that m_reading and m_parts point to. The pointers stay good while the vector
  // grows, since only the unique_ptrs move.
  std::vector<std::unique_ptr<RecordStore>> m_stores;
  std::vector<RecordStore*> m_reading;
  std::vector<Part> m_parts;
};

// The default name of a backup made at `when`, not yet taken in `dir`.
QString freeName(const QDir& dir, const QDateTime& when, BackupKind kind) {
  const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString word = QString::fromLatin1(kindWord(kind));
  // The first name carries no number; a second backup of the same kind within the same second gets
  // 2, as in "VANTU-20150603-140211-2-cierre.zip".
  for (int n = 1;; ++n) {
    QString name = QStringLiteral("VANTU-") + stamp;
    if (n > 1) name += u'-' + QString::number(n);
    if (!word.isEmpty()) name += u'-' + word;
    name += QStringLiteral(".zip");
    if (!QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
  }
}

struct Named {
  QString path;
  QString date, time;
  int seq = 1;
  QString word;
};

std::vector<Named> backupsIn(const QString& folder) {
  std::vector<Named> out;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("VANTU-*.zip")}, QDir::Files)) {
    const auto m = backupName().match(name);
    // The wildcard is only a rough filter; a zip that does not match the full pattern is passed
    // over, and so rotation cannot delete it.
    if (!m.hasMatch()) continue;
    out.push_back({dir.filePath(name), m.captured(1), m.captured(2), m.captured(3).isEmpty() ? 1 : m.captured(3).toInt(),
                   m.captured(4)});
  }
  // Oldest first. Date and time are digits of fixed width, so comparing them as text follows the
  // calendar; the sequence is compared as a number, so that 10 comes after 9.
  std::sort(out.begin(), out.end(), [](const Named& a, const Named& b) {
    return std::tie(a.date, a.time, a.seq) < std::tie(b.date, b.time, b.seq);
  });
  return out;
}

// Keeps the newest `keep` automatic backups of the folder.
void rotate(const BackupSettings& settings) {
  std::vector<Named> automatic;
  for (Named& n : backupsIn(settings.folder)) {
    if (!n.word.isEmpty()) automatic.push_back(n);
  }
  // Signed on purpose: 3 backups with 10 to keep give -7 and nothing is removed, while 12 give 2
  // and the two oldest at the front go. At least one is kept whatever the setting.
  const qsizetype extra = qsizetype(automatic.size()) - std::max(1, settings.keep);
  for (qsizetype i = 0; i < extra; ++i) QFile::remove(automatic[size_t(i)].path);
  if (extra > 0) syncFolder(settings.folder);
}

}  // namespace

// Without VT.INI, or with a blank folder or a count that is not a positive number, the defaults
// stand. A relative folder is taken from the data folder, an absolute one as it is.
BackupSettings backupSettings(const QString& dataFolder) {
  BackupSettings s;
  QString folder = QStringLiteral("respaldos");
  const QString ini = QDir(dataFolder).filePath(QStringLiteral("VT.INI"));
  if (QFileInfo::exists(ini)) {
    const QSettings settings(ini, QSettings::IniFormat);
    const QString given = settings.value(QStringLiteral("Respaldos/Carpeta")).toString().trimmed();
    if (!given.isEmpty()) folder = given;
    bool ok = false;
    const int keep = settings.value(QStringLiteral("Respaldos/Conservar")).toString().trimmed().toInt(&ok);
    if (ok && keep > 0) s.keep = keep;
  }
  s.folder = QDir::cleanPath(QDir(dataFolder).absoluteFilePath(folder));
  return s;
}

// An empty zipPath means the configured folder and a free name; a given one is taken relative to
// the data folder and must name a new file in an existing folder. Failures come back in
// out.status, and the manifest may then be only partly filled.
BackupResult backUp(const QString& folder, const DataSource& source, const QString& zipPath, BackupKind kind,
                    Desk& desk) {
  BackupResult out;
  const BackupSettings settings = backupSettings(folder);
  const QDateTime when = QDateTime::currentDateTime();
  QString dest;
  if (zipPath.isEmpty()) {
    // Asked before mkpath creates the folder, so that only a folder made here has its mode set and
    // an existing one keeps its own.
    const bool made = !QFileInfo::exists(settings.folder);
    if (!QDir().mkpath(settings.folder)) {
      out.status = failureSaying(err::NoAccess, QStringLiteral("No se puede crear la carpeta de copias %1").arg(settings.folder));
      return out;
    }
    if (made) giveCreatedMode(settings.folder, folder);
    dest = freeName(QDir(settings.folder), when, kind);
  } else {
    dest = QDir::cleanPath(QDir(folder).absoluteFilePath(zipPath));
  }
  out.path = dest;
  const QString destDir = QFileInfo(dest).absolutePath();
  if (!QFileInfo(destDir).isDir()) {
    out.status = failureSaying(err::PathNotFound, QStringLiteral("La carpeta %1 no existe").arg(destDir));
    return out;
  }
  // Refused before the data are read, so that a name already taken costs no copying.
  if (QFileInfo::exists(dest)) {
    out.status = failureSaying(err::NoAccess, QStringLiteral("Ya existe el archivo %1").arg(dest));
    return out;
  }

  StagingFolder::sweep(destDir, kStagingPrefix);
  // Staged beside the destination, so that the final rename stays within one file system.
  StagingFolder stage(destDir, kStagingPrefix);
  if (!stage.status()) {
    out.status = stage.status();
    return out;
  }
  const QString files = stage.file(QStringLiteral("datos"));
  QDir().mkdir(files);

  auto progress = desk.progress(kTitle, true);
  progress->setText(QStringLiteral("Leyendo los datos..."));
  Snapshot snap;
  if (Status s = snap.begin(folder, source); !s) {
    out.status = s;
    return out;
  }
  // The counts come from the same snapshot as the copy, so the total that the percentage rests on
  // matches the records copied.
  int64_t total = 0, done = 0;
  for (const Snapshot::Part& p : snap.parts()) {
    int64_t n = 0;
    if (Status s = p.store->count(p.file, n); !s) {
      out.status = failed(QStringLiteral("No se puede leer %1").arg(fileName(fileDef(p.file))), s);
      return out;
    }
    total += n;
  }

  Manifest& m = out.manifest;
  m.version = programVersion();
  m.made = when;
  m.engine = source.onServer() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
  m.origin = source.onServer() ? QStringLiteral("%1 (esquema %2)").arg(source.serverName(), source.schema)
                               : QDir(folder).absolutePath();
  m.reason = kindReason(kind);
  {
    // The block ends the copies' store before the files are hashed and zipped as plain files.
    auto copies = makeSqliteStore(files, Durability::WorkFiles);
    for (const Snapshot::Part& p : snap.parts()) {
      const LabelDef& d = fileDef(p.file);
      progress->setText(QStringLiteral("Copiando %1...").arg(fileName(d)));
      Tally t;
      Status s = copies->createFile(p.file);
      if (s) s = copies->begin({p.file}, kFileLockWaitMs, true);
      bool cancelled = false;
      // Copying fills the first 90 percent: with 1000 records in all, 400 done in earlier files
      // and 100 in this one, it shows 45. The flag tells a cancellation from a real failure, since
      // both come back as a failed status.
      if (s) s = copyRecords(*p.store, *copies, p.file, t, [&](int64_t n) {
        if (total > 0) progress->setPercent(int((done + n) * 90 / total));
        cancelled = progress->poll();
        return !cancelled;
      });
      if (s) s = copies->commit();
      if (!s) {
        copies->rollback();
        out.status = cancelled ? failureSaying(err::Transaction, QStringLiteral("Copia de seguridad cancelada"))
                               : failed(QStringLiteral("No se pudo copiar %1 a la copia de seguridad").arg(fileName(d)), s);
        return out;
      }
      copies->closeFile(p.file);
      done += t.rows;
      ArchivedFile a;
      a.file = p.file;
      a.diskName = QString::fromLatin1(d.diskName);
      a.label = fileName(d);
      // Count and sum are those of the records actually copied, taken from the tally rather than
      // from the earlier count.
      a.records = t.rows;
      a.sum = t.sum;
      m.files.push_back(a);
    }
  }
  // The data set is free again; the rest works on the copies.
  snap.end();
  // The hashes are part of the manifest, so they must be filled in before writeArchive receives
  // it.
  for (ArchivedFile& a : m.files) {
    if (Status s = hashFile(QDir(files).filePath(a.diskName), a.sha256, a.bytes); !s) {
      out.status = s;
      return out;
    }
  }
  progress->setText(QStringLiteral("Comprimiendo..."));
  const QString temp = stage.file(QStringLiteral("copia.zip"));
  // Maps the archive's own 0 to 100 onto the last tenth of the bar, so that 50 shows as 95. Polls
  // pass straight through to the user's progress window.
  struct Scaled : Progress {
    Progress& p;
    explicit Scaled(Progress& to) : p(to) {}
    void setText(const QString& a, const QString& b) override { p.setText(a, b); }
    void setPercent(int v) override { p.setPercent(90 + v / 10); }
    bool poll() override { return p.poll(); }
  } zipping(*progress);
  Status s = writeArchive(temp, m, files, &zipping);
  // The archive holds every record: it gets the mode of what the program
  // creates before it takes its name.
  if (s && !giveCreatedMode(temp, folder))
    s = failureSaying(err::NoAccess, QStringLiteral("No se puede proteger %1").arg(temp));
  // The contents reach the disk before the file takes its final name; otherwise a crash could
  // leave a backup's name on an incomplete archive.
  if (s) s = syncFile(temp);
  if (s) s = renameDurably(temp, dest);
  if (!s) {
    out.status = s;
    return out;
  }
  progress->setPercent(100);
  // Old backups go only after the new one is in place, so a failed backup costs none of them. One
  // that was asked for does not trigger the cleaning.
  if (kind != BackupKind::Asked) rotate(settings);
  return out;
}

BackupResult backUp(const QString& folder, const QString& zipPath, Desk& desk) {
  return backUp(folder, dataSourceOf(folder), zipPath, BackupKind::Asked, desk);
}

// A failure keeps its code, and its text gains, after a "|", what was not done because of it. At
// close nothing else depended on the backup, so nothing is added.
Status autoBackup(const QString& folder, const DataSource& source, BackupKind kind, Desk& desk) {
  const BackupResult r = backUp(folder, source, QString(), kind, desk);
  if (r.status) return {};
  QString text = QStringLiteral("No se pudo hacer la copia de seguridad automática: ") + r.status.text;
  if (const QString n = notDone(kind); !n.isEmpty()) text += u'|' + n;
  return failureSaying(r.status.code, text);
}

Status autoBackup(const QString& folder, BackupKind kind, Desk& desk) {
  return autoBackup(folder, dataSourceOf(folder), kind, desk);
}

Status autoBackup(Workspace& ws, BackupKind kind) { return autoBackup(ws.folder(), kind, ws.desk()); }

bool dailyBackupDue(const QString& folder) {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  for (const Named& n : backupsIn(backupSettings(folder).folder)) {
    // Only a backup made at close counts; one made today before a restore, say, leaves the daily
    // one due. Removing today's file or changing the folder makes it due again.
    if (n.date == today && n.word == QLatin1String(kindWord(BackupKind::AtClose))) return false;
  }
  return true;
}

int64_t BackupEntry::declarations() const { return manifest.records(DiskFile::Declaracion); }
int64_t BackupEntry::lines() const { return manifest.records(DiskFile::DeclaraTra); }

// Takes in every zip of the folder, whatever its name, unlike rotation. One whose manifest cannot
// be read is still listed, with the failure in its status.
std::vector<BackupEntry> listBackups(const QString& folder) {
  std::vector<BackupEntry> out;
  const QDir dir(backupSettings(folder).folder);
  for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.zip")}, QDir::Files)) {
    BackupEntry e;
    e.path = fi.absoluteFilePath();
    e.bytes = fi.size();
    e.status = readManifest(e.path, e.manifest);
    const auto m = backupName().match(fi.fileName());
    e.automatic = m.hasMatch() && !m.captured(4).isEmpty();
    // The file's own time stands in for the manifest's, so that the entry still finds its place in
    // the order.
    if (!e.status) e.manifest.made = fi.lastModified();
    out.push_back(std::move(e));
  }
  // Newest first; equal times fall back to the path, which keeps the order the same from one call
  // to the next.
  std::sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) {
    return a.manifest.made != b.manifest.made ? a.manifest.made > b.manifest.made : a.path > b.path;
  });
  return out;
}

}  // namespace vt
