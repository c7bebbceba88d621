#include "data/Restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <memory>

#include "core/FileModes.h"
#include "data/Backup.h"
#include "data/DataSource.h"
#include "data/RecordStore.h"
#include "data/Startup.h"
#include "data/Tally.h"
#include "data/Workspace.h"

namespace vt {
namespace {

const QString kStagingPrefix = QStringLiteral("restauracion");
// The folder's note of a restore putting its files in place: which staged
// files go where, and which files go away.
const QString kJournal = QStringLiteral(".restauracion-pendiente");
constexpr int kLockWaitMs = 10000;
const QString kTitle = QStringLiteral("Restaurar Copia");

QString labelOf(DiskFile f) { return QString::fromLatin1(fileDef(f).name); }
QString diskOf(DiskFile f) { return QString::fromLatin1(fileDef(f).diskName); }

Status failed(const QString& text, const Status& s = Status{}) {
  QString t = text;
  if (!s.ok()) t += QStringLiteral(": ") + s.said();
  return failureSaying(s.ok() ? err::InvalidFile : s.code, t);
}

std::unique_ptr<RecordStore> targetStore(const QString& folder, const DataSource& source) {
  return source.onServer() ? makePostgresStore(source) : makeSqliteStore(folder);
}

// Puts the staged files of the journal in place and removes the files it
// names, then the journal and its staging folder. Done again from the
// start after a kill, it ends the same way.
void applyJournal(const QString& folder) {
  const QDir dir(folder);
  QFile f(dir.filePath(kJournal));
  if (!f.open(QIODevice::ReadOnly)) return;
  const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
  f.close();
  const QDir staged(o.value("carpeta").toString());
  for (const QJsonValue& v : o.value("poner").toArray()) {
    const QString name = QFileInfo(v.toString()).fileName();
    if (name.isEmpty() || !QFileInfo::exists(staged.filePath(name))) continue;
    // A journal left by a writer of the file replaced would be played
    // back into the new file.
    QFile::remove(dir.filePath(name + QStringLiteral("-journal")));
    ::rename(QFile::encodeName(staged.filePath(name)).constData(), QFile::encodeName(dir.filePath(name)).constData());
  }
  for (const QJsonValue& v : o.value("quitar").toArray()) {
    const QString name = QFileInfo(v.toString()).fileName();
    if (name.isEmpty()) continue;
    QFile::remove(dir.filePath(name + QStringLiteral("-journal")));
    QFile::remove(dir.filePath(name));
  }
  syncFolder(folder);
  QFile::remove(dir.filePath(kJournal));
  syncFolder(folder);
  if (staged.exists() && staged.dirName() == QLatin1String("nuevo")) {
    QDir stage(staged);
    stage.cdUp();
    StagingFolder::remove(stage.absolutePath());
  }
}

// Checks every file extracted from the archive against the manifest: the
// engine opens it as one of its own, and its records count and sum as the
// manifest says.
Status checkExtracted(RecordStore& reader, const Manifest& m, const QString& zipPath) {
  for (const ArchivedFile& a : m.files) {
    if (Status s = reader.openFile(a.file, true); !s)
      return failed(QStringLiteral("El archivo %1 tiene %2 dañado").arg(zipPath, a.diskName), s);
    Tally t;
    if (Status s = tallyFile(reader, a.file, t); !s)
      return failed(QStringLiteral("El archivo %1 tiene %2 dañado").arg(zipPath, a.diskName), s);
    if (t.rows != a.records || t.sum != a.sum)
      return failed(QStringLiteral("El archivo %1 tiene %2 dañado: sus registros no coinciden con su manifiesto")
                        .arg(zipPath, a.diskName));
    reader.closeFile(a.file);
  }
  return {};
}

// Copies one file of the archive into the target (open, in the caller's
// transaction) and checks what was written against the manifest.
Status copyIn(RecordStore& reader, RecordStore& target, const ArchivedFile& a, Progress& progress, int64_t& done,
              int64_t total) {
  if (Status s = reader.openFile(a.file, true); !s) return failed(QStringLiteral("No se puede leer %1").arg(a.diskName), s);
  Tally t;
  progress.setText(QStringLiteral("Restaurando %1...").arg(a.label));
  Status s = copyRecords(reader, target, a.file, t, [&](int64_t n) {
    if (total > 0) progress.setPercent(int((done + n) * 90 / total));
    progress.poll();
    return true;
  });
  reader.closeFile(a.file);
  if (!s) return failed(QStringLiteral("No se pudo restaurar %1").arg(a.label), s);
  if (t.rows != a.records || t.sum != a.sum)
    return failed(QStringLiteral("%1 no se restauró como está en la copia").arg(a.label));
  done += t.rows;
  return {};
}

Status restoreToServer(RecordStore& reader, RecordStore& target, const Manifest& m, const std::vector<HeldFile>& held,
                       Progress& progress) {
  int64_t done = 0, total = 0;
  for (const ArchivedFile& a : m.files) total += a.records;
  if (Status s = target.begin({}, kLockWaitMs, true); !s) return failed(QStringLiteral("No se puede escribir en el servidor"), s);
  for (const ArchivedFile& a : m.files) {
    Status s = target.createFile(a.file);
    if (!s) s = failed(QStringLiteral("No se puede crear %1").arg(a.label), s);
    if (s) s = copyIn(reader, target, a, progress, done, total);
    if (!s) {
      target.rollback();
      return s;
    }
  }
  for (const HeldFile& h : held) {
    if (m.find(h.file)) continue;
    if (Status s = target.deleteDiskFile(diskOf(h.file)); !s && s.code != err::NoFile) {
      target.rollback();
      return failed(QStringLiteral("No se puede quitar %1").arg(labelOf(h.file)), s);
    }
  }
  progress.setText(QStringLiteral("Guardando..."));
  if (Status s = target.commit(); !s) return failed(QStringLiteral("No se pudo terminar la restauración"), s);
  return {};
}

Status restoreToFolder(const QString& folder, RecordStore& reader, const StagingFolder& stage, const Manifest& m,
                       const std::vector<HeldFile>& held, Progress& progress) {
  const QString made = stage.file(QStringLiteral("nuevo"));
  if (!QDir().mkdir(made)) return failed(QStringLiteral("No se puede escribir en %1").arg(stage.path()));
  int64_t done = 0, total = 0;
  for (const ArchivedFile& a : m.files) total += a.records;
  {
    auto store = makeSqliteStore(made, Durability::WorkFiles);
    for (const ArchivedFile& a : m.files) {
      Status s = store->createFile(a.file);
      if (!s) s = failed(QStringLiteral("No se puede crear %1").arg(a.label), s);
      if (s) s = store->begin({a.file}, kLockWaitMs, true);
      if (s) s = copyIn(reader, *store, a, progress, done, total);
      if (s) s = store->commit();
      if (!s) {
        store->rollback();
        return s;
      }
      store->closeFile(a.file);
    }
  }
  progress.setText(QStringLiteral("Poniendo los archivos en su lugar..."));
  QStringList put, drop;
  for (const ArchivedFile& a : m.files) put.append(a.diskName);
  for (const HeldFile& h : held) {
    if (!m.find(h.file)) drop.append(diskOf(h.file));
  }
  return placeTogether(folder, made, put, drop);
}

}  // namespace

Status placeTogether(const QString& folder, const QString& made, const QStringList& names, const QStringList& drop) {
  for (const QString& name : names) {
    // Made beside the data, they take the mode the folder's own files get.
    giveCreatedMode(QDir(made).filePath(name), folder);
    if (Status s = syncFile(QDir(made).filePath(name)); !s) return failed(QStringLiteral("No se puede guardar"), s);
  }
  syncFolder(made);

  // Every writer of the folder waits while the files change places.
  auto lock = makeSqliteStore(folder);
  if (Status s = lock->begin({}, kLockWaitMs, false); !s)
    return failed(QStringLiteral("Los datos de la carpeta están ocupados por otra escritura"), s);
  const QByteArray journal = QJsonDocument(QJsonObject{{"carpeta", QDir(made).absolutePath()},
                                                       {"poner", QJsonArray::fromStringList(names)},
                                                       {"quitar", QJsonArray::fromStringList(drop)}})
                                 .toJson();
  const QString temp = QDir(folder).filePath(kJournal + QStringLiteral(".nueva"));
  QFile f(temp);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(journal) != journal.size() || !f.flush()) {
    f.remove();
    return failed(QStringLiteral("No se puede escribir en %1: %2").arg(folder, f.errorString()));
  }
  f.close();
  Status s = syncFile(temp);
  if (s) s = renameDurably(temp, QDir(folder).filePath(kJournal));
  if (!s) {
    QFile::remove(temp);
    return s;
  }
  // From here on the files are put in place, now or at the folder's next
  // use.
  applyJournal(folder);
  lock->rollback();
  return {};
}

