// The declarations list's column "Generado" on a folder of 500 declarations
// of 200 lines each, every one generated once (a register row whose digest
// is its declaration's, so each row of the page reads its lines through):
//   generado_page   a new model of the declarations list, its first page
//                   read and the column shown for each of its rows, against
//                   the bare statements the column needs: the page of
//                   headers, and for each the last register row of its
//                   declaration and its lines in key order, every column
//                   read.
// Prints "name: ratio (limit L)"; exits 1 when a ratio is over its limit.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "bench/BareRecords.h"
#include "bench/BareSqlite.h"
#include "bench/BenchRatios.h"
#include "core/ScriptedDesk.h"
#include "data/GeneratedFiles.h"
#include "data/Workspace.h"
#include "listform/ListModel.h"
#include "windows/BrowseDeclaracion.h"

using namespace vt;

namespace {

// The fixture fills a temporary folder through bare SQLite, then adds one register row per
// declaration through the engine, so the digests come from the records as stored. Both benchmarks
// read that one folder through the global fx, which main sets before any of them runs. One goes
// through the list model and the other through three prepared statements, and the reporter
// compares their times. Building the data stays outside the timed loops.
constexpr int kDeclarations = 500;
constexpr int kLines = 200;
// Taken from the model so that both sides read the same number of rows. It must not exceed
// kDeclarations, or both benchmarks report a short page.
constexpr int kPage = ListModel::kPage;

// Seven digits for each i below 500 (3000000 to 3000499), so text order and numeric order agree.
std::string bpsOf(int i) { return std::to_string(3000000 + i); }

struct Fixture {
  QTemporaryDir dir;
  int generadoColumn = -1;
  Fixture() {
    const QString folder = dir.path();
    {
      // The engine creates the tables here; the inner scope ends its workspace before the bare
      // connection starts writing.
      ScriptedDesk desk;
      Workspace ws(folder, desk);
      for (Label l : {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra,
                      Label::Generados})
        ws.open(l);
    }
    const int32_t may = int32_t(QDate(2014, 5, 1).toJulianDay());
    {
      bench::BareDb db(QDir(folder).filePath("Empresa.tps"),
                       bench::declarationFiles(folder) << QDir(folder).filePath("Generados.tps"));
      sqlite3_stmt* head = bench::insertOf(db, Label::Declaracion);
      sqlite3_stmt* line = bench::insertOf(db, Label::DeclaraTra);
      // One transaction for all 100,500 inserts; otherwise SQLite would commit each one
      // separately.
      db.exec("BEGIN");
      for (int i = 0; i < kDeclarations; ++i) {
        Declaracion d;
        d.MES = may;
        d.BPS = bpsOf(i);
        d.RUT = std::to_string(210000000000LL + i);
        d.CANT = kLines;
        for (int k = 0; k < kLines; ++k) {
          DeclaraTra t;
          t.BPS = d.BPS;
          t.MES = may;
          t.PAIS = 1;
          t.TIPO = "DO";
          t.DOCUMENTO = std::to_string(4000000 + k);
          t.JORNALES = 30;
          t.HABERES = 1000 + k;
          t.TOTALIMPONIBLE = 1000 + k;
          t.APORTACION = 50 + k * 0.05;
          t.TIPOAPORTACION = 1;
          // The header's totals grow with its lines, so the header is inserted after them. With k
          // from 0 to 199 the taxable total gains 200 * 1000 + 19,900 = 219,900.
          d.TOTALIMPONIBLE += t.TOTALIMPONIBLE;
          d.TOTALAPORTACION += t.APORTACION;
          bench::insert(line, Label::DeclaraTra, t);
        }
        bench::insert(head, Label::Declaracion, d);
      }
      db.exec("COMMIT");
      // Statements belong to their connection, so they are finalized while db still exists.
      sqlite3_finalize(head);
      sqlite3_finalize(line);
    }
    // One register row each, with the digest of the declaration as stored.
    ScriptedDesk desk;
    Workspace ws(folder, desk);
    auto c = ws.cursor(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES);
    std::vector<Row> rows;
    c->forward(nullptr, kDeclarations, rows);
    Transaction tx(ws, {Label::Generados, Label::DeclaraTra}, 2, true);
    for (const Row& r : rows) {
      // A view into the row's own bytes, not a copy: rows must stay unchanged while d is in use.
      const Declaracion& d = *reinterpret_cast<const Declaracion*>(r.record.data());
      Generados g;
      g.BPS = d.BPS;
      g.MES = d.MES;
      // Dates are day numbers, so 1 May 2014 plus 40 gives 10 June 2014.
      g.FECHA = d.MES + 40;
      g.HORA = "10:00:00";
      g.ARCHIVO = d.BPS.str() + "-052014.txt";
      g.CANT = d.CANT;
      g.TOTALIMPONIBLE = d.TOTALIMPONIBLE;
      g.TOTALAPORTACION = d.TOTALAPORTACION;
      g.RESULTADO = 1;
      QString digest;
      declarationDigest(ws, d, digest);
      g.HUELLA = digest.toStdString();
      ws.rec<Label::Generados>() = g;
      ws.add(Label::Generados);
    }
    tx.commit();
    const ListDecl& decl = browseDeclaracion();
    // Found by its header, so the benchmark still measures the right column if the list's columns
    // are reordered.
    for (size_t i = 0; i < decl.columns.size(); ++i)
      if (std::string_view(decl.columns[i].header) == "Generado") generadoColumn = int(i);
  }
};
Fixture* fx = nullptr;

void BM_GeneradoPage(benchmark::State& state) {
  ScriptedDesk desk;
  Workspace ws(fx->dir.path(), desk);
  for (auto _ : state) {
    // Built anew in each iteration, so its construction and first read are timed; the workspace is
    // shared by all iterations.
    ListModel m(ws, browseDeclaracion());
    m.setTab(0);
    if (m.rowCount() != kPage) state.SkipWithError("short page");
    int64_t sum = 0;
    for (int r = 0; r < kPage; ++r) {
      const QString shown = m.text(r, fx->generadoColumn);
      // An empty text or one ending in * or ? fails the run, so a time counts only when each row
      // shows its declaration as current.
      if (shown.isEmpty() || shown.endsWith(u'*') || shown.endsWith(u'?')) state.SkipWithError("not current");
      sum += shown.size();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_GeneradoPageBare(benchmark::State& state) {
  const QString folder = fx->dir.path();
  bench::BareDb db(QDir(folder).filePath("Declara.tps"),
                   {QDir(folder).filePath("DecTra35.tps"), QDir(folder).filePath("Generados.tps")});
  // The rowid comes first in the result, which shifts the table's columns by one: MES is column 1
  // and BPS column 2.
  sqlite3_stmt* page = db.prepare("SELECT rowid, * FROM Declaracion ORDER BY BPS, BPSSUB, MES, rowid LIMIT ?1");
  // The equalities fix the first three sort columns, so FECHA, HORA and then rowid decide which
  // row is last.
  sqlite3_stmt* last = db.prepare(
      "SELECT * FROM Generados WHERE BPS = ?1 AND BPSSUB = ?2 AND MES = ?3 "
      "ORDER BY BPS DESC, BPSSUB DESC, MES DESC, FECHA DESC, HORA DESC, rowid DESC LIMIT 1");
  sqlite3_stmt* lines = db.prepare(
      "SELECT * FROM DeclaraTra WHERE BPS = ?1 AND BPSSUB = ?2 AND MES = ?3 "
      "ORDER BY BPS, BPSSUB, MES, PAIS, TIPO, DOCUMENTO, rowid");
  std::vector<std::pair<std::string, int>> keys;
  for (auto _ : state) {
    keys.clear();
    int64_t sum = 0;
    sqlite3_bind_int(page, 1, kPage);
    while (sqlite3_step(page) == SQLITE_ROW) {
      sum += bench::readRow(page);
      // The key text is copied into a string because SQLite's pointer does not outlive the next
      // step.
      keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(page, 2)), sqlite3_column_int(page, 1));
    }
    // Without the reset, binding the limit in the next iteration would be refused.
    sqlite3_reset(page);
    if (int(keys.size()) != kPage) state.SkipWithError("short page");
    for (const auto& [bps, mes] : keys) {
      for (sqlite3_stmt* s : {last, lines}) {
        bench::bindText(s, 1, bps);
        bench::bindText(s, 2, "");
        sqlite3_bind_int(s, 3, mes);
        sum += bench::stepAll(s);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  for (sqlite3_stmt* s : {page, last, lines}) sqlite3_finalize(s);
}

BENCHMARK(BM_GeneradoPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneradoPageBare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  // Set before the reporter runs the benchmarks, which dereference it; the fixture lives until
  // main returns.
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  // The names must match the registered functions. With a limit of 2.5, a bare page of 4 ms allows
  // the model 10 ms.
  reporter.ratio("register.generado_page", "BM_GeneradoPage", "BM_GeneradoPageBare", 2.5);
  benchmark::Shutdown();
  return reporter.exitCode();
}
