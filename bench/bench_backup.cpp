// The backup of a whole data set against the bare work it stands on:
//   backup   vantu's backup of a folder holding 100,000 declaration lines,
//            10,000 workers and 10,000 links (read inside one read
//            transaction, copied, counted and summed, zipped with its
//            manifest, synced and renamed), against a bare SQLite online
//            backup of the same files into a folder plus zipping them with
//            libzip, deflated as the backup deflates them.
// Prints "name: ratio (limit L) ..."; exits 1 when it is over its limit.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/BenchRecords.h"
#include "core/ScriptedDesk.h"
#include "data/Backup.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

constexpr int kLines = 100000;
constexpr int kWorkers = 10000;
constexpr int kBatch = 2000;

struct Fixture {
  QTemporaryDir folder;  // the data set
  QTemporaryDir out;     // where each run writes its archive
  QStringList files;     // the data files a backup takes, by disk name
};
Fixture* fx = nullptr;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bench_backup: %s\n", what);
  std::exit(1);
}

template <class R, class Make>
void store(Workspace& ws, Label l, int n, Make make) {
  Transaction t(ws, {l}, 60, true);
  if (!t.ok()) fail("transaction");
  std::vector<R> batch;
  std::vector<const char*> pointers;
  for (int i = 0; i < n;) {
    batch.clear();
    pointers.clear();
    for (int j = 0; j < kBatch && i < n; ++j, ++i) batch.push_back(make(i));
    for (const R& r : batch) pointers.push_back(reinterpret_cast<const char*>(&r));
    if (!ws.addMany(l, pointers, nullptr, true)) fail("addMany");
  }
  if (!t.commit()) fail("commit");
}

void fill(Fixture& f) {
  ScriptedDesk desk;
  {
    Workspace ws(f.folder.path(), desk);
    for (Label l : {Label::DeclaraTra, Label::Trabajadores, Label::TrabEmpre})
      if (!ws.open(l)) fail("open");
    store<DeclaraTra>(ws, Label::DeclaraTra, kLines, bench::makeLine);
    store<Trabajadores>(ws, Label::Trabajadores, kWorkers, bench::makeWorker);
    store<TrabEmpre>(ws, Label::TrabEmpre, kWorkers, bench::makeLink);
  }
  // The files the backup takes are the bare side's too.
  const BackupResult first = backUp(f.folder.path(), f.out.filePath("primera.zip"), desk);
  if (!first.status) fail("first backup");
  for (const ArchivedFile& a : first.manifest.files) f.files << a.diskName;
  QFile::remove(first.path);
}

void BM_Backup(benchmark::State& state) {
  ScriptedDesk desk;
  const QString zip = fx->out.filePath("copia.zip");
  for (auto _ : state) {
    const BackupResult r = backUp(fx->folder.path(), zip, desk);
    if (!r.status || r.manifest.records(DiskFile::DeclaraTra) != kLines) state.SkipWithError("backup failed");
    state.PauseTiming();
    QFile::remove(zip);
    state.ResumeTiming();
  }
}

void BM_BackupBare(benchmark::State& state) {
  const QString zipPath = fx->out.filePath("bare.zip");
  for (auto _ : state) {
    QTemporaryDir stage(fx->out.filePath("stage-XXXXXX"));
    for (const QString& name : fx->files) {
      sqlite3* from = nullptr;
      sqlite3* to = nullptr;
      sqlite3_open_v2(QDir(fx->folder.path()).filePath(name).toUtf8().constData(), &from, SQLITE_OPEN_READONLY,
                      nullptr);
      sqlite3_open_v2(stage.filePath(name).toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr);
      sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
      if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) state.SkipWithError("online backup failed");
      sqlite3_backup_finish(b);
      sqlite3_close(to);
      sqlite3_close(from);
    }
    int code = 0;
    zip_t* z = zip_open(zipPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) state.SkipWithError("zip_open");
    for (const QString& name : fx->files) {
      const QByteArray member = name.toUtf8();
      zip_source_t* src = zip_source_file(z, stage.filePath(name).toUtf8().constData(), 0, -1);
      const zip_int64_t i = zip_file_add(z, member.constData(), src, ZIP_FL_ENC_UTF_8);
      if (i < 0) state.SkipWithError("zip_file_add");
      zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(z) != 0) state.SkipWithError("zip_close");
    state.PauseTiming();
    QFile::remove(zipPath);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BackupBare)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  fill(fixture);
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  reporter.ratio("backup", "BM_Backup", "BM_BackupBare", 2);
  benchmark::Shutdown();
  return reporter.exitCode();
}
