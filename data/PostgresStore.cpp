#include <libpq-fe.h>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <string>
#include <thread>
#include <vector>

#include "core/Text.h"
#include "data/DataSource.h"
#include "data/RecordStore.h"
#include "data/SameKey.h"
#include "data/SqlBuilder.h"
#include "data/StoreCommon.h"

namespace vt {
namespace {

// The engine's own table in the schema: per file (table), its layout
// signature and the owner password's salt and verifier.
constexpr const char* kEngineTable = "vt_engine";
constexpr int kDefaultWaitMs = 2000;
// Advisory locks of the program: the first half of the key; the second is
// the schema's hash, so that each data set has its writer lock.
constexpr int kLockClass = 0x5654;

constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kFloat8 = 701;
constexpr Oid kInt8Array = 1016;
constexpr Oid kTextArray = 1009;
constexpr Oid kFloat8Array = 1022;
// Probes of one findEach query: its arrays stay small enough to build and
// send at once, and a declaration's batch of lines goes in one.
constexpr size_t kEachChunk = 2048;

QString q(const QString& ident) { return quotedName(ident); }
QString q(const char* ident) { return quotedName(ident); }

Oid oidOf(const FieldDef& f) {
  return f.type == FieldType::String ? kText : f.type == FieldType::Real ? kFloat8 : kInt8;
}

uint32_t fnv1a(const QByteArray& s) {
  uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= uint8_t(c);
    h *= 16777619u;
  }
  return h;
}

// A query result, cleared when it goes.
struct Result {
  PGresult* r = nullptr;
  Result() = default;
  explicit Result(PGresult* res) : r(res) {}
  ~Result() { PQclear(r); }
  Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
  Result& operator=(Result&& o) noexcept {
    if (this != &o) {
      PQclear(r);
      r = o.r;
      o.r = nullptr;
    }
    return *this;
  }
  bool ok() const {
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int rows() const { return r ? PQntuples(r) : 0; }
  QString text(int row, int col) const { return QString::fromUtf8(PQgetvalue(r, row, col)); }
  QByteArray bytes(int row, int col) const { return QByteArray(PQgetvalue(r, row, col)); }
  bool isTrue(int row, int col) const { return PQgetvalue(r, row, col)[0] == 't'; }
  QByteArray sqlState() const {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QByteArray(s) : QByteArray();
  }
};

// The parameters of one statement, as text.
struct Params {
  std::vector<std::string> values;
  std::vector<bool> null;
  void add(std::string v) {
    values.push_back(std::move(v));
    null.push_back(false);
  }
  void addNull() {
    values.emplace_back();
    null.push_back(true);
  }
  std::vector<const char*> pointers() const {
    std::vector<const char*> p;
    p.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) p.push_back(null[i] ? nullptr : values[i].c_str());
    return p;
  }
};

std::string realText(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // The shortest digits that read back as the same double.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// A status whose text is the message the user reads.
Status said(int code, const QString& text, const QString& detail = QString()) {
  Status s = makeStatus(code, detail);
  s.text = text;
  return s;
}

// The stored values of a row whose record does not give them back exactly,
// as the server gave them, by field index.
struct StoredValues {
  std::vector<std::string> values;
  std::vector<bool> null;
};

// A second thread for reading large results: each row is read into a
// record of its own, so a result is read in two halves at once while the
// server may already work on the next statement's turn.
class HalfReader {
 public:
  ~HalfReader() {
    if (!m_thread.joinable()) return;
    {
      std::lock_guard lock(m_mutex);
      m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  // Runs `job` on the other thread; wait() waits for its end.
  void start(std::function<void()> job) {
    if (!m_thread.joinable()) m_thread = std::thread([this] { loop(); });
    {
      std::lock_guard lock(m_mutex);
      m_job = std::move(job);
      m_done = false;
    }
    m_changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_done; });
  }

 private:
  void loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [&] { return m_quit || bool(m_job); });
      if (m_quit) return;
      std::function<void()> job = std::move(m_job);
      m_job = nullptr;
      lock.unlock();
      job();
      lock.lock();
      m_done = true;
      m_changed.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::function<void()> m_job;
  bool m_done = true;
  bool m_quit = false;
  std::thread m_thread;
};

// Results of at least this many rows are read in two halves at once.
constexpr int kHalvedRows = 256;

class PostgresStore final : public RecordStore {
 public:
  explicit PostgresStore(const DataSource& source) : m_source(source) {
    m_server = source.serverName();
    m_lockKey = int32_t(fnv1a(source.schema.toUtf8()));
  }

  ~PostgresStore() override {
    if (m_conn) {
      if (m_depth > 0 || m_reading > 0) PQclear(PQexec(m_conn, "ROLLBACK"));
      PQfinish(m_conn);
    }
  }

  // ---- connection ----

  // The lost connection, said one way wherever it is met (a write, a
  // read, a generation): the server by its host and database, never the
  // client library's own lines, which are kept for nobody.
  Status lostStatus() const {
    const QString text = QStringLiteral("Se perdió la conexión con el servidor de datos %1").arg(m_server);
    return said(err::FileSystem, text, text);
  }

  // Connects when there is no usable connection. Inside a transaction
  // whose connection was lost nothing is done until it ends, so that no
  // part of it is stored on a new connection.
  Status connection() {
    if (!m_source.refusal.isEmpty()) return said(err::NoAccess, m_source.refusal);
    if (m_depth > 0) {
      if (m_lost) return lostStatus();
      return {};
    }
    // Nor inside a read transaction: a new connection would read another
    // state than the one the transaction began with.
    if (m_reading > 0) {
      if (m_readLost) return lostStatus();
      if (m_readFailed) return makeStatus(err::Transaction, QStringLiteral("a read of the read transaction failed"));
      return {};
    }
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return {};
    if (m_conn) PQfinish(m_conn);
    m_prepared.clear();
    const QByteArray uri = m_source.uri.toUtf8();
    // A cut network is noticed within about half a minute rather than the
    // system's TCP timeout; the URI may say otherwise.
    const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                          "tcp_user_timeout", "dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* values[] = {"10", "1", "10", "5", "3", "30000", uri.constData(), "UTF8", "vantu", nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
      // The server's refusal in one line (the first the library gives:
      // "connection to server ... failed: Connection refused", "password
      // authentication failed ..."), after the server's name.
      const QString detail =
          QString::fromUtf8(PQerrorMessage(m_conn)).trimmed().section(u'\n', 0, 0).trimmed();
      PQfinish(m_conn);
      m_conn = nullptr;
      const QString text = QStringLiteral("No se puede conectar con el servidor de datos %1").arg(m_server);
      return said(err::FileSystem, text, detail.isEmpty() ? text : text + QStringLiteral(": ") + detail);
    }
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    // Every statement is prepared once and run many times with values the
    // planner cannot foresee (a keyset read after the last row, say): with
    // the values in hand it may choose a scan and a sort over the whole
    // table, several times slower than the key's index, which the plan for
    // any value uses.
    PQclear(PQexec(m_conn, "SET lock_timeout = 0; SET plan_cache_mode = force_generic_plan"));
    return {};
  }

