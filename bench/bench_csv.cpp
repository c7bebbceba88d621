// The CSV reader against the bare parse it stands on: libcsv over the same
// bytes, read from the same file, with callbacks that only count. The
// reader checks the whole file first (text, encoding, quoting, records),
// then gives every record decoded to text.

#include <benchmark/benchmark.h>
#include <csv.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchRatios.h"
#include "data/CsvFile.h"

namespace {

struct Fixture {
  QTemporaryDir dir;
  QString path;
  Fixture() {
    path = dir.filePath(QStringLiteral("codigos.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("code;name\r\n");
    for (int i = 1; i <= 20000; ++i)
      f.write(QStringLiteral("%1;\"Espa\u00f1a, zona %1\"\r\n").arg(i).toUtf8());
  }
};
Fixture* fx = nullptr;

// Record by record, as every loader reads a file.
void BM_ReadCsv(benchmark::State& state) {
  for (auto _ : state) {
    vt::CsvReader reader(fx->path);
    if (!reader.open()) state.SkipWithError("open failed");
    vt::CsvRow row;
    size_t rows = 0, fields = 0;
    while (reader.next(row)) {
      ++rows;
      fields += size_t(row.fields.size());
    }
    if (rows != 20000 || fields != 40000) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(BM_ReadCsv);

struct Counts {
  size_t fields = 0;
  size_t rows = 0;
};

void BM_ReadCsvBare(benchmark::State& state) {
  for (auto _ : state) {
    QFile f(fx->path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    csv_parser p;
    csv_init(&p, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&p, ';');
    Counts c;
    csv_parse(
        &p, bytes.constData(), size_t(bytes.size()),
        [](void*, size_t, void* d) { ++static_cast<Counts*>(d)->fields; },
        [](int, void* d) { ++static_cast<Counts*>(d)->rows; }, &c);
    csv_fini(
        &p, [](void*, size_t, void* d) { ++static_cast<Counts*>(d)->fields; },
        [](int, void* d) { ++static_cast<Counts*>(d)->rows; }, &c);
    csv_free(&p);
    if (c.rows != 20001) state.SkipWithError("bare parse failed");
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ReadCsvBare);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  // Checking the file first, decoding every field to text and counting
  // lines cost a few parses.
  reporter.ratio("csv_read", "BM_ReadCsv", "BM_ReadCsvBare", 6);
  benchmark::Shutdown();
  return reporter.exitCode();
}
