// Benchmarks of the data store's bulk paths, each against the bare SQLite
// work that bounds it, in the same run:
//   upgrade   the declarations upgrade of 50,000 previous-version lines,
//             against one prepared SELECT of every column feeding one
//             prepared INSERT, in one transaction (the automatic backup
//             the start makes before its upgrades, a copy of the whole data
//             set, is not part of it);
//   delete    a company deleted with its dependants (24 declarations of 500
//             lines each and 500 worker links), against the prepared
//             DELETE statements of the same rows in one transaction.
// Prints "name: ratio (limit L)"; exits 1 when a ratio is over its limit.
#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "core/Dates.h"
#include "data/Relations.h"
#include "data/Startup.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

// With i / 2000 as the company step, 50,000 lines give 25 companies, 1000 to 1024.
constexpr int kOldLines = 50000;
constexpr int kMonths = 24;
constexpr int kLinesPerMonth = 500;

// Answers each message with its default button, so a call that asks something goes on without
// waiting for a user.
class SilentDesk : public Desk {
 public:
  Button message(const Message& m) override { return m.defaultButton; }
};

SilentDesk desk;

// One check serves open, exec, prepare and step, so it accepts SQLITE_DONE and SQLITE_ROW as well
// as SQLITE_OK. On any other code it prints SQLite's message and aborts the whole run.
void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
  }
}

// Opens one file as schema main and attaches the others, each pair being file name first, schema
// name second. Attached files share the connection, so one BEGIN and COMMIT spans them. The caller
// owns the handle and has to finalize its statements before closing it.
sqlite3* openBare(const QString& folder, const char* main, std::initializer_list<std::pair<const char*, const char*>> attach) {
  sqlite3* db = nullptr;
  check(sqlite3_open(QDir(folder).filePath(QString::fromLatin1(main)).toUtf8().constData(), &db), db, "open");
  for (const auto& [file, schema] : attach) {
    const std::string sql = "ATTACH '" + QDir(folder).filePath(QString::fromLatin1(file)).toStdString() + "' AS " + schema;
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "attach");
  }
  return db;
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// ---- upgrade ----

struct UpgradeFixture {
  // The folder is deleted with the fixture, so the fixture has to outlive the upgrade runs.
  QTemporaryDir dir;
  UpgradeFixture() {
    Workspace ws(dir.path(), desk);
    Transaction t(ws, {Label::DeclaraTraAnt}, 1, true);
    for (int i = 0; i < kOldLines; ++i) {
      ws.clear(Label::DeclaraTraAnt);
      auto& d = ws.rec<Label::DeclaraTraAnt>();
      d.BPS = std::to_string(1000 + i / 2000);
      d.MES = *makeMonth(1 + i % 12, 2012);
      d.PAIS = 1;
      d.TIPO = "DO";
      // Numbers run from 10000000 to 10049999, so no two lines share a document.
      d.DOCUMENTO = std::to_string(10000000 + i);
      d.TIPOAPORTA = 1;
      d.CONCEPTO = 1;
      d.TIPOREMUNERACION = 1;
      d.JORNALES = 25;
      d.HABERES = 15000.5 + i;
      d.TOTALIMPONIBLE = d.HABERES;
      d.APORTACION = d.HABERES * 0.05;
      d.DECLARA = 1;
      d.TIPOAPORTACION = 1;
      ws.add(Label::DeclaraTraAnt);
    }
    t.commit();
    // BM_UpgradeBare prepares its INSERT against this table, which therefore has to exist before
    // that run.
    ws.open(Label::DeclaraTra);
  }
};
UpgradeFixture* upgradeFx = nullptr;

void BM_Upgrade(benchmark::State& state) {
  Workspace ws(upgradeFx->dir.path(), desk, QStringLiteral("Main"));
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts from an empty target, outside the timing. The old lines are loaded
    // once, by the fixture, and serve all the iterations.
    ws.empty(Label::DeclaraTra);
    state.ResumeTiming();
    UpgradeBackup made;
    // Set by hand, to present the backup to upgradeDeclarations as already made.
    made.made = true;
    if (upgradeDeclarations(ws, &made) != Upgrade::Done) state.SkipWithError("upgrade failed");
  }
}

