// The bulk writes of the record engine on a PostgreSQL server, each against
// the bound a user reaches by hand: bare COPY of the same rows, in one
// transaction under the data set's writer lock, on tables the engine made
// (a bare connection as the engine's: text, UTF-8). A declaration of 9,999
// lines, its company, workers and links:
//   import         its file read, checked and stored in an empty data set;
//   add_lines      its lines as a payroll file of 9,999 rows, checked and
//                  added to the declaration stored without lines (the bare
//                  side also rewrites the header's count and totals);
//   copy           the declaration copied to another month (lines and
//                  header);
//   copy_data_to   a folder holding it and 100,000 lines more copied into
//                  a new schema by vantu-tool copy-data --to, with its
//                  tables made and its copy verified (the bare side COPYs
//                  every record into tables made beforehand);
// and an office's month: ten_stations_month, ten stations (processes) each
// running vantu-tool month on 5 companies of 2,000 lines at once, against
// one station running all 50, wall time against wall time (limit 0.5);
// a run counts only when every station's month ended with 0 and the data
// set holds the month's 50 declarations with all their lines, otherwise
// the measure is printed as failed.
// The server is VANTU_TEST_DATABASE, or a throwaway cluster started for the
// run. Prints "name: ratio (limit L) ..."; exits 1 when one is over its limit.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMonth.h"
#include "bench/BenchRatios.h"
#include "bench/BenchRecords.h"
#include "bench/BenchServer.h"
#include "core/Dates.h"
#include "data/DeclarationLines.h"
#include "data/Workspace.h"
#include "exchange/AddLines.h"
#include "exchange/CopyDeclaration.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"

using namespace vt;
using namespace vt::bench;

