// Benchmarks of the declaration file on the largest declaration it can
// carry (9,999 lines, the count having four digits), each against the bare
// SQLite work that bounds it, in the same run:
//   generate  the file written from the stored records, against prepared
//             reads of the same records (header, company, lines in key
//             order, each line's worker and link);
//   import    the file (every worker with a Tipo5 line: about 30,000 lines)
//             read, checked and stored into an empty folder, against
//             prepared inserts of the same records in one transaction;
//   copy      the declaration copied to another month (its 9,999 lines
//             read, computed under the month's rules and added), against
//             the import of the same 9,999 lines above;
//   memory    the peak resident memory of a process doing that import.
// Prints "name: ratio (limit L)" and "name: N MiB (limit 64)"; exits 1 when
// a value is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BenchDesk.h"
#include "bench/BareRecords.h"
#include "bench/BenchRatios.h"
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "exchange/CopyDeclaration.h"
#include "core/Dates.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

using bench::insert;
using bench::insertOf;

constexpr int kLines = 9999;

using bench::YesDesk;
using bench::put;

struct Data {
  Empresa empresa;
  Declaracion head;
  std::vector<Trabajadores> workers;
  std::vector<TrabEmpre> links;
  std::vector<DeclaraTra> lines;
};

Data makeData() {
  Data d;
  d.empresa.BPS = "2143256";
  d.empresa.RUT = "210000000012";
  d.empresa.NOMBRE = "Transportes del Este S.A.";
  d.empresa.DIRECCION = "Av. 18 de Julio 1234";
  d.empresa.EMAIL = "info@empresa.com.uy";
  d.head.BPS = d.empresa.BPS;
  d.head.RUT = d.empresa.RUT;
  d.head.MES = *makeMonth(5, 2014);
  for (int i = 0; i < kLines; ++i) {
    Trabajadores w;
    w.PAIS = 1;
    w.TIPO = "DO";
    w.DOCUMENTO = std::to_string(10000000 + i);
    w.APELLIDO1 = "Rodriguez";
    w.APELLIDO2 = "Gomez";
    w.NOMBRE1 = "Juan";
    w.NOMBRE2 = "Pedro";
    w.FECHANAC = *makeDate(7, 3, 1975);
    w.SEXO = 1;
    w.NACIONALIDAD = 1;
    w.DOMICILIO = "Bvar. Artigas 55";
    w.DEPARTAMENTO = "Canelones";
    w.TELEFONO = "099123456";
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
  d.head.CANT = kLines;
  return d;
}

void storeData(const QString& folder, const Data& d) {
  YesDesk desk;
  Workspace ws(folder, desk);
  Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra},
                 1, true);
  put(ws, Label::Empresa, d.empresa);
  put(ws, Label::Declaracion, d.head);
  for (const auto& w : d.workers) put(ws, Label::Trabajadores, w);
  for (const auto& l : d.links) put(ws, Label::TrabEmpre, l);
  for (const auto& t : d.lines) put(ws, Label::DeclaraTra, t);
  tx.commit();
}

// ---- bare SQLite ----

void bareReads(const QString& folder, const Data& d) {
  vt::bench::BareDb db(QDir(folder).filePath("Empresa.tps"), bench::declarationFiles(folder));
  benchmark::DoNotOptimize(bench::declarationReads(db, d.head));
}