void BM_UpgradeBare(benchmark::State& state) {
  // The target is main and the previous-version file is attached as old, so a single statement
  // pair on one connection moves the rows.
  sqlite3* db = openBare(upgradeFx->dir.path(), "DecTra35.tps", {{"DecTra.tps", "old"}});
  const LabelDef& from = labelDef(Label::DeclaraTraAnt);
  std::string cols, marks;
  // Builds the column list and its placeholders from the old layout: fields A and B would give
  // "A,B" and "?,?". The same list goes into the SELECT and the INSERT, so column i of one is
  // parameter i + 1 of the other, and each old field name must also exist in DeclaraTra.
  for (int i = 0; i < from.fieldCount(); ++i) {
    cols += std::string(i ? "," : "") + from.field(i).name;
    marks += std::string(i ? "," : "") + "?";
  }
  sqlite3_stmt* sel = nullptr;
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, ("SELECT " + cols + " FROM old.DeclaraTraAnt").c_str(), -1, &sel, nullptr), db, "select");
  check(sqlite3_prepare_v2(db, ("INSERT INTO main.DeclaraTra(" + cols + ") VALUES(" + marks + ")").c_str(), -1, &ins,
                           nullptr),
        db, "insert");
  const int n = from.fieldCount();
  for (auto _ : state) {
    state.PauseTiming();
    // Runs before BEGIN, so it commits by itself and stays out of the measured transaction.
    exec(db, "DELETE FROM main.DeclaraTra");
    state.ResumeTiming();
    exec(db, "BEGIN IMMEDIATE");
    while (sqlite3_step(sel) == SQLITE_ROW) {
      // Parameters count from 1 and columns from 0. The value is handed over as SQLite holds it,
      // with no conversion to a C++ type.
      for (int i = 0; i < n; ++i) sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
      check(sqlite3_step(ins), db, "insert");
      // A stepped statement refuses new bindings until it is reset.
      sqlite3_reset(ins);
    }
    sqlite3_reset(sel);
    exec(db, "COMMIT");
  }
  sqlite3_finalize(sel);
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

// ---- delete with dependants ----

// Company 100 with its declarations, lines and links; company 200 keeps
// one declaration so that the files are not emptied.
void populate(const QString& folder) {
  Workspace ws(folder, desk);
  for (Label l : relatedLabels(Label::Empresa)) ws.open(l);
  Transaction t(ws, relatedLabels(Label::Empresa), 1, true);
  for (const char* bps : {"100", "200"}) {
    ws.clear(Label::Empresa);
    ws.rec<Label::Empresa>().BPS = bps;
    ws.rec<Label::Empresa>().RUT = "R";
    ws.add(Label::Empresa);
  }
  // The 500 links all belong to company 100 and use the same document numbers as the declaration
  // lines below.
  for (int w = 0; w < kLinesPerMonth; ++w) {
    ws.clear(Label::TrabEmpre);
    auto& l = ws.rec<Label::TrabEmpre>();
    l.BPS = "100";
    l.RUT = "R";
    l.PAIS = 1;
    l.TIPO = "DO";
    l.DOCUMENTO = std::to_string(10000000 + w);
    ws.add(Label::TrabEmpre);
  }
  for (int m = 0; m < kMonths; ++m) {
    for (const char* bps : {"100", "200"}) {
      // Company 200 gets only month 0. It comes last in the list, so break merely ends this month.
      // In all there are 25 declarations and 12,500 lines, of which 24 and 12,000 are company
      // 100's.
      if (bps[0] == '2' && m > 0) break;
      ws.clear(Label::Declaracion);
      auto& d = ws.rec<Label::Declaracion>();
      d.BPS = bps;
      d.RUT = "R";
      // m = 0 is January 2020, m = 11 December 2020, m = 12 January 2021 and m = 23 December 2021.
      d.MES = *makeMonth(1 + m % 12, 2020 + m / 12);
      ws.add(Label::Declaracion);
      for (int w = 0; w < kLinesPerMonth; ++w) {
        ws.clear(Label::DeclaraTra);
        auto& x = ws.rec<Label::DeclaraTra>();
        x.BPS = bps;
        // d still refers to the workspace's declaration record, so clearing Label::Declaracion
        // inside this loop would lose the month the lines must share with their declaration.
        x.MES = d.MES;
        x.PAIS = 1;
        x.TIPO = "DO";
        x.DOCUMENTO = std::to_string(10000000 + w);
        x.HABERES = 20000;
        ws.add(Label::DeclaraTra);
      }
    }
  }
  t.commit();
}

