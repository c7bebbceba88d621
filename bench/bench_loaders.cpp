// The loaders of master data against the bare work they stand on:
//   load_workers   load-workers of 10,000 workers with 10,500 links into a
//                  folder holding the countries and the 50 companies,
//                  against bare inserts of the same rows in one transaction;
//   *_peak_memory  the peak resident memory of a process reading a large
//                  file: a payroll file far past the 9,999 lines a
//                  declaration holds (add-lines), a
//                  workers' file past its limit, one holding a cell of
//                  100 MB, and the office's whole workers' file stored.
// Prints "name: ratio (limit L)" and "name: N MiB (limit L)"; exits 1 when
// a value is over its limit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDesk.h"
#include "bench/BareRecords.h"
#include "bench/BenchRatios.h"
#include "core/Dates.h"
#include "data/LoadCodes.h"
#include "data/Workspace.h"
#include "exchange/AddLines.h"
#include "exchange/LoadCompanies.h"
#include "exchange/LoadWorkers.h"
#include "tests/support/OfficeFiles.h"

using namespace vt;

namespace {

using bench::YesDesk;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

const char* const kFiles[] = {"VT.db", "Paises", "Empresa.tps", "Trabaj2.tps", "TrabEm.tps"};

// Every record of a file, in stored order.
template <class R>
std::vector<R> records(Workspace& ws, Label l) {
  std::vector<R> out;
  auto c = ws.cursor(l, KeyNo{-1});
  std::vector<Row> rows;
  c->forward(nullptr, 1000000, rows);
  for (const Row& r : rows) {
    R rec;
    std::memcpy(&rec, r.record.data(), sizeof rec);
    out.push_back(rec);
  }
  return out;
}

struct Fixture {
  QTemporaryDir base;  // the countries and the companies, empty workers' files
  QString workers;     // the office's workers' file
  std::vector<Trabajadores> workerRows;
  std::vector<TrabEmpre> linkRows;
  Fixture() {
    const test::Office office;
    workers = base.filePath("trabajadores.csv");
    writeFile(base.filePath("paises.csv"), test::officeCountries());
    writeFile(base.filePath("empresas.csv"), test::officeCompanies(office));
    writeFile(workers, test::officeWorkers(office));
    YesDesk desk;
    {
      Workspace ws(base.path(), desk);
      loadCodes(ws, Label::Paises, base.filePath("paises.csv"), false);
      exchange::loadCompanies(ws, base.filePath("empresas.csv"));
      ws.open(Label::Trabajadores);
      ws.open(Label::TrabEmpre);
    }
    // The rows the load stores, for the bare side to insert.
    auto loaded = copyBase();
    Workspace ws(loaded->path(), desk);
    if (!exchange::loadWorkers(ws, workers).ok()) std::fprintf(stderr, "the workers' file does not load\n");
    workerRows = records<Trabajadores>(ws, Label::Trabajadores);
    linkRows = records<TrabEmpre>(ws, Label::TrabEmpre);
  }
  std::unique_ptr<QTemporaryDir> copyBase() const {
    auto dir = std::make_unique<QTemporaryDir>();
    for (const char* f : kFiles) QFile::copy(base.filePath(f), dir->filePath(f));
    return dir;
  }
};
Fixture* fx = nullptr;

void BM_LoadWorkers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = fx->copyBase();
    YesDesk desk;
    auto ws = std::make_unique<Workspace>(dir->path(), desk);
    state.ResumeTiming();
    const exchange::LoadWorkersResult r = exchange::loadWorkers(*ws, fx->workers);
    if (!r.ok() || r.workers.added != 10000 || r.links.added != 10500) state.SkipWithError("load failed");
    state.PauseTiming();
    ws.reset();
    dir.reset();
    state.ResumeTiming();
  }
}

