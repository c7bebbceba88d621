// Benchmarks of the list model (no widgets), on companies files of 1,000,000
// and 1,000 records, each against the bare keyset statements that read the
// same rows (prepared once, every column read), and 1,000,000 against 1,000:
//   open      a new model of BrowseEmpresa on its first tab, its first page
//             read and every cell of it formatted, against one keyset query;
//   next      the first page and the one after it, against the two keyset
//             queries;
//   locate    the step locator on the name tab ("M": the first name at or
//             after it, with a few rows before it), against the seek query
//             and the query of the rows before.
// Prints "name: ratio (limit L)"; exits 1 when a ratio is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BareSqlite.h"
#include "bench/BenchRatios.h"
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "listform/ListModel.h"
#include "windows/MasterLists.h"
#include "core/ScriptedDesk.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

constexpr int kBig = 1000000;
constexpr int kSmall = 1000;
constexpr int kPage = ListModel::kPage;

const LabelDef& empresa() { return labelDef(Label::Empresa); }

// The rowid comes first, so field i is read from column i + 1; touch and the key reads in the
// benchmarks depend on this order.
std::string columns() {
  std::string c = "rowid";
  for (const FieldDef& f : *empresa().fields) c += std::string(",\"") + f.name + '"';
  return c;
}

// Reads every column of the row; returns the last BPS and RUT for a keyset.
int64_t touch(sqlite3_stmt* s, std::string* bps = nullptr, std::string* rut = nullptr, int64_t* rowid = nullptr) {
  int64_t sum = sqlite3_column_int64(s, 0);
  // A NULL column yields a null text pointer and counts as 0 bytes. Asking for the text before its
  // length makes SQLite produce the value as text first.
  for (int i = 0; i < empresa().fieldCount(); ++i)
    sum += sqlite3_column_text(s, i + 1) ? sqlite3_column_bytes(s, i + 1) : 0;
  if (bps) *bps = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  if (rut) *rut = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
  if (rowid) *rowid = sqlite3_column_int64(s, 0);
  return sum;
}

// The record depends on i alone, so both files can be rebuilt alike. BPS keeps seven digits and
// RUT twelve over the whole range, so their text order is also their numeric order: company 16 has
// BPS 2000016 and RUT 210000000112.
Empresa makeCompany(int i) {
  static const char* const kWords[] = {"Mercado", "Barraca", "Cooperativa", "Distribuidora", "Estancia",
                                       "Frigorifico", "Grafica", "Hotel", "Industrias", "Joyeria",
                                       "Laboratorio", "Molino", "Panaderia", "Transportes", "Vinos"};
  Empresa e;
  e.BPS = std::to_string(2000000 + i);
  e.RUT = std::to_string(210000000000LL + 7LL * i);
  // The first word changes with each i, the second after every 15, and the number at the end keeps
  // names distinct: 17 gives "Cooperativa Barraca 17". Two of the 15 first words begin with M, so
  // the locator has names to land on and others before them.
  e.NOMBRE = std::string(kWords[i % 15]) + " " + kWords[(i / 15) % 15] + " " + std::to_string(i);
  e.DIRECCION = "Avenida 18 de Julio " + std::to_string(1000 + i % 900);
  e.DEPARTAMENTO = "Montevideo";
  e.TELEFONO = "2900" + std::to_string(1000 + i % 9000);
  e.PERSONACONTACTO = "Contacto";
  e.EMAIL = "empresa" + std::to_string(i) + "@correo.uy";
  e.PIN = "1234";
  return e;
}

