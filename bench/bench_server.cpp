// Benchmarks of the record engine on a PostgreSQL server, each against bare
// libpq doing the same statements the engine needs for the same work, on
// the same tables and in the same run (statements prepared once, text
// results, every column read). The same measures and limits as the
// embedded engine's:
//   read_by_key   100,000 DeclaraTra lines in the order of their full key
//                 through set and next, against one ordered SELECT;
//   add_unique    100,000 TrabEmpre links added in one transaction, the
//                 unique keys checked on each, against the prepared INSERTs
//                 in one transaction;
//   first_page    the first 40 workers after a set by key on a table of
//                 1,000,000, against one keyset query; and on 1,000,000
//                 against 1,000 records;
//   generate      the file of a declaration of 9,999 lines, against the
//                 prepared reads of its records;
//   import        that file read, checked and stored in an empty schema,
//                 against prepared inserts of its records in one
//                 transaction.
// The server is VANTU_TEST_DATABASE, or a throwaway cluster started for the
// run (scripts/test-server). Prints "name: ratio (limit L)"; exits 1 when a
// ratio is over its limit.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRecords.h"
#include "bench/BenchRatios.h"
#include "core/Dates.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

using namespace vt;
using vt::bench::makeLine;
using vt::bench::makeLink;
using vt::bench::makeWorker;

