#pragma once

// What the server benchmarks share: the server of the run (a throwaway
// cluster unless VANTU_TEST_DATABASE names one), a data set of its own per
// measure, bare libpq connections and the statements they run, and the
// declaration of 9,999 lines that generation and the bulk writes use.

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDesk.h"
#include "bench/BenchRecords.h"
#include "core/Dates.h"
#include "core/Desk.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::bench {

inline constexpr int kDeclarationLines = 9999;


inline QString g_server;  // the server's URI
inline int g_schemas = 0;
// Stops the throwaway cluster, when the run started one.
inline void (*g_stopCluster)() = nullptr;

[[noreturn]] inline void die(const std::string& what, PGconn* c = nullptr) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), c ? PQerrorMessage(c) : "");
  if (g_stopCluster) g_stopCluster();
  std::exit(2);
}

// A bare connection, as the engine opens its own.
struct Bare {
  PGconn* c;
  explicit Bare(const QString& uri) {
    const QByteArray u = uri.toUtf8();
    const char* keys[] = {"dbname", "client_encoding", nullptr};
    const char* values[] = {u.constData(), "UTF8", nullptr};
    c = PQconnectdbParams(keys, values, 1);
    if (PQstatus(c) != CONNECTION_OK) die("connect", c);
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    // As the engine runs its statements: one plan for every value.
    exec("SET plan_cache_mode = force_generic_plan");
  }
  ~Bare() { PQfinish(c); }
  void exec(const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) die(sql, c);
    PQclear(r);
  }
  void prepare(const char* name, const std::string& sql, const std::vector<Oid>& types) {
    PGresult* r = PQprepare(c, name, sql.c_str(), int(types.size()), types.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) die(sql, c);
    PQclear(r);
  }
  // Runs a prepared statement, reads every column of every row; the rows.
  int run(const char* name, const std::vector<std::string>& params, int64_t& sum) {
    std::vector<const char*> p;
    for (const std::string& s : params) p.push_back(s.c_str());
    PGresult* r = PQexecPrepared(c, name, int(p.size()), p.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) die(name, c);
    const int n = PQntuples(r), m = PQnfields(r);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < m; ++j) sum += PQgetlength(r, i, j) + *PQgetvalue(r, i, j);
    }
    PQclear(r);
    return n;
  }
};

// A data set of its own on the server: its URI, the schema, and a folder
// whose VT.INI names it.
struct DataSet {
  QTemporaryDir folder;
  std::string schema = "bench" + std::to_string(++g_schemas);
  QString uri = g_server + (g_server.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") +
                QString::fromStdString(schema);
  DataSet() {
    {
      Bare b(g_server);
      b.exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    }
    QFile ini(folder.filePath(QStringLiteral("VT.INI")));
    if (!ini.open(QIODevice::WriteOnly)) die("VT.INI");
    ini.write("[Datos]\nServidor=\"" + uri.toUtf8() + "\"\n");
  }
  ~DataSet() {
    Bare b(g_server);
    b.exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
  }
  QString path() const { return folder.path(); }
  std::string table(const char* t) const { return schema + ".\"" + t + '"'; }
};

inline std::string columnList(const LabelDef& d) {
  std::string c = "rowid";
  for (const FieldDef& f : *d.fields) c += std::string(",\"") + f.name + '"';
  return c;
}

inline std::string keyExpr(const FieldDef& f) {
  const std::string col = std::string("\"") + f.name + '"';
  return f.type == FieldType::String ? "pg_catalog.lower(" + col + " COLLATE \"C\")" : col;
}

inline std::string keyOrder(const LabelDef& d, KeyNo k) {
  std::string o;
  for (int c : d.key(k).components) o += (o.empty() ? "" : ",") + keyExpr(d.field(c));
  return d.key(k).unique() ? o : o + ",rowid";
}

std::string text(std::string_view v) { return std::string(v); }

inline std::vector<std::string> values(const LabelDef& d, const char* r) {
  std::vector<std::string> v;
  char buf[40];
  for (const FieldDef& f : *d.fields) {
    if (f.type == FieldType::String) v.push_back(text(fieldText(r, f)));
    else if (f.type == FieldType::Real) {
      std::snprintf(buf, sizeof buf, "%.17g", fieldReal(r, f));
      v.push_back(buf);
    } else v.push_back(std::to_string(fieldInt(r, f)));
  }
  return v;
}

// A record as one row of COPY's text format: fields in record order,
// tabs between them, a backslash, a tab and the line ends escaped in texts.
inline void copyRow(std::string& out, const LabelDef& d, const char* r) {
  const std::vector<std::string> v = values(d, r);
  for (size_t j = 0; j < v.size(); ++j) {
    if (j) out += '\t';
    for (char c : v[j]) {
      if (c == '\\') out += "\\\\";
      else if (c == '\t') out += "\\t";
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else out += c;
    }
  }
  out += '\n';
}

// The bare bulk write: records into a table by COPY ... FROM STDIN, in the
// connection's transaction when one is open.
template <class R>
inline void copyIn(PGconn* c, const std::string& table, Label l, const std::vector<R>& records) {
  const LabelDef& d = labelDef(l);
  std::string names;
  for (int i = 0; i < d.fieldCount(); ++i) names += std::string(i ? "," : "") + '"' + d.field(i).name + '"';
  PGresult* r = PQexec(c, ("COPY " + table + "(" + names + ") FROM STDIN").c_str());
  if (PQresultStatus(r) != PGRES_COPY_IN) die("copy", c);
  PQclear(r);
  std::string chunk;
  for (const R& rec : records) {
    copyRow(chunk, d, reinterpret_cast<const char*>(&rec));
    if (chunk.size() > (1 << 20)) {
      PQputCopyData(c, chunk.data(), int(chunk.size()));
      chunk.clear();
    }
  }
  if (!chunk.empty()) PQputCopyData(c, chunk.data(), int(chunk.size()));
  PQputCopyEnd(c, nullptr);
  r = PQgetResult(c);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) die("copy", c);
  PQclear(r);
  while ((r = PQgetResult(c))) PQclear(r);
}