void bareInserts(const QString& folder, const Data& d) {
  vt::bench::BareDb db(QDir(folder).filePath("Empresa.tps"), bench::declarationFiles(folder));
  sqlite3_stmt* e = insertOf(db, Label::Empresa);
  sqlite3_stmt* h = insertOf(db, Label::Declaracion);
  sqlite3_stmt* w = insertOf(db, Label::Trabajadores);
  sqlite3_stmt* l = insertOf(db, Label::TrabEmpre);
  sqlite3_stmt* t = insertOf(db, Label::DeclaraTra);
  sqlite3_exec(db.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  insert(e, Label::Empresa, d.empresa);
  insert(h, Label::Declaracion, d.head);
  for (size_t i = 0; i < d.workers.size(); ++i) {
    insert(w, Label::Trabajadores, d.workers[i]);
    insert(t, Label::DeclaraTra, d.lines[i]);
    insert(l, Label::TrabEmpre, d.links[i]);
  }
  sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
  for (sqlite3_stmt* s : {e, h, w, l, t}) sqlite3_finalize(s);
}

// An empty data folder with every file the import writes.
std::unique_ptr<QTemporaryDir> emptyFolder() {
  auto dir = std::make_unique<QTemporaryDir>();
  YesDesk desk;
  Workspace ws(dir->path(), desk);
  for (Label l : {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra})
    ws.open(l);
  return dir;
}

struct Fixture {
  QTemporaryDir source;
  Data data = makeData();
  QString file;
  Fixture() {
    storeData(source.path(), data);
    YesDesk desk;
    Workspace ws(source.path(), desk);
    ws.rec<Label::Declaracion>() = data.head;
    ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES);
    file = exchange::generateDeclaration(ws, false).path;
  }
};
Fixture* fx = nullptr;

void BM_Generate(benchmark::State& state) {
  YesDesk desk;
  Workspace ws(fx->source.path(), desk);
  for (auto _ : state) {
    ws.rec<Label::Declaracion>() = fx->data.head;
    if (exchange::generateDeclaration(ws, false).outcome != exchange::GenerateResult::Outcome::Generated)
      state.SkipWithError("generation failed");
  }
}
void BM_GenerateBare(benchmark::State& state) {
  for (auto _ : state) bareReads(fx->source.path(), fx->data);
}
void BM_Import(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = emptyFolder();
    YesDesk desk;
    Workspace ws(dir->path(), desk);
    state.ResumeTiming();
    if (!exchange::importFile(ws, fx->file).ok()) state.SkipWithError("import failed");
  }
}
void BM_ImportBare(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = emptyFolder();
    state.ResumeTiming();
    bareInserts(dir->path(), fx->data);
  }
}

// Each copy makes the declaration of one more month in the source folder.
void BM_Copy(benchmark::State& state) {
  YesDesk desk;
  Workspace ws(fx->source.path(), desk);
  // Over every repetition: a month copied to before stays copied.
  static int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ws.rec<Label::Declaracion>() = fx->data.head;
    ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES);
    const int32_t month = *makeMonth(6 + step % 7, 2014 + step / 7);
    ++step;
    state.ResumeTiming();
    if (exchange::copyDeclaration(ws, month) != exchange::CopyOutcome::Copied) state.SkipWithError("copy failed");
  }
}

BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GenerateBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportBare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->Iterations(3);


// The import of the file in a process of its own, for its peak memory.
int importChild(const char* folder, const char* file) {
  YesDesk desk;
  Workspace ws(QString::fromLocal8Bit(folder), desk);
  return exchange::importFile(ws, QString::fromLocal8Bit(file)).ok() ? 0 : 1;
}

double importPeakMiB(const QString& file) {
  auto dir = emptyFolder();
  const pid_t pid = fork();
  if (pid == 0) {
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    execl(self.constData(), self.constData(), "--import-child", dir->path().toLocal8Bit().constData(),
          file.toLocal8Bit().constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1e9;
  return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--import-child") {
    QCoreApplication app(argc, argv);
    return importChild(argv[2], argv[3]);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  reporter.ratio("exchange_generate", "BM_Generate", "BM_GenerateBare", 3);
  reporter.ratio("exchange_import", "BM_Import", "BM_ImportBare", 2);
  reporter.ratio("exchange_copy", "BM_Copy", "BM_Import", 2);
  reporter.mebibytes("exchange_import_peak_memory", importPeakMiB(fixture.file), 64);
  benchmark::Shutdown();
  return reporter.exitCode();
}