  // The status of a failed statement.
  Status failure(const Result& res, const QString& what = QString()) {
    // A server shut down, crashed or out of reach: the connection is gone,
    // whether or not libpq has noticed yet. An error that did not come from
    // the server (no SQLSTATE) is the connection's.
    const QByteArray st = res.sqlState();
    const bool lost = !m_conn || PQstatus(m_conn) != CONNECTION_OK || st.isEmpty() || st.startsWith("57P") ||
                      st.startsWith("08");
    const QString detail = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "").trimmed();
    if (lost && m_conn && PQstatus(m_conn) == CONNECTION_OK) {
      // Not to be used again: the next operation connects anew.
      PQfinish(m_conn);
      m_conn = nullptr;
      m_prepared.clear();
    }
    if (m_depth > 0) m_aborted = true;
    // A failed statement ends what a read transaction can see: the server
    // holds its transaction aborted, and a lost connection took it along.
    if (m_reading > 0) {
      m_readFailed = true;
      if (lost) m_readLost = true;
    }
    if (lost) {
      if (m_depth > 0) m_lost = true;
      return lostStatus();
    }
    const QByteArray state = res.sqlState();
    int code = err::FileSystem;
    if (state == "23505") code = err::DupKey;
    else if (state == "55P03" || state == "40P01" || state == "40001") code = err::IsLocked;
    else if (state == "42501" || state == "25006") code = err::NoAccess;
    else if (state == "42P01" || state == "3F000") code = err::NoFile;
    Status s = makeStatus(code, what.isEmpty() ? detail : what + QStringLiteral(": ") + detail);
    s.fileText = detail;
    return s;
  }

  Result run(const QString& sql) { return Result(PQexec(m_conn, sql.toUtf8().constData())); }

  // Runs a statement prepared once per connection.
  Result prepared(const std::string& id, const std::function<QString()>& sql, const std::vector<Oid>& types,
                  const Params& p) {
    if (!m_prepared.count(id)) {
      Result r(PQprepare(m_conn, id.c_str(), sql().toUtf8().constData(), int(types.size()), types.data()));
      if (!r.ok()) return r;
      m_prepared.emplace(id, std::vector<SqlParam>());
    }
    const auto ptrs = p.pointers();
    return Result(PQexecPrepared(m_conn, id.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0));
  }

  Status exec(const QString& sql) {
    Result r = run(sql);
    return r.ok() ? Status{} : failure(r);
  }

  // ---- names ----

  QString schema() const { return q(m_source.schema); }
  QString from(DiskFile f) const { return schema() + u'.' + q(fileDef(f).table); }
  QString engineTable() const { return schema() + u'.' + q(kEngineTable); }
  static QString indexName(const LabelDef& d, const KeyDef& k) {
    return QString::fromLatin1(d.table) + u'.' + QString::fromLatin1(k.name);
  }
  std::string sid(DiskFile f, const std::string& what) const { return "vt" + std::to_string(int(f)) + "_" + what; }

  // The statements of a file's table; a table stored before fields were
  // added at the end of its record reads them as their defaults.
  // How the statements of a file fold its text keys: as its indexes do.
  const SqlDialect& dialect(DiskFile f) const {
    return m_translated.contains(int(f)) ? SqlDialect::postgresTranslated() : SqlDialect::postgres();
  }
  SqlBuilder builder(DiskFile f, int stored = -1) const {
    return SqlBuilder(dialect(f), fileDef(f), schema(), stored >= 0 ? stored : m_stored.value(int(f), -1));
  }

  // NULL written by another client stands for blank or 0, as the columns'
  // defaults: a trigger stores it so, as SQLite's NOT NULL ON CONFLICT
  // REPLACE does.
  QString blanksFunction(const LabelDef& d) const {
    return schema() + u'.' + q(QString::fromLatin1(d.table) + QStringLiteral(".blanks"));
  }
  // The trigger's function, over every field of the record.
  QString blanksFunctionDdl(const LabelDef& d) const {
    QString body;
    for (const FieldDef& f : *d.fields) {
      body += QStringLiteral("NEW.") + q(f.name) + QStringLiteral(" := coalesce(NEW.") + q(f.name) +
              (f.type == FieldType::String ? QStringLiteral(", ''); ") : QStringLiteral(", 0); "));
    }
    return QStringLiteral("CREATE OR REPLACE FUNCTION ") + blanksFunction(d) +
           QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $vt$BEGIN ") + body + QStringLiteral("RETURN NEW; END$vt$");
  }
  // The trigger runs its function only for a row that holds a NULL: the
  // program's own writes never do, and cost no call.
  QString blanksDdl(const LabelDef& d) const {
    QString anyNull;
    for (const FieldDef& f : *d.fields)
      anyNull += (anyNull.isEmpty() ? QString() : QStringLiteral(" OR ")) + QStringLiteral("NEW.") + q(f.name) +
                 QStringLiteral(" IS NULL");
    return blanksFunctionDdl(d) + QStringLiteral("; DROP TRIGGER IF EXISTS blanks ON ") + schema() + u'.' + q(d.table) +
           QStringLiteral("; CREATE TRIGGER blanks BEFORE INSERT OR UPDATE ON ") + schema() + u'.' + q(d.table) +
           QStringLiteral(" FOR EACH ROW WHEN (") + anyNull + QStringLiteral(") EXECUTE FUNCTION ") + blanksFunction(d) +
           QStringLiteral("()");
  }

  // ---- transactions ----

  // Begins the outermost transaction: the data set's writer lock, waited
  // for at most waitMs.
  Status beginOuter(int waitMs, bool withTurn = true) {
    const QString sql = withTurn ? QStringLiteral("BEGIN; ") + turnSql(waitMs) : QStringLiteral("BEGIN");
    Result r = run(sql);
    if (!r.ok()) {
      Status s = failure(r);
      if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
      if (s.code == err::IsLocked) s.text = errorText(err::IsLocked);
      return s;
    }
    m_depth = 1;
    m_aborted = false;
    m_lost = false;
    m_turn = withTurn;
    return {};
  }

  // The data set's writer lock, waited for at most waitMs; held until the
  // transaction ends.
  QString turnSql(int waitMs) const {
    return QStringLiteral("SET LOCAL lock_timeout = %1; SELECT pg_catalog.pg_advisory_xact_lock(%2, %3)")
        .arg(std::max(waitMs, 1))
        .arg(kLockClass)
        .arg(m_lockKey);
  }

  Status beginWrite(const std::vector<DiskFile>& files, int waitMs, bool withTurn) {
    if (m_depth > 0) {
      ++m_depth;
      return {};
    }
    if (m_reading > 0) return readOnlyNow();
    if (Status c = connection(); !c) return c;
    for (DiskFile f : files) {
      if (!m_open.contains(int(f))) return makeStatus(err::NotOpen);
      if (m_readOnly.contains(int(f))) return makeStatus(err::NoAccess, QStringLiteral("the file is open read-only"));
    }
    return beginOuter(waitMs, withTurn);
  }

  Status begin(const std::vector<DiskFile>& files, int waitMs, bool) override {
    if (m_depth > 0 && !m_turn) {
      // Joins a transaction that has not had its turn yet: it is had now.
      if (Status t = takeTurn(waitMs); !t) return t;
    }
    return beginWrite(files, waitMs, true);
  }

  // Uncommitted rows are seen by no other connection and the writer lock
  // is an advisory lock of its own: the rows of a bulk write may go in
  // before it, while another writer holds it.
  bool writesBeforeTurn() const override { return true; }
  Status beginBeforeTurn(const std::vector<DiskFile>& files, int, bool) override {
    return beginWrite(files, 0, false);
  }

  bool hasTurn() const override { return m_depth == 0 || m_turn; }

  // The lock is asked inside a savepoint, so that an ask that runs out of
  // time leaves the transaction and its rows as they were.
  Status takeTurn(int waitMs) override {
    if (m_depth == 0) return makeStatus(err::Transaction, QStringLiteral("no transaction"));
    if (m_turn) return {};
    if (m_aborted) return makeStatus(err::Transaction, QStringLiteral("a statement of the transaction failed"));
    Result r = run(QStringLiteral("SAVEPOINT turn; ") + turnSql(waitMs) + QStringLiteral("; RELEASE SAVEPOINT turn"));
    if (!r.ok()) {
      Status s = failure(r);
      if (s.code != err::IsLocked || m_lost || !m_conn) return s;
      if (!run(QStringLiteral("ROLLBACK TO SAVEPOINT turn; RELEASE SAVEPOINT turn")).ok()) return s;
      m_aborted = false;
      s.text = errorText(err::IsLocked);
      return s;
    }
    m_turn = true;
    return {};
  }

  Status commit() override {
    if (m_depth == 0) return makeStatus(err::Transaction, QStringLiteral("no transaction"));
    if (--m_depth > 0) return {};
    return endOuter();
  }

  Status endOuter() {
    m_depth = 0;
    if (!m_turn && !m_lost && !m_aborted) {
      // Nothing is committed outside the writer's turn.
      PQclear(PQexec(m_conn, "ROLLBACK"));
      return makeStatus(err::Transaction, QStringLiteral("the transaction did not have the writer's turn"));
    }
    if (m_lost) {
      m_lost = false;
      return lostStatus();
    }
    if (m_aborted) {
      m_aborted = false;
      PQclear(PQexec(m_conn, "ROLLBACK"));
      return makeStatus(err::Transaction, QStringLiteral("a statement of the transaction failed"));
    }
    Result r = run(QStringLiteral("COMMIT"));
    if (!r.ok()) {
      Status s = failure(r);
      if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
      return s;
    }
    if (std::strcmp(PQcmdStatus(r.r), "COMMIT") != 0) return makeStatus(err::Transaction, QStringLiteral("rolled back"));
    return {};
  }

  void rollback() override {
    if (m_depth == 0) return;
    m_depth = 0;
    m_aborted = false;
    m_lost = false;
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) PQclear(PQexec(m_conn, "ROLLBACK"));
  }

  bool inTransaction() const override { return m_depth > 0; }

  // A read transaction is a snapshot of the data set on the server: every
  // read sees the rows committed before it began and nothing committed
  // since, whatever other stations save meanwhile. It takes no lock a
  // writer waits for (rows are read from their versions, not locked), so
  // saves go on and commit while it lasts. Nothing can be written inside
  // it; inside a write transaction it does nothing, the write transaction
  // seeing its own state already.
  Status beginRead(const std::vector<DiskFile>& files) override {
    if (m_depth > 0) return {};
    if (m_reading > 0) {
      ++m_reading;
      return {};
    }
    for (DiskFile f : files) {
      if (!m_open.contains(int(f))) return makeStatus(err::NotOpen);
    }
    if (Status c = connection(); !c) return c;
    // The snapshot is taken by the first query, in the same round trip.
    Result r = run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT 1"));
    if (!r.ok()) {
      Status s = failure(r);
      if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
      return s;
    }
    m_reading = 1;
    m_readFailed = false;
    m_readLost = false;
    return {};
  }

  void endRead() override {
    if (m_reading == 0) return;
    if (--m_reading > 0) return;
    const bool failed = m_readFailed;
    m_readFailed = false;
    m_readLost = false;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return;
    Result r = run(failed ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    // Nothing was written: a failed end only tells of the connection,
    // which the next operation makes anew when it is gone.
    if (!r.ok()) failure(r);
  }

  Status readOnlyNow() const {
    return makeStatus(err::Transaction, QStringLiteral("nothing can be written inside a read transaction"));
  }

  // A write outside a transaction takes the writer lock for itself.
  template <class F>
  Status writing(F&& body) {
    if (m_depth > 0) {
      if (m_aborted) return makeStatus(err::Transaction, QStringLiteral("a statement of the transaction failed"));
      return body();
    }
    if (m_reading > 0) return readOnlyNow();
    if (Status b = beginOuter(kDefaultWaitMs); !b) return b;
    Status s = body();
    if (!s) {
      const bool lost = m_lost;
      rollback();
      if (lost) return lostStatus();
      return s;
    }
    return endOuter();
  }

  // ---- files ----

  struct TableInfo {
    bool exists = false;
    QByteArray oid;
    bool canWrite = false;
    bool engine = false;
    bool plainBlanks = false;  // its blanks trigger runs for every row
    bool owned = false;        // the role may change the table
  };

  Status tableInfo(DiskFile f, TableInfo& t) {
    Params p;
    p.add(m_source.schema.toStdString());
    p.add(fileDef(f).table);
    Result r = prepared(
        "vt_table",
        [] {
          return QStringLiteral(
              "SELECT c.oid, pg_catalog.has_table_privilege(c.oid, 'INSERT') AND "
              "pg_catalog.has_table_privilege(c.oid, 'UPDATE') AND pg_catalog.has_table_privilege(c.oid, 'DELETE'), "
              "EXISTS(SELECT 1 FROM pg_catalog.pg_class e WHERE e.relnamespace = n.oid AND e.relname = 'vt_engine'), "
              "EXISTS(SELECT 1 FROM pg_catalog.pg_trigger g WHERE g.tgrelid = c.oid AND g.tgname = 'blanks' "
              "AND g.tgqual IS NULL), pg_catalog.pg_has_role(c.relowner, 'USAGE') "
              "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
              "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')");
        },
        {kText, kText}, p);
    if (!r.ok()) return failure(r);
    t = TableInfo{};
    if (r.rows() == 0) return {};
    t.exists = true;
    t.oid = r.bytes(0, 0);
    t.canWrite = r.isTrue(0, 1);
    t.engine = r.isTrue(0, 2);
    t.plainBlanks = r.isTrue(0, 3);
    t.owned = r.isTrue(0, 4);
    return {};
  }

  static bool typeMatches(const FieldDef& f, const QString& type) {
    switch (f.type) {
      case FieldType::String: return type == u"text" || type.startsWith(QLatin1String("character"));
      case FieldType::Real: return type == u"double precision" || type == u"real" || type.startsWith(QLatin1String("numeric"));
      default: return type == u"bigint" || type == u"integer" || type == u"smallint";
    }
  }

  Status validate(DiskFile f, const TableInfo& t, bool readOnly) {
    const LabelDef& d = fileDef(f);
    Params p;
    p.add(t.oid.toStdString());
    Result cols = prepared(
        "vt_columns",
        [] {
          return QStringLiteral(
              "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.attnotnull AND a.atthasdef, "
              "EXISTS(SELECT 1 FROM pg_catalog.pg_trigger g WHERE g.tgrelid = a.attrelid AND g.tgname = 'blanks') "
              "FROM pg_catalog.pg_attribute a "
              "WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
        },
        {kText}, p);
    if (!cols.ok()) return failure(cols);
    // The fields' columns in record order, and the row id. A table of fewer
    // field columns, the record's first fields, was stored before the later
    // fields were added at the end of the record; those added later stand
    // after the row id.
    std::vector<int> at;  // result row of each stored field
    int rowidAt = -1;
    for (int r = 0; r < cols.rows(); ++r) {
      if (cols.text(r, 0) == u"rowid") {
        if (rowidAt >= 0 || cols.text(r, 1) != u"bigint") return makeStatus(err::InvalidFile, QStringLiteral("the table has no row id"));
        rowidAt = r;
        continue;
      }
      const int i = int(at.size());
      if (i >= d.fieldCount() || cols.text(r, 0) != QLatin1String(d.field(i).name) || !typeMatches(d.field(i), cols.text(r, 1)))
        return makeStatus(err::InvalidFile, QStringLiteral("column %1 does not match the layout").arg(r + 1));
      at.push_back(r);
    }
    if (rowidAt < 0) return makeStatus(err::InvalidFile, QStringLiteral("the table has no row id"));
    const int stored = int(at.size());
    if (stored == 0) return makeStatus(err::InvalidFile, QStringLiteral("the table has %1 columns").arg(cols.rows()));
    bool hasRows = false;
    if (t.engine) {
      Params e;
      e.add(d.table);
      Result eng = prepared(
          "vt_engine_read",
          [this] { return QStringLiteral("SELECT name, value FROM ") + engineTable() + QStringLiteral(" WHERE file = $1"); },
          {kText}, e);
      if (!eng.ok()) return failure(eng);
      QHash<QString, QByteArray> v;
      for (int i = 0; i < eng.rows(); ++i) v.insert(eng.text(i, 0), eng.bytes(i, 1));
      hasRows = !v.isEmpty();
      if (v.contains(QStringLiteral("layout")) && v.value(QStringLiteral("layout")) != layoutSignature(d, stored).toUtf8())
        return makeStatus(err::InvalidFile, QStringLiteral("the table was written for another layout"));
      if (v.contains(QStringLiteral("verifier")) &&
          !ownerVerifierMatches(v.value(QStringLiteral("salt")), v.value(QStringLiteral("verifier"))))
        return makeStatus(err::BadPassword);
    }
    if (stored < d.fieldCount() && !readOnly) {
      if (m_reading > 0) return readOnlyNow();
      Status a = writing([&] { return addFields(f, stored, hasRows); });
      if (!a) return a;
      TableInfo again;
      if (Status r = tableInfo(f, again); !r) return r;
      return validate(f, again, readOnly);  // now with every field
    }
    bool programsForm = cols.isTrue(0, 3);
    for (int i = 0; i < stored; ++i) {
      const FieldDef& fd = d.field(i);
      const QString exact = fd.type == FieldType::String ? QStringLiteral("text")
                            : fd.type == FieldType::Real ? QStringLiteral("double precision")
                                                         : QStringLiteral("bigint");
      if (!cols.isTrue(at[size_t(i)], 2) || cols.text(at[size_t(i)], 1) != exact) programsForm = false;
    }
    if (!programsForm && !readOnly && !m_normalised.contains(int(f))) {
      if (m_reading > 0) return readOnlyNow();
      m_normalised.insert(int(f));
      Status n = writing([&] { return normalise(f); });
      if (!n) return n;
      TableInfo again;
      if (Status a = tableInfo(f, again); !a) return a;
      return validate(f, again, readOnly);  // now in the program's form
    }
    if (!hasRows && !readOnly) {
      // A table made by another client that follows the storage contract.
      Status s = writing([&] { return writeEngineRows(d); });
      if (!s) return s;
    }
    m_stored.insert(int(f), stored);
    if (t.plainBlanks && t.owned && !readOnly && m_depth == 0 && m_reading == 0) {
      // The trigger of a table made by an earlier version calls its
      // function for every row written; it is made anew to call it only
      // for a row that holds a NULL. Left as it is for now when the change
      // cannot be made at once (another station writing or reading it).
      if (beginOuter(50)) {
        if (exec(blanksDdl(d))) (void)endOuter();
        else rollback();
      }
    }
    return checkIndexes(f, t);
  }

  // Fields added at the end of a record since its table was stored are
  // added to it with their defaults, the trigger's function covers them,
  // and the table's layout is the record's now, inside the writer lock:
  // every row reads them blank or 0. Adding columns needs the table's owner.
  Status addFields(DiskFile f, int stored, bool hasEngineRows) {
    const LabelDef& d = fileDef(f);
    const SqlBuilder sql = builder(f, d.fieldCount());
    Status s;
    for (int i = stored; s && i < d.fieldCount(); ++i) s = exec(sql.addColumn(i));
    if (s) s = exec(blanksDdl(d));
    if (s && hasEngineRows) s = writeEngineRows(d, /*layoutOnly=*/true);
    forget(f);
    return s;
  }

  // Every key of the file has its index on the server as the program makes
  // it: present under its name, unique when the key is, over the key's
  // columns, and usable (a build that failed half way, as an interrupted
  // CREATE INDEX CONCURRENTLY or REINDEX leaves, is marked invalid or not
  // ready, and the server neither reads it nor, invalid, enforces it).
  Status checkIndexes(DiskFile f, const TableInfo& t) {
    const LabelDef& d = fileDef(f);
    Params p;
    p.add(t.oid.toStdString());
    Result idx = prepared(
        "vt_indexes",
        [] {
          return QStringLiteral(
              "SELECT i.relname, x.indisunique, x.indisvalid AND x.indisready AND x.indislive, "
              "pg_catalog.pg_get_indexdef(x.indexrelid) "
              "FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
              "WHERE x.indrelid = $1::oid");
        },
        {kText}, p);
    if (!idx.ok()) return failure(idx);
    QHash<QString, int> byName;
    for (int i = 0; i < idx.rows(); ++i) byName.insert(idx.text(i, 0), i);
    // The keys fold their texts all one way: as this version makes them,
    // or all as earlier versions did (translate()), which are then used as
    // they are. Keys of both kinds in one table are keys to rebuild.
    bool current = true, translated = true;
    for (const KeyDef& k : *d.keys) {
      const QString name = indexName(d, k);
      const auto it = byName.constFind(name);
      const bool usable = it != byName.constEnd() && idx.isTrue(*it, 1) == k.unique() && idx.isTrue(*it, 2);
      current = current && usable && sameColumns(idx.text(*it, 3), d, k, SqlDialect::postgres());
      translated = translated && usable && sameColumns(idx.text(*it, 3), d, k, SqlDialect::postgresTranslated());
      if (!current && !translated) return makeStatus(err::BadKey, QStringLiteral("key %1 is missing or damaged").arg(name));
    }
    if (!current && !m_translated.contains(int(f))) {
      m_translated.insert(int(f));
      forgetStatements(f);
    } else if (current && m_translated.contains(int(f))) {
      m_translated.remove(int(f));
      forgetStatements(f);
    }
    return {};
  }

  // A table made by another client that follows the storage contract may
  // hold NULLs and texts with trailing blanks, and its columns may lack the
  // program's defaults: its rows read leniently, but keys compare what is
  // stored (NULL falls outside every keyset comparison). Such a table is
  // put in the program's form, rows and row ids kept, values stored as the
  // records read them (NULL as blank or 0, trailing blanks removed), in one
  // transaction.
  Status normalise(DiskFile f) {
    const LabelDef& d = fileDef(f);
    QString set, alter;
    for (const FieldDef& fd : *d.fields) {
      const QString c = q(fd.name);
      const bool text = fd.type == FieldType::String;
      set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral(" = ") +
             (text ? QStringLiteral("pg_catalog.rtrim(coalesce(") + c + QStringLiteral(", ''), ' ')")
                   : QStringLiteral("coalesce(") + c + QStringLiteral(", 0)"));
      alter += (alter.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("ALTER COLUMN ") + c +
               (text ? QStringLiteral(" TYPE text COLLATE \"C\"") : fd.type == FieldType::Real ? QStringLiteral(" TYPE double precision")
                                                                                               : QStringLiteral(" TYPE bigint")) +
               QStringLiteral(", ALTER COLUMN ") + c + QStringLiteral(" SET DEFAULT ") +
               (text ? QStringLiteral("''") : QStringLiteral("0")) + QStringLiteral(", ALTER COLUMN ") + c +
               QStringLiteral(" SET NOT NULL");
    }
    Status s = exec(QStringLiteral("UPDATE ") + from(f) + QStringLiteral(" SET ") + set);
    if (s) s = exec(QStringLiteral("ALTER TABLE ") + from(f) + u' ' + alter);
    if (s) s = exec(blanksDdl(d));
    forget(f);
    return s;
  }

  // Whether an index definition, as the server prints it, orders by the
  // key's columns as the program makes it.
  static bool sameColumns(const QString& definition, const LabelDef& d, const KeyDef& k, const SqlDialect& form) {
    const auto norm = [](QString s) {
      s.remove(QStringLiteral("COLLATE \"C\""));
      s.remove(QStringLiteral("pg_catalog."));
      s.remove(QStringLiteral("::text"));
      s.remove(u' ');
      s.remove(u'"');
      s.remove(u'(');
      s.remove(u')');
      return s;
    };
    const qsizetype at = definition.indexOf(QLatin1String(" USING btree ("));
    if (at < 0) return false;
    return norm(definition.mid(at + 14)) == norm(SqlBuilder(form, d, QString()).indexColumns(k));
  }

  // The engine's rows of a table: its layout and the owner password's salt
  // and verifier, or its layout alone.
  Status writeEngineRows(const LabelDef& d, bool layoutOnly = false) {
    Status s = exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + engineTable() +
                    QStringLiteral("(file text NOT NULL, name text NOT NULL, value text NOT NULL, PRIMARY KEY(file, name))"));
    if (!s) return s;
    const QByteArray salt = layoutOnly ? QByteArray() : newSalt();
    std::vector<std::pair<QByteArray, QByteArray>> rows = {{"layout", layoutSignature(d).toUtf8()}};
    if (!layoutOnly) {
      rows.push_back({"salt", salt});
      rows.push_back({"verifier", passwordVerifier(QByteArray::fromHex(salt), ownerPassword())});
    }
    for (const auto& row : rows) {
      Params p;
      p.add(d.table);
      p.add(row.first.toStdString());
      p.add(row.second.toStdString());
      Result r = prepared(
          "vt_engine_write",
          [this] {
            return QStringLiteral("INSERT INTO ") + engineTable() +
                   QStringLiteral(" VALUES($1, $2, $3) ON CONFLICT (file, name) DO UPDATE SET value = EXCLUDED.value");
          },
          {kText, kText, kText}, p);
      if (!r.ok()) return failure(r);
    }
    return {};
  }

  Status openFile(DiskFile f, bool readOnly) override {
    if (m_open.contains(int(f)) && (readOnly || !m_readOnly.contains(int(f)))) return {};
    if (Status c = connection(); !c) return c;
    TableInfo t;
    if (Status s = tableInfo(f, t); !s) return s;
    if (!t.exists) return makeStatus(err::NoFile);
    if (!readOnly && !t.canWrite) return makeStatus(err::NoAccess);
    m_open.remove(int(f));
    m_readOnly.remove(int(f));
    Status s = validate(f, t, readOnly);
    if (!s) return s;
    m_open.insert(int(f));
    if (readOnly) m_readOnly.insert(int(f));
    return {};
  }

  // Creates the schema when it is missing, when the role may.
  Status ensureSchema() {
    Params p;
    p.add(m_source.schema.toStdString());
    Result r = prepared(
        "vt_schema", [] { return QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1"); }, {kText}, p);
    if (!r.ok()) return failure(r);
    if (r.rows() > 0) return {};
    Result c = run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + schema());
    if (c.ok()) return {};
    Status s = failure(c);
    if (s.code == err::NoAccess)
      s.text = QStringLiteral("El servidor de datos %1 no permite a este usuario crear el esquema %2")
                   .arg(m_server, m_source.schema);
    return s;
  }

  // The table of a file made anew, with its keys and the engine's rows,
  // inside the writer lock.
  Status makeTable(DiskFile f) {
    const LabelDef& d = fileDef(f);
    m_translated.remove(int(f));
    forgetStatements(f);
    const SqlBuilder sql = builder(f, d.fieldCount());
    Status w = exec(QStringLiteral("DROP TABLE IF EXISTS ") + from(f));
    if (w) w = exec(sql.createTable());
    if (w) w = exec(blanksDdl(d));
    for (const KeyDef& k : *d.keys) {
      if (w) w = exec(sql.createIndex(k));
    }
    if (w) w = writeEngineRows(d);
    return w;
  }

  Status createFile(DiskFile f) override {
    if (Status c = connection(); !c) return c;
    m_open.remove(int(f));
    m_readOnly.remove(int(f));
    Status s = writing([&] {
      Status w = ensureSchema();
      if (w) w = makeTable(f);
      return w;
    });
    forget(f);
    if (!s) return s;
    m_open.insert(int(f));
    return {};
  }

  // Made under the data set's writer lock, which every creation and write
  // of every station takes, so that stations creating a file at once make
  // it once: a table that another station made meanwhile is kept and
  // opened as it stands.
  Status createMissing(DiskFile f) override {
    if (Status c = connection(); !c) return c;
    m_open.remove(int(f));
    m_readOnly.remove(int(f));
    bool madeElsewhere = false;
    Status s = writing([&] {
      Status w = ensureSchema();
      TableInfo now;
      if (w) w = tableInfo(f, now);
      if (w && now.exists) {
        madeElsewhere = true;
        return w;
      }
      if (w) w = makeTable(f);
      return w;
    });
    forget(f);
    if (!s) return s;
    if (madeElsewhere) {
      Status o = openFile(f, false);
      // It is there: whatever keeps it from opening, it is not missing.
      if (o.code == err::NoFile) return makeStatus(err::NoAccess, errorText(err::NoAccess));
      return o;
    }
    m_open.insert(int(f));
    return {};
  }

  // The keys read as they stand now on the server, whatever another client
  // did to them since the file was opened. Pages of an index are the
  // server's to keep sound (its write-ahead log makes them crash-safe, and
  // reading them through needs privileges the program's role does not
  // have), so a damaged key here is one the catalog shows: missing,
  // redefined, or left unusable by a failed build.
  Status carriesSignature(DiskFile f, bool& signed_) override {
    signed_ = false;
    if (Status c = connection(); !c) return c;
    TableInfo t;
    if (Status s = tableInfo(f, t); !s) return s;
    if (!t.exists || !t.engine) return {};
    Params p;
    p.add(fileDef(f).table);
    Result r = prepared(
        "vt_signature",
        [this] {
          return QStringLiteral("SELECT value FROM ") + engineTable() + QStringLiteral(" WHERE file = $1 AND name = 'layout'");
        },
        {kText}, p);
    if (!r.ok()) return failure(r);
    signed_ = r.rows() == 1 && r.bytes(0, 0) == layoutSignature(fileDef(f)).toUtf8();
    return {};
  }

  Status checkKeys(DiskFile f) override {
    if (Status r = ready(f); !r) return r;
    TableInfo t;
    if (Status s = tableInfo(f, t); !s) return s;
    if (!t.exists) return makeStatus(err::NoFile);
    return checkIndexes(f, t);
  }

  Status rebuildKeys(DiskFile f) override {
    if (Status c = connection(); !c) return c;
    const LabelDef& d = fileDef(f);
    // The keys are made anew as this version makes them.
    m_translated.remove(int(f));
    forgetStatements(f);
    Status s = writing([&] {
      Status w;
      const SqlBuilder sql = builder(f, d.fieldCount());
      for (const KeyDef& k : *d.keys) {
        if (w) w = exec(QStringLiteral("DROP INDEX IF EXISTS ") + sql.indexName(k));
        if (w) w = exec(sql.createIndex(k));
      }
      return w;
    });
    if (!s) return s;
    forget(f);
    TableInfo t;
    if (s = tableInfo(f, t); !s) return s;
    if (!t.exists) return makeStatus(err::NoFile);
    s = validate(f, t, false);
    if (s) m_open.insert(int(f));
    return s;
  }

  // Statements of a table whose structure changed are prepared anew.
  void forget(DiskFile f) {
    m_stored.remove(int(f));
    forgetStatements(f);
  }
  void forgetStatements(DiskFile f) {
    const std::string prefix = sid(f, "");
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
      if (it->first.rfind(prefix, 0) == 0) {
        PQclear(PQexec(m_conn, ("DEALLOCATE " + it->first).c_str()));
        it = m_prepared.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool isOpen(DiskFile f) const override { return m_open.contains(int(f)); }
  bool isReadOnly(DiskFile f) const override { return m_readOnly.contains(int(f)); }
  void closeFile(DiskFile f) override {
    if (m_depth > 0) return;
    m_open.remove(int(f));
    m_readOnly.remove(int(f));
  }

  Status deleteDiskFile(const QString& name) override {
    int found = -1;
    for (int i = 0; i < kDiskFileCount; ++i) {
      if (QLatin1String(fileDef(DiskFile(i)).diskName) == name) found = i;
    }
    if (found < 0) return makeStatus(err::NoFile);
    const DiskFile f = DiskFile(found);
    if (Status c = connection(); !c) return c;
    TableInfo t;
    if (Status s = tableInfo(f, t); !s) return s;
    if (!t.exists) return makeStatus(err::NoFile);
    m_open.remove(found);
    m_readOnly.remove(found);
    Status s = writing([&] {
      Status w = exec(QStringLiteral("DROP TABLE ") + from(f));
      if (w) w = exec(QStringLiteral("DROP FUNCTION IF EXISTS ") + blanksFunction(fileDef(f)) + QStringLiteral("()"));
      if (w && t.engine) {
        Params p;
        p.add(fileDef(f).table);
        Result r = prepared(
            "vt_engine_drop",
            [this] { return QStringLiteral("DELETE FROM ") + engineTable() + QStringLiteral(" WHERE file = $1"); }, {kText},
            p);
        if (!r.ok()) w = failure(r);
      }
      return w;
    });
    forget(f);
    return s;
  }

  // ---- rows ----

  Status ready(DiskFile f) {
    if (!m_open.contains(int(f))) return makeStatus(err::NotOpen);
    if (Status c = connection(); !c) return c;
    if (m_depth > 0 && m_aborted) return makeStatus(err::Transaction, QStringLiteral("a statement of the transaction failed"));
    return {};
  }

  Status writable(DiskFile f) {
    if (Status r = ready(f); !r) return r;
    if (m_readOnly.contains(int(f))) return makeStatus(err::NoAccess, QStringLiteral("the file is open read-only"));
    return {};
  }

  static void bindField(Params& p, const FieldDef& f, const char* r) {
    switch (f.type) {
      case FieldType::String: {
        const std::string_view t = fieldText(r, f);
        if (isAscii(t)) p.add(std::string(t));
        else p.add(fromCp1252(t).toStdString());
        break;
      }
      case FieldType::Real: p.add(realText(fieldReal(r, f))); break;
      default: p.add(std::to_string(fieldInt(r, f))); break;
    }
  }

  // What a record statement's parameters take: the record's fields (or,
  // going on after a row, its stored values), a row id, a limit.
  struct Values {
    const char* record = nullptr;
    int64_t rowid = 0;
    int limit = 0;
    const StoredValues* stored = nullptr;
  };

  // Runs a statement of a file's table, built from its declaration and
  // prepared once per connection.
  template <class MakeSql>
  Result statement(DiskFile f, const std::string& what, const MakeSql& make, const Values& v) {
    std::string id;
    Params p;
    Result refused;
    if (!bound(f, what, make, v, id, p, refused)) return refused;
    const auto ptrs = p.pointers();
    return Result(PQexecPrepared(m_conn, id.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0));
  }

  // A file's statement prepared (once per connection) and its parameters
  // bound: `id` names it; false with the server's answer in `refused` when
  // it could not be prepared.
  template <class MakeSql>
  bool bound(DiskFile f, const std::string& what, const MakeSql& make, const Values& v, std::string& id, Params& p,
             Result& refused) {
    const LabelDef& d = fileDef(f);
    id = sid(f, what);
    auto it = m_prepared.find(id);
    if (it == m_prepared.end()) {
      SqlStatement st = make(builder(f));
      std::vector<Oid> types;
      for (const SqlParam& sp : st.params) types.push_back(sp.kind == SqlParam::Field ? oidOf(d.field(sp.field)) : kInt8);
      Result r(PQprepare(m_conn, id.c_str(), st.text.toUtf8().constData(), int(types.size()), types.data()));
      if (!r.ok()) {
        refused = std::move(r);
        return false;
      }
      it = m_prepared.emplace(id, std::move(st.params)).first;
    }
    for (const SqlParam& sp : it->second) {
      switch (sp.kind) {
        case SqlParam::Field: {
          const size_t c = size_t(sp.field);
          if (v.stored && v.stored->null[c]) p.add(d.field(sp.field).type == FieldType::String ? "" : "0");
          else if (v.stored) p.add(v.stored->values[c]);
          else bindField(p, d.field(sp.field), v.record);
          break;
        }
        case SqlParam::RowId: p.add(std::to_string(v.rowid)); break;
        case SqlParam::Limit: p.add(std::to_string(v.limit)); break;
      }
    }
    return true;
  }

  // Reads row `i` of a result (rowid first, then the fields) leniently:
  // NULL is blank or 0, a longer text keeps its first characters. When the
  // record does not hold the stored values exactly, the row keeps them.
  static void readRow(const Result& res, int i, const LabelDef& d, Row& row) {
    PGresult* r = res.r;
    row.rowid = std::strtoll(PQgetvalue(r, i, 0), nullptr, 10);
    row.record.resize(d.size);
    row.stored.reset();
    char* rec = row.record.data();
    bool inexact = false;
    for (int c = 0; c < d.fieldCount(); ++c) {
      const FieldDef& f = d.field(c);
      // Only an empty value can be NULL.
      const int length = PQgetlength(r, i, c + 1);
      const bool isNull = length == 0 && PQgetisnull(r, i, c + 1);
      const char* v = PQgetvalue(r, i, c + 1);
      if (isNull) inexact = true;
      switch (f.type) {
        case FieldType::String: {
          const std::string_view text(v, size_t(length));
          if (!text.empty() && text.back() == ' ') inexact = true;
          if (!storeColumnText(rec, f, text)) inexact = true;
          break;
        }
        case FieldType::Real: {
          const double x = isNull ? 0.0 : std::strtod(v, nullptr);
          std::memcpy(rec + f.offset, &x, sizeof x);
          break;
        }
        default: {
          // The server writes a bigint as plain digits with its sign.
          int64_t x = 0;
          if (!isNull) std::from_chars(v, v + length, x);
          const int64_t lo = f.type == FieldType::Long ? INT32_MIN : 0;
          const int64_t hi = f.type == FieldType::Byte ? 0xFF : f.type == FieldType::UShort ? 0xFFFF : INT32_MAX;
          if (x < lo || x > hi) inexact = true;
          setFieldInt(rec, f, x);
          break;
        }
      }
    }
    if (inexact) {
      auto s = std::make_shared<StoredValues>();
      for (int c = 0; c < d.fieldCount(); ++c) {
        s->null.push_back(PQgetisnull(r, i, c + 1));
        s->values.emplace_back(PQgetvalue(r, i, c + 1), size_t(PQgetlength(r, i, c + 1)));
      }
      row.stored = std::move(s);
    }
  }

  void readRows(const Result& res, const LabelDef& d, std::vector<Row>& out) {
    const int n = res.rows();
    const size_t first = out.size();
    out.resize(first + size_t(n));
    Row* rows = out.data() + first;
    const int half = n >= kHalvedRows ? n / 2 : n;
    if (half < n) {
      m_halves.start([&res, &d, rows, half, n] {
        for (int i = half; i < n; ++i) readRow(res, i, d, rows[i]);
      });
    }
    for (int i = 0; i < half; ++i) readRow(res, i, d, rows[i]);
    if (half < n) m_halves.wait();
  }

  Status count(DiskFile f, int64_t& n) override {
    n = 0;
    if (Status r = ready(f); !r) return r;
    Result res = statement(f, "count", [](const SqlBuilder& b) { return SqlStatement{b.count(), {}}; }, {});
    if (!res.ok()) return failure(res);
    n = std::strtoll(PQgetvalue(res.r, 0, 0), nullptr, 10);
    return {};
  }

  Status insert(DiskFile f, const char* record, int64_t* rowid) override {
    if (Status r = writable(f); !r) return r;
    return writing([&]() -> Status {
      // A duplicate of a unique key stores nothing and leaves the
      // transaction usable, as on the embedded engine.
      Result res = statement(f, "insert", [](const SqlBuilder& b) { return b.insert(); }, {record});
      if (!res.ok()) return failure(res);
      if (res.rows() == 0) return makeStatus(err::DupKey);
      if (rowid) *rowid = std::strtoll(PQgetvalue(res.r, 0, 0), nullptr, 10);
      return {};
    });
  }

  // The batch goes in through COPY, in the transaction: a unique key's
  // value is first looked for among the stored records (findEach, a few
  // queries for the lot) and the batch itself, and a record that would
  // duplicate one is left out, as insert() would refuse it; the row ids,
  // when asked for, are drawn from the table's own sequence beforehand, so
  // that the rows keep the batch's order.
  Status insertMany(DiskFile f, const std::vector<const char*>& records, std::vector<int64_t>* rowids,
                    bool duplicateFails) override {
    if (rowids) rowids->assign(records.size(), 0);
    if (records.empty()) return {};
    if (Status r = writable(f); !r) return r;
    return writing([&]() -> Status {
      const LabelDef& d = fileDef(f);
      std::vector<bool> keep(records.size(), true);
      // Per unique key, the values held by stored records.
      std::vector<std::vector<bool>> held;
      std::vector<KeyNo> unique;
      // An empty table (a first import, a copy into a new data set) holds
      // no value: one row read says so. Where a duplicate fails the batch,
      // the key's own index refuses it.
      bool empty = false;
      bool anyUnique = false;
      for (int i = 0; i < d.keyCount(); ++i) anyUnique = anyUnique || d.key(KeyNo{i}).unique();
      if (!duplicateFails && anyUnique) {
        if (Status s = isEmpty(f, empty); !s) return s;
      }
      for (int i = 0; i < d.keyCount() && !duplicateFails; ++i) {
        if (!d.key(KeyNo{i}).unique()) continue;
        std::vector<Row> found(records.size());
        if (!empty) {
          if (Status s = findEach(f, KeyNo{i}, records, found); !s) return s;
        }
        std::vector<bool> h(records.size());
        for (size_t r = 0; r < records.size(); ++r) h[r] = found[r].rowid != 0;
        held.push_back(std::move(h));
        unique.push_back(KeyNo{i});
      }
      if (!unique.empty()) {
        std::vector<std::unordered_map<std::string, bool>> taken(unique.size());
        for (size_t r = 0; r < records.size(); ++r) {
          std::vector<std::string> values;
          for (size_t u = 0; u < unique.size() && keep[r]; ++u) {
            values.push_back(keyValueText(d, d.key(unique[u]), records[r]));
            if (held[u][r] || taken[u].count(values.back())) keep[r] = false;
          }
          if (!keep[r]) continue;
          for (size_t u = 0; u < unique.size(); ++u) taken[u].emplace(values[u], true);
        }
      }
      size_t kept = 0;
      for (bool k : keep) kept += k;
      if (kept == 0) return {};
      std::vector<int64_t> ids;
      if (rowids) {
        if (Status s = drawRowids(f, kept, ids); !s) return s;
      }
      const int stored = m_stored.value(int(f), d.fieldCount());
      QString names = rowids ? QStringLiteral("rowid") : QString();
      for (int i = 0; i < stored; ++i) names += (names.isEmpty() ? QString() : QStringLiteral(",")) + q(d.field(i).name);
      Result begun = run(QStringLiteral("COPY ") + from(f) + u'(' + names + QStringLiteral(") FROM STDIN"));
      if (PQresultStatus(begun.r) != PGRES_COPY_IN) return failure(begun);
      std::string chunk;
      size_t next = 0;
      bool sent = true;
      for (size_t r = 0; r < records.size() && sent; ++r) {
        if (!keep[r]) continue;
        if (rowids) {
          (*rowids)[r] = ids[next++];
          chunk += std::to_string((*rowids)[r]) + '\t';
        }
        for (int i = 0; i < stored; ++i) {
          if (i > 0) chunk += '\t';
          copyField(chunk, d.field(i), records[r]);
        }
        chunk += '\n';
        // Sent as it is made, so that the server stores while the rest is
        // made.
        if (chunk.size() >= (1 << 16)) {
          sent = PQputCopyData(m_conn, chunk.data(), int(chunk.size())) == 1;
          chunk.clear();
        }
      }
      if (sent && !chunk.empty()) sent = PQputCopyData(m_conn, chunk.data(), int(chunk.size())) == 1;
      PQputCopyEnd(m_conn, sent ? nullptr : "the batch could not be sent");
      Result done(PQgetResult(m_conn));
      while (PGresult* more = PQgetResult(m_conn)) PQclear(more);
      if (!done.ok()) {
        if (rowids) rowids->assign(records.size(), 0);
        return failure(done);
      }
      return {};
    });
  }

  Status isEmpty(DiskFile f, bool& empty) {
    std::vector<Row> one;
    if (Status s = keyset(f, KeyNo{-1}, Seek::First, nullptr, 0, 1, one); !s) return s;
    empty = one.empty();
    return {};
  }

  // `n` row ids from the table's identity, in increasing order.
  Status drawRowids(DiskFile f, size_t n, std::vector<int64_t>& ids) {
    Params p;
    p.add(std::to_string(n));
    Result res = prepared(
        sid(f, "rowids"),
        [&] {
          return QStringLiteral("SELECT pg_catalog.nextval(pg_catalog.pg_get_serial_sequence('") +
                 QString(from(f)).replace(u'\'', QStringLiteral("''")) +
                 QStringLiteral("', 'rowid')) FROM pg_catalog.generate_series(1, $1)");
        },
        {kInt8}, p);
    if (!res.ok()) return failure(res);
    ids.clear();
    for (int i = 0; i < res.rows(); ++i) ids.push_back(std::strtoll(PQgetvalue(res.r, i, 0), nullptr, 10));
    std::sort(ids.begin(), ids.end());
    if (ids.size() != n) return makeStatus(err::FileSystem, QStringLiteral("the table gave too few row ids"));
    return {};
  }

  // A field as COPY's text format takes it: a backslash, a tab and the
  // line ends escaped.
  static void copyField(std::string& out, const FieldDef& f, const char* record) {
    std::string_view v;
    std::string converted;
    switch (f.type) {
      case FieldType::String: {
        v = fieldText(record, f);
        if (!isAscii(v)) {
          converted = fromCp1252(v).toStdString();
          v = converted;
        }
        break;
      }
      case FieldType::Real: out += realText(fieldReal(record, f)); return;
      default: {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, fieldInt(record, f));
        out.append(digits, r.ptr);
        return;
      }
    }
    if (v.find_first_of("\\\t\n\r") == std::string_view::npos) {
      out += v;
      return;
    }
    for (char c : v) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
      }
    }
  }

  Status update(DiskFile f, int64_t rowid, const char* record) override {
    if (Status r = writable(f); !r) return r;
    return writing([&]() -> Status {
      Result res = statement(f, "update", [](const SqlBuilder& b) { return b.update(); }, {record, rowid});
      if (!res.ok()) return failure(res);
      if (res.rows() > 0) return {};
      Row row;
      Status there = read(f, rowid, row);
      if (there.code == err::NotFound) return there;
      if (!there) return there;
      return makeStatus(err::DupKey);
    });
  }

  Status remove(DiskFile f, int64_t rowid) override {
    if (Status r = writable(f); !r) return r;
    return writing([&]() -> Status {
      Result res = statement(f, "delete", [](const SqlBuilder& b) { return b.remove(); }, {nullptr, rowid});
      if (!res.ok()) return failure(res);
      if (std::strcmp(PQcmdTuples(res.r), "0") == 0) return makeStatus(err::NotFound);
      return {};
    });
  }

  Status removeAll(DiskFile f) override {
    if (Status r = writable(f); !r) return r;
    return writing([&] { return exec(builder(f).removeAll()); });
  }

  // The one row a result holds, err::NotFound when none.
  Status oneRow(const Result& res, const LabelDef& d, Row& out) {
    if (!res.ok()) return failure(res);
    if (res.rows() == 0) return makeStatus(err::NotFound);
    readRow(res, 0, d, out);
    return {};
  }

  Status read(DiskFile f, int64_t rowid, Row& out) override {
    if (Status r = ready(f); !r) return r;
    return oneRow(statement(f, "read", [](const SqlBuilder& b) { return b.read(); }, {nullptr, rowid}), fileDef(f), out);
  }

  Status find(DiskFile f, KeyNo key, int n, const char* record, Row& out, int64_t exclude) override {
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef& k = d.key(key);
    Result res = statement(f, "find" + std::to_string(key.index) + "_" + std::to_string(n),
                           [&](const SqlBuilder& b) { return b.find(k, n); }, {record, exclude});
    return oneRow(res, d, out);
  }

  Status findAll(DiskFile f, KeyNo key, int n, const char* record, std::vector<Row>& out) override {
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef& k = d.key(key);
    Result res = statement(f, "findall" + std::to_string(key.index) + "_" + std::to_string(n),
                           [&](const SqlBuilder& b) { return b.findAll(k, n); }, {record});
    if (!res.ok()) return failure(res);
    readRows(res, d, out);
    return {};
  }

  Status countAll(DiskFile f, KeyNo key, int n, const char* record, int64_t& count) override {
    count = 0;
    if (Status r = ready(f); !r) return r;
    const KeyDef& k = fileDef(f).key(key);
    Result res = statement(f, "countall" + std::to_string(key.index) + "_" + std::to_string(n),
                           [&](const SqlBuilder& b) { return b.countAll(k, n); }, {record});
    if (!res.ok()) return failure(res);
    count = std::strtoll(PQgetvalue(res.r, 0, 0), nullptr, 10);
    return {};
  }

  // A batch of probes in few queries. Probes that come in the key's order
  // over a dense stretch of the file (a declaration's workers, most often)
  // are answered by one keyset read from the first probe on, as many
  // records as there are probes, matched by their key values here; the
  // probes it does not answer (all of them, while such reads have not paid
  // lately) go in one look-up query.
  Status findEach(DiskFile f, KeyNo key, const std::vector<const char*>& records, std::vector<Row>& out) override {
    size_t failed = 0;
    return findEachTogether({EachRequest{f, key, &records, &out}}, failed);
  }

  // Each request's probes are first looked for among the rows of a range
  // read from its first probe on (one read each, sent together in libpq's
  // pipeline mode, so that the server reads the next while the rows of one
  // are taken in), then those not found one keyed read each chunk.
  Status findEachTogether(const std::vector<EachRequest>& requests, size_t& failed) override {
    failed = 0;
    std::vector<std::vector<size_t>> rest(requests.size());
    // The range reads to send: the request, its statement and parameters.
    struct RangeRead {
      size_t request;
      std::string id;
      Params params;
    };
    std::vector<RangeRead> reads;
    for (size_t q = 0; q < requests.size(); ++q) {
      const EachRequest& r = requests[q];
      failed = q;
      r.out->assign(r.records->size(), Row{});
      if (r.records->empty()) continue;
      if (Status s = ready(r.file); !s) return s;
      RangeHits& hits = m_rangeHits[{int(r.file), r.key.index}];
      if (hits.skip > 0) {
        --hits.skip;
        for (size_t i = 0; i < r.records->size(); ++i) rest[q].push_back(i);
        continue;
      }
      const KeyDef* k = &fileDef(r.file).key(r.key);
      RangeRead read{q, {}, {}};
      Result refused;
      if (!bound(r.file, "ks_" + std::to_string(int(Seek::AtOrAfter)) + "_" + std::to_string(r.key.index),
                 [&](const SqlBuilder& b) { return b.keyset(k, Seek::AtOrAfter); },
                 {(*r.records)[0], 0, int(r.records->size()), nullptr}, read.id, read.params, refused))
        return failure(refused);
      reads.push_back(std::move(read));
    }
    // The answers, in the order sent; the first failure is told once every
    // answer is in.
    std::vector<Result> answers(reads.size());
    std::vector<bool> taken(reads.size(), false);
    bool left = true;  // out of pipeline mode, or never in it
    if (reads.size() == 1) {
      const auto ptrs = reads[0].params.pointers();
      answers[0] = Result(PQexecPrepared(m_conn, reads[0].id.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0));
    } else if (!reads.empty()) {
      if (PQenterPipelineMode(m_conn) != 1) return failure(Result());
      bool sent = true;
      for (const RangeRead& read : reads) {
        const auto ptrs = read.params.pointers();
        sent = sent && PQsendQueryPrepared(m_conn, read.id.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0) == 1;
      }
      sent = sent && PQpipelineSync(m_conn) == 1;
      for (size_t i = 0; sent && i < reads.size(); ++i) {
        answers[i] = Result(PQgetResult(m_conn));
        if (!answers[i].r) break;
        while (PGresult* more = PQgetResult(m_conn)) PQclear(more);  // the end of this answer
        // Taken in while the server reads the next.
        if (answers[i].ok()) {
          takeRange(requests[reads[i].request], answers[i], rest[reads[i].request]);
          taken[i] = true;
        }
      }
      if (sent) {
        Result sync(PQgetResult(m_conn));
      }
      left = PQexitPipelineMode(m_conn) == 1;
    }
    for (size_t i = 0; i < reads.size(); ++i) {
      if (!answers[i].ok()) {
        failed = reads[i].request;
        return failure(answers[i]);
      }
    }
    if (!left) return failure(Result());
    for (size_t i = 0; i < reads.size(); ++i) {
      if (!taken[i]) takeRange(requests[reads[i].request], answers[i], rest[reads[i].request]);
    }
    for (size_t q = 0; q < requests.size(); ++q) {
      failed = q;
      const EachRequest& r = requests[q];
      if (Status s = lookUpEach(r.file, r.key, *r.records, rest[q], *r.out); !s) return s;
    }
    return {};
  }

  // The rows of a range read matched to the request's probes: the rows come
  // in key order, and the probes mostly do too, so each probe is tried on
  // the row after the last one matched, and the rows are hashed by their
  // keys only when one is not there. A row that does not hold its stored
  // values exactly is left to the server's comparison. A row goes to its
  // first probe; another probe of the same key gets a copy. The probes not
  // found go to `rest`.
  void takeRange(const EachRequest& r, const Result& res, std::vector<size_t>& rest) {
    const LabelDef& d = fileDef(r.file);
    const KeyDef& k = d.key(r.key);
    const std::vector<const char*>& records = *r.records;
    std::vector<Row>& out = *r.out;
    std::vector<Row> rows;
    readRows(res, d, rows);
    std::unordered_map<std::string, size_t> first;
    bool hashed = false;
    std::vector<size_t> givenTo(rows.size(), SIZE_MAX);
    // Row r of the read, where it stands now.
    const auto row = [&](size_t i) -> const Row& { return givenTo[i] == SIZE_MAX ? rows[i] : out[givenTo[i]]; };
    size_t next = 0, answered = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      size_t j = SIZE_MAX;
      if (next < rows.size() && !rows[next].stored && sameKeyValue(d, k, rows[next].record.data(), records[i])) {
        j = next++;
        // The row found is the first of its key; the others are passed.
        while (next < rows.size() && sameKeyValue(d, k, rows[next].record.data(), records[i])) ++next;
      } else {
        if (!hashed) {
          first.reserve(rows.size());
          for (size_t x = 0; x < rows.size(); ++x) {
            if (!row(x).stored) first.emplace(keyValueText(d, k, row(x).record.data()), x);
          }
          hashed = true;
        }
        const auto it = first.find(keyValueText(d, k, records[i]));
        if (it != first.end()) j = it->second;
      }
      if (j == SIZE_MAX) {
        rest.push_back(i);
        continue;
      }
      if (givenTo[j] == SIZE_MAX) {
        std::swap(out[i], rows[j]);
        givenTo[j] = i;
      } else {
        out[i] = out[givenTo[j]];
      }
      ++answered;
    }
    // Reads that answer fewer than half their probes are set aside for a
    // few batches, then tried again.
    m_rangeHits[{int(r.file), r.key.index}].skip = answered * 2 >= records.size() ? 0 : 4;
  }

  // The probes `which` of `records` in one query each kEachChunk: the key
  // values travel as one array per component, and each probe's first match
  // in key order (its lowest row id among equal keys, the stored order) is
  // read through the key's index, as find() reads it. The probe's number
  // comes last in each row.
  Status lookUpEach(DiskFile f, KeyNo key, const std::vector<const char*>& records, const std::vector<size_t>& which,
                    std::vector<Row>& out) {
    const LabelDef& d = fileDef(f);
    const KeyDef& k = d.key(key);
    const int n = int(k.components.size());
    std::vector<Oid> types;
    for (int c : k.components) {
      const FieldDef& fd = d.field(c);
      types.push_back(fd.type == FieldType::String ? kTextArray : fd.type == FieldType::Real ? kFloat8Array : kInt8Array);
    }
    for (size_t first = 0; first < which.size(); first += kEachChunk) {
      const size_t to = std::min(which.size(), first + kEachChunk);
      Params p;
      for (int i = 0; i < n; ++i) {
        const FieldDef& fd = d.field(k.components[size_t(i)]);
        std::string array = "{";
        for (size_t r = first; r < to; ++r) {
          Params one;
          bindField(one, fd, records[which[r]]);
          if (r > first) array += ',';
          if (fd.type != FieldType::String) {
            array += one.values[0];
            continue;
          }
          array += '"';
          for (char ch : one.values[0]) {
            if (ch == '"' || ch == '\\') array += '\\';
            array += ch;
          }
          array += '"';
        }
        p.add(array + '}');
      }
      Result res = prepared(
          sid(f, "each" + std::to_string(key.index)),
          [&] {
            // The key's columns as its index holds them, against the
            // probes' values folded the same way.
            const SqlBuilder b = builder(f);
            const QString fold = QString::fromLatin1(dialect(f).textKey);
            QString probes, names, where;
            for (int i = 0; i < n; ++i) {
              const FieldDef& fd = d.field(k.components[size_t(i)]);
              const QString name = QStringLiteral("vt_p.vt_k%1").arg(i);
              const bool text = fd.type == FieldType::String;
              probes += (i ? QStringLiteral(", $") : QStringLiteral("$")) + QString::number(i + 1) +
                        (text ? QStringLiteral("::text[]") : fd.type == FieldType::Real ? QStringLiteral("::float8[]")
                                                                                        : QStringLiteral("::int8[]"));
              names += QStringLiteral("vt_k%1, ").arg(i);
              where += (i ? QStringLiteral(" AND ") : QString()) +
                       (text ? QString(fold).replace(QStringLiteral("%1"), q(fd.name)) + u'=' +
                                   QString(fold).replace(QStringLiteral("%1"), name)
                             : q(fd.name) + u'=' + name);
            }
            return QStringLiteral("SELECT vt_t.*, vt_p.vt_n FROM unnest(") + probes +
                   QStringLiteral(") WITH ORDINALITY AS vt_p(") + names + QStringLiteral("vt_n) CROSS JOIN LATERAL (SELECT ") +
                   b.columns() + QStringLiteral(" FROM ") + b.table() + QStringLiteral(" WHERE ") + where +
                   QStringLiteral(" ORDER BY ") + b.indexColumns(k) + QStringLiteral(" LIMIT 1) vt_t");
          },
          types, p);
      if (!res.ok()) return failure(res);
      const int probeColumn = d.fieldCount() + 1;
      for (int i = 0; i < res.rows(); ++i) {
        const long long at = std::strtoll(PQgetvalue(res.r, i, probeColumn), nullptr, 10);
        if (at < 1 || size_t(at) > to - first) continue;
        readRow(res, i, d, out[which[first + size_t(at) - 1]]);
      }
    }
    return {};
  }

  // Keyset read of up to `limit` rows from where `seek` says. Going on
  // after a row starts from its stored values when its record does not
  // hold them exactly, so that the read always moves on.
  Status keyset(DiskFile f, KeyNo key, Seek seek, const char* record, int64_t rowid, int limit,
                std::vector<Row>& out, const void* storedValues = nullptr) {
    if (Status r = ready(f); !r) return r;
    const LabelDef& d = fileDef(f);
    const KeyDef* k = key.index >= 0 ? &d.key(key) : nullptr;
    const bool fromRow = seek == Seek::After || seek == Seek::Before;
    Result res = statement(f, "ks_" + std::to_string(int(seek)) + "_" + std::to_string(key.index),
                           [&](const SqlBuilder& b) { return b.keyset(k, seek); },
                           {record, rowid, limit, fromRow ? static_cast<const StoredValues*>(storedValues) : nullptr});
    if (!res.ok()) return failure(res);
    readRows(res, d, out);
    return {};
  }

  std::unique_ptr<Cursor> cursor(DiskFile f, KeyNo key) override;

 private:
  DataSource m_source;
  QString m_server;
  int32_t m_lockKey = 0;
  PGconn* m_conn = nullptr;
  // Statements prepared on the connection, with what a record statement's
  // parameters take.
  std::map<std::string, std::vector<SqlParam>> m_prepared;
  QSet<int> m_open;
  QSet<int> m_readOnly;
  QSet<int> m_normalised;  // put in the program's form by this store
  QSet<int> m_translated;  // keys indexed as earlier versions fold texts
  HalfReader m_halves;
  // How keyset reads have answered the probes of findEach, per file and key.
  struct RangeHits {
    int skip = 0;  // batches to go before the next try
  };
  std::map<std::pair<int, int>, RangeHits> m_rangeHits;
  QHash<int, int> m_stored;  // file -> fields its table holds
  int m_depth = 0;
  bool m_aborted = false;  // a statement failed: the transaction can only roll back
  bool m_lost = false;     // the connection went during the transaction
  bool m_turn = false;     // the transaction holds the writer lock
  int m_reading = 0;        // depth of the read transaction
  bool m_readFailed = false;  // a read of it failed: it can only end
  bool m_readLost = false;    // the connection went during it
};

std::unique_ptr<Cursor> PostgresStore::cursor(DiskFile f, KeyNo key) {
  return std::make_unique<KeysetCursor<PostgresStore>>(*this, f, key);
}

}  // namespace

std::unique_ptr<RecordStore> makePostgresStore(const DataSource& source) {
  return std::make_unique<PostgresStore>(source);
}

}  // namespace vt
