// Exporting 100,000 workers to .xlsx through the export component, against
// bare libxlsxwriter writing the same cells with the same formats.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "bench/BenchRatios.h"
#include "core/Dates.h"
#include "export/ExportList.h"
#include "export/ExportTable.h"

namespace {

// Changing this count also means changing the ratio name in main, which spells out 100000.
constexpr int kWorkers = 100000;

// Input shared by both benchmarks and built once, so the two sides write the same rows. The files
// they write go into the temporary folder, which is removed when this object is destroyed.
struct Workers {
  std::vector<vt::ExportRow> rows;
  std::vector<vt::QHLEntry> qhl;
  QStringList parameters;
  QTemporaryDir dir;

  Workers() {
    const vt::ExportListDef& def = vt::exportTrabajadores();
    // Thirteen values, one for each of the thirteen fields that every row below holds. The bare
    // benchmark repeats this 13 in its column loops, so a new column has to be added in all three
    // places.
    qhl = vt::exportQHL(vt::exportQP2(def), std::vector<int>(13, 64));
    vt::ExportMemory evo;
    parameters = vt::exportParameters(def, evo);
    // Dates travel as a day number held in a double. The bare side casts it back to an integer and
    // splits it into year, month and day.
    const double born = double(*vt::makeDate(12, 6, 1980));
    rows.reserve(kWorkers);
    for (int i = 0; i < kWorkers; ++i) {
      // The values vary with i so that rows differ: worker 42 gets document "00000042", a birth
      // date 42 days after the base, 1 in the two-valued field and telephone "099 000042". Birth
      // dates repeat after 9,000 rows.
      rows.push_back({858.0, QStringLiteral("DO"), QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                      QStringLiteral("Pérez"), QStringLiteral("Núñez"), QStringLiteral("María"),
                      QStringLiteral("José"), born + i % 9000, double(1 + i % 2), 858.0,
                      QStringLiteral("Avenida 18 de Julio %1").arg(i), QStringLiteral("Montevideo"),
                      QStringLiteral("099 %1").arg(i % 1000000, 6, 10, QLatin1Char('0'))});
    }
  }
  std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
};

// Built on the first call and kept until the program exits. main makes that first call before any
// benchmark runs, so the cost of building the rows stays out of the timings.
Workers& workers() {
  static Workers w;
  return w;
}

void BM_ExportXlsx(benchmark::State& state) {
  Workers& w = workers();
  // The table is made before the loop, so only writeExport is timed. Each pass writes to the same
  // path.
  const vt::ExportTable table(w.qhl, w.rows, w.parameters, QStringLiteral("Trabajadores"));
  const QString path = QString::fromStdString(w.path("export.xlsx"));
  for (auto _ : state) {
    const vt::ExportOutcome out = vt::writeExport(vt::ExportFormat::Excel, table, path);
    if (!out.ok()) state.SkipWithError("export failed");
  }
}

// The same cells, prepared beforehand as the bare library takes them.
void BM_BareXlsx(benchmark::State& state) {
  Workers& w = workers();
  struct Cell {
    int kind;  // 0 text, 1 number, 2 date
    std::string text;
    double number = 0;
    lxw_datetime date{};
  };
  std::vector<std::vector<Cell>> cells;
  cells.reserve(w.rows.size());
  // Built from the same inputs as in BM_ExportXlsx, so values, column kinds and header texts agree
  // on both sides.
  const vt::ExportTable table(w.qhl, w.rows, w.parameters, QStringLiteral("Trabajadores"));
  for (size_t r = 0; r < table.rowCount(); ++r) {
    std::vector<Cell> row;
    for (size_t c = 0; c < table.columnCount(); ++c) {
      const vt::ExportValue& v = table.value(r, c);
      const vt::Picture& p = table.columns()[c].picture;
      Cell cell;
      // The column's picture decides which alternative is read: number and date columns must hold
      // a double and the others a QString, since std::get throws on a mismatch.
      if (p.kind() == vt::Picture::Kind::Number) {
        cell.kind = 1;
        cell.number = std::get<double>(v);
      } else if (p.kind() == vt::Picture::Kind::Date) {
        cell.kind = 2;
        const vt::Ymd d = vt::splitDate(int32_t(std::get<double>(v)));
        cell.date = lxw_datetime{d.year, d.month, d.day, 0, 0, 0};
      } else {
        cell.kind = 0;
        cell.text = std::get<QString>(v).toStdString();
      }
      row.push_back(std::move(cell));
    }
    cells.push_back(std::move(row));
  }
  const std::string path = w.path("bare.xlsx");
  for (auto _ : state) {
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory, so rows must be written in
    // ascending order: the header first, then the data from top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Trabajadores");
    lxw_format* bold = workbook_add_format(wb);
    // Formats belong to the workbook and are freed when it closes, so each pass creates its own.
    format_set_bold(bold);
    lxw_format* number = workbook_add_format(wb);
    format_set_num_format(number, "#,##0");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    for (lxw_col_t c = 0; c < 13; ++c) worksheet_set_column(ws, c, c, 16, nullptr);
    for (lxw_col_t c = 0; c < 13; ++c)
      worksheet_write_string(ws, 0, c, table.columns()[c].header.toUtf8().constData(), bold);
    for (size_t r = 0; r < cells.size(); ++r) {
      for (size_t c = 0; c < cells[r].size(); ++c) {
        Cell& cell = cells[r][c];
        // Row 0 holds the header, so record 0 goes to row 1 and the last record to row 100,000.
        const lxw_row_t row = lxw_row_t(r + 1);
        if (cell.kind == 1) worksheet_write_number(ws, row, lxw_col_t(c), cell.number, number);
        else if (cell.kind == 2) worksheet_write_datetime(ws, row, lxw_col_t(c), &cell.date, date);
        else worksheet_write_string(ws, row, lxw_col_t(c), cell.text.c_str(), nullptr);
      }
    }
    // Closing is what assembles the file on disk and frees the workbook, so it has to stay inside
    // the timed loop.
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("bare write failed");
  }
}

BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  workers();
  vt::bench::RatioReporter reporter;
  // The limit is relative: if the bare write takes 1,000 ms, the export may take up to 1,500 ms.
  reporter.ratio("export_xlsx_100000_workers", "BM_ExportXlsx", "BM_BareXlsx", 1.5);
  benchmark::Shutdown();
  return reporter.exitCode();
}