namespace {

constexpr int kLines = 100000;
constexpr int kLinks = 100000;
constexpr int kBigFile = 1000000;
constexpr int kSmallFile = 1000;
constexpr int kPage = 40;
constexpr int kDeclarationLines = 9999;
const char* const kFold = "'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'";

class YesDesk : public Desk {
 public:
  Button message(const Message& m) override { return (m.buttons & Yes) ? Yes : m.defaultButton; }
  int openDocument(const QString&) override { return 33; }
};

QString g_server;  // the server's URI
int g_schemas = 0;
// Stops the throwaway cluster, when the run started one.
void (*g_stopCluster)() = nullptr;

[[noreturn]] void die(const std::string& what, PGconn* c = nullptr) {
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

std::string columnList(const LabelDef& d) {
  std::string c = "rowid";
  for (const FieldDef& f : *d.fields) c += std::string(",\"") + f.name + '"';
  return c;
}

std::string keyExpr(const FieldDef& f) {
  const std::string col = std::string("\"") + f.name + '"';
  return f.type == FieldType::String ? "pg_catalog.translate(" + col + ", " + kFold + ") COLLATE \"C\"" : col;
}

std::string keyOrder(const LabelDef& d, KeyNo k) {
  std::string o;
  for (int c : d.key(k).components) o += (o.empty() ? "" : ",") + keyExpr(d.field(c));
  return d.key(k).unique() ? o : o + ",rowid";
}

std::string text(std::string_view v) { return std::string(v); }

std::vector<std::string> values(const LabelDef& d, const char* r) {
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

std::vector<Oid> fieldTypes(const LabelDef& d) {
  std::vector<Oid> t;
  for (const FieldDef& f : *d.fields) t.push_back(f.type == FieldType::String ? 25 : f.type == FieldType::Real ? 701 : 20);
  return t;
}

std::string insertSql(const DataSet& s, const LabelDef& d) {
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
void fill(DataSet& s, Label l, int records, Make make) {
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

struct Fixture {
  std::unique_ptr<DataSet> m_lines, m_big, m_small;
  template <class R, class Make>
  static DataSet& get(std::unique_ptr<DataSet>& s, Label l, int n, Make make) {
    if (!s) {
      s = std::make_unique<DataSet>();
      fill<R>(*s, l, n, make);
    }
    return *s;
  }
  DataSet& lines() { return get<DeclaraTra>(m_lines, Label::DeclaraTra, kLines, makeLine); }
  DataSet& big() { return get<Trabajadores>(m_big, Label::Trabajadores, kBigFile, makeWorker); }
  DataSet& small() { return get<Trabajadores>(m_small, Label::Trabajadores, kSmallFile, makeWorker); }
};
Fixture* fx = nullptr;

// ---- read_by_key ----

void BM_ReadByKey(benchmark::State& state) {
  YesDesk desk;
  Workspace ws(fx->lines().path(), desk);
  ws.open(Label::DeclaraTra);
  for (auto _ : state) {
    int n = 0;
    double sum = 0;
    ws.clear(Label::DeclaraTra);
    ws.set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC);
    while (ws.next(Label::DeclaraTra)) {
      sum += ws.rec<Label::DeclaraTra>().HABERES;
      ++n;
    }
    if (n != kLines) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ReadByKeyBare(benchmark::State& state) {
  const LabelDef& d = labelDef(Label::DeclaraTra);
  DataSet& s = fx->lines();
  Bare b(g_server);
  b.prepare("all", "SELECT " + columnList(d) + " FROM " + s.table(d.table) + " ORDER BY " +
                       keyOrder(d, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC),
            {});
  for (auto _ : state) {
    int64_t sum = 0;
    if (b.run("all", {}, sum) != kLines) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
}

// ---- add_unique ----

std::vector<TrabEmpre>& links() {
  static std::vector<TrabEmpre> v = [] {
    std::vector<TrabEmpre> out;
    for (int i = 0; i < kLinks; ++i) out.push_back(makeLink(i));
    std::shuffle(out.begin(), out.end(), std::mt19937(11));
    return out;
  }();
  return v;
}

std::unique_ptr<DataSet> emptyLinks() {
  auto s = std::make_unique<DataSet>();
  YesDesk desk;
  Workspace ws(s->path(), desk);
  ws.open(Label::TrabEmpre);
  return s;
}

void BM_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = emptyLinks();
    {
      YesDesk desk;
      Workspace ws(s->path(), desk);
      ws.open(Label::TrabEmpre);
      state.ResumeTiming();
      Transaction t(ws, {Label::TrabEmpre}, 1);
      int added = 0;
      for (const TrabEmpre& r : links()) {
        ws.rec<Label::TrabEmpre>() = r;
        if (ws.add(Label::TrabEmpre)) ++added;
      }
      if (!t.commit() || added != kLinks) state.SkipWithError("add failed");
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

void BM_AddUniqueBare(benchmark::State& state) {
  const LabelDef& d = labelDef(Label::TrabEmpre);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = emptyLinks();
    {
      Bare b(g_server);
      b.prepare("ins", insertSql(*s, d), fieldTypes(d));
      state.ResumeTiming();
      b.exec("BEGIN; SELECT pg_catalog.pg_advisory_xact_lock(1, 1)");
      int added = 0;
      int64_t sum = 0;
      for (const TrabEmpre& r : links()) added += b.run("ins", values(d, reinterpret_cast<const char*>(&r)), sum);
      b.exec("COMMIT");
      if (added != kLinks) state.SkipWithError("insert failed");
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

// ---- first_page ----

Trabajadores pageStart() {
  Trabajadores w;
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = "10000500";
  return w;
}

void firstPage(benchmark::State& state, DataSet& s) {
  YesDesk desk;
  Workspace ws(s.path(), desk);
  ws.open(Label::Trabajadores);
  const Trabajadores start = pageStart();
  for (auto _ : state) {
    ws.rec<Label::Trabajadores>() = start;
    ws.set(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
    int n = 0;
    while (n < kPage && ws.next(Label::Trabajadores)) ++n;
    if (n != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(ws.rec<Label::Trabajadores>().FECHANAC);
  }
}

void BM_FirstPage1M(benchmark::State& state) { firstPage(state, fx->big()); }
void BM_FirstPage1K(benchmark::State& state) { firstPage(state, fx->small()); }

void BM_FirstPage1MBare(benchmark::State& state) {
  const LabelDef& d = labelDef(Label::Trabajadores);
  DataSet& s = fx->big();
  Bare b(g_server);
  const std::string fold2 = std::string("pg_catalog.translate($2::text, ") + kFold + ") COLLATE \"C\"";
  const std::string fold3 = std::string("pg_catalog.translate($3::text, ") + kFold + ") COLLATE \"C\"";
  b.prepare("page",
            "SELECT " + columnList(d) + " FROM " + s.table(d.table) + " WHERE (" +
                keyOrder(d, Trabajadores::CLAVEPAISTIPODOCUMENTO) + ") >= ($1::int8," + fold2 + "," + fold3 +
                ") ORDER BY " + keyOrder(d, Trabajadores::CLAVEPAISTIPODOCUMENTO) + " LIMIT $4",
            {20, 25, 25, 20});
  const Trabajadores start = pageStart();
  for (auto _ : state) {
    int64_t sum = 0;
    const int n = b.run("page", {"1", text(start.TIPO.trimmed()), text(start.DOCUMENTO.trimmed()), std::to_string(kPage)}, sum);
    if (n != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(sum);
  }
}

// ---- generate and import of 9,999 lines ----

struct Declared {
  Empresa empresa;
  Declaracion head;
  std::vector<Trabajadores> workers;
  std::vector<TrabEmpre> links;
  std::vector<DeclaraTra> lines;
};

Declared makeDeclared() {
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

template <class R>
void put(Workspace& ws, Label l, const R& r) {
  std::memcpy(ws.buffer(l), reinterpret_cast<const char*>(&r), sizeof r);
  ws.add(l);
}

const Label kImported[] = {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra};

struct Exchange {
  DataSet source;
  Declared data = makeDeclared();
  QString file;
  Exchange() {
    YesDesk desk;
    Workspace ws(source.path(), desk);
    {
      Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra}, 1,
                     true);
      put(ws, Label::Empresa, data.empresa);
      put(ws, Label::Declaracion, data.head);
      for (const auto& w : data.workers) put(ws, Label::Trabajadores, w);
      for (const auto& l : data.links) put(ws, Label::TrabEmpre, l);
      for (const auto& t : data.lines) put(ws, Label::DeclaraTra, t);
      tx.commit();
    }
    ws.rec<Label::Declaracion>() = data.head;
    ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES);
    file = exchange::generateDeclaration(ws, false).path;
    if (file.isEmpty()) die("generation");
  }
};
Exchange* ex = nullptr;

std::string eq(const FieldDef& f, int n) {
  const std::string p = "$" + std::to_string(n);
  return keyExpr(f) + "=" +
         (f.type == FieldType::String ? "pg_catalog.translate(" + p + "::text, " + kFold + ") COLLATE \"C\"" : p + "::int8");
}

std::string whereKey(const LabelDef& d, KeyNo k, int n) {
  std::string w;
  for (int i = 0; i < n; ++i) w += (i ? " AND " : "") + eq(d.field(d.key(k).components[size_t(i)]), i + 1);
  return w;
}

void BM_Generate(benchmark::State& state) {
  YesDesk desk;
  Workspace ws(ex->source.path(), desk);
  for (auto _ : state) {
    ws.rec<Label::Declaracion>() = ex->data.head;
    if (exchange::generateDeclaration(ws, false).outcome != exchange::GenerateResult::Outcome::Generated)
      state.SkipWithError("generation failed");
  }
}

// Reads a key order whole, in the engine's growing batches: `name` takes
// the key values of the last row read (its columns `cols`), starting from
// `from`, and the batch size. Returns the rows read.
int readBatched(Bare& b, const char* name, std::vector<std::string> from, const std::vector<int>& cols, int64_t& sum) {
  int batch = 40, total = 0;
  for (;;) {
    std::vector<std::string> v = from;
    v.push_back(std::to_string(batch));
    std::vector<const char*> p;
    for (const std::string& x : v) p.push_back(x.c_str());
    PGresult* r = PQexecPrepared(b.c, name, int(p.size()), p.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) die(name, b.c);
    const int n = PQntuples(r);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < PQnfields(r); ++j) sum += PQgetlength(r, i, j) + *PQgetvalue(r, i, j);
    }
    total += n;
    if (n > 0) {
      for (size_t k = 0; k < cols.size(); ++k) from[k] = PQgetvalue(r, n - 1, cols[k]);
    }
    PQclear(r);
    if (n < batch) return total;
    batch = std::min(batch * 2, 2048);
  }
}

// A keyset read after given key values, in key order, with a LIMIT.
std::string after(const DataSet& s, const LabelDef& d, KeyNo k, std::vector<Oid>& types) {
  std::string lhs = keyOrder(d, k), rhs;
  int n = 0;
  for (int c : d.key(k).components) {
    const FieldDef& f = d.field(c);
    const std::string p = "$" + std::to_string(++n);
    rhs += (rhs.empty() ? "" : ",") +
           (f.type == FieldType::String ? "pg_catalog.translate(" + p + "::text, " + kFold + ") COLLATE \"C\"" : p + "::int8");
    types.push_back(f.type == FieldType::String ? 25 : 20);
  }
  if (!d.key(k).unique()) {
    rhs += ",$" + std::to_string(++n) + "::int8";
    types.push_back(20);
  }
  types.push_back(20);
  return "SELECT " + columnList(d) + " FROM " + s.table(d.table) + " WHERE (" + lhs + ") > (" + rhs + ") ORDER BY " + lhs +
         " LIMIT $" + std::to_string(n + 1);
}

// The generation's reads, bare: the header, the company, and the lines,
// the workers and the links, each in its key order in growing batches (the
// workers and links of the lines come in their keys' order, so a
// generation reads them as one ordered pass each).
void BM_GenerateBare(benchmark::State& state) {
  DataSet& s = ex->source;
  Bare b(g_server);
  const LabelDef& dc = labelDef(Label::Declaracion);
  const LabelDef& em = labelDef(Label::Empresa);
  const LabelDef& dt = labelDef(Label::DeclaraTra);
  const LabelDef& tr = labelDef(Label::Trabajadores);
  const LabelDef& te = labelDef(Label::TrabEmpre);
  b.prepare("head", "SELECT " + columnList(dc) + " FROM " + s.table(dc.table) + " WHERE " +
                        whereKey(dc, Declaracion::CLAVEBPSBPSSUBMES, 3) + " LIMIT 1", {25, 25, 20});
  b.prepare("company", "SELECT " + columnList(em) + " FROM " + s.table(em.table) + " WHERE " +
                           whereKey(em, Empresa::CLAVEBPSRUT, 2) + " LIMIT 1", {25, 25});
  std::vector<Oid> tl, tw, tk;
  b.prepare("lines", after(s, dt, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC, tl), tl);
  b.prepare("workers", after(s, tr, Trabajadores::CLAVEPAISTIPODOCUMENTO, tw), tw);
  b.prepare("links", after(s, te, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, tk), tk);
  const bool linesUnique = dt.key(DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC).unique();
  const bool linksUnique = te.key(TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS).unique();
  const Declared& d = ex->data;
  for (auto _ : state) {
    int64_t sum = 0;
    const std::string bps = text(d.head.BPS.trimmed()), mes = std::to_string(d.head.MES);
    b.run("head", {bps, "", mes}, sum);
    b.run("company", {bps, text(d.empresa.RUT.trimmed())}, sum);
    b.run("company", {bps, text(d.empresa.RUT.trimmed())}, sum);
    std::vector<std::string> lf = {bps, "", mes, "0", "", ""};
    std::vector<int> lc = {1, 2, 3, 4, 5, 6};
    if (!linesUnique) lf.push_back("0"), lc.push_back(0);
    std::vector<std::string> kf = {"0", "", "", ""};
    std::vector<int> kc = {3, 4, 5, 1};
    if (!linksUnique) kf.push_back("0"), kc.push_back(0);
    const int lines = readBatched(b, "lines", lf, lc, sum);
    const int workers = readBatched(b, "workers", {"0", "", ""}, {1, 2, 3}, sum);
    const int links = readBatched(b, "links", kf, kc, sum);
    if (lines != kDeclarationLines || workers != kDeclarationLines || links != kDeclarationLines)
      state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
}

std::unique_ptr<DataSet> emptyImport() {
  auto s = std::make_unique<DataSet>();
  YesDesk desk;
  Workspace ws(s->path(), desk);
  for (Label l : kImported) ws.open(l);
  return s;
}

void BM_Import(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = emptyImport();
    {
      YesDesk desk;
      Workspace ws(s->path(), desk);
      state.ResumeTiming();
      if (!exchange::importFile(ws, ex->file).ok()) state.SkipWithError("import failed");
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

void BM_ImportBare(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = emptyImport();
    {
      Bare b(g_server);
      const char* names[] = {"e", "w", "l", "h", "t"};
      for (int i = 0; i < 5; ++i) {
        const LabelDef& d = labelDef(kImported[i]);
        b.prepare(names[i], insertSql(*s, d), fieldTypes(d));
      }
      const Declared& d = ex->data;
      state.ResumeTiming();
      int64_t sum = 0;
      b.exec("BEGIN; SELECT pg_catalog.pg_advisory_xact_lock(1, 1)");
      b.run("e", values(labelDef(Label::Empresa), reinterpret_cast<const char*>(&d.empresa)), sum);
      b.run("h", values(labelDef(Label::Declaracion), reinterpret_cast<const char*>(&d.head)), sum);
      for (size_t i = 0; i < d.workers.size(); ++i) {
        b.run("w", values(labelDef(Label::Trabajadores), reinterpret_cast<const char*>(&d.workers[i])), sum);
        b.run("l", values(labelDef(Label::TrabEmpre), reinterpret_cast<const char*>(&d.links[i])), sum);
        b.run("t", values(labelDef(Label::DeclaraTra), reinterpret_cast<const char*>(&d.lines[i])), sum);
      }
      b.exec("COMMIT");
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ReadByKey)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadByKeyBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddUnique)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddUniqueBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstPage1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage1MBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerateBare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportBare)->Unit(benchmark::kMillisecond)->Iterations(1);

// The server of the run: VANTU_TEST_DATABASE, or a throwaway cluster.
struct Server {
  QTemporaryDir dir;
  QString state;
  QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../scripts/test-server"));
  static Server* current;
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
Server* Server::current = nullptr;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Server server;
  int code = 0;
  {
    Fixture fixture;
    fx = &fixture;
    Exchange exchange;
    ex = &exchange;
    vt::bench::RatioReporter reporter;
    reporter.ratio("server.read_by_key", "BM_ReadByKey", "BM_ReadByKeyBare", 1.5);
    reporter.ratio("server.add_unique", "BM_AddUnique", "BM_AddUniqueBare", 1.5);
    reporter.ratio("server.first_page", "BM_FirstPage1M", "BM_FirstPage1MBare", 2);
    reporter.ratio("server.first_page_1m_vs_1k", "BM_FirstPage1M", "BM_FirstPage1K", 2);
    reporter.ratio("server.generate", "BM_Generate", "BM_GenerateBare", 3);
    reporter.ratio("server.import", "BM_Import", "BM_ImportBare", 2);
    benchmark::Shutdown();
    code = reporter.exitCode();
  }
  return code;
}