void BM_Delete(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    // The delete uses up its data, so each iteration builds a new folder while the clock is
    // stopped.
    populate(dir.path());
    Workspace ws(dir.path(), desk);
    for (Label l : relatedLabels(Label::Empresa)) ws.open(l);
    ws.clear(Label::Empresa);
    ws.rec<Label::Empresa>().BPS = "100";
    ws.rec<Label::Empresa>().RUT = "R";
    // The key fields are set first, then the fetch brings in the stored company.
    // deleteWithDependants is given only the label, so it depends on the record current in the
    // workspace.
    ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT);
    state.ResumeTiming();
    if (!deleteWithDependants(ws, Label::Empresa)) state.SkipWithError("delete failed");
  }
}

void BM_DeleteBare(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    populate(dir.path());
    // VT.db only serves as the main schema; the statements below all name an attached one.
    sqlite3* db = openBare(dir.path(), "VT.db",
                           {{"Empresa.tps", "e"}, {"TrabEm.tps", "t"}, {"Declara.tps", "d"}, {"DecTra35.tps", "l"}});
    sqlite3_stmt* heads = nullptr;
    sqlite3_stmt* lines = nullptr;
    sqlite3_stmt* decs = nullptr;
    sqlite3_stmt* links = nullptr;
    sqlite3_stmt* company = nullptr;
    // Lines are matched by BPS, BPSSUB and MES, not by RUT, so these three are read from each
    // declaration in the order the line DELETE binds them.
    sqlite3_prepare_v2(db, "SELECT BPS, BPSSUB, MES FROM d.Declaracion WHERE BPS = ?1 AND RUT = ?2", -1, &heads, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM l.DeclaraTra WHERE BPS = ?1 AND BPSSUB = ?2 AND MES = ?3", -1, &lines, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM d.Declaracion WHERE BPS = ?1 AND RUT = ?2", -1, &decs, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM t.TrabEmpre WHERE BPS = ?1 AND RUT = ?2", -1, &links, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM e.Empresa WHERE BPS = ?1 AND RUT = ?2", -1, &company, nullptr);
    state.ResumeTiming();
    exec(db, "BEGIN IMMEDIATE");
    // The line DELETE is left out because its parameters change with each declaration.
    // SQLITE_STATIC fits, since string literals outlive the statements.
    for (sqlite3_stmt* s : {links, heads, decs, company}) {
      sqlite3_bind_text(s, 1, "100", -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 2, "R", -1, SQLITE_STATIC);
    }
    check(sqlite3_step(links), db, "links");
    // This has to come before the declarations are deleted, as they supply the keys of the lines:
    // 24 rows here, each removing 500 lines.
    while (sqlite3_step(heads) == SQLITE_ROW) {
      for (int i = 0; i < 3; ++i) sqlite3_bind_value(lines, i + 1, sqlite3_column_value(heads, i));
      check(sqlite3_step(lines), db, "lines");
      sqlite3_reset(lines);
    }
    check(sqlite3_step(decs), db, "declarations");
    check(sqlite3_step(company), db, "company");
    exec(db, "COMMIT");
    state.PauseTiming();
    // Statements go first, because sqlite3_close refuses a connection that still has open ones.
    for (sqlite3_stmt* s : {heads, lines, decs, links, company}) sqlite3_finalize(s);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

// The iteration count is fixed, which also bounds the untimed work: each delete iteration fills a
// folder with 12,500 lines first.
BENCHMARK(BM_Upgrade)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeBare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteBare)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  UpgradeFixture fixture;
  // BM_Upgrade and BM_UpgradeBare read this pointer, so it is set before any ratio is asked for.
  upgradeFx = &fixture;
  vt::bench::RatioReporter reporter;
  // The names must match the registered functions, measured one first and bare one second. With
  // limit 2, a bare run of 100 ms allows the upgrade about 200 ms.
  reporter.ratio("data_upgrade", "BM_Upgrade", "BM_UpgradeBare", 2);
  reporter.ratio("data_delete_cascade", "BM_Delete", "BM_DeleteBare", 3);
  benchmark::Shutdown();
  return reporter.exitCode();
}
