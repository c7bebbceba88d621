// Benchmark of the declaration form on a declaration of 9,999 lines (what
// the declaration file can carry): opening FichaDeclaracion to change it
// (its window built, the count and totals read over every line, the first
// page of the lines list read and shown) against reading the declaration's
// lines bare, every column, through one prepared statement in key order.
// Prints "name: ratio (limit L)"; exits 1 when a ratio is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BareSqlite.h"
#include "bench/BenchRatios.h"
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <string>

#include "windows/FichaDeclaracion.h"
#include "windows/Forms.h"
#include "listform/ListWindow.h"
#include "core/ScriptedDesk.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

// The fixture stores this many lines and both benchmarks compare their count with it, so a read
// that stops early is reported as an error and not as a fast time.
constexpr int kLines = int(kMaxDeclarationLines);

// The Workspace lives only inside the constructor, so it is gone before a benchmark opens the same
// folder; head stays behind as the key both sides look up.
struct Fixture {
  QTemporaryDir dir;
  ScriptedDesk desk;
  Declaracion head;
  Fixture() {
    Workspace ws(dir.path(), desk);
    ws.clear(Label::Empresa);
    Empresa& e = ws.rec<Label::Empresa>();
    e.BPS = "2143256";
    e.RUT = "210000000012";
    e.NOMBRE = "Transportes del Este";
    ws.add(Label::Empresa);
    head.BPS = e.BPS;
    head.RUT = e.RUT;
    // A month is held as the Julian day of its first day: 1 May 2014 gives 2456779.
    head.MES = int32_t(QDate(2014, 5, 1).toJulianDay());
    Transaction tx(ws, {Label::Declaracion, Label::DeclaraTra}, 2, true);
    for (int i = 0; i < kLines; ++i) {
      ws.clear(Label::DeclaraTra);
      DeclaraTra& l = ws.rec<Label::DeclaraTra>();
      l.BPS = head.BPS;
      l.MES = head.MES;
      l.PAIS = 1;
      l.TIPO = "DO";
      l.DOCUMENTO = std::to_string(1000000 + i * 7 % kLines);
      l.DECLARA = 1;
      l.CONCEPTO = 1;
      l.TIPOREMUNERACION = 1;
      l.TIPOAPORTA = 4;
      l.TIPOAPORTACION = 2;
      l.JORNALES = 30;
      l.HABERES = 1000 + i;
      l.TOTALIMPONIBLE = l.HABERES;
      l.APORTACION = l.HABERES * 0.005;
      ws.add(Label::DeclaraTra);
    }
    ws.rec<Label::Declaracion>() = head;
    ws.add(Label::Declaracion);
    tx.commit();
  }
};
Fixture* fx = nullptr;

void BM_OpenDeclarationForm(benchmark::State& state) {
  Workspace ws(fx->dir.path(), fx->desk);
  for (auto _ : state) {
    // The saved header puts the key fields in the record buffer, where fetch looks for them; the
    // form then opens on the record fetched.
    ws.rec<Label::Declaracion>() = fx->head;
    if (!ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES)) state.SkipWithError("no declaration");
    auto* f = new FichaDeclaracion(ws, Request::Change);
    f->show();
    if (f->totals().count != kLines) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(f->innerList(QStringLiteral("LINES"))->model().text(0, 3));
    f->cancel();
    delete f;
  }
}

void BM_ReadLinesBare(benchmark::State& state) {
  const LabelDef& d = labelDef(Label::DeclaraTra);
  std::string cols = "rowid";
  // With rowid in front, field i of the definition is column i + 1 of the result.
  for (const FieldDef& f : *d.fields) cols += std::string(",\"") + f.name + '"';
  vt::bench::BareDb db(QDir(fx->dir.path()).filePath("DecTra35.tps"));
  sqlite3_stmt* s = db.prepare("SELECT " + cols +
                               " FROM \"DeclaraTra\" WHERE \"BPS\"=?1 AND \"BPSSUB\"=?2 AND \"MES\"=?3 ORDER BY "
                               "\"BPS\",\"BPSSUB\",\"MES\",\"PAIS\",\"TIPO\",\"DOCUMENTO\",rowid");
  // Bound with SQLITE_STATIC, which makes no copy, so the string has to outlive the loop that
  // steps the statement.
  const std::string bps = fx->head.BPS.toQString().toStdString();
  for (auto _ : state) {
    sqlite3_bind_text(s, 1, bps.data(), int(bps.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, "", 0, SQLITE_STATIC);
    sqlite3_bind_int(s, 3, fx->head.MES);
    int n = 0;
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      // The bound is inclusive because rowid adds one column to the fields. Summing lengths and
      // numbers forces each value to be read.
      for (int i = 0; i <= d.fieldCount(); ++i)
        sum += sqlite3_column_type(s, i) == SQLITE_TEXT ? sqlite3_column_bytes(s, i) : sqlite3_column_int64(s, i);
      ++n;
    }
    sqlite3_reset(s);
    if (n != kLines) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(s);
}

BENCHMARK(BM_OpenDeclarationForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesBare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform while QApplication is constructed, so this must come first; a platform
  // already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  registerForms();
  Fixture fixture;
  fx = &fixture;
  vt::bench::RatioReporter reporter;
  reporter.ratio("forms.open_declaration_9999", "BM_OpenDeclarationForm", "BM_ReadLinesBare", 1.5);
  benchmark::Shutdown();
  return reporter.exitCode();
}