void BM_LoadWorkersBare(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = fx->copyBase();
    state.ResumeTiming();
    {
      bench::BareDb db(dir->filePath("Empresa.tps"), {dir->filePath("Trabaj2.tps"), dir->filePath("TrabEm.tps")});
      sqlite3_stmt* w = bench::insertOf(db, Label::Trabajadores);
      sqlite3_stmt* l = bench::insertOf(db, Label::TrabEmpre);
      db.exec("BEGIN IMMEDIATE");
      for (const Trabajadores& t : fx->workerRows) bench::insert(w, Label::Trabajadores, t);
      for (const TrabEmpre& t : fx->linkRows) bench::insert(l, Label::TrabEmpre, t);
      db.exec("COMMIT");
      sqlite3_finalize(w);
      sqlite3_finalize(l);
    }
    state.PauseTiming();
    dir.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_LoadWorkers)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadWorkersBare)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- peak memory, each in a process of its own ----

// What the child does: "payroll" adds the lines of a payroll file to a new
// declaration of company 1001, which must be refused past its 9,999 lines; "workers" loads a workers'
// file into the folder; "workers-refused" the same, which must be refused.
int child(const std::string& what, const char* folder, const char* file) {
  const QString path = QString::fromLocal8Bit(file);
  YesDesk desk;
  Workspace ws(QString::fromLocal8Bit(folder), desk);
  if (what == "payroll") {
    exchange::AddLinesOptions options;
    options.create = true;
    return exchange::addLinesFromFile(ws, "1001", "", *makeMonth(3, 2014), path, options).outcome ==
                   exchange::AddLinesResult::Outcome::TooManyLines
               ? 0
               : 1;
  }
  const exchange::LoadWorkersResult r = exchange::loadWorkers(ws, path);
  if (what == "workers") return r.ok() ? 0 : 1;
  return r.outcome == exchange::LoadResult::Outcome::BadRows ? 0 : 1;
}

double peakMiB(const char* what, const QString& folder, const QString& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    execl(self.constData(), self.constData(), "--peak-child", what, folder.toLocal8Bit().constData(),
          file.toLocal8Bit().constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1e9;
  return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// A file of `header` and `row` repeated to about `bytes`.
QString bigFile(const QTemporaryDir& dir, const char* name, const QByteArray& header, const QByteArray& row,
                qint64 bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(header);
  QByteArray block;
  while (block.size() < (1 << 20)) block += row;
  for (qint64 n = 0; n < bytes; n += block.size()) f.write(block);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--peak-child") {
    QCoreApplication app(argc, argv);
    return child(argv[2], argv[3], argv[4]);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  reporter.ratio("load_workers", "BM_LoadWorkers", "BM_LoadWorkersBare", 2);

  QTemporaryDir files;
  const QString payroll = bigFile(
      files, "planilla.csv",
      "PAIS;TIPO;DOCUMENTO;DECLARA;CONCEPTO;TIPOREMUNERACION;TIPOAPORTA;JORNALES;HABERES;OTROSHABERES;TIPOAPORTACION\r\n",
      "1;DO;4000000;1;1;1;4;30;25000,50;0;3\r\n", qint64(200) << 20);
  auto folder = fixture.copyBase();
  reporter.mebibytes("payroll_refused_peak_memory", peakMiB("payroll", folder->path(), payroll), 40);
  const QString many = bigFile(files, "muchos.csv", "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1\r\n",
                               "1;DO;4000000;Apellido;Nombre\r\n", qint64(100) << 20);
  reporter.mebibytes("workers_past_limit_peak_memory", peakMiB("workers-refused", folder->path(), many), 40);
  const QString cell = bigFile(files, "celda.csv", "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1\r\n1;DO;1;A;\"",
                               QByteArray(1024, 'x'), qint64(100) << 20);
  {
    QFile f(cell);
    f.open(QIODevice::Append);
    f.write("\"\r\n");
  }
  reporter.mebibytes("workers_huge_cell_peak_memory", peakMiB("workers-refused", folder->path(), cell), 40);
  reporter.mebibytes("load_workers_peak_memory", peakMiB("workers", folder->path(), fixture.workers), 64);
  benchmark::Shutdown();
  return reporter.exitCode();
}