namespace {

constexpr int kMoreLines = 100000;  // beside the declaration, for copy_data_to

// Runs `sql` with the data set's writer lock, as the engine's writers take
// it, around `body`.
template <class F>
void locked(Bare& b, F&& body) {
  b.exec("BEGIN; SELECT pg_catalog.pg_advisory_xact_lock(22100, 1)");
  body();
  b.exec("COMMIT");
}

// The declaration and its file, generated from a data set that holds it.
struct Source {
  Declared data = makeDeclared();
  DataSet set;
  QString file;
  Source() {
    storeDeclared(set, data);
    YesDesk desk;
    Workspace ws(set.path(), desk);
    ws.rec<Label::Declaracion>() = data.head;
    file = exchange::generateDeclaration(ws, false).path;
    if (file.isEmpty()) die("generation");
  }
};
Source* src = nullptr;

// ---- import ----

std::unique_ptr<DataSet> emptyImport() {
  auto s = std::make_unique<DataSet>();
  YesDesk desk;
  Workspace ws(s->path(), desk);
  for (Label l : kImported) ws.open(l);
  return s;
}

void BM_Import(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = emptyImport();
    {
      YesDesk desk;
      Workspace ws(s->path(), desk);
      state.ResumeTiming();
      if (!exchange::importFile(ws, src->file).ok()) state.SkipWithError("import failed");
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

void BM_ImportBare(benchmark::State& state) {
  const Declared& d = src->data;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = emptyImport();
    {
      Bare b(g_server);
      state.ResumeTiming();
      locked(b, [&] {
        copyIn(b.c, s->table("Empresa"), Label::Empresa, std::vector<Empresa>{d.empresa});
        copyIn(b.c, s->table("Declaracion"), Label::Declaracion, std::vector<Declaracion>{d.head});
        copyIn(b.c, s->table("Trabajadores"), Label::Trabajadores, d.workers);
        copyIn(b.c, s->table("TrabEmpre"), Label::TrabEmpre, d.links);
        copyIn(b.c, s->table("DeclaraTra"), Label::DeclaraTra, d.lines);
      });
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

// ---- add_lines ----

// The declaration's lines as a payroll file writes them, and a data set
// holding the declaration without its lines.
struct Payroll {
  DataSet set;
  QTemporaryDir dir;
  QString csv = dir.filePath(QStringLiteral("planilla.csv"));
  std::vector<DeclaraTra> lines;  // as add-lines stores them
  Payroll() {
    Declared d = src->data;
    d.lines.clear();
    d.head.CANT = 0;
    d.head.TOTALIMPONIBLE = d.head.TOTALAPORTACION = 0;
    storeDeclared(set, d);
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) die("planilla");
    QByteArray text = "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,OTROSHABERES,"
                      "TIPOAPORTACION\n";
    for (const Trabajadores& w : src->data.workers)
      text += QByteArray::number(w.PAIS) + ",DO," + QByteArray(w.DOCUMENTO.trimmed().data(), qsizetype(w.DOCUMENTO.trimmed().size())) +
              ",1,1,1,4,30," + QByteArray::number(1000 + w.PAIS % 7) + ".50,0,2\n";
    f.write(text);
    f.close();
    // What the engine stores from it, for the bare side: added once, read.
    reset();
    YesDesk desk;
    Workspace ws(set.path(), desk);
    if (!exchange::addLinesFromFile(ws, d.head.BPS, d.head.BPSSUB, d.head.MES, csv).ok()) die("add-lines");
    if (!DeclarationLines(ws, d.head).readAll(lines)) die("lines");
    reset();
  }
  // The declaration without lines again.
  void reset() {
    Bare b(g_server);
    b.exec("TRUNCATE " + set.table("DeclaraTra"));
    b.exec("UPDATE " + set.table("Declaracion") + " SET \"CANT\" = 0, \"TOTALIMPONIBLE\" = 0, \"TOTALAPORTACION\" = 0");
    b.exec("VACUUM ANALYZE " + set.table("Declaracion"));
  }
};
Payroll* payroll = nullptr;

void BM_AddLines(benchmark::State& state) {
  const Declaracion& h = src->data.head;
  for (auto _ : state) {
    state.PauseTiming();
    payroll->reset();
    {
      YesDesk desk;
      Workspace ws(payroll->set.path(), desk);
      state.ResumeTiming();
      if (!exchange::addLinesFromFile(ws, h.BPS, h.BPSSUB, h.MES, payroll->csv).ok()) state.SkipWithError("add-lines failed");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_AddLinesBare(benchmark::State& state) {
  double taxable = 0, contribution = 0;
  for (const DeclaraTra& t : payroll->lines) {
    taxable += t.TOTALIMPONIBLE;
    contribution += t.APORTACION;
  }
  const std::string header = "UPDATE " + payroll->set.table("Declaracion") + " SET \"CANT\" = " +
                             std::to_string(payroll->lines.size()) + ", \"TOTALIMPONIBLE\" = " + std::to_string(taxable) +
                             ", \"TOTALAPORTACION\" = " + std::to_string(contribution);
  for (auto _ : state) {
    state.PauseTiming();
    payroll->reset();
    {
      Bare b(g_server);
      state.ResumeTiming();
      locked(b, [&] {
        copyIn(b.c, payroll->set.table("DeclaraTra"), Label::DeclaraTra, payroll->lines);
        b.exec(header);
      });
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// ---- copy ----

const int32_t kCopiedMonth = *makeMonth(6, 2014);

void removeCopy() {
  Bare b(g_server);
  const std::string month = std::to_string(kCopiedMonth);
  b.exec("DELETE FROM " + src->set.table("DeclaraTra") + " WHERE \"MES\" = " + month);
  b.exec("DELETE FROM " + src->set.table("Declaracion") + " WHERE \"MES\" = " + month);
  b.exec("VACUUM ANALYZE " + src->set.table("DeclaraTra"));
  b.exec("VACUUM ANALYZE " + src->set.table("Declaracion"));
}

void BM_Copy(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    removeCopy();
    {
      YesDesk desk;
      Workspace ws(src->set.path(), desk);
      ws.rec<Label::Declaracion>() = src->data.head;
      if (!ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES)) state.SkipWithError("no declaration");
      state.ResumeTiming();
      if (exchange::copyDeclaration(ws, kCopiedMonth) != exchange::CopyOutcome::Copied) state.SkipWithError("copy failed");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_CopyBare(benchmark::State& state) {
  std::vector<DeclaraTra> lines = src->data.lines;
  for (DeclaraTra& t : lines) t.MES = kCopiedMonth;
  Declaracion head = src->data.head;
  head.MES = kCopiedMonth;
  for (auto _ : state) {
    state.PauseTiming();
    removeCopy();
    {
      Bare b(g_server);
      state.ResumeTiming();
      locked(b, [&] {
        copyIn(b.c, src->set.table("Declaracion"), Label::Declaracion, std::vector<Declaracion>{head});
        copyIn(b.c, src->set.table("DeclaraTra"), Label::DeclaraTra, lines);
      });
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// ---- copy_data_to ----

// A folder of the embedded engine holding the declaration and more lines.
struct Folder {
  QTemporaryDir dir;
  std::vector<DeclaraTra> more;
  Folder() {
    for (int i = 0; i < kMoreLines; ++i) more.push_back(makeLine(i));
    YesDesk desk;
    Workspace ws(dir.path(), desk);
    const Declared& d = src->data;
    Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra}, 2,
                   true);
    auto addAll = [&](Label l, const auto& records) {
      std::vector<const char*> p;
      for (const auto& r : records) p.push_back(reinterpret_cast<const char*>(&r));
      if (!ws.addMany(l, p, nullptr, true)) die("folder");
    };
    addAll(Label::Empresa, std::vector<Empresa>{d.empresa});
    addAll(Label::Declaracion, std::vector<Declaracion>{d.head});
    addAll(Label::Trabajadores, d.workers);
    addAll(Label::TrabEmpre, d.links);
    addAll(Label::DeclaraTra, d.lines);
    addAll(Label::DeclaraTra, more);
    if (!tx.commit()) die("folder");
  }
};
Folder* folder = nullptr;

void BM_CopyDataTo(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<DataSet>();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    state.ResumeTiming();
    p.start(QStringLiteral(VANTU_TOOL), {QStringLiteral("--dir"), folder->dir.path(), QStringLiteral("copy-data"),
                                         QStringLiteral("--to"), s->uri});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("copy-data failed");
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}

void BM_CopyDataToBare(benchmark::State& state) {
  const Declared& d = src->data;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<DataSet>();
    {
      YesDesk desk;
      Workspace ws(s->path(), desk);
      for (Label l : kImported) ws.open(l);
    }
    {
      Bare b(g_server);
      state.ResumeTiming();
      locked(b, [&] {
        copyIn(b.c, s->table("Empresa"), Label::Empresa, std::vector<Empresa>{d.empresa});
        copyIn(b.c, s->table("Declaracion"), Label::Declaracion, std::vector<Declaracion>{d.head});
        copyIn(b.c, s->table("Trabajadores"), Label::Trabajadores, d.workers);
        copyIn(b.c, s->table("TrabEmpre"), Label::TrabEmpre, d.links);
        copyIn(b.c, s->table("DeclaraTra"), Label::DeclaraTra, d.lines);
        copyIn(b.c, s->table("DeclaraTra"), Label::DeclaraTra, folder->more);
      });
      state.PauseTiming();
    }
    s.reset();
    state.ResumeTiming();
  }
}

// ---- ten_stations_month ----

constexpr int kStations = 10;
constexpr int kStationCompanies = 5;
constexpr int kCompanyLines = 2000;
constexpr int kOfficeCompanies = kStations * kStationCompanies;

// An office of 50 companies of 2,000 workers each on one data set of the
// server, each station a data folder whose VT.INI names it, with a
// folder of its payroll files: the ten stations 5 companies' each, the
// one station all 50.
struct Office {
  DataSet set;
  struct Station {
    QTemporaryDir folder, payroll;
  };
  std::vector<std::unique_ptr<Station>> ten;
  Station one;
  int runs = 0;
  Office() {
    {
      // Every table a station opens, made by the engine beforehand, so
      // that ten stations starting at once meet no missing one.
      YesDesk desk;
      Workspace ws(set.path(), desk);
      for (int i = 0; i < kLabelCount; ++i) {
        if (!ws.open(Label(i))) die("open");
      }
    }
    std::vector<Empresa> companies;
    std::vector<Trabajadores> workers;
    std::vector<TrabEmpre> links;
    for (int c = 0; c < kOfficeCompanies; ++c) {
      companies.push_back(monthCompany(c));
      for (int k = 0; k < kCompanyLines; ++k) {
        workers.push_back(monthWorker(c, k));
        links.push_back(monthLink(c, k));
      }
    }
    Bare b(g_server);
    b.exec("BEGIN");
    copyIn(b.c, set.table("Empresa"), Label::Empresa, companies);
    copyIn(b.c, set.table("Trabajadores"), Label::Trabajadores, workers);
    copyIn(b.c, set.table("TrabEmpre"), Label::TrabEmpre, links);
    b.exec("COMMIT");
    // The tables the runs fill are left as new ones stand, never analysed:
    // the runs analyse them between two months.
    for (const char* t : {"Empresa", "Trabajadores", "TrabEmpre"}) b.exec("VACUUM ANALYZE " + set.table(t));
    for (const char* t : {"Empresa", "Trabajadores", "TrabEmpre", "Declaracion", "DeclaraTra"})
      b.exec("ALTER TABLE " + set.table(t) + " SET (autovacuum_enabled = off)");
    const QByteArray ini = "[Datos]\nServidor=\"" + set.uri.toUtf8() + "\"\n";
    auto make = [&](Station& s, int first, int count) {
      QFile f(s.folder.filePath(QStringLiteral("VT.INI")));
      if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size()) die("VT.INI");
      for (int c = first; c < first + count; ++c) {
        if (!writeMonthPayroll(QDir(s.payroll.path()), c, kCompanyLines)) die("payroll file");
      }
    };
    for (int i = 0; i < kStations; ++i) {
      ten.push_back(std::make_unique<Station>());
      make(*ten.back(), i * kStationCompanies, kStationCompanies);
    }
    make(one, 0, kOfficeCompanies);
  }

  // The month of the next run, "MM/YYYY": each run declares a month of its
  // own, creating its declarations as an office's month does. The
  // declaration files of the runs before are removed and the tables the
  // runs write analysed, as the server's background work would have done
  // between two months.
  QString nextMonth() {
    const int n = runs++;
    for (Station* s : stations()) {
      QDir d(s->folder.path());
      for (const QString& f : d.entryList({QStringLiteral("*.txt")}, QDir::Files)) d.remove(f);
    }
    Bare b(g_server);
    b.exec("VACUUM ANALYZE " + set.table("Declaracion"));
    b.exec("VACUUM ANALYZE " + set.table("DeclaraTra"));
    return QStringLiteral("%1/%2").arg(1 + n % 12, 2, 10, QChar(u'0')).arg(2030 + n / 12);
  }

  std::vector<Station*> stations() {
    std::vector<Station*> all{&one};
    for (auto& s : ten) all.push_back(s.get());
    return all;
  }

  // Whether the data set holds the month's 50 declarations with all their
  // lines, counted and summed in their headers; why not otherwise.
  std::string holdsMonth(const QString& mmyyyy) {
    const int32_t month = *makeMonth(mmyyyy.left(2).toInt(), mmyyyy.mid(3).toInt());
    Bare b(g_server);
    b.prepare("held",
              "SELECT count(*), coalesce(sum(\"CANT\"), 0), (SELECT count(*) FROM " + set.table("DeclaraTra") +
                  " WHERE \"MES\" = $1) FROM " + set.table("Declaracion") + " WHERE \"MES\" = $1",
              {20});
    const std::string m = std::to_string(month);
    const char* p[] = {m.c_str()};
    PGresult* r = PQexecPrepared(b.c, "held", 1, p, nullptr, nullptr, 0);
    std::string why;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) why = PQerrorMessage(b.c);
    else {
      const long long heads = std::atoll(PQgetvalue(r, 0, 0)), counted = std::atoll(PQgetvalue(r, 0, 1)),
                      lines = std::atoll(PQgetvalue(r, 0, 2));
      const long long want = kOfficeCompanies * kCompanyLines;
      if (heads != kOfficeCompanies || counted != want || lines != want)
        why = std::to_string(heads) + " declarations counting " + std::to_string(counted) + " lines, " +
              std::to_string(lines) + " lines stored";
    }
    PQclear(r);
    return why;
  }
};
Office* office = nullptr;

// The stations' month runs, started at once and waited for; why they
// failed, or empty when each ended with 0. Their error output goes to a
// file each, read only when one failed.
std::string runStations(const std::vector<Office::Station*>& stations, const QString& month) {
  QTemporaryDir logs;
  std::vector<std::unique_ptr<QProcess>> runs;
  for (size_t i = 0; i < stations.size(); ++i) {
    runs.push_back(std::make_unique<QProcess>());
    QProcess& p = *runs.back();
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(logs.filePath(QString::number(i)));
    p.start(QStringLiteral(VANTU_TOOL), {QStringLiteral("--dir"), stations[i]->folder.path(), QStringLiteral("month"),
                                         month, stations[i]->payroll.path()});
  }
  std::string why;
  for (size_t i = 0; i < runs.size(); ++i) {
    QProcess& p = *runs[i];
    const bool ended = p.waitForFinished(1800000);
    if (ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) continue;
    if (!ended) p.kill(), p.waitForFinished();
    if (!why.empty()) continue;
    QFile log(logs.filePath(QString::number(i)));
    const QString err = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.read(4096)).trimmed().section(u'\n', 0, 2)
                                                       : QString();
    why = "station " + std::to_string(i + 1) + (ended ? " exited " + std::to_string(p.exitCode()) : " did not end") +
          (err.isEmpty() ? "" : ": " + err.toStdString());
  }
  return why;
}

void stationsMonth(benchmark::State& state, const std::vector<Office::Station*>& stations) {
  for (auto _ : state) {
    state.PauseTiming();
    const QString month = office->nextMonth();
    state.ResumeTiming();
    std::string why = runStations(stations, month);
    state.PauseTiming();
    if (why.empty()) why = office->holdsMonth(month);
    if (!why.empty()) state.SkipWithError(why.c_str());
    state.ResumeTiming();
  }
}

void BM_TenStationsMonth(benchmark::State& state) {
  std::vector<Office::Station*> ten;
  for (auto& s : office->ten) ten.push_back(s.get());
  stationsMonth(state, ten);
}

void BM_OneStationMonth(benchmark::State& state) { stationsMonth(state, {&office->one}); }

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddLinesBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyDataTo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyDataToBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenStationsMonth)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneStationMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Server server;
  int code = 0;
  {
    vt::bench::RatioReporter reporter;
    Source source;
    src = &source;
    if (reporter.wanted("server.import")) reporter.ratio("server.import", "BM_Import", "BM_ImportBare", 2, 5);
    if (reporter.wanted("server.add_lines")) {
      Payroll p;
      payroll = &p;
      reporter.ratio("server.add_lines", "BM_AddLines", "BM_AddLinesBare", 2, 5);
    }
    if (reporter.wanted("server.copy")) reporter.ratio("server.copy", "BM_Copy", "BM_CopyBare", 2, 5);
    if (reporter.wanted("server.copy_data_to")) {
      Folder f;
      folder = &f;
      reporter.ratio("server.copy_data_to", "BM_CopyDataTo", "BM_CopyDataToBare", 2, 5);
    }
    if (reporter.wanted("server.ten_stations_month")) {
      Office o;
      office = &o;
      reporter.ratio("server.ten_stations_month", "BM_TenStationsMonth", "BM_OneStationMonth", 0.5, 5);
    }
    benchmark::Shutdown();
    code = reporter.exitCode();
  }
  return code;
}
