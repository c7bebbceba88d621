// Benchmarks of the start-up and of generation on a large folder, each
// against what bounds it, in the same run:
//   startup   opening the main files and deciding the upgrades on a folder
//             of 1,000,000 workers and 1,000,000 declaration lines, against
//             the same on an empty folder: it must not grow with the folder;
//   generate  the file of a declaration of 9,999 lines whose workers and
//             links are spread among 1,000,000 (written, read back and
//             checked), against prepared reads of the same rows (header,
//             company, lines in key order, each line's worker and link) in
//             one read transaction.
// Prints "name: ratio (limit L)"; exits 1 when one is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BenchDesk.h"
#include "bench/BareRecords.h"
#include "bench/BenchRatios.h"
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "core/Dates.h"
#include "exchange/GenerateDeclaration.h"
#include "data/Layouts.h"
#include "data/Startup.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

using bench::insert;
using bench::insertOf;

constexpr int kAll = 1000000;  // workers, links and lines of the folder
constexpr int kLines = 9999;   // lines of the declaration generated
constexpr int kSpread = kAll / 10000;

using bench::YesDesk;

std::string doc(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%08d", 10000000 + i);
  return b;
}

// The large folder: 1,000,000 complete workers, each linked to the company;
// 9,999 lines of the declaration for every hundredth worker, and lines of
// another company up to 1,000,000 lines in all.
struct LargeFolder {
  QTemporaryDir dir;
  Declaracion head;
  Empresa empresa;

  LargeFolder() {
    {
      YesDesk desk;
      Workspace ws(dir.path(), desk);
      for (Label l : {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra,
                      Label::DeclaraTraAnt, Label::Trabajant})
        ws.open(l);
    }
    empresa.BPS = "2143256";
    empresa.RUT = "210000000012";
    empresa.NOMBRE = "Transportes del Este S.A.";
    head.BPS = empresa.BPS;
    head.RUT = empresa.RUT;
    head.MES = *makeMonth(5, 2014);
    vt::bench::BareDb db(QDir(dir.path()).filePath("Empresa.tps"), bench::declarationFiles(dir.path()));
    sqlite3_stmt* e = insertOf(db, Label::Empresa);
    sqlite3_stmt* h = insertOf(db, Label::Declaracion);
    sqlite3_stmt* w = insertOf(db, Label::Trabajadores);
    sqlite3_stmt* k = insertOf(db, Label::TrabEmpre);
    sqlite3_stmt* t = insertOf(db, Label::DeclaraTra);
    db.exec("BEGIN IMMEDIATE");
    insert(e, Label::Empresa, empresa);
    int lines = 0;
    for (int i = 0; i < kAll; ++i) {
      Trabajadores x;
      x.PAIS = 1;
      x.TIPO = "DO";
      x.DOCUMENTO = doc(i);
      x.APELLIDO1 = "Rodriguez";
      x.NOMBRE1 = "Juan";
      x.FECHANAC = *makeDate(7, 3, 1975);
      x.SEXO = 1;
      x.NACIONALIDAD = 1;
      x.DOMICILIO = "Bvar. Artigas 55";
      x.DEPARTAMENTO = "Canelones";
      x.TELEFONO = "099123456";
      insert(w, Label::Trabajadores, x);
      TrabEmpre l;
      l.BPS = empresa.BPS;
      l.RUT = empresa.RUT;
      l.PAIS = 1;
      l.TIPO = "DO";
      l.DOCUMENTO = x.DOCUMENTO;
      l.INGRESO = *makeDate(1, 2, 2010);
      insert(k, Label::TrabEmpre, l);
      DeclaraTra line;
      const bool ours = i % kSpread == 0 && lines < kLines;
      line.BPS = ours ? head.BPS.view() : std::string_view("7000001");
      line.MES = head.MES;
      line.PAIS = 1;
      line.TIPO = "DO";
      line.DOCUMENTO = x.DOCUMENTO;
      line.TIPOAPORTA = 1;
      line.CONCEPTO = 1;
      line.JORNALES = 30;
      line.HABERES = 1000 + i % 100;
      line.TOTALIMPONIBLE = line.HABERES;
      line.APORTACION = 50;
      line.TIPOAPORTACION = 1;
      insert(t, Label::DeclaraTra, line);
      if (ours) {
        ++lines;
        head.TOTALIMPONIBLE += line.TOTALIMPONIBLE;
        head.TOTALAPORTACION += line.APORTACION;
      }
    }
    head.CANT = uint16_t(lines);
    insert(h, Label::Declaracion, head);
    db.exec("COMMIT");
    for (sqlite3_stmt* s : {e, h, w, k, t}) sqlite3_finalize(s);
  }
};

LargeFolder* large = nullptr;
QTemporaryDir* empty = nullptr;

void startup(const QString& folder) {
  YesDesk desk;
  Startup s(folder, desk);
  if (!s.openFiles() || !s.runUpgrades()) std::fprintf(stderr, "start-up failed\n");
  s.shutdown();
}

void BM_StartupLarge(benchmark::State& state) {
  for (auto _ : state) startup(large->dir.path());
}
void BM_StartupEmpty(benchmark::State& state) {
  for (auto _ : state) startup(empty->path());
}

// The rows generation reads, read bare in one read transaction.
void bareReads() {
  const QString folder = large->dir.path();
  vt::bench::BareDb db(QDir(folder).filePath("Empresa.tps"), bench::declarationFiles(folder));
  db.exec("BEGIN");
  const int64_t sum = bench::declarationReads(db, large->head);
  db.exec("COMMIT");
  benchmark::DoNotOptimize(sum);
}

void BM_GenerateSpread(benchmark::State& state) {
  YesDesk desk;
  Workspace ws(large->dir.path(), desk);
  for (auto _ : state) {
    ws.rec<Label::Declaracion>() = large->head;
    if (exchange::generateDeclaration(ws, false).outcome != exchange::GenerateResult::Outcome::Generated)
      state.SkipWithError("generation failed");
  }
}
void BM_GenerateSpreadBare(benchmark::State& state) {
  for (auto _ : state) bareReads();
}

BENCHMARK(BM_StartupLarge)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_StartupEmpty)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_GenerateSpread)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GenerateSpreadBare)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  LargeFolder folder;
  large = &folder;
  QTemporaryDir emptyFolder;
  empty = &emptyFolder;
  startup(emptyFolder.path());  // its files made once, before measuring
  vt::bench::RatioReporter reporter;
  reporter.ratio("startup_large_folder", "BM_StartupLarge", "BM_StartupEmpty", 1.2);
  reporter.ratio("generate_spread_workers", "BM_GenerateSpread", "BM_GenerateSpreadBare", 1.5);
  benchmark::Shutdown();
  return reporter.exitCode();
}