// The file made by the engine (table and keys), filled by one bare
// transaction in shuffled order.
void fill(const QString& folder, int n) {
  {
    // The inner scope ends the engine's Workspace before the bare connection opens the file it
    // made.
    ScriptedDesk desk;
    Workspace ws(folder, desk);
    ws.open(Label::Empresa);
  }
  const LabelDef& d = empresa();
  vt::bench::BareDb db(QDir(folder).filePath(QString::fromLatin1(d.diskName)));
  std::string names, params;
  // Names and placeholders grow together, one pair per field in definition order, so the bind loop
  // below can use f + 1 as the parameter number.
  for (int i = 0; i < d.fieldCount(); ++i) {
    names += std::string(i ? "," : "") + '"' + d.field(i).name + '"';
    params += i ? ",?" : "?";
  }
  sqlite3_stmt* s = db.prepare("INSERT INTO \"Empresa\"(" + names + ") VALUES(" + params + ")");
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // The fixed seed repeats the same order on the same standard library. Shuffling keeps rowid from
  // following the keys, so reading in key order does not become a plain walk through the table.
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  // A negative cache size is in KiB, so this allows 256 MiB for the inserts that land all over the
  // indexes.
  sqlite3_exec(db.db, "PRAGMA cache_size=-262144", nullptr, nullptr, nullptr);
  // Without an open transaction SQLite would commit after every insert, which for a million rows
  // would dominate the set-up time.
  sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i : order) {
    const Empresa e = makeCompany(i);
    const char* r = reinterpret_cast<const char*>(&e);
    for (int f = 0; f < d.fieldCount(); ++f) {
      const std::string_view t = fieldText(r, d.field(f));
      // SQLITE_TRANSIENT has SQLite copy the text during the bind, so the view is not needed
      // afterwards. Parameters count from 1, fields from 0.
      sqlite3_bind_text(s, f + 1, t.data(), int(t.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(s);
}

struct Fixture {
  QTemporaryDir big, small;
  Fixture() {
    fill(big.path(), kBig);
    fill(small.path(), kSmall);
  }
};
// Benchmarks are registered before main runs and take no fixture argument, so they reach the
// folders through this pointer; main sets it before the reporter is used.
Fixture* fx = nullptr;

QString folderOf(int n) { return n == kBig ? fx->big.path() : fx->small.path(); }

// Formats every cell of the rows a view shows.
int64_t show(const ListModel& m, int from, int rows) {
  int64_t sum = 0;
  for (int r = from; r < from + rows && r < m.rowCount(); ++r)
    for (int c = 0; c < m.columnCount(); ++c) sum += m.text(r, c).size();
  return sum;
}

// ---- the model ----

void BM_Open(benchmark::State& state) {
  ScriptedDesk desk;
  Workspace ws(folderOf(int(state.range(0))), desk);
  // Opened ahead of the loop, so the timing covers the model and its reads and not the opening of
  // the file.
  ws.open(Label::Empresa);
  for (auto _ : state) {
    ListModel m(ws, browseEmpresa());
    m.setTab(0);
    if (m.rowCount() != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(show(m, 0, kPage));
  }
}

void BM_Next(benchmark::State& state) {
  ScriptedDesk desk;
  Workspace ws(folderOf(int(state.range(0))), desk);
  ws.open(Label::Empresa);
  ListModel m(ws, browseEmpresa());
  m.setTab(0);
  for (auto _ : state) {
    // Returns the model to its first page; otherwise each iteration would fetch a page further on
    // than the one before.
    m.reload();
    if (m.fetchForward() != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(show(m, 0, 2 * kPage));
  }
}

void BM_Locate(benchmark::State& state) {
  ScriptedDesk desk;
  Workspace ws(folderOf(int(state.range(0))), desk);
  ws.open(Label::Empresa);
  ListModel m(ws, browseEmpresa());
  m.setTab(1);
  for (auto _ : state) {
    const int at = m.locate(QChar('M'), -1);
    if (at < 0) state.SkipWithError("nothing located");
    benchmark::DoNotOptimize(show(m, 0, m.rowCount()));
  }
}

// ---- the bare statements ----

struct Bare {
  // Declared first, so it is open before the statements are prepared from it and closes after the
  // destructor body has finalized them.
  vt::bench::BareDb db;
  sqlite3_stmt* first;
  // Continues strictly after the last row read by comparing the whole key at once: after BPS
  // 2000049 with RUT 210000000343 comes 2000050. The rowid separates rows with equal BPS and RUT.
  sqlite3_stmt* fwd;
  sqlite3_stmt* seekName;
  // Runs backwards from the row found, rowid included, so the limit keeps the nearest rows before
  // it and not the first ones of the file.
  sqlite3_stmt* bwdName;
  explicit Bare(int n)
      : db(QDir(folderOf(n)).filePath("Empresa.tps")),
        first(db.prepare("SELECT " + columns() + " FROM \"Empresa\" ORDER BY \"BPS\",\"RUT\",rowid LIMIT ?1")),
        fwd(db.prepare("SELECT " + columns() +
                       " FROM \"Empresa\" WHERE (\"BPS\",\"RUT\",rowid) > (?1,?2,?3) ORDER BY \"BPS\",\"RUT\",rowid "
                       "LIMIT ?4")),
        seekName(db.prepare("SELECT " + columns() +
                            " FROM \"Empresa\" WHERE (\"NOMBRE\") >= (?1) ORDER BY \"NOMBRE\",rowid LIMIT ?2")),
        bwdName(db.prepare("SELECT " + columns() +
                           " FROM \"Empresa\" WHERE (\"NOMBRE\",rowid) < (?1,?2) ORDER BY \"NOMBRE\" DESC,rowid "
                           "DESC LIMIT ?3")) {}
  ~Bare() {
    for (sqlite3_stmt* s : {first, fwd, seekName, bwdName}) sqlite3_finalize(s);
  }
};

void BM_OpenBare(benchmark::State& state) {
  Bare b(int(state.range(0)));
  for (auto _ : state) {
    sqlite3_bind_int(b.first, 1, kPage);
    int n = 0;
    int64_t sum = 0;
    while (sqlite3_step(b.first) == SQLITE_ROW) {
      sum += touch(b.first);
      ++n;
    }
    // A statement must be reset before it can be bound again, and the next iteration starts with a
    // bind.
    sqlite3_reset(b.first);
    if (n != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(sum);
  }
}

void BM_NextBare(benchmark::State& state) {
  Bare b(int(state.range(0)));
  std::string bps, rut;
  int64_t rowid = 0;
  for (auto _ : state) {
    sqlite3_bind_int(b.first, 1, kPage);
    int64_t sum = 0;
    while (sqlite3_step(b.first) == SQLITE_ROW) sum += touch(b.first, &bps, &rut, &rowid);
    sqlite3_reset(b.first);
    // touch overwrote these on each row, so they now hold the key of the page's last row, where
    // the second query takes over. They are declared outside the loop because the bind keeps a
    // pointer to their text.
    sqlite3_bind_text(b.fwd, 1, bps.data(), int(bps.size()), SQLITE_STATIC);
    sqlite3_bind_text(b.fwd, 2, rut.data(), int(rut.size()), SQLITE_STATIC);
    sqlite3_bind_int64(b.fwd, 3, rowid);
    sqlite3_bind_int(b.fwd, 4, kPage);
    int n = 0;
    while (sqlite3_step(b.fwd) == SQLITE_ROW) {
      sum += touch(b.fwd);
      ++n;
    }
    sqlite3_reset(b.fwd);
    if (n != kPage) state.SkipWithError("short page");
    benchmark::DoNotOptimize(sum);
  }
}

void BM_LocateBare(benchmark::State& state) {
  Bare b(int(state.range(0)));
  for (auto _ : state) {
    sqlite3_bind_text(b.seekName, 1, "M", 1, SQLITE_STATIC);
    sqlite3_bind_int(b.seekName, 2, kPage);
    int64_t sum = 0;
    std::string name;
    int64_t rowid = 0;
    bool firstRow = true;
    while (sqlite3_step(b.seekName) == SQLITE_ROW) {
      // The first row at or after "M" is the anchor for the query backwards; its name and rowid
      // are kept here because the reset ends access to the row.
      if (firstRow) {
        name = reinterpret_cast<const char*>(sqlite3_column_text(b.seekName, 3));
        rowid = sqlite3_column_int64(b.seekName, 0);
        firstRow = false;
      }
      sum += touch(b.seekName);
    }
    sqlite3_reset(b.seekName);
    sqlite3_bind_text(b.bwdName, 1, name.data(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(b.bwdName, 2, rowid);
    sqlite3_bind_int(b.bwdName, 3, kPage / 4);
    while (sqlite3_step(b.bwdName) == SQLITE_ROW) sum += touch(b.bwdName);
    sqlite3_reset(b.bwdName);
    benchmark::DoNotOptimize(sum);
  }
}

// The model runs on both sizes, the bare side on the big file alone, since main compares the small
// file just with the model itself.
BENCHMARK(BM_Open)->Arg(kBig)->Arg(kSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBare)->Arg(kBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Next)->Arg(kBig)->Arg(kSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextBare)->Arg(kBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Locate)->Arg(kBig)->Arg(kSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateBare)->Arg(kBig)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  // Google Benchmark appends the argument to the name, as in "BM_Open/1000000", so these suffixes
  // must match the registered sizes.
  const std::string big = "/" + std::to_string(kBig), small = "/" + std::to_string(kSmall);
  // Each word is both part of the function names and, in lower case, of the printed name: "Open"
  // compares BM_Open with BM_OpenBare as "lists.open".
  for (const char* m : {"Open", "Next", "Locate"}) {
    const std::string model = std::string("BM_") + m, bare = model + "Bare";
    const std::string lower = QString::fromLatin1(m).toLower().toStdString();
    reporter.ratio("lists." + lower, model + big, bare + big, 1.5);
    // A file a thousand times larger may take at most twice as long, which a model that scanned or
    // counted the whole file would exceed.
    reporter.ratio("lists." + lower + "_1m_vs_1k", model + big, model + small, 2);
  }
  benchmark::Shutdown();
  return reporter.exitCode();
}
