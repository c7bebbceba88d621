// The office's month: 50 companies of 200 lines each made into their
// declarations and files by the month run (each payroll file read and
// checked, its declaration created with its lines in one transaction, then
// generated and read back with the fund's checks), against the bare SQLite
// work it stands on, in the same run: per company one transaction of
// prepared inserts of its header and lines, then prepared reads of those
// lines in key order with each line's worker and link.
// Also the peak memory of add-lines in a process of its own on the largest
// file a declaration takes (9,999 lines) and on a file of 1 GiB (one row
// whose cell runs the whole file), which is refused.
// Prints "month_of_50_companies: ratio (limit 2)" and the peaks in MiB;
// exits 1 when a value is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BenchDesk.h"
#include "bench/BareRecords.h"
#include "bench/BenchMonth.h"
#include "bench/BenchRatios.h"
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "data/Contribution.h"
#include "data/Layouts.h"
#include "data/Workspace.h"
#include "exchange/AddLines.h"
#include "exchange/MonthRun.h"

using namespace vt;

namespace {

constexpr int kCompanies = 50;
constexpr int kLines = 200;

using bench::YesDesk;
using bench::put;

// The data folder of the office (its companies, workers and links) and the
// folder of its payroll files.
struct Fixture {
  QTemporaryDir data, payroll;
  std::vector<Empresa> companies;
  Fixture() {
    YesDesk desk;
    Workspace ws(data.path(), desk);
    Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra},
                   1, true);
    for (int c = 0; c < kCompanies; ++c) {
      const Empresa e = bench::monthCompany(c);
      put(ws, Label::Empresa, e);
      companies.push_back(e);
      for (int k = 0; k < kLines; ++k) {
        put(ws, Label::Trabajadores, bench::monthWorker(c, k));
        put(ws, Label::TrabEmpre, bench::monthLink(c, k));
      }
      bench::writeMonthPayroll(QDir(payroll.path()), c, kLines);
    }
    tx.commit();
  }
};
Fixture* fx = nullptr;

// Each run declares a month of its own, so that every run creates its
// declarations as the office's month does.
int32_t nextMonth(int& step) {
  const int n = step++;
  return *makeMonth(1 + n % 12, 2030 + n / 12);
}

void BM_Month(benchmark::State& state) {
  static int step = 0;
  // The files of the run before are gone, as an office's folder holds
  // those of its months and not one more each run.
  QDir folder(fx->data.path());
  for (const QString& f : folder.entryList({"*.txt"}, QDir::Files)) folder.remove(f);
  YesDesk desk;
  Workspace ws(fx->data.path(), desk);
  for (auto _ : state) {
    exchange::MonthRequest r;
    r.month = nextMonth(step);
    r.folder = fx->payroll.path();
    const exchange::MonthResult m = exchange::runMonth(ws, r);
    if (!m.allGenerated() || m.rows.size() != size_t(kCompanies)) state.SkipWithError("month failed");
  }
}

void BM_MonthBare(benchmark::State& state) {
  static int step = 0;
  bench::BareDb db(QDir(fx->data.path()).filePath("Empresa.tps"), bench::declarationFiles(fx->data.path()));
  sqlite3_stmt* h = bench::insertOf(db, Label::Declaracion);
  sqlite3_stmt* t = bench::insertOf(db, Label::DeclaraTra);
  for (auto _ : state) {
    const int32_t month = nextMonth(step) + 400000;  // apart from the program's months
    int64_t sum = 0;
    for (int c = 0; c < kCompanies; ++c) {
      Declaracion d;
      d.BPS = fx->companies[size_t(c)].BPS;
      d.RUT = fx->companies[size_t(c)].RUT;
      d.MES = month;
      d.CANT = kLines;
      db.exec("BEGIN IMMEDIATE");
      bench::insert(h, Label::Declaracion, d);
      for (int k = 0; k < kLines; ++k) bench::insert(t, Label::DeclaraTra, bench::monthLine(c, k, month));
      db.exec("COMMIT");
      sum += bench::declarationReads(db, d);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(h);
  sqlite3_finalize(t);
}

BENCHMARK(BM_Month)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MonthBare)->Unit(benchmark::kMillisecond)->Iterations(1);

// add-lines in a process of its own, for its peak memory.
int addLinesChild(const char* folder, const char* file) {
  YesDesk desk;
  Workspace ws(QString::fromLocal8Bit(folder), desk);
  exchange::AddLinesOptions o;
  o.create = true;
  o.existing = exchange::ExistingLines::Replace;
  Text<14> bps;
  bps = bench::monthBps(0);
  exchange::addLinesFromFile(ws, bps, Text<14>(), *makeMonth(1, 2040), QString::fromLocal8Bit(file), o);
  return 0;
}

double addLinesPeakMiB(const QString& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    execl(self.constData(), self.constData(), "--add-lines-child", fx->data.path().toLocal8Bit().constData(),
          file.toLocal8Bit().constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1e9;
  return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// The largest payroll file a declaration takes: 9,999 rows of the office's
// workers (company 0's, repeated).
QString largestFile(const QDir& dir) {
  const QString path = dir.filePath("9999.csv");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("PAIS;TIPO;DOCUMENTO;DECLARA;CONCEPTO;TIPOREMUNERACION;TIPOAPORTA;JORNALES;HABERES;OTROSHABERES;"
          "TIPOAPORTACION\r\n");
  for (int i = 0; i < 9999; ++i)
    f.write(QByteArray("1;DO;") + bench::monthDocument(0, i % kLines).c_str() + ";1;1;1;4;30;1000,50;0;2\r\n");
  return path;
}

// A file of 1 GiB: the header, then one row whose earnings run to the end.
QString hugeFile(const QDir& dir) {
  const QString path = dir.filePath("1GiB.csv");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("PAIS;TIPO;DOCUMENTO;DECLARA;CONCEPTO;TIPOREMUNERACION;TIPOAPORTA;JORNALES;HABERES;OTROSHABERES;"
          "TIPOAPORTACION\r\n1;DO;");
  f.write(bench::monthDocument(0, 0).c_str());
  f.write(";1;1;1;4;30;");
  const QByteArray digits(1 << 20, '7');
  for (int i = 0; i < 1024; ++i) f.write(digits);
  f.write(";0;2\r\n");
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--add-lines-child") {
    QCoreApplication app(argc, argv);
    return addLinesChild(argv[2], argv[3]);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  reporter.ratio("month_of_50_companies", "BM_Month", "BM_MonthBare", 2);
  if (reporter.wanted("add_lines_peak")) {
    QTemporaryDir files;
    reporter.mebibytes("add_lines_peak_memory_9999_lines", addLinesPeakMiB(largestFile(QDir(files.path()))), 64);
    const QString huge = hugeFile(QDir(files.path()));
    reporter.mebibytes("add_lines_peak_memory_1GiB_file", addLinesPeakMiB(huge), 64);
    QFile::remove(huge);
  }
  benchmark::Shutdown();
  return reporter.exitCode();
}
