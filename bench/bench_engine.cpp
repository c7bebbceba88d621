// Benchmarks of the record engine, each against the bare SQLite work it
// stands on, on the same file and in the same run. The bare side is the
// statement the engine needs for the same work, prepared once, reading
// every column:
//   read_by_key   100,000 DeclaraTra lines in the order of their full key
//                 through set and next, against one ordered SELECT;
//   add_unique    100,000 TrabEmpre links added in one transaction, the
//                 unique key checked on each, against prepared INSERTs in
//                 one transaction;
//   first_page    the first 40 workers after a set by key on a file of
//                 1,000,000, against one keyset query; and the same on
//                 1,000,000 against 1,000 records (the cost of a page must
//                 not grow with the file).
// Prints "name: ratio (limit L)"; exits 1 when a ratio is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BareSqlite.h"
#include "bench/BenchRecords.h"
#include "bench/BenchRatios.h"
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "data/Layouts.h"
#include "core/ScriptedDesk.h"
#include "data/Workspace.h"

using namespace vt;
using vt::bench::makeLine;
using vt::bench::makeLink;
using vt::bench::makeWorker;

namespace {

// kSmallFile must still leave kPage workers at or after the document in pageStart(), or
// BM_FirstPage1K reports a short page.
constexpr int kLines = 100000;
constexpr int kLinks = 100000;
constexpr int kBigFile = 1000000;
constexpr int kSmallFile = 1000;
constexpr int kPage = 40;

// The rowid comes first, so field i of the label stands at result column i + 1; touchColumns
// counts on that shift. Fields PAIS and TIPO alone would give rowid,"PAIS","TIPO".
std::string columnList(const LabelDef& d) {
  std::string c = "rowid";
  for (const FieldDef& f : *d.fields) c += std::string(",\"") + f.name + '"';
  return c;
}

// Each component is followed by a comma and the closing rowid takes up the last one: a key on PAIS
// and TIPO gives "PAIS","TIPO",rowid. The rowid settles the order of records whose keys are equal.
std::string keyOrder(const LabelDef& d, KeyNo k) {
  std::string o;
  for (int c : d.key(k).components) {
    const FieldDef& f = d.field(c);
    o += std::string("\"") + f.name + "\",";
  }
  return o + "rowid";
}

// Reads every column of the current row, as a reader of the records must.
int64_t touchColumns(sqlite3_stmt* s, const LabelDef& d) {
  // Column 0 is the rowid that columnList puts before the fields.
  int64_t sum = sqlite3_column_int64(s, 0);
  for (int i = 0; i < d.fieldCount(); ++i) {
    switch (d.field(i).type) {
      case FieldType::String:
        // The text is asked for before its size, so that the size is that of the UTF-8 form just
        // fetched. A NULL column gives a null pointer and adds 0.
        sum += sqlite3_column_text(s, i + 1) ? sqlite3_column_bytes(s, i + 1) : 0;
        break;
      case FieldType::Real: sum += int64_t(sqlite3_column_double(s, i + 1)); break;
      default: sum += sqlite3_column_int64(s, i + 1); break;
    }
  }
  return sum;
}

// Steps a statement through all its rows, reading every column, and resets
// it; returns the number of rows.
int stepAll(sqlite3_stmt* s, const LabelDef& d, int64_t& sum) {
  int n = 0;
  // Anything but a row ends the loop, an error as well as the end of the data, so callers compare
  // the returned count with the one they expect.
  while (sqlite3_step(s) == SQLITE_ROW) {
    sum += touchColumns(s, d);
    ++n;
  }
  // The reset lets the next iteration run the same prepared statement again; bound values survive
  // it.
  sqlite3_reset(s);
  return n;
}

// Parameter numbers start at 1, so field i goes to parameter i + 1, the order in which insertSql
// lists the columns. r must be a record laid out as d describes.
void bindRecord(sqlite3_stmt* s, const LabelDef& d, const char* r) {
  for (int i = 0; i < d.fieldCount(); ++i) {
    const FieldDef& f = d.field(i);
    switch (f.type) {
      case FieldType::String: {
        const std::string_view t = fieldText(r, f);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the bytes must
        // stay unchanged until the statement has been stepped and reset.
        sqlite3_bind_text(s, i + 1, t.data(), int(t.size()), SQLITE_STATIC);
        break;
      }
      case FieldType::Real: sqlite3_bind_double(s, i + 1, fieldReal(r, f)); break;
      default: sqlite3_bind_int64(s, i + 1, fieldInt(r, f)); break;
    }
  }
}

// For a table T with fields A and B this gives INSERT INTO "T"("A","B") VALUES(?,?). The rowid is
// left out, so SQLite assigns it.
std::string insertSql(const LabelDef& d) {
  std::string names, params;
  for (int i = 0; i < d.fieldCount(); ++i) {
    names += std::string(i ? "," : "") + '"' + d.field(i).name + '"';
    params += i ? ",?" : "?";
  }
  return std::string("INSERT INTO \"") + d.table + "\"(" + names + ") VALUES(" + params + ")";
}

// Makes the label's file through the engine (its table and keys) and fills
// it with `records` through one bare transaction.
template <class R, class Make>
void fill(const QString& folder, Label l, int records, Make make) {
  {
    // The block ends the engine's workspace before the bare connection below opens the same file.
    ScriptedDesk desk;
    Workspace ws(folder, desk);
    ws.open(l);
  }
  const LabelDef& d = labelDef(l);
  vt::bench::BareDb db(QDir(folder).filePath(QString::fromLatin1(d.diskName)));
  // A negative size is in KiB: 262,144 KiB is 256 MiB of page cache. Records arriving in shuffled
  // order touch key pages all over the file, and a small cache would keep writing them out and
  // reading them back.
  sqlite3_exec(db.db, "PRAGMA cache_size=-262144", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = db.prepare(insertSql(d));
  sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
  // Records go in shuffled, so their rowid order does not follow the order of make's index. The
  // fixed seed repeats the same order on every run.
  std::vector<int> order(static_cast<size_t>(records));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int i : order) {
    // r has to live past the step, since its text is bound without a copy. R must be the record
    // type of label l, because the bytes are read through that label's definition.
    const R r = make(i);
    bindRecord(s, d, reinterpret_cast<const char*>(&r));
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(s);
}

// The data folders, each made when a benchmark first needs it.
struct Fixture {
  // A null pointer means the folder has not been made yet. Each QTemporaryDir removes its folder
  // when the fixture is destroyed at the end of main.
  std::unique_ptr<QTemporaryDir> m_lines, m_big, m_small;
  template <class R, class Make>
  static QString folder(std::unique_ptr<QTemporaryDir>& dir, Label l, int records, Make make) {
    // Only the first call fills the folder; later benchmarks and repetitions share it, so they
    // must not change its records. The benchmarks ask for the folder before their timed loop,
    // which keeps the filling out of the measurement.
    if (!dir) {
      dir = std::make_unique<QTemporaryDir>();
      fill<R>(dir->path(), l, records, make);
    }
    return dir->path();
  }
  QString lines() { return folder<DeclaraTra>(m_lines, Label::DeclaraTra, kLines, makeLine); }
  QString big() { return folder<Trabajadores>(m_big, Label::Trabajadores, kBigFile, makeWorker); }
  QString small() { return folder<Trabajadores>(m_small, Label::Trabajadores, kSmallFile, makeWorker); }
};
// Benchmark functions receive nothing but their state, so they reach the folders through this
// pointer. main sets it before any benchmark runs.
Fixture* fx = nullptr;

// ---- read_by_key ----

void BM_ReadByKey(benchmark::State& state) {
  ScriptedDesk desk;
  Workspace ws(fx->lines(), desk);
  ws.open(Label::DeclaraTra);
  for (auto _ : state) {
    int n = 0;
    double sum = 0;
    // Clearing first drops the last record of the previous iteration; otherwise set would start
    // from that key and not from the beginning of the file.
    ws.clear(Label::DeclaraTra);
    ws.set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC);
    while (ws.next(Label::DeclaraTra)) {
      sum += ws.rec<Label::DeclaraTra>().HABERES;
      ++n;
    }
    // A pass that skips or repeats lines would make the time meaningless, so it is reported as an
    // error.
    if (n != kLines) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ReadByKeyBare(benchmark::State& state) {
  const LabelDef& d = labelDef(Label::DeclaraTra);
  vt::bench::BareDb db(QDir(fx->lines()).filePath(QString::fromLatin1(d.diskName)));
  sqlite3_stmt* s = db.prepare("SELECT " + columnList(d) + " FROM \"" + d.table + "\" ORDER BY " +
                               keyOrder(d, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC));
  for (auto _ : state) {
    int64_t sum = 0;
    const int n = stepAll(s, d, sum);
    if (n != kLines) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(s);
}

// ---- add_unique ----

std::vector<TrabEmpre>& links() {
  // Built once, on the first call, and shared by both sides, so engine and bare SQLite insert the
  // same links in the same shuffled order.
  static std::vector<TrabEmpre> v = [] {
    std::vector<TrabEmpre> out;
    for (int i = 0; i < kLinks; ++i) out.push_back(makeLink(i));
    std::shuffle(out.begin(), out.end(), std::mt19937(11));
    return out;
  }();
  return v;
}

// The engine makes the table and its keys for the bare side too, so both pay for the same unique
// index. The workspace closes on return, and the caller owns the folder.
std::unique_ptr<QTemporaryDir> emptyLinks() {
  auto dir = std::make_unique<QTemporaryDir>();
  ScriptedDesk desk;
  Workspace ws(dir->path(), desk);
  ws.open(Label::TrabEmpre);
  return dir;
}

void BM_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = emptyLinks();
    {
      ScriptedDesk desk;
      Workspace ws(dir->path(), desk);
      ws.open(Label::TrabEmpre);
      state.ResumeTiming();
      Transaction t(ws, {Label::TrabEmpre}, 1);
      int added = 0;
      for (const TrabEmpre& r : links()) {
        ws.rec<Label::TrabEmpre>() = r;
        // A refused link leaves the count short of kLinks, which fails the benchmark below even
        // when the commit succeeds.
        if (ws.add(Label::TrabEmpre)) ++added;
      }
      if (!t.commit() || added != kLinks) state.SkipWithError("add failed");
      state.PauseTiming();
    }
    // The folder is removed only after the block above has closed the workspace that uses it.
    dir.reset();
    state.ResumeTiming();
  }
}

void BM_AddUniqueBare(benchmark::State& state) {
  const LabelDef& d = labelDef(Label::TrabEmpre);
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = emptyLinks();
    {
      vt::bench::BareDb db(QDir(dir->path()).filePath(QString::fromLatin1(d.diskName)));
      sqlite3_stmt* s = db.prepare(insertSql(d));
      state.ResumeTiming();
      // IMMEDIATE takes the write lock at once instead of at the first INSERT.
      sqlite3_exec(db.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      int added = 0;
      for (const TrabEmpre& r : links()) {
        bindRecord(s, d, reinterpret_cast<const char*>(&r));
        // An INSERT that breaks the unique key does not return SQLITE_DONE, so it is not counted.
        if (sqlite3_step(s) == SQLITE_DONE) ++added;
        sqlite3_reset(s);
      }
      if (sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK || added != kLinks)
        state.SkipWithError("insert failed");
      sqlite3_finalize(s);
      state.PauseTiming();
    }
    dir.reset();
    state.ResumeTiming();
  }
}

// ---- first_page ----

Trabajadores pageStart() {
  // Only the three components of the key are filled in, which is all that a set by this key and
  // the bare query need.
  Trabajadores w;
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = "10000500";
  return w;
}

void firstPage(benchmark::State& state, const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  ws.open(Label::Trabajadores);
  const Trabajadores start = pageStart();
  for (auto _ : state) {
    // next puts each record it reads into this same buffer, so the starting key has to be restored
    // before every set.
    ws.rec<Label::Trabajadores>() = start;
    ws.set(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
    // The count is tested before next is called, so a full page stops after exactly 40 reads and
    // never fetches a 41st record.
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
  vt::bench::BareDb db(QDir(fx->big()).filePath(QString::fromLatin1(d.diskName)));
  // The row comparison goes component by component: from (1, DO, 10000500), document 10000499 of
  // the same country and type is left out, while every worker with PAIS 2 is kept whatever the
  // document.
  sqlite3_stmt* s = db.prepare(
      "SELECT " + columnList(d) + " FROM \"" + d.table +
      "\" WHERE (\"PAIS\",\"TIPO\",\"DOCUMENTO\") >= (?1,?2,?3) ORDER BY " +
      keyOrder(d, Trabajadores::CLAVEPAISTIPODOCUMENTO) + " LIMIT ?4");
  const Trabajadores start = pageStart();
  for (auto _ : state) {
    // Binding is repeated inside the loop because the engine side also sets its key anew for each
    // page.
    sqlite3_bind_int64(s, 1, start.PAIS);
    sqlite3_bind_text(s, 2, start.TIPO.trimmed().data(), int(start.TIPO.trimmed().size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, start.DOCUMENTO.trimmed().data(), int(start.DOCUMENTO.trimmed().size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 4, kPage);
    int64_t sum = 0;
    const int n = stepAll(s, d, sum);
    if (n != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(s);
}

// Passes over 100,000 records get a small fixed number of iterations; the page benchmarks below
// are short, so the library chooses theirs.
BENCHMARK(BM_ReadByKey)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadByKeyBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddUnique)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddUniqueBare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstPage1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage1MBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage1K)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Declared before the reporter and alive until main returns, so the folders outlast every
  // benchmark that uses them.
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  reporter.ratio("engine.read_by_key", "BM_ReadByKey", "BM_ReadByKeyBare", 1.5);
  reporter.ratio("engine.add_unique", "BM_AddUnique", "BM_AddUniqueBare", 1.5);
  reporter.ratio("engine.first_page", "BM_FirstPage1M", "BM_FirstPage1MBare", 2);
  // Both sides here are the engine, on 1,000,000 and on 1,000 workers; the other three ratios
  // compare it with bare SQLite.
  reporter.ratio("engine.first_page_1m_vs_1k", "BM_FirstPage1M", "BM_FirstPage1K", 2);
  benchmark::Shutdown();
  return reporter.exitCode();
}
