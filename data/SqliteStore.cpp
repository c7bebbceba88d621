#include <sqlite3.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>
#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileModes.h"
#include "data/RecordStore.h"
#include "data/SqlBuilder.h"
#include "data/StoreCommon.h"

namespace vt {
namespace {

// What the engine keeps for itself in every data file.
constexpr const char* kEngineTable = "vt_engine";
constexpr int kMaxAttached = 10;
constexpr int kDefaultWaitMs = 2000;

QString q(const char* ident) { return quotedName(ident); }

// What stands under a name that should be a file and is not one: "a
// folder", "a pipe"; empty for a file or nothing at all.
QString notAFile(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) return QString();
  if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(st.st_mode)) return QStringLiteral("a pipe");
  if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device");
  return QStringLiteral("something other than a file");
}

QString normalized(QString s) {
  s = s.simplified().toUpper();
  s.remove(u'"');
  s.remove(u' ');
  return s;
}

class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, const QString& sql) {
    const QByteArray u = sql.toUtf8();
    m_rc = sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &m_s, nullptr);
  }
  Stmt(sqlite3* db, SqlStatement sql) : Stmt(db, sql.text) { m_params = std::move(sql.params); }
  ~Stmt() { sqlite3_finalize(m_s); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() const { return m_s; }
  int rc() const { return m_rc; }
  // What is bound at each parameter, as the statement was built.
  const std::vector<SqlParam>& params() const { return m_params; }

 private:
  sqlite3_stmt* m_s = nullptr;
  int m_rc = SQLITE_OK;
  std::vector<SqlParam> m_params;
};

class SqliteStore;

// The stored values of a row whose record does not give them back exactly.
struct StoredValues {
  std::vector<sqlite3_value*> values;  // by field index
  StoredValues(sqlite3_stmt* s, int fields) {
    values.reserve(size_t(fields));
    for (int i = 0; i < fields; ++i) values.push_back(sqlite3_value_dup(sqlite3_column_value(s, i + 1)));
  }
  ~StoredValues() {
    for (sqlite3_value* v : values) sqlite3_value_free(v);
  }
  StoredValues(const StoredValues&) = delete;
  StoredValues& operator=(const StoredValues&) = delete;
};

// Statements of one attached file, prepared once and kept while it is
// attached.