std::vector<HeldFile> heldFiles(const QString& folder) {
  const DataSource source = dataSourceOf(folder);
  if (!source.onServer()) finishInterruptedRestore(folder);
  auto store = targetStore(folder, source);
  std::vector<HeldFile> out;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const DiskFile f = DiskFile(i);
    HeldFile h{f, 0, store->openFile(f, true)};
    if (h.status.code == err::NoFile) continue;
    if (h.status) h.status = store->count(f, h.records);
    store->closeFile(f);
    out.push_back(h);
  }
  return out;
}

bool holdsData(const std::vector<HeldFile>& files) {
  for (const HeldFile& h : files) {
    if (!h.status || h.records > 0) return true;
  }
  return false;
}

RestoreResult restoreBackup(const QString& folder, const QString& zipPath, bool replace, Desk& desk) {
  RestoreResult out;
  const DataSource source = dataSourceOf(folder);
  const QString archive = QDir::cleanPath(QDir(folder).absoluteFilePath(zipPath));
  auto progress = desk.progress(kTitle, false);

  // The archive, checked whole in a staging folder beside the data.
  const QString parent = source.onServer() ? QDir::tempPath() : folder;
  StagingFolder::sweep(parent, kStagingPrefix);
  StagingFolder stage(parent, kStagingPrefix);
  if (!stage.status()) {
    out.status = stage.status();
    return out;
  }
  const QString extracted = stage.file(QStringLiteral("archivo"));
  QDir().mkdir(extracted);
  progress->setText(QStringLiteral("Comprobando la copia..."));
  if (Status s = extractArchive(archive, extracted, out.manifest, progress.get()); !s) {
    out.status = s;
    return out;
  }
  auto reader = makeSqliteStore(extracted);
  if (Status s = checkExtracted(*reader, out.manifest, archive); !s) {
    out.status = s;
    return out;
  }

  // What is there now: nothing, or data to keep first in a backup.
  std::vector<HeldFile> held = heldFiles(folder);
  const QString where = source.onServer()
                            ? QStringLiteral("El esquema %1 de %2").arg(source.schema, source.serverName())
                            : QStringLiteral("La carpeta %1").arg(QDir(folder).absolutePath());
  if (holdsData(held)) {
    if (!replace) {
      out.status = failureSaying(err::DupKey, where + QStringLiteral(" ya tiene datos: para reemplazarlos use --replace "
                                                                    "(antes se hace una copia de seguridad de lo que hay)"));
      return out;
    }
    const BackupResult b = backUp(folder, source, QString(), BackupKind::BeforeRestore, desk);
    if (!b.status) {
      out.status = failureSaying(b.status.code, QStringLiteral("No se pudo hacer la copia de seguridad automática de lo que "
                                                               "hay: %1|No se restauró nada.")
                                                    .arg(b.status.text));
      return out;
    }
    out.replacedBackup = b.path;
  }

  Status s;
  if (source.onServer()) {
    auto target = makePostgresStore(source);
    s = restoreToServer(*reader, *target, out.manifest, held, *progress);
  } else {
    s = restoreToFolder(folder, *reader, stage, out.manifest, held, *progress);
  }
  reader.reset();
  if (!s) {
    out.status = s;
    return out;
  }

  // What the data set holds now, read anew, is what the manifest says.
  progress->setText(QStringLiteral("Verificando..."));
  {
    auto check = targetStore(folder, source);
    for (const ArchivedFile& a : out.manifest.files) {
      Tally t;
      Status c = check->openFile(a.file, true);
      if (c) c = tallyFile(*check, a.file, t);
      if (c && (t.rows != a.records || t.sum != a.sum)) c = makeStatus(err::InvalidFile);
      if (!c) {
        out.status = failed(QStringLiteral("%1 no quedó como está en la copia").arg(a.label), c);
        return out;
      }
    }
  }
  progress.reset();
  // An archive of an older layout is upgraded as a start would; the
  // archive itself is the backup of what the upgrades change.
  Workspace ws(folder, desk, QStringLiteral("Restaurar"));
  if (!openMainFiles(ws) || !runUpgrades(ws, false))
    out.status = failureSaying(err::Transaction, QStringLiteral("La copia se restauró, pero las actualizaciones de datos no se hicieron"));
  return out;
}

void finishInterruptedRestore(const QString& folder) {
  const QString journal = QDir(folder).filePath(kJournal);
  const QString unfinished = journal + QStringLiteral(".nueva");
  if (QFileInfo::exists(journal) || QFileInfo::exists(unfinished)) {
    // The restore that wrote it may still be putting its files in place: it
    // holds the folder's writers meanwhile.
    auto lock = makeSqliteStore(folder);
    const bool held = lock->begin({}, kLockWaitMs, false).ok();
    if (QFileInfo::exists(journal)) applyJournal(folder);
    // A journal not yet whole: the restore died before it began to put
    // anything in place.
    if (held) QFile::remove(unfinished);
    if (held) lock->rollback();
  }
  // What a restore or a copy killed before that point made beside the
  // data goes.
  StagingFolder::sweep(folder, kStagingPrefix);
  StagingFolder::sweep(folder, QString::fromLatin1(kCopyStagingPrefix));
}

}  // namespace vt
