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

#include "BareSqlite.h"
#include "BenchRatios.h"
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "Dates.h"
#include "GenerateDeclaration.h"
#include "Layouts.h"
#include "Startup.h"
#include "Workspace.h"

using namespace vt;

namespace {

constexpr int kAll = 1000000;  // workers, links and lines of the folder
constexpr int kLines = 9999;   // lines of the declaration generated
constexpr int kSpread = kAll / 10000;

class YesDesk : public Desk {
 public:
  Button message(const Message& m) override { return (m.buttons & Yes) ? Yes : m.defaultButton; }
  int openDocument(const QString&) override { return 33; }
};

void bindText(sqlite3_stmt* s, int i, std::string_view v) { sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }

QStringList attachedFiles(const QString& folder) {
  QStringList files;
  for (const char* f : {"Trabaj2.tps", "TrabEm.tps", "Declara.tps", "DecTra35.tps"}) files << QDir(folder).filePath(f);
  return files;
}

sqlite3_stmt* insertOf(vt::bench::BareDb& db, Label l) {
  const LabelDef& d = labelDef(l);
  std::string cols, marks;
  for (int i = 0; i < d.fieldCount(); ++i) {
    cols += std::string(i ? "," : "") + d.field(i).name;
    marks += std::string(i ? "," : "") + "?";
  }
  return db.prepare(std::string("INSERT INTO ") + d.table + "(" + cols + ") VALUES(" + marks + ")");
}

template <class R>
void insert(sqlite3_stmt* s, Label l, const R& r) {
  const LabelDef& d = labelDef(l);
  const char* rec = reinterpret_cast<const char*>(&r);
  for (int i = 0; i < d.fieldCount(); ++i) {
    const FieldDef& f = d.field(i);
    if (f.type == FieldType::String) bindText(s, i + 1, fieldText(rec, f));
    else if (f.type == FieldType::Real) sqlite3_bind_double(s, i + 1, fieldReal(rec, f));
    else sqlite3_bind_int64(s, i + 1, fieldInt(rec, f));
  }
  sqlite3_step(s);
  sqlite3_reset(s);
}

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
    vt::bench::BareDb db(QDir(dir.path()).filePath("Empresa.tps"), attachedFiles(dir.path()));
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

int64_t readRow(sqlite3_stmt* s) {
  int64_t sum = 0;
  const int n = sqlite3_column_count(s);
  for (int i = 0; i < n; ++i) {
    if (sqlite3_column_type(s, i) == SQLITE_TEXT) sum += sqlite3_column_bytes(s, i) + *sqlite3_column_text(s, i);
    else sum += sqlite3_column_int64(s, i);
  }
  return sum;
}

int64_t stepAll(sqlite3_stmt* s) {
  int64_t sum = 0;
  while (sqlite3_step(s) == SQLITE_ROW) sum += readRow(s);
  sqlite3_reset(s);
  return sum;
}

// The rows generation reads, read bare in one read transaction.
void bareReads() {
  const QString folder = large->dir.path();
  const Declaracion& d = large->head;
  vt::bench::BareDb db(QDir(folder).filePath("Empresa.tps"), attachedFiles(folder));
  sqlite3_stmt* head = db.prepare("SELECT * FROM Declaracion WHERE BPS=?1 AND BPSSUB=?2 AND MES=?3");
  sqlite3_stmt* company = db.prepare("SELECT * FROM Empresa WHERE BPS=?1 AND RUT=?2");
  sqlite3_stmt* lines = db.prepare(
      "SELECT * FROM DeclaraTra WHERE BPS=?1 AND BPSSUB=?2 AND MES=?3 ORDER BY BPS,BPSSUB,MES,PAIS,TIPO,DOCUMENTO");
  sqlite3_stmt* worker = db.prepare("SELECT * FROM Trabajadores WHERE PAIS=?1 AND TIPO=?2 AND DOCUMENTO=?3");
  sqlite3_stmt* link = db.prepare("SELECT * FROM TrabEmpre WHERE PAIS=?1 AND TIPO=?2 AND DOCUMENTO=?3 AND BPS=?4");
  db.exec("BEGIN");
  int64_t sum = 0;
  bindText(head, 1, d.BPS.trimmed());
  bindText(head, 2, "");
  sqlite3_bind_int(head, 3, d.MES);
  sum += stepAll(head);
  bindText(company, 1, d.BPS.trimmed());
  bindText(company, 2, d.RUT.trimmed());
  sum += stepAll(company);
  sum += stepAll(company);
  bindText(lines, 1, d.BPS.trimmed());
  bindText(lines, 2, "");
  sqlite3_bind_int(lines, 3, d.MES);
  std::string tipo, number;
  while (sqlite3_step(lines) == SQLITE_ROW) {
    sum += readRow(lines);
    const int pais = sqlite3_column_int(lines, 3);
    tipo.assign(reinterpret_cast<const char*>(sqlite3_column_text(lines, 4)));
    number.assign(reinterpret_cast<const char*>(sqlite3_column_text(lines, 5)));
    sqlite3_bind_int(worker, 1, pais);
    bindText(worker, 2, tipo);
    bindText(worker, 3, number);
    sum += stepAll(worker);
    sqlite3_bind_int(link, 1, pais);
    bindText(link, 2, tipo);
    bindText(link, 3, number);
    bindText(link, 4, d.BPS.trimmed());
    sum += stepAll(link);
  }
  sqlite3_reset(lines);
  db.exec("COMMIT");
  for (sqlite3_stmt* s : {head, company, lines, worker, link}) sqlite3_finalize(s);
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
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.ratio("startup_large_folder", "BM_StartupLarge", "BM_StartupEmpty", 1.2);
  reporter.ratio("generate_spread_workers", "BM_GenerateSpread", "BM_GenerateSpreadBare", 1.5);
  return reporter.exitCode();
}
