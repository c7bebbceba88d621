/*
 * Writes, reads and checks zip backups described by a JSON manifest, and supplies the locked work
 * folders and disk-sync helpers used around them. writeArchive stores the text of manifestJson
 * first and then the files it lists. readManifest and extractArchive both go through openZip and
 * readManifestOf to parseManifest, so a foreign or newer backup is refused before its data files
 * are read. StagingFolder keeps a lock file open for as long as the object lives, and sweep()
 * tests that lock to tell a working folder from an abandoned one. Failures come back as a Status
 * with Spanish text meant for the user.
 */
#include "data/BackupArchive.h"

#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/FileModes.h"
#include "core/Version.h"

namespace vt {
namespace {

// 1 MiB, compared with the size the zip declares before readManifestOf allocates a buffer of that
// size.
constexpr qint64 kManifestLimit = 1 << 20;
constexpr int kChunk = 1 << 16;
constexpr const char* kProgram = "VANTU";

QByteArray native(const QString& path) { return QFile::encodeName(path); }

Status archiveFailure(const QString& text) { return failureSaying(err::InvalidFile, text); }

// Gives the end of a sentence, not a whole one: openZip puts "El archivo X" before it and
// writeArchive a colon.
QString zipReason(int code) {
  switch (code) {
    case ZIP_ER_NOZIP: return QStringLiteral("no es un archivo zip completo (puede estar cortado o dañado)");
    case ZIP_ER_INCONS: return QStringLiteral("está dañado: sus partes no coinciden entre sí");
    case ZIP_ER_NOENT: return QStringLiteral("no existe");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ: return QStringLiteral("no se puede leer");
    case ZIP_ER_CRC: return QStringLiteral("está dañado (su contenido no coincide con su suma de control)");
    default: {
      zip_error_t e;
      zip_error_init_with_code(&e, code);
      // Copied into a QString before zip_error_fini, because the text belongs to `e`.
      const QString t = QString::fromLocal8Bit(zip_error_strerror(&e));
      zip_error_fini(&e);
      return QStringLiteral("no se puede leer (%1)").arg(t);
    }
  }
}

// Exact, case-sensitive lookup in the program's own list of disk files; null for any other name.
// Both the manifest's names and the zip's member names are tested with it.
const LabelDef* fileNamed(const QString& diskName) {
  for (int i = 0; i < kDiskFileCount; ++i) {
    if (QLatin1String(fileDef(DiskFile(i)).diskName) == diskName) return &fileDef(DiskFile(i));
  }
  return nullptr;
}

// Owns an archive handle and discards it, so leaving early never writes pending additions. Whoever
// closes the handle with success must set `z` to null, or it would be released twice.
struct Zip {
  zip_t* z = nullptr;
  ~Zip() {
    if (z) zip_discard(z);
  }
};

// Owns an open member. It has to be closed before its archive, which holds here because it is
// declared after the Zip and so destroyed first.
struct ZipFile {
  zip_file_t* f = nullptr;
  ~ZipFile() {
    if (f) zip_fclose(f);
  }
};

// Opens an archive for reading, checking that its index agrees with itself.
Status openZip(const QString& path, Zip& zip) {
  if (!QFileInfo(path).isFile()) return failureSaying(err::NoFile, QStringLiteral("El archivo %1 no existe").arg(path));
  int code = 0;
  zip.z = zip_open(native(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip.z) return archiveFailure(QStringLiteral("El archivo %1 %2").arg(path, zipReason(code)));
  return {};
}

// Finds the manifest by name, reads it whole into memory and parses it. `path` serves only for the
// messages.
Status readManifestOf(zip_t* z, const QString& path, Manifest& m) {
  const zip_int64_t at = zip_name_locate(z, kManifestName, 0);
  if (at < 0)
    return archiveFailure(QStringLiteral("El archivo %1 no es una copia de seguridad de VANTU: no tiene manifiesto").arg(path));
  zip_stat_t st;
  if (zip_stat_index(z, zip_uint64_t(at), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || qint64(st.size) > kManifestLimit)
    return archiveFailure(QStringLiteral("El manifiesto de %1 no se puede leer").arg(path));
  ZipFile f;
  f.f = zip_fopen_index(z, zip_uint64_t(at), 0);
  QByteArray json(qsizetype(st.size), '\0');
  // A short read counts as damage: the count must equal the declared size exactly.
  if (!f.f || zip_fread(f.f, json.data(), st.size) != zip_int64_t(st.size))
    return archiveFailure(QStringLiteral("El manifiesto de %1 está dañado").arg(path));
  // parseManifest's texts start at the verb ("tiene un manifiesto incompleto"), so the path is put
  // in front here to complete the sentence.
  if (Status s = parseManifest(json, m); !s)
    return archiveFailure(QStringLiteral("El archivo %1 %2").arg(path, s.text));
  return {};
}

}  // namespace

// The pointer goes into `files` and is good only until that vector changes.
const ArchivedFile* Manifest::find(DiskFile f) const {
  for (const ArchivedFile& a : files) {
    if (a.file == f) return &a;
  }
  return nullptr;
}

// A file held with no records gives 0 too; find() tells that case from an absent file.
int64_t Manifest::records(DiskFile f) const {
  const ArchivedFile* a = find(f);
  return a ? a->records : 0;
}

// The keys here are the ones parseManifest looks up, so a key renamed on one side only makes its
// value read as missing.
QByteArray manifestJson(const Manifest& m) {
  QJsonArray files;
  for (const ArchivedFile& a : m.files) {
    // The casts to qint64 select QJsonValue's integer constructor; int64_t may be a `long`, for
    // which the overloads are ambiguous.
    files.append(QJsonObject{{"archivo", a.diskName},
                             {"etiqueta", a.label},
                             {"registros", qint64(a.records)},
                             {"suma", QString::fromLatin1(a.sum)},
                             {"sha256", QString::fromLatin1(a.sha256)},
                             {"bytes", qint64(a.bytes)}});
  }
  const QJsonObject o{{"programa", QString::fromLatin1(kProgram)},
                      {"version", m.version},
                      {"formato", m.format},
                      {"fecha", m.made.toString(Qt::ISODateWithMs)},
                      {"motor", m.engine},
                      {"origen", m.origin},
                      {"motivo", m.reason},
                      {"archivos", files}};
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Clears `out` first and then fills it step by step, so after a failure it can hold part of a
// manifest and must not be used.
Status parseManifest(const QByteArray& json, Manifest& out) {
  out = Manifest{};
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &e);
  const QJsonObject o = doc.object();
  // On a parse error the document is null and its object empty, so taking `o` before this test
  // does no harm.
  if (e.error != QJsonParseError::NoError || !doc.isObject() || o.value("programa").toString() != QLatin1String(kProgram))
    return archiveFailure(QStringLiteral("no es una copia de seguridad de VANTU: su manifiesto no es de este programa"));
  out.version = o.value("version").toString();
  // A missing or non-numeric format becomes 0, which the completeness test below refuses.
  out.format = o.value("formato").toInt(0);
  out.made = QDateTime::fromString(o.value("fecha").toString(), Qt::ISODateWithMs);
  out.engine = o.value("motor").toString();
  out.origin = o.value("origen").toString();
  out.reason = o.value("motivo").toString();
  // Engine, origin and reason may be empty; only version, format and date are required.
  if (out.version.isEmpty() || out.format <= 0 || !out.made.isValid())
    return archiveFailure(QStringLiteral("tiene un manifiesto incompleto"));
  // A newer program may write what this one cannot read: refused before
  // its files are looked at.
  if (out.format > kBackupFormat || compareVersions(out.version, programVersion()) > 0)
    return archiveFailure(QStringLiteral("fue hecho por la versión %1 del programa, más nueva que esta (%2): "
                                         "restáurelo con esa versión o una posterior")
                              .arg(out.version, programVersion()));
  std::set<DiskFile> seen;
  for (const QJsonValue& v : o.value("archivos").toArray()) {
    const QJsonObject f = v.toObject();
    ArchivedFile a;
    a.diskName = f.value("archivo").toString();
    a.label = f.value("etiqueta").toString();
    const LabelDef* d = fileNamed(a.diskName);
    // The disk name must be known, carry the label this program gives it, and appear once:
    // insert() reports a repeat through `second`. extractArchive builds its target path from this
    // name, so the folder it writes into depends on this test.
    if (!d || a.label != QLatin1String(d->name) || !seen.insert(d->file).second)
      return archiveFailure(QStringLiteral("nombra un archivo de datos que no es de VANTU: %1").arg(a.diskName));
    a.file = d->file;
    // -1 stands for a missing or non-integer count and is refused below, while 0 is a valid count
    // for an empty file.
    a.records = f.value("registros").toInteger(-1);
    a.sum = f.value("suma").toString().toLatin1();
    a.sha256 = f.value("sha256").toString().toLatin1();
    a.bytes = f.value("bytes").toInteger(-1);
    // 64 is the length of a SHA-256 in hex, two digits for each of its 32 bytes. Only the length
    // is tested here; extractArchive compares the digits.
    if (a.records < 0 || a.bytes < 0 || a.sum.isEmpty() || a.sha256.size() != 64)
      return archiveFailure(QStringLiteral("tiene un manifiesto incompleto en %1").arg(a.diskName));
    out.files.push_back(a);
  }
  return {};
}

// Missing parts count as 0, so "3.7" equals "3.7.0". Parts compare as numbers, so "3.10" is newer
// than "3.9". A part that is not a number also counts as 0.
int compareVersions(const QString& a, const QString& b) {
  const QStringList x = a.split(u'.'), y = b.split(u'.');
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
    const int p = i < x.size() ? x[i].toInt() : 0, q = i < y.size() ? y[i].toInt() : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

namespace {

// Handed by pointer to libzip's callbacks, so it must outlive zip_close. `cancelled` lets
// writeArchive tell a cancel from a write error, since zip_close fails in both cases.
struct ProgressState {
  Progress* progress = nullptr;
  bool cancelled = false;
};

// libzip gives `done` as a fraction from 0 to 1: 0.25 becomes 25 percent.
void zipProgress(zip_t*, double done, void* ud) {
  auto* st = static_cast<ProgressState*>(ud);
  if (st->progress) st->progress->setPercent(int(done * 100));
}

// A non-zero return makes libzip abandon the write. Without a Progress nothing can cancel.
int zipCancel(zip_t*, void* ud) {
  auto* st = static_cast<ProgressState*>(ud);
  if (st->progress && st->progress->poll()) st->cancelled = true;
  return st->cancelled ? 1 : 0;
}

}  // namespace

// Adding a member only registers its source; reading, compressing and writing happen inside
// zip_close. The files in `filesFolder` must therefore stay in place and unchanged until this
// returns.
Status writeArchive(const QString& zipPath, const Manifest& m, const QString& filesFolder, Progress* progress) {
  int code = 0;
  Zip zip;
  // ZIP_EXCL turns an existing file into an error instead of opening it for changes.
  zip.z = zip_open(native(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!zip.z) return failureSaying(err::NoAccess, QStringLiteral("No se puede crear %1: %2").arg(zipPath, zipReason(code)));
  // zip_source_buffer does not copy these bytes, so `json` has to live until zip_close has
  // finished.
  const QByteArray json = manifestJson(m);
  // Once zip_file_add succeeds the archive owns `src`; when it fails the source is still ours and
  // has to be freed here. A null `src` means that creating the source failed.
  auto add = [&](const char* name, zip_source_t* src) -> bool {
    if (!src) return false;
    const zip_int64_t i = zip_file_add(zip.z, name, src, ZIP_FL_ENC_UTF_8);
    if (i < 0) {
      zip_source_free(src);
      return false;
    }
    zip_set_file_compression(zip.z, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
    return true;
  };
  bool ok = add(kManifestName, zip_source_buffer(zip.z, json.constData(), zip_uint64_t(json.size()), 0));
  for (const ArchivedFile& a : m.files) {
    if (!ok) break;
    const QByteArray path = native(QDir(filesFolder).filePath(a.diskName));
    ok = add(fileDef(a.file).diskName, zip_source_file(zip.z, path.constData(), 0, -1));
  }
  if (!ok) return failureSaying(err::FileSystem, QStringLiteral("No se puede armar %1: %2")
                                                     .arg(zipPath, QString::fromLocal8Bit(zip_strerror(zip.z))));
  ProgressState st{progress};
  // 0.01 asks for a progress call about every one percent, not for every block.
  zip_register_progress_callback_with_state(zip.z, 0.01, zipProgress, nullptr, &st);
  zip_register_cancel_callback_with_state(zip.z, zipCancel, nullptr, &st);
  if (zip_close(zip.z) != 0) {
    // The error text is taken while the handle is still open: a failed zip_close does not free it,
    // and Zip discards it on return.
    const QString why = st.cancelled ? QStringLiteral("cancelado") : QString::fromLocal8Bit(zip_strerror(zip.z));
    QFile::remove(zipPath);
    return failureSaying(st.cancelled ? err::Transaction : err::FileSystem,
                         QStringLiteral("No se pudo escribir %1: %2").arg(zipPath, why));
  }
  // A successful zip_close has freed the handle, so the destructor must not see it again.
  zip.z = nullptr;
  return {};
}

Status readManifest(const QString& zipPath, Manifest& m) {
  Zip zip;
  if (Status s = openZip(zipPath, zip); !s) return s;
  return readManifestOf(zip.z, zipPath, m);
}

// Compares member names with the manifest first, then copies each listed file out in chunks,
// hashing as it writes, so no file has to fit in memory. Files already in `folder` under the same
// names are overwritten, and deleted on a failure, so the folder should hold nothing of value.
Status extractArchive(const QString& zipPath, const QString& folder, Manifest& m, Progress* progress) {
  Zip zip;
  if (Status s = openZip(zipPath, zip); !s) return s;
  if (Status s = readManifestOf(zip.z, zipPath, m); !s) return s;
  // Every member is the manifest or one of its files.
  const zip_int64_t members = zip_get_num_entries(zip.z, 0);
  for (zip_int64_t i = 0; i < members; ++i) {
    const QString name = QString::fromUtf8(zip_get_name(zip.z, zip_uint64_t(i), 0));
    if (name == QLatin1String(kManifestName)) continue;
    const LabelDef* d = fileNamed(name);
    // A known data file is still refused when the manifest does not list it.
    if (!d || !m.find(d->file))
      return archiveFailure(QStringLiteral("El archivo %1 tiene algo que su manifiesto no nombra: %2").arg(zipPath, name));
  }
  // Progress is measured against the sizes in the manifest: with files of 300 and 100 bytes, 200
  // bytes done give 200 * 100 / 400 = 50 percent.
  int64_t total = 0, done = 0;
  for (const ArchivedFile& a : m.files) total += a.bytes;
  std::vector<QString> made;
  // Removes every target opened so far, the unfinished one included, and returns the status it was
  // given, so each error exit is one statement.
  auto fail = [&](const Status& s) {
    for (const QString& f : made) QFile::remove(f);
    return s;
  };
  std::vector<char> buf(kChunk);
  for (const ArchivedFile& a : m.files) {
    const QString damaged = QStringLiteral("El archivo %1 está dañado: %2").arg(zipPath, a.diskName);
    const zip_int64_t at = zip_name_locate(zip.z, fileDef(a.file).diskName, 0);
    if (at < 0) return fail(archiveFailure(QStringLiteral("Al archivo %1 le falta %2").arg(zipPath, a.diskName)));
    ZipFile in;
    in.f = zip_fopen_index(zip.z, zip_uint64_t(at), 0);
    if (!in.f) return fail(archiveFailure(damaged + QStringLiteral(" no se puede leer")));
    const QString target = QDir(folder).filePath(a.diskName);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return fail(failureSaying(err::NoAccess, QStringLiteral("No se puede escribir %1: %2").arg(target, out.errorString())));
    // Recorded once the file is open and before any byte is written, so that a partial file is
    // removed too.
    made.push_back(target);
    QCryptographicHash h(QCryptographicHash::Sha256);
    int64_t bytes = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(in.f, buf.data(), buf.size());
      if (n < 0) return fail(archiveFailure(damaged + QStringLiteral(" (") + QString::fromLocal8Bit(zip_file_strerror(in.f)) + u')'));
      if (n == 0) break;
      h.addData(QByteArrayView(buf.data(), qsizetype(n)));
      if (out.write(buf.data(), n) != n)
        return fail(failureSaying(err::FileSystem, QStringLiteral("No se puede escribir %1: %2").arg(target, out.errorString())));
      bytes += n;
      done += n;
      if (bytes > a.bytes) break;  // longer than the manifest says: damaged
      if (progress) {
        if (total > 0) progress->setPercent(int(done * 100 / total));
        if (progress->poll()) return fail(failureSaying(err::Transaction, QStringLiteral("cancelado")));
      }
    }
    // toHex() gives lower-case digits, so the manifest's sum has to be in lower case to match.
    if (bytes != a.bytes || h.result().toHex() != a.sha256)
      return fail(archiveFailure(damaged + QStringLiteral(" (no coincide con su manifiesto)")));
    // Sends Qt's buffer to the system, where a full disk may first show. It does not force the
    // bytes to disk; syncFile does that.
    if (!out.flush()) return fail(failureSaying(err::FileSystem, QStringLiteral("No se puede escribir %1: %2").arg(target, out.errorString())));
  }
  return {};
}

namespace {

const QString kLockName = QStringLiteral(".lock");

// A folder's work files, then its lock, then the folder: a folder found
// without its lock is one being removed, or left half removed.
void removeStaging(const QString& path) {
  QDir dir(path);
  // Hidden and System entries are listed too, since one entry left behind would make the final
  // rmdir fail.
  for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (e.fileName() == kLockName) continue;
    // A link to a folder is removed as a link, so what it points to is left alone.
    if (e.isDir() && !e.isSymLink()) QDir(e.absoluteFilePath()).removeRecursively();
    else QFile::remove(e.absoluteFilePath());
  }
  QFile::remove(dir.filePath(kLockName));
  QDir().rmdir(path);
}

// True when nobody holds the folder's lock (or it has none).
bool unheld(const QString& path) {
  const int fd = ::open(QFile::encodeName(QDir(path).filePath(kLockName)).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  // flock belongs to the open file, not to the process, so this new descriptor also conflicts with
  // a lock held by a StagingFolder of this same process. LOCK_NB makes it answer at once instead
  // of waiting.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

// Ends with either a path and a held lock, or an empty path and a failure in status(), which
// callers must check first.
StagingFolder::StagingFolder(const QString& parent, const QString& prefix) {
  // Made under a name of its own with its lock taken, and only then given
  // the name sweep() looks at.
  QDir dir(parent);
  for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
    // 40 random bits in base 36, at most 8 characters. A name already taken costs one of the 16
    // attempts.
    const QString id = QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 36);
    // With prefix "copia" and id "4k2" the folder is made as ".copia~4k2" and then renamed
    // ".copia-4k2".
    const QString making = dir.filePath(u'.' + prefix + u'~' + id), name = dir.filePath(u'.' + prefix + u'-' + id);
    if (QFileInfo::exists(name) || !dir.mkdir(making)) continue;
    giveCreatedMode(making, parent);
    // O_CLOEXEC keeps programs started meanwhile from inheriting the descriptor, which would hold
    // the lock after this object ends.
    m_lock = ::open(native(QDir(making).filePath(kLockName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock stays with the open file through the rename, so the folder is already held when its
    // final name appears.
    if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) == 0 &&
        ::rename(native(making).constData(), native(name).constData()) == 0) {
      m_path = name;
      break;
    }
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
    removeStaging(making);
  }
  if (m_path.isEmpty())
    m_status = failureSaying(err::NoAccess, QStringLiteral("No se puede crear una carpeta de trabajo en %1").arg(parent));
}

// The folder goes first and the lock is released last, so sweep() cannot take it for an abandoned
// one halfway. A kept folder loses its lock here, so a later sweep() would remove it if it still
// had its staging name.
StagingFolder::~StagingFolder() {
  if (!m_path.isEmpty() && !m_keep) removeStaging(m_path);
  if (m_lock >= 0) ::close(m_lock);
}

// Needs an ok status(): with an empty path the name would refer to the current folder.
QString StagingFolder::file(const QString& name) const { return QDir(m_path).filePath(name); }

void StagingFolder::remove(const QString& path) { removeStaging(path); }

void StagingFolder::sweep(const QString& parent, const QString& prefix) {
  const QDir dir(parent);
  // The pattern takes finished ("-") and half-made ("~") folders. The mark follows the dot and the
  // prefix: for "copia" it is at index 6.
  const QStringList found = dir.entryList({u'.' + prefix + QStringLiteral("[-~]*")},
                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : found) {
    const QString path = dir.filePath(name);
    // One being made has its lock before it takes its name; only a making
    // folder a minute old without one was left by a run that died.
    const bool making = name.at(prefix.size() + 1) == u'~';
    if (making && !QFileInfo::exists(QDir(path).filePath(kLockName)) &&
        QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 60)
      continue;
    if (unheld(path)) removeStaging(path);
  }
}

Status syncFile(const QString& path) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return makeStatus(err::NoFile, path);
  const int rc = ::fsync(fd);
  // Saved at once, because close() may change errno.
  const int e = errno;
  ::close(fd);
  if (rc != 0) return failureSaying(err::FileSystem, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(strerror(e))));
  return {};
}

// Best effort: a folder that cannot be opened or synced is not reported.
void syncFolder(const QString& folder) {
  const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Replaces `to` in one step, so a reader finds the old file or the new one. It does not sync the
// contents of `from`; call syncFile on it before, or a crash could leave the new name with
// incomplete data.
Status renameDurably(const QString& from, const QString& to) {
  if (::rename(native(from).constData(), native(to).constData()) != 0) {
    // Saved before the strings below are built, since their allocations may change errno.
    const int e = errno;
    return failureSaying(err::FileSystem,
                         QStringLiteral("No se puede poner %1 en su lugar: %2").arg(to, QString::fromLocal8Bit(strerror(e))));
  }
  syncFolder(QFileInfo(to).absolutePath());
  return {};
}

// Reads the file as a stream and gives lower-case hex, the form extractArchive compares. The
// outputs are set only on success.
Status hashFile(const QString& path, QByteArray& sha256, int64_t& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return failureSaying(err::NoFile, QStringLiteral("No se puede leer %1: %2").arg(path, f.errorString()));
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return failureSaying(err::FileSystem, QStringLiteral("No se puede leer %1").arg(path));
  sha256 = h.result().toHex();
  bytes = f.size();
  return {};
}

}  // namespace vt
