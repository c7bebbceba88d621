// Benchmarks of the record engine on a PostgreSQL server, each against bare
// libpq doing the same statements the engine needs for the same work, on
// the same tables and in the same run (statements prepared once, text
// results, every column read). The embedded engine's measures, with the
// limits the server engine reaches:
//   read_by_key   100,000 DeclaraTra lines in the order of their full key
//                 through set and next, against one ordered SELECT (limit
//                 1.3);
//   add_unique    100,000 TrabEmpre links added in one transaction, the
//                 unique keys checked on each, against the prepared INSERTs
//                 in one transaction (1.5);
//   first_page    the first 40 workers after a set by key on a table of
//                 1,000,000, against one keyset query; and on 1,000,000
//                 against 1,000 records (2 each);
//   generate      the file of a declaration of 9,999 lines, against the
//                 fewest batched reads of its records and the one committed
//                 insert of its row in the register of generated files (1.5);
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
#include "bench/BenchServer.h"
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
using namespace vt::bench;

namespace {

constexpr int kLines = 100000;
constexpr int kLinks = 100000;
constexpr int kBigFile = 1000000;
constexpr int kSmallFile = 1000;
constexpr int kPage = 40;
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
  const std::string fold2 = "pg_catalog.lower($2::text COLLATE \"C\")";
  const std::string fold3 = "pg_catalog.lower($3::text COLLATE \"C\")";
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


struct Exchange {
  DataSet source;
  Declared data = makeDeclared();
  Exchange() {
    storeDeclared(source, data);
    // The register of generated files, which the bare side writes too.
    YesDesk desk;
    Workspace ws(source.path(), desk);
    if (!ws.open(Label::Generados)) die("the register's table");
  }
};
Exchange* ex = nullptr;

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
           (f.type == FieldType::String ? "pg_catalog.lower(" + p + "::text COLLATE \"C\")" : p + "::int8");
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
  const LabelDef& gd = labelDef(Label::Generados);
  b.prepare("register", insertSql(s, gd), fieldTypes(gd));
  const bool linesUnique = dt.key(DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC).unique();
  const bool linksUnique = te.key(TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS).unique();
  const Declared& d = ex->data;
  static int recorded = 0;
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
    // The file recorded in the register: one row, committed.
    Generados g;
    g.BPS = d.head.BPS;
    g.MES = d.head.MES;
    g.FECHA = 2461000;
    g.HORA = std::to_string(100000 + ++recorded).substr(0, 8);
    g.ARCHIVO = bps + "-" + mes + ".txt";
    g.CANT = uint16_t(lines);
    b.exec("BEGIN");
    b.run("register", values(gd, reinterpret_cast<const char*>(&g)), sum);
    b.exec("COMMIT");
    benchmark::DoNotOptimize(sum);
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
    reporter.ratio("server.read_by_key", "BM_ReadByKey", "BM_ReadByKeyBare", 1.3);
    reporter.ratio("server.add_unique", "BM_AddUnique", "BM_AddUniqueBare", 1.5);
    reporter.ratio("server.first_page", "BM_FirstPage1M", "BM_FirstPage1MBare", 2);
    reporter.ratio("server.first_page_1m_vs_1k", "BM_FirstPage1M", "BM_FirstPage1K", 2);
    reporter.ratio("server.generate", "BM_Generate", "BM_GenerateBare", 1.5);
    benchmark::Shutdown();
    code = reporter.exitCode();
  }
  return code;
}