inline std::vector<Oid> fieldTypes(const LabelDef& d) {
  std::vector<Oid> t;
  for (const FieldDef& f : *d.fields) t.push_back(f.type == FieldType::String ? 25 : f.type == FieldType::Real ? 701 : 20);
  return t;
}

inline std::string insertSql(const DataSet& s, const LabelDef& d) {
  std::string names, params;
  for (int i = 0; i < d.fieldCount(); ++i) {
    names += std::string(i ? "," : "") + '"' + d.field(i).name + '"';
    params += (i ? ",$" : "$") + std::to_string(i + 1);
  }
  return "INSERT INTO " + s.table(d.table) + "(" + names + ") VALUES(" + params + ") ON CONFLICT DO NOTHING RETURNING rowid";
}

// Makes the label's table through the engine, then fills it with `records`
// by COPY on a bare connection.
template <class R, class Make>
inline void fill(DataSet& s, Label l, int records, Make make) {
  {
    YesDesk desk;
    Workspace ws(s.path(), desk);
    if (!ws.open(l)) die("open");
  }
  const LabelDef& d = labelDef(l);
  Bare b(g_server);
  std::string names;
  for (int i = 0; i < d.fieldCount(); ++i) names += std::string(i ? "," : "") + '"' + d.field(i).name + '"';
  {
    PGresult* r = PQexec(b.c, ("COPY " + s.table(d.table) + "(" + names + ") FROM STDIN").c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) die("copy", b.c);
    PQclear(r);
  }
  std::vector<int> order(static_cast<size_t>(records));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::string chunk;
  for (int i : order) {
    const R r = make(i);
    const auto v = values(d, reinterpret_cast<const char*>(&r));
    for (size_t j = 0; j < v.size(); ++j) chunk += (j ? "\t" : "") + v[j];
    chunk += '\n';
    if (chunk.size() > (1 << 20)) {
      PQputCopyData(b.c, chunk.data(), int(chunk.size()));
      chunk.clear();
    }
  }
  PQputCopyData(b.c, chunk.data(), int(chunk.size()));
  PQputCopyEnd(b.c, nullptr);
  PGresult* r = PQgetResult(b.c);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) die("copy", b.c);
  PQclear(r);
  // Measured without the server's background vacuum running into them.
  b.exec("VACUUM ANALYZE " + s.table(d.table));
  b.exec("ALTER TABLE " + s.table(d.table) + " SET (autovacuum_enabled = off)");
}


struct Declared {
  Empresa empresa;
  Declaracion head;
  std::vector<Trabajadores> workers;
  std::vector<TrabEmpre> links;
  std::vector<DeclaraTra> lines;
};