class SqliteStore final : public RecordStore {
 public:
  SqliteStore(const QString& folder, bool workFiles) : m_folder(folder), m_workFiles(workFiles) {
    const QString path = QDir(folder).filePath(QStringLiteral("VT.db"));
    // A folder or a pipe under the catalog's name is neither opened (a pipe
    // would hold every open) nor taken for a catalog that cannot be
    // written: every file of the folder is refused, naming what it is.
    m_catalogNotFile = notAFile(path);
    // A new catalog is made with the mode of what the program creates; its
    // journals take the same.
    if (m_catalogNotFile.isEmpty() && !QFileInfo::exists(path)) createEmptyFile(path, folder);
    // A workspace, and so its connection, is used by one thread at a time:
    // the connection needs no mutex of its own.
    int rc = m_catalogNotFile.isEmpty()
                 ? sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr)
                 : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(m_db, kDefaultWaitMs);
      // The catalog must exist as a file: a commit over several attached
      // files is atomic only with a named main database.
      // Two processes that make a new catalog at once may each hold its
      // read lock while asking for the write lock: the engine then refuses
      // one at once, without its busy wait, and it tries again.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDefaultWaitMs);
      for (;;) {
        rc = sqlite3_exec(m_db,
                          "CREATE TABLE IF NOT EXISTS vt_catalog(file TEXT PRIMARY KEY, label TEXT NOT NULL)",
                          nullptr, nullptr, nullptr);
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM) rc = SQLITE_OK;
      // A catalog that is not a database any more (or is damaged) is told
      // as such: the folder can be repaired by making it anew.
      if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) m_catalogDamaged = true;
      // A catalog that exists but cannot be written opens read-only without
      // an error: nothing can be created or written in such a folder.
      if (rc == SQLITE_OK && sqlite3_db_readonly(m_db, "main") == 1) m_catalogReadOnly = true;
    }
    if (rc != SQLITE_OK) {
      // A folder where the catalog cannot be made is used read-only.
      sqlite3_close(m_db);
      m_db = nullptr;
      sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
      sqlite3_busy_timeout(m_db, kDefaultWaitMs);
      m_catalogReadOnly = true;
    }
    sqlite3_extended_result_codes(m_db, 1);
    if (m_workFiles) {
      sqlite3_exec(m_db, "PRAGMA main.synchronous=OFF", nullptr, nullptr, nullptr);
      sqlite3_exec(m_db, "PRAGMA main.journal_mode=MEMORY", nullptr, nullptr, nullptr);
    }
  }

  ~SqliteStore() override {
    if (m_depth > 0) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_stmts.clear();
    sqlite3_close_v2(m_db);
  }

  // ---- files ----

  QString schema(DiskFile f) const { return q(fileDef(f).table); }
  QString pathOf(DiskFile f) const { return QDir(m_folder).filePath(QString::fromLatin1(fileDef(f).diskName)); }

  Status sqlError(int rc, const QString& what = QString()) const {
    const int primary = rc & 0xff;
    QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (!what.isEmpty()) msg = what + QStringLiteral(": ") + msg;
    int code = err::FileSystem;
    switch (primary) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED: code = err::IsLocked; break;
      case SQLITE_READONLY:
      case SQLITE_PERM:
      case SQLITE_AUTH: code = err::NoAccess; break;
      case SQLITE_NOTADB: code = err::InvalidFile; break;
      case SQLITE_CORRUPT: code = err::BadKey; break;
      case SQLITE_CONSTRAINT: code = err::DupKey; break;
      case SQLITE_CANTOPEN: code = err::NoFile; break;
      default: break;
    }
    return makeStatus(code, msg, rc);
  }

  Status exec(const QString& sql) {
    char* e = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &e);
    sqlite3_free(e);
    return rc == SQLITE_OK ? Status{} : sqlError(rc);
  }

  // Attaches a file's database to the connection. When the connection
  // holds its most files, the one used longest ago is let go first, unless
  // it is one of `keep`; an open file let go stays open and is attached
  // again when it is next used.
  Status attach(DiskFile f, bool readOnly, bool create, const std::vector<DiskFile>& keep = {}) {
    if (m_attached.contains(int(f))) return {};
    if (m_depth > 0 || m_reading > 0) return makeStatus(err::NotOpen, QStringLiteral("cannot open a file inside a transaction"));
    if (m_attached.size() >= kMaxAttached && !release(keep))
      return makeStatus(err::NotOpen, QStringLiteral("more than %1 files at once").arg(kMaxAttached));
    const QString path = QFileInfo(pathOf(f)).absoluteFilePath();
    const QString mode = readOnly ? QStringLiteral("ro") : create ? QStringLiteral("rwc") : QStringLiteral("rw");
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
                        QStringLiteral("?mode=") + mode;
    sqlite3_stmt* s = nullptr;
    const QString sql = QStringLiteral("ATTACH DATABASE ?1 AS ") + schema(f);
    sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr);
    const QByteArray u = uri.toUtf8();
    sqlite3_bind_text(s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return sqlError(rc);
    m_attached.insert(int(f), readOnly);
    touch(f);
    if (m_workFiles && !readOnly) {
      exec(QStringLiteral("PRAGMA ") + schema(f) + QStringLiteral(".synchronous=OFF"));
      exec(QStringLiteral("PRAGMA ") + schema(f) + QStringLiteral(".journal_mode=MEMORY"));
    }
    return {};
  }

  // Detaches a file's database; an open file stays open.
  void letGo(DiskFile f) {
    if (!m_attached.contains(int(f))) return;
    m_stmts.erase(int(f));
    exec(QStringLiteral("DETACH DATABASE ") + schema(f));
    m_attached.remove(int(f));
    m_stored.remove(int(f));
    m_lru.removeAll(int(f));
  }

  // Detaches a file's database and closes it.
  void detach(DiskFile f) {
    letGo(f);
    m_open.remove(int(f));
    m_mode.remove(int(f));
  }

  // Lets go the attached file used longest ago but those of `keep`; false
  // when every attached file is to be kept.
  bool release(const std::vector<DiskFile>& keep) {
    for (int f : m_lru) {
      if (std::find(keep.begin(), keep.end(), DiskFile(f)) != keep.end()) continue;
      letGo(DiskFile(f));
      return true;
    }
    return false;
  }

  // An open file let go to make room for others, attached again as it was
  // opened and checked again, since another program may have changed it
  // meanwhile. Not inside a transaction, which holds its files attached.
  Status reattach(DiskFile f, const std::vector<DiskFile>& keep = {}) {
    if (m_attached.contains(int(f))) return {};
    if (m_depth > 0 || m_reading > 0)
      return makeStatus(err::NotOpen, QStringLiteral("the file was not named by the transaction"));
    const bool readOnly = m_mode.value(int(f));
    Status s = attach(f, readOnly, false, keep);
    if (s) s = validate(f, readOnly);
    if (!s) detach(f);
    return s;
  }

  void touch(DiskFile f) {
    m_lru.removeAll(int(f));
    m_lru.push_back(int(f));
  }

  // Checks a freshly attached file against its layout. An empty database
  // (a new file) gets its table and keys.
  Status validate(DiskFile f, bool readOnly) {
    const LabelDef& d = fileDef(f);
    const QString sch = schema(f);
    Stmt master(m_db, QStringLiteral("SELECT type, name, tbl_name, sql FROM ") + sch + QStringLiteral(".sqlite_master"));
    if (master.rc() != SQLITE_OK) return sqlError(master.rc());
    bool hasTable = false, hasEngine = false, anyTable = false;
    QString tableSql;
    QHash<QString, QString> indexes;
    int rc;
    while ((rc = sqlite3_step(master.get())) == SQLITE_ROW) {
      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(master.get(), 0)));
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(master.get(), 1)));
      const QString tbl = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(master.get(), 2)));
      const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(master.get(), 3)));
      if (type == u"table") {
        anyTable = true;
        if (name == QLatin1String(d.table)) {
          hasTable = true;
          tableSql = sql;
        }
        if (name == QLatin1String(kEngineTable)) hasEngine = true;
      } else if (type == u"index" && tbl == QLatin1String(d.table)) {
        indexes.insert(name, sql);
      }
    }
    if (rc != SQLITE_DONE) return sqlError(rc);
    if (!anyTable) {
      if (readOnly) return makeStatus(err::InvalidFile, QStringLiteral("the file holds no table"));
      return initialise(f);
    }
    if (!hasTable) return makeStatus(err::InvalidFile, QStringLiteral("no table %1 in the file").arg(QLatin1String(d.table)));
    // Columns, in record order, with their storage types. A table of fewer
    // columns, the record's first fields, was stored before the later
    // fields were added at the end of the record.
    Stmt info(m_db, QStringLiteral("PRAGMA ") + sch + QStringLiteral(".table_info(") + q(d.table) + u')');
    int i = 0;
    bool nullable = false;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2))).toUpper();
      if (i >= d.fieldCount() || name.compare(QLatin1String(d.field(i).name), Qt::CaseInsensitive) != 0 ||
          !type.startsWith(storageType(d.field(i))))
        return makeStatus(err::InvalidFile, QStringLiteral("column %1 does not match the layout").arg(i + 1));
      if (sqlite3_column_int(info.get(), 3) == 0) nullable = true;
      ++i;
    }
    const int stored = i;
    if (stored == 0) return makeStatus(err::InvalidFile, QStringLiteral("the file has no columns"));
    QHash<QString, QByteArray> engine;
    if (hasEngine) {
      Stmt eng(m_db, QStringLiteral("SELECT name, value FROM ") + sch + u'.' + q(kEngineTable));
      while (sqlite3_step(eng.get()) == SQLITE_ROW) {
        engine.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(eng.get(), 0))),
                      QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(eng.get(), 1))));
      }
      if (engine.contains(QStringLiteral("layout")) &&
          engine.value(QStringLiteral("layout")) != layoutSignature(d, stored).toUtf8())
        return makeStatus(err::InvalidFile, QStringLiteral("the file was written for another layout"));
      if (engine.contains(QStringLiteral("verifier")) &&
          !ownerVerifierMatches(engine.value(QStringLiteral("salt")), engine.value(QStringLiteral("verifier"))))
        return makeStatus(err::BadPassword);
    }
    if (stored < d.fieldCount() && !readOnly) {
      Status a = addFields(f, stored, hasEngine);
      if (!a) return a;
      return validate(f, readOnly);  // now with every field
    }
    const SqlBuilder sql = builder(f, stored);
    if (!readOnly && (nullable || normalized(tableSql) != normalized(sql.createTable(q(d.table))))) {
      Status m = rebuildTable(f);
      if (!m) return m;
      return validate(f, readOnly);  // now in the program's form
    }
    if (!hasEngine && !readOnly) {
      // A file made by another client that follows the storage contract.
      Status s = writeEngineTable(f);
      if (!s) return s;
    }
    m_stored.insert(int(f), stored);
    for (const KeyDef& k : *d.keys) {
      const QString name = QString::fromLatin1(k.name);
      if (!indexes.contains(name) || normalized(indexes.value(name)) != normalized(sql.indexDefinition(k)))
        return makeStatus(err::BadKey, QStringLiteral("key %1 is missing or damaged").arg(name));
    }
    return {};
  }

  // The statements of a file's table; a file stored before fields were
  // added at the end of its record reads them as their defaults.
  SqlBuilder builder(DiskFile f, int stored = -1) const {
    return SqlBuilder(SqlDialect::sqlite(), fileDef(f), schema(f), stored >= 0 ? stored : m_stored.value(int(f), -1));
  }

  // Fields added at the end of a record since a file was stored are added
  // to its table with their defaults, and its layout is the record's now,
  // in one transaction: every row reads them blank or 0.
  Status addFields(DiskFile f, int stored, bool hasEngine) {
    const LabelDef& d = fileDef(f);
    const SqlBuilder sql = builder(f, d.fieldCount());
    Status s = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!s) return s;
    for (int i = stored; s && i < d.fieldCount(); ++i) s = exec(sql.addColumn(i));
    if (s && hasEngine) {
      Stmt put(m_db, QStringLiteral("UPDATE ") + schema(f) + u'.' + q(kEngineTable) + QStringLiteral(" SET value=?1 WHERE name='layout'"));
      const QByteArray layout = layoutSignature(d).toUtf8();
      sqlite3_bind_text(put.get(), 1, layout.constData(), int(layout.size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(put.get());
      if (rc != SQLITE_DONE) s = sqlError(rc);
    }
    if (s) s = exec(QStringLiteral("COMMIT"));
    if (!s) exec(QStringLiteral("ROLLBACK"));
    m_stmts.erase(int(f));
    return s;
  }

  // A table made by another client that follows the storage contract may
  // hold NULLs and texts with trailing blanks, and its columns may compare
  // text without regard to the keys' NOCASE. Its rows read leniently, but
  // keys compare what is stored: NULL falls outside every keyset
  // comparison, "AB  " is not "AB", "ab" is not "AB". Such a table is
  // rebuilt in the program's form, rows and their places kept, values
  // stored as the records read them (NULL as blank or 0, trailing blanks
  // removed), in one transaction; its keys are made anew.
  Status rebuildTable(DiskFile f) {
    const LabelDef& d = fileDef(f);
    const QString sch = schema(f);
    const SqlBuilder sql = builder(f, d.fieldCount());
    QString names, values;
    for (const FieldDef& fd : *d.fields) {
      const QString c = q(fd.name);
      names += u',' + c;
      values += u',' + (fd.type == FieldType::String ? QStringLiteral("rtrim(coalesce(") + c + QStringLiteral(",''),' ')")
                                                      : QStringLiteral("coalesce(") + c + QStringLiteral(",0)"));
    }
    Status s = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!s) return s;
    const QString tmp = sch + QStringLiteral(".vt_rebuild");
    s = exec(QStringLiteral("DROP TABLE IF EXISTS ") + tmp);
    if (s) s = exec(sql.createTable(tmp));
    if (s) s = exec(QStringLiteral("INSERT INTO ") + tmp + QStringLiteral("(rowid") + names + QStringLiteral(") SELECT rowid") +
                    values + QStringLiteral(" FROM ") + sql.table());
    if (s) s = exec(QStringLiteral("DROP TABLE ") + sql.table());
    if (s) s = exec(QStringLiteral("ALTER TABLE ") + tmp + QStringLiteral(" RENAME TO ") + q(d.table));
    for (const KeyDef& k : *d.keys) {
      if (s) s = exec(sql.createIndex(k));
    }
    if (s) s = exec(QStringLiteral("COMMIT"));
    if (!s) exec(QStringLiteral("ROLLBACK"));
    m_stmts.erase(int(f));
    return s;
  }

  Status writeEngineTable(DiskFile f) {
    const LabelDef& d = fileDef(f);
    const QString sch = schema(f);
    QByteArray salt(16, 0);
    for (char& c : salt) c = char(QRandomGenerator::global()->bounded(256));
    Status s = exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + sch + u'.' + q(kEngineTable) +
                    QStringLiteral("(name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    if (!s) return s;
    Stmt put(m_db, QStringLiteral("INSERT OR REPLACE INTO ") + sch + u'.' + q(kEngineTable) + QStringLiteral(" VALUES(?1, ?2)"));
    const std::pair<QByteArray, QByteArray> rows[] = {
        {"layout", layoutSignature(d).toUtf8()},
        {"salt", salt.toHex()},
        {"verifier", passwordVerifier(salt, ownerPassword())}};
    for (const auto& r : rows) {
      sqlite3_bind_text(put.get(), 1, r.first.constData(), int(r.first.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(put.get(), 2, r.second.constData(), int(r.second.size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(put.get());
      sqlite3_reset(put.get());
      if (rc != SQLITE_DONE) return sqlError(rc);
    }
    return {};
  }

  Status initialise(DiskFile f) {
    const LabelDef& d = fileDef(f);
    const QString sch = schema(f);
    Status s = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!s) return s;
    // Another workspace may have made the same new file while this one
    // waited for the lock: its table is taken as it is.
    {
      Stmt made(m_db, QStringLiteral("SELECT 1 FROM ") + sch + QStringLiteral(".sqlite_master WHERE type='table' AND name=?1"));
      sqlite3_bind_text(made.get(), 1, d.table, -1, SQLITE_STATIC);
      const int rc = sqlite3_step(made.get());
      sqlite3_reset(made.get());
      if (rc == SQLITE_ROW) {
        exec(QStringLiteral("ROLLBACK"));
        return validate(f, false);
      }
    }
    const SqlBuilder sql = builder(f, d.fieldCount());
    s = exec(sql.createTable());
    for (const KeyDef& k : *d.keys) {
      if (s) s = exec(sql.createIndex(k).replace(QStringLiteral("INDEX "), QStringLiteral("INDEX IF NOT EXISTS ")));
    }
    if (s) s = writeEngineTable(f);
    if (s && !m_catalogReadOnly) {
      Stmt cat(m_db, QStringLiteral("INSERT OR IGNORE INTO main.vt_catalog VALUES(?1, ?2)"));
      sqlite3_bind_text(cat.get(), 1, d.diskName, -1, SQLITE_STATIC);
      sqlite3_bind_text(cat.get(), 2, d.name, -1, SQLITE_STATIC);
      sqlite3_step(cat.get());
    }
    if (s) s = exec(QStringLiteral("COMMIT"));
    if (!s) exec(QStringLiteral("ROLLBACK"));
    return s;
  }

  // The catalog's fault, as the user reads it: what VT.db is.
  Status damagedCatalog() const {
    const QString path = QDir(m_folder).filePath(QStringLiteral("VT.db"));
    Status s = makeStatus(err::BadCatalog, path);
    s.text = m_catalogNotFile.isEmpty()
                 ? QStringLiteral("The catalog %1 of the data folder is damaged").arg(path)
                 : QStringLiteral("The catalog %1 of the data folder is %2, not a file").arg(path, m_catalogNotFile);
    return s;
  }
  bool catalogUnusable() const { return m_catalogDamaged || !m_catalogNotFile.isEmpty(); }

  Status openFile(DiskFile f, bool readOnly) override {
    if (catalogUnusable()) return damagedCatalog();
    if (m_open.contains(int(f)) && (readOnly || !m_mode.value(int(f)))) return {};
    const QString path = pathOf(f);
    const QFileInfo fi(path);
    if (!fi.exists()) return makeStatus(err::NoFile);
    if (const QString what = notAFile(path); !what.isEmpty())
      return makeStatus(err::InvalidFile, QStringLiteral("%1 is %2, not a file").arg(QLatin1String(fileDef(f).diskName), what));
    if (!readOnly && (!fi.isWritable() || !QFileInfo(fi.absolutePath()).isWritable() || m_catalogReadOnly))
      return makeStatus(err::NoAccess);
    detach(f);
    Status s = attach(f, readOnly, false);
    if (!s) {
      // The file is there: whatever keeps it from being opened, it is not
      // missing, and must never be created anew over its contents.
      if (s.code == err::NoFile) s.code = err::NoAccess, s.text = errorText(err::NoAccess);
      return s;
    }
    s = validate(f, readOnly);
    if (!s && s.code != err::BadKey) {
      detach(f);
      return s;
    }
    if (!s) return s;  // attached, keys to rebuild
    m_open.insert(int(f));
    m_mode.insert(int(f), readOnly);
    return {};
  }

  // Creation of data files is serialised across workspaces and processes
  // by an exclusive lock on the catalog file (apart from the engine's own
  // locks on it), held for at most the default lock wait.
  class CreationLock {
   public:
    CreationLock(const QString& folder, int waitMs) {
      const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("VT.db")));
      m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (m_fd < 0) return;  // no catalog file: nothing to share it with
      for (int waited = 0;; waited += 5) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
        if (waited >= waitMs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ::close(m_fd);
      m_fd = -1;
      m_failed = true;
    }
    ~CreationLock() {
      if (m_fd >= 0) ::close(m_fd);
    }
    bool failed() const { return m_failed; }

   private:
    int m_fd = -1;
    bool m_failed = false;
  };

  Status createMissing(DiskFile f) override {
    if (catalogUnusable()) return damagedCatalog();
    CreationLock lock(m_folder, kDefaultWaitMs);
    if (lock.failed()) return makeStatus(err::IsLocked, QStringLiteral("another creation holds the folder"));
    // Made by another workspace while this one waited: open it.
    if (QFileInfo::exists(pathOf(f))) {
      Status s = openFile(f, false);
      return s.code == err::NoFile ? makeStatus(err::NoAccess, errorText(err::NoAccess)) : s;
    }
    return createLocked(f);
  }

  Status createFile(DiskFile f) override {
    if (catalogUnusable()) return damagedCatalog();
    CreationLock lock(m_folder, kDefaultWaitMs);
    if (lock.failed()) return makeStatus(err::IsLocked, QStringLiteral("another creation holds the folder"));
    return createLocked(f);
  }

  Status createLocked(DiskFile f) {
    detach(f);
    const QString path = pathOf(f);
    // Refused before anything is removed: a folder that cannot be written
    // loses nothing.
    if (m_catalogReadOnly) return makeStatus(err::NoAccess, QStringLiteral("the folder cannot be written"));
    if (QFileInfo::exists(path)) {
      if (!QFile::remove(path)) return makeStatus(err::NoAccess, QStringLiteral("cannot replace ") + path);
    }
    QFile::remove(path + QStringLiteral("-journal"));
    // Made empty first with the mode of what the program creates, which
    // the engine keeps, and its journals take.
    createEmptyFile(path, m_folder);
    Status s = attach(f, false, true);
    if (!s) {
      // The file could not be made: the folder refuses it.
      if (s.code == err::NoFile) s.code = err::NoAccess, s.text = errorText(err::NoAccess);
      return s;
    }
    s = initialise(f);
    if (!s) {
      detach(f);
      QFile::remove(path);
      return s;
    }
    m_open.insert(int(f));
    m_mode.insert(int(f), false);
    return {};
  }

  Status rebuildKeys(DiskFile f) override {
    const LabelDef& d = fileDef(f);
    const QString sch = schema(f);
    if (!m_attached.contains(int(f))) {
      Status a = attach(f, false, false);
      if (!a) return a;
    }
    Status s = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!s) return s;
    const SqlBuilder sql = builder(f, d.fieldCount());
    for (const KeyDef& k : *d.keys) {
      if (s) s = exec(QStringLiteral("DROP INDEX IF EXISTS ") + sql.indexName(k));
      if (s) s = exec(sql.createIndex(k));
    }
    if (s) s = exec(QStringLiteral("COMMIT"));
    if (!s) {
      exec(QStringLiteral("ROLLBACK"));
      return s;
    }
    m_stmts.erase(int(f));
    s = validate(f, false);
    if (s) {
      m_open.insert(int(f));
      m_mode.insert(int(f), false);
    }
    return s;
  }

  Status carriesSignature(DiskFile f, bool& signed_) override {
    signed_ = false;
    if (catalogUnusable()) return damagedCatalog();
    if (!QFileInfo::exists(pathOf(f))) return {};
    if (!m_attached.contains(int(f))) {
      if (Status a = attach(f, true, false); !a) return a;
    }
    Stmt has(m_db, QStringLiteral("SELECT count(*) FROM ") + schema(f) +
                       QStringLiteral(".sqlite_master WHERE type='table' AND name='vt_engine'"));
    if (has.rc() != SQLITE_OK) return sqlError(has.rc());
    int rc = sqlite3_step(has.get());
    if (rc != SQLITE_ROW) return sqlError(rc);
    if (sqlite3_column_int(has.get(), 0) == 0) return {};
    Stmt layout(m_db, QStringLiteral("SELECT value FROM ") + schema(f) + QStringLiteral(".vt_engine WHERE name='layout'"));
    if (layout.rc() != SQLITE_OK) return sqlError(layout.rc());
    rc = sqlite3_step(layout.get());
    if (rc == SQLITE_ROW)
      signed_ = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(layout.get(), 0))) ==
                layoutSignature(fileDef(f)).toUtf8();
    else if (rc != SQLITE_DONE)
      return sqlError(rc);
    return {};
  }

  Status checkKeys(DiskFile f) override {
    if (Status r = ready(f); !r) return r;
    // Every index read through against its table; a page that cannot be
    // read is a damaged key as well.
    Stmt check(m_db, QStringLiteral("PRAGMA ") + schema(f) + QStringLiteral(".integrity_check(1)"));
    if (check.rc() != SQLITE_OK) return sqlError(check.rc());
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return (rc & 0xff) == SQLITE_CORRUPT ? makeStatus(err::BadKey, QString(), rc) : sqlError(rc);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (result != QLatin1String("ok")) return makeStatus(err::BadKey, result);
    return {};
  }

  bool isOpen(DiskFile f) const override { return m_open.contains(int(f)); }
  bool isReadOnly(DiskFile f) const override { return m_mode.value(int(f), false); }
  void closeFile(DiskFile f) override {
    if (m_depth == 0) detach(f);
  }

  Status deleteDiskFile(const QString& name) override {
    for (int i = 0; i < kDiskFileCount; ++i) {
      if (QLatin1String(fileDef(DiskFile(i)).diskName) == name) detach(DiskFile(i));
    }
    const QString path = QDir(m_folder).filePath(name);
    if (!QFileInfo::exists(path)) return makeStatus(err::NoFile);
    if (!QFile::remove(path)) return makeStatus(err::NoAccess);
    return {};
  }

  // ---- statements ----

  // A statement of a file, prepared once and kept while the file is
  // attached; `sql` builds it the first time.
  template <class MakeSql>
  Stmt* stmt(DiskFile f, const std::string& id, const MakeSql& sql) {
    auto& m = m_stmts[int(f)];
    auto it = m.find(id);
    if (it == m.end()) {
      auto s = std::make_unique<Stmt>(m_db, sql(builder(f)));
      if (s->rc() != SQLITE_OK) return nullptr;
      it = m.emplace(id, std::move(s)).first;
    }
    sqlite3_stmt* s = it->second->get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return it->second.get();
  }

  // What a statement's parameters take: the record's fields (or, going on
  // after a row, its stored values), a row id, a limit.
  struct Values {
    const char* record = nullptr;
    int64_t rowid = 0;
    int limit = 0;
    const StoredValues* stored = nullptr;
  };

  void bind(const Stmt& st, const LabelDef& d, const Values& v) {
    sqlite3_stmt* s = st.get();
    int n = 1;
    for (const SqlParam& p : st.params()) {
      switch (p.kind) {
        case SqlParam::Field:
          if (v.stored) sqlite3_bind_value(s, n, v.stored->values[size_t(p.field)]);
          else bindField(s, n, d.field(p.field), v.record);
          break;
        case SqlParam::RowId: sqlite3_bind_int64(s, n, v.rowid); break;
        case SqlParam::Limit: sqlite3_bind_int(s, n, v.limit); break;
      }
      ++n;
    }
  }

  // Steps a statement that writes: a changed row, or err::NotFound when
  // `mustChange` and none was.
  Status stepWrite(sqlite3_stmt* s, bool mustChange) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return sqlError(rc);
    if (mustChange && sqlite3_changes(m_db) == 0) return makeStatus(err::NotFound);
    return {};
  }

  // Binds one field of a record; text is bound without trailing blanks.
  void bindField(sqlite3_stmt* s, int idx, const FieldDef& f, const char* r) {
    switch (f.type) {
      case FieldType::String: {
        const std::string_view t = fieldText(r, f);
        if (isAscii(t)) {
          sqlite3_bind_text(s, idx, t.data(), int(t.size()), SQLITE_STATIC);
        } else {
          const QByteArray u = fromCp1252(t).toUtf8();
          sqlite3_bind_text(s, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        break;
      }
      case FieldType::Real: sqlite3_bind_double(s, idx, fieldReal(r, f)); break;
      default: sqlite3_bind_int64(s, idx, fieldInt(r, f)); break;
    }
  }

  // Reads a row (rowid first, then the fields) into a record, leniently:
  // NULL is blank or 0, a longer text keeps its first characters. When the
  // record does not hold the stored values exactly, the row keeps a copy of
  // them for keyset reads that go on after it.
  static void readRow(sqlite3_stmt* s, const LabelDef& d, Row& row) {
    row.rowid = sqlite3_column_int64(s, 0);
    row.record.resize(d.size);
    row.stored.reset();
    char* r = row.record.data();
    bool inexact = false;
    for (int i = 0; i < d.fieldCount(); ++i) {
      const FieldDef& f = d.field(i);
      // One call into the statement per column; the value is read at once,
      // on this connection's thread, before the next step.
      sqlite3_value* v = sqlite3_column_value(s, i + 1);
      const int type = sqlite3_value_type(v);
      switch (f.type) {
        case FieldType::String: {
          const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
          const int n = sqlite3_value_bytes(v);
          std::string_view text = t ? std::string_view(t, size_t(n)) : std::string_view();
          if (type != SQLITE_TEXT || (n > 0 && text.back() == ' ')) inexact = true;
          if (!storeColumnText(r, f, text)) inexact = true;
          break;
        }
        case FieldType::Real: {
          if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) inexact = true;
          const double x = sqlite3_value_double(v);
          std::memcpy(r + f.offset, &x, sizeof x);
          break;
        }
        default: {
          const int64_t x = sqlite3_value_int64(v);
          if (type != SQLITE_INTEGER) inexact = true;
          switch (f.type) {
            case FieldType::Byte:
              if (x < 0 || x > 0xFF) inexact = true;
              r[f.offset] = char(uint8_t(x));
              break;
            case FieldType::UShort: {
              if (x < 0 || x > 0xFFFF) inexact = true;
              const uint16_t u = uint16_t(x);
              std::memcpy(r + f.offset, &u, sizeof u);
              break;
            }
            default: {
              if (x < INT32_MIN || x > INT32_MAX) inexact = true;
              const int32_t l = int32_t(x);
              std::memcpy(r + f.offset, &l, sizeof l);
              break;
            }
          }
          break;
        }
      }
    }
    if (inexact) row.stored = std::make_shared<StoredValues>(s, d.fieldCount());
  }

  Status stepRows(sqlite3_stmt* s, const LabelDef& d, std::vector<Row>& out) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      out.emplace_back();
      readRow(s, d, out.back());
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? Status{} : sqlError(rc);
  }

  // The one row a statement reads, err::NotFound when none.
  Status stepOne(sqlite3_stmt* s, const LabelDef& d, Row& out) {
    std::vector<Row> rows;
    Status st = stepRows(s, d, rows);
    if (!st) return st;
    if (rows.empty()) return makeStatus(err::NotFound);
    out = std::move(rows.front());
    return {};
  }

  Status ready(DiskFile f) {
    if (!m_open.contains(int(f))) return makeStatus(err::NotOpen);
    if (Status a = reattach(f); !a) return a;
    touch(f);
    return {};
  }

  Status count(DiskFile f, int64_t& n) override {
    n = 0;
    if (Status r = ready(f); !r) return r;
    Stmt* st = stmt(f, "count", [](const SqlBuilder& b) { return SqlStatement{b.count(), {}}; });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    sqlite3_stmt* s = st->get();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return rc == SQLITE_ROW ? Status{} : sqlError(rc);
  }

  Status writable(DiskFile f) {
    if (Status r = ready(f); !r) return r;
    if (m_mode.value(int(f))) return makeStatus(err::NoAccess, QStringLiteral("the file is open read-only"));
    return {};
  }

  Status insert(DiskFile f, const char* record, int64_t* rowid) override {
    if (Status r = writable(f); !r) return r;
    Stmt* st = stmt(f, "insert", [](const SqlBuilder& b) { return b.insert(); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, fileDef(f), {record});
    Status s = stepWrite(st->get(), false);
    if (s && rowid) *rowid = sqlite3_last_insert_rowid(m_db);
    return s;
  }

  Status update(DiskFile f, int64_t rowid, const char* record) override {
    if (Status r = writable(f); !r) return r;
    Stmt* st = stmt(f, "update", [](const SqlBuilder& b) { return b.update(); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, fileDef(f), {record, rowid});
    return stepWrite(st->get(), true);
  }

  Status remove(DiskFile f, int64_t rowid) override {
    if (Status r = writable(f); !r) return r;
    Stmt* st = stmt(f, "delete", [](const SqlBuilder& b) { return b.remove(); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, fileDef(f), {nullptr, rowid});
    return stepWrite(st->get(), true);
  }

  Status removeAll(DiskFile f) override {
    if (Status r = writable(f); !r) return r;
    return exec(builder(f).removeAll());
  }

  Status read(DiskFile f, int64_t rowid, Row& out) override {
    if (Status r = ready(f); !r) return r;
    Stmt* st = stmt(f, "read", [](const SqlBuilder& b) { return b.read(); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, fileDef(f), {nullptr, rowid});
    return stepOne(st->get(), fileDef(f), out);
  }

  Status find(DiskFile f, KeyNo key, int n, const char* record, Row& out, int64_t exclude) override {
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef& k = d.key(key);
    Stmt* st = stmt(f, "find" + std::to_string(key.index) + "_" + std::to_string(n),
                    [&](const SqlBuilder& b) { return b.find(k, n); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, d, {record, exclude});
    return stepOne(st->get(), d, out);
  }

  Status findAll(DiskFile f, KeyNo key, int n, const char* record, std::vector<Row>& out) override {
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef& k = d.key(key);
    Stmt* st = stmt(f, "findall" + std::to_string(key.index) + "_" + std::to_string(n),
                    [&](const SqlBuilder& b) { return b.findAll(k, n); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, d, {record});
    return stepRows(st->get(), d, out);
  }

  Status countAll(DiskFile f, KeyNo key, int n, const char* record, int64_t& count) override {
    count = 0;
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef& k = d.key(key);
    Stmt* st = stmt(f, "countall" + std::to_string(key.index) + "_" + std::to_string(n),
                    [&](const SqlBuilder& b) { return b.countAll(k, n); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    bind(*st, d, {record});
    sqlite3_stmt* s = st->get();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) count = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return rc == SQLITE_ROW ? Status{} : sqlError(rc);
  }

  // Keyset read of up to `limit` rows from where `seek` says. Going on
  // after a row starts from its stored values when its record does not
  // hold them exactly, so that the read always moves on.
  Status keyset(DiskFile f, KeyNo key, Seek seek, const char* record, int64_t rowid, int limit,
                std::vector<Row>& out, const void* storedValues = nullptr) {
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef* k = key.index >= 0 ? &d.key(key) : nullptr;
    Stmt* st = stmt(f, "ks_" + std::to_string(int(seek)) + "_" + std::to_string(key.index),
                    [&](const SqlBuilder& b) { return b.keyset(k, seek); });
    if (!st) return sqlError(sqlite3_errcode(m_db));
    const bool fromRow = seek == Seek::After || seek == Seek::Before;
    bind(*st, d, {record, rowid, limit, fromRow ? static_cast<const StoredValues*>(storedValues) : nullptr});
    return stepRows(st->get(), d, out);
  }

  std::unique_ptr<Cursor> cursor(DiskFile f, KeyNo key) override;

  // ---- transactions ----

  Status begin(const std::vector<DiskFile>& files, int waitMs, bool bulk) override {
    if (m_depth > 0) {
      ++m_depth;
      return {};
    }
    for (DiskFile f : files) {
      if (!m_open.contains(int(f))) return makeStatus(err::NotOpen);
      if (m_mode.value(int(f))) return makeStatus(err::NoAccess, QStringLiteral("the file is open read-only"));
    }
    if (Status a = attachAll(files); !a) return a;
    sqlite3_busy_timeout(m_db, waitMs);
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, kDefaultWaitMs);
    if (rc != SQLITE_OK) return sqlError(rc);
    m_depth = 1;
    m_bulk = bulk;
    if (bulk) {
      // Each attached file has a page cache of its own: the larger size is
      // set for every file written, not only for the catalog.
      exec(QStringLiteral("PRAGMA cache_spill=OFF"));
      m_bulkFiles = files;
      for (DiskFile f : files) exec(QStringLiteral("PRAGMA ") + schema(f) + QStringLiteral(".cache_size=-262144"));
    }
    return {};
  }

  // Every file a transaction names is attached before it begins, since
  // none can be attached inside it; files it does not name stay attached
  // as they are.
  Status attachAll(const std::vector<DiskFile>& files) {
    if (int(files.size()) > kMaxAttached)
      return makeStatus(err::Transaction, QStringLiteral("more than %1 files in one transaction").arg(kMaxAttached));
    for (DiskFile f : files) {
      if (Status a = reattach(f, files); !a) return a;
      touch(f);
    }
    return {};
  }

  Status beginRead(const std::vector<DiskFile>& files) override {
    if (m_depth > 0 || m_reading > 0) {
      if (m_depth == 0) ++m_reading;
      return {};
    }
    for (DiskFile f : files) {
      if (!m_open.contains(int(f))) return makeStatus(err::NotOpen);
    }
    if (Status a = attachAll(files); !a) return a;
    Status s = exec(QStringLiteral("BEGIN"));
    if (!s) return s;
    // Every file's read lock is taken now, so all are read in one state.
    for (DiskFile f : files) {
      s = exec(QStringLiteral("SELECT 1 FROM ") + schema(f) + QStringLiteral(".sqlite_master LIMIT 1"));
      if (!s) {
        exec(QStringLiteral("ROLLBACK"));
        return s;
      }
    }
    m_reading = 1;
    return {};
  }

  void endRead() override {
    if (m_reading == 0) return;
    if (--m_reading > 0) return;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  Status commit() override {
    if (m_depth == 0) return makeStatus(err::Transaction, QStringLiteral("no transaction"));
    if (--m_depth > 0) return {};
    int rc;
    // A commit waits for readers to finish, at most the lock wait.
    rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    Status s = rc == SQLITE_OK ? Status{} : sqlError(rc);
    if (!s) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    endBulk();
    return s;
  }

  void rollback() override {
    if (m_depth == 0) return;
    m_depth = 0;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    endBulk();
  }

  void endBulk() {
    if (!m_bulk) return;
    m_bulk = false;
    exec(QStringLiteral("PRAGMA cache_spill=ON"));
    for (DiskFile f : m_bulkFiles) {
      if (m_attached.contains(int(f))) exec(QStringLiteral("PRAGMA ") + schema(f) + QStringLiteral(".cache_size=-2000"));
    }
    m_bulkFiles.clear();
  }

  bool inTransaction() const override { return m_depth > 0; }
  int filesPerTransaction() const override { return kMaxAttached; }

 private:
  QString m_folder;
  bool m_workFiles = false;
  sqlite3* m_db = nullptr;
  bool m_catalogReadOnly = false;
  QHash<int, bool> m_attached;  // file -> read-only
  QSet<int> m_open;             // files checked and usable
  QHash<int, bool> m_mode;      // open file -> read-only
  QHash<int, int> m_stored;     // file -> fields its table holds
  QList<int> m_lru;
  std::map<int, std::map<std::string, std::unique_ptr<Stmt>>> m_stmts;
  int m_depth = 0;
  int m_reading = 0;  // depth of the read transaction
  bool m_bulk = false;
  std::vector<DiskFile> m_bulkFiles;
  bool m_catalogDamaged = false;
  QString m_catalogNotFile;  // what stands under VT.db when it is no file
};

std::unique_ptr<Cursor> SqliteStore::cursor(DiskFile f, KeyNo key) {
  return std::make_unique<KeysetCursor<SqliteStore>>(*this, f, key);
}

}  // namespace

std::unique_ptr<RecordStore> makeSqliteStore(const QString& folder, Durability d) {
  return std::make_unique<SqliteStore>(folder, d == Durability::WorkFiles);
}

}  // namespace vt