inline Declared makeDeclared() {
  Declared d;
  d.empresa.BPS = "2143256";
  d.empresa.RUT = "210000000012";
  d.empresa.NOMBRE = "Transportes del Este S.A.";
  d.empresa.DIRECCION = "Av. 18 de Julio 1234";
  d.empresa.EMAIL = "info@empresa.com.uy";
  d.head.BPS = d.empresa.BPS;
  d.head.RUT = d.empresa.RUT;
  d.head.MES = *makeMonth(5, 2014);
  for (int i = 0; i < kDeclarationLines; ++i) {
    Trabajadores w = makeWorker(i);
    w.TIPO = "DO";
    d.workers.push_back(w);
    TrabEmpre l;
    l.BPS = d.empresa.BPS;
    l.RUT = d.empresa.RUT;
    l.PAIS = w.PAIS;
    l.TIPO = w.TIPO;
    l.DOCUMENTO = w.DOCUMENTO;
    l.INGRESO = *makeDate(1, 2, 2010);
    d.links.push_back(l);
    DeclaraTra t;
    t.BPS = d.head.BPS;
    t.MES = d.head.MES;
    t.PAIS = w.PAIS;
    t.TIPO = w.TIPO;
    t.DOCUMENTO = w.DOCUMENTO;
    t.TIPOAPORTA = 1;
    t.CONCEPTO = 1;
    t.JORNALES = 30;
    t.HABERES = 1000 + i % 100;
    t.TOTALIMPONIBLE = t.HABERES;
    t.APORTACION = 50;
    t.TIPOAPORTACION = 1;
    t.HASTABSE = *makeDate(15, 5, 2014);
    t.CODBAJA = 2;
    d.lines.push_back(t);
    d.head.TOTALIMPONIBLE += t.TOTALIMPONIBLE;
    d.head.TOTALAPORTACION += t.APORTACION;
  }
  d.head.CANT = kDeclarationLines;
  return d;
}

inline const Label kImported[] = {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra};

// The declaration's records in a data set: the engine makes the tables
// (with every other file the folder holds, as a station would), bare COPY
// fills them, and the tables are analysed and kept from the background
// vacuum for the run.
inline void storeDeclared(const DataSet& s, const Declared& d, std::initializer_list<Label> also = {}) {
  {
    YesDesk desk;
    Workspace ws(s.path(), desk);
    for (Label l : kImported) {
      if (!ws.open(l)) die("open");
    }
    for (Label l : also) {
      if (!ws.open(l)) die("open");
    }
  }
  Bare b(g_server);
  b.exec("BEGIN");
  copyIn(b.c, s.table("Empresa"), Label::Empresa, std::vector<Empresa>{d.empresa});
  copyIn(b.c, s.table("Declaracion"), Label::Declaracion, std::vector<Declaracion>{d.head});
  copyIn(b.c, s.table("Trabajadores"), Label::Trabajadores, d.workers);
  copyIn(b.c, s.table("TrabEmpre"), Label::TrabEmpre, d.links);
  copyIn(b.c, s.table("DeclaraTra"), Label::DeclaraTra, d.lines);
  b.exec("COMMIT");
  for (const char* t : {"Empresa", "Declaracion", "Trabajadores", "TrabEmpre", "DeclaraTra"}) {
    b.exec("VACUUM ANALYZE " + s.table(t));
    b.exec("ALTER TABLE " + s.table(t) + " SET (autovacuum_enabled = off)");
  }
}

inline std::string eq(const FieldDef& f, int n) {
  const std::string p = "$" + std::to_string(n);
  return keyExpr(f) + "=" +
         (f.type == FieldType::String ? "pg_catalog.lower(" + p + "::text COLLATE \"C\")" : p + "::int8");
}

inline std::string whereKey(const LabelDef& d, KeyNo k, int n) {
  std::string w;
  for (int i = 0; i < n; ++i) w += (i ? " AND " : "") + eq(d.field(d.key(k).components[size_t(i)]), i + 1);
  return w;
}



// The server of the run: VANTU_TEST_DATABASE, or a throwaway cluster.
struct Server {
  QTemporaryDir dir;
  QString state;
  QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../scripts/test-server"));
  static inline Server* current = nullptr;
  Server() {
    g_server = qEnvironmentVariable("VANTU_TEST_DATABASE");
    if (!g_server.isEmpty()) return;
    state = dir.filePath(QStringLiteral("server"));
    current = this;
    g_stopCluster = [] { QProcess::execute(current->script, {QStringLiteral("stop"), current->state}); };
    if (QProcess::execute(script, {QStringLiteral("start"), state}) != 0) die("cannot start a PostgreSQL cluster");
    QFile f(state);
    if (!f.open(QIODevice::ReadOnly)) die("no cluster");
    g_server = QString::fromUtf8(f.readAll()).trimmed();
  }
  ~Server() {
    g_stopCluster = nullptr;
    if (!state.isEmpty()) QProcess::execute(script, {QStringLiteral("stop"), state});
  }
};



}  // namespace vt::bench
