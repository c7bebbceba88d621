#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "core/ScriptedDesk.h"
#include "data/GeneratedFiles.h"
#include "data/WriterTurn.h"
#include "exchange/MonthRun.h"
#include "exchange/Verifier.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"
#include "tests/support/TurnDesk.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

const QByteArray kHeader = "PAIS;TIPO;DOCUMENTO;DECLARA;CONCEPTO;TIPOREMUNERACION;TIPOAPORTA;JORNALES;HABERES;"
                           "OTROSHABERES;TIPOAPORTACION;TOTALTICKETS\r\n";

// One payroll row and what the fund's rules make of it in May 2014: the
// taxable total counts the meal tickets; type 1 is 5 % for a
// non-permanent worker, type 2 0.5 %, type 3 half a percent on the total
// without tickets and half a percent on the total with them.
struct PayRow {
  std::string document;
  int type = 2;
  double haberes = 0, otros = 0, tickets = 0;
  QByteArray csv() const {
    return QStringLiteral("1;DO;%1;%2;1;1;4;30;%3;%4;%5;%6\r\n")
        .arg(QString::fromStdString(document))
        .arg(type == 1 ? 2 : 1)
        .arg(QString::number(haberes, 'f', 2).replace('.', ','))
        .arg(QString::number(otros, 'f', 2).replace('.', ','))
        .arg(type)
        .arg(QString::number(tickets, 'f', 2).replace('.', ','))
        .toLatin1();
  }
  double total() const { return haberes + otros + tickets; }
  double contribution() const {
    if (type == 1) return total() * 0.05;
    if (type == 2) return total() * 0.005;
    return (total() - tickets) * 0.01 / 2 + total() * 0.01 / 2;
  }
};

std::string bpsOf(int c) { return std::to_string(10000000 + c); }

// `companies` companies with four workers each, every worker complete and
// linked; the first worker of each company works for the next one too.
void seedOffice(Workspace& ws, int companies) {
  Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre}, 2);
  ASSERT_TRUE(tx.ok());
  for (int c = 0; c < companies; ++c) {
    const std::string bps = bpsOf(c), rut = std::to_string(210000000000LL + c);
    const Empresa e = sample::company(bps.c_str(), rut.c_str(), ("Empresa " + std::to_string(c)).c_str());
    ASSERT_TRUE(sample::store(ws, Label::Empresa, e));
    for (int k = 0; k < 4; ++k) {
      const Trabajadores w = sample::worker(1, std::to_string(4000000 + c * 10 + k).c_str());
      ASSERT_TRUE(sample::store(ws, Label::Trabajadores, w));
      ASSERT_TRUE(sample::store(ws, Label::TrabEmpre, sample::link(e, w, sample::date(1, 3, 2010))));
    }
  }
  for (int c = 0; c < companies; ++c) {
    Empresa next;
    next.BPS = bpsOf((c + 1) % companies).c_str();
    next.RUT = std::to_string(210000000000LL + (c + 1) % companies).c_str();
    ASSERT_TRUE(sample::store(ws, Label::TrabEmpre,
                              sample::link(next, sample::worker(1, std::to_string(4000000 + c * 10).c_str()),
                                           sample::date(1, 1, 2012))));
  }
  ASSERT_TRUE(tx.commit());
}

// The rows of company c: its four workers and the first worker of c - 1.
std::vector<PayRow> rowsOf(int c, int companies) {
  std::vector<PayRow> rows;
  for (int k = 0; k < 5; ++k) {
    PayRow r;
    const int owner = k < 4 ? c : (c + companies - 1) % companies;
    r.document = std::to_string(4000000 + owner * 10 + (k < 4 ? k : 0));
    r.type = 1 + (c + k) % 3;
    r.haberes = 1000 + 17 * c + 3.25 * k;
    r.otros = 10.0 * (k % 2);
    r.tickets = k % 2 ? 0 : 120.5;
    rows.push_back(r);
  }
  return rows;
}

QByteArray csvOf(const std::vector<PayRow>& rows) {
  QByteArray out = kHeader;
  for (const PayRow& r : rows) out += r.csv();
  return out;
}

double amountAt(const std::string& line, int from, int to) {
  return QString::fromStdString(line.substr(size_t(from - 1), size_t(to - from + 1))).remove(',').trimmed().toDouble();
}

}  // namespace

// An office's month from files alone: the code tables loaded, then fifty
// payroll files made into fifty declarations and their files, each file
// passing the fund's checks, each line's amounts those of the rules, and
// the table's totals those of the files.
TEST(Month, fiftyCompaniesFromTheirPayrollFiles) {
  test::TestFolder t;
  write(t.file("paises.csv"), "code;name\r\n1;Uruguay\r\n2;Argentina\r\n");
  write(t.file("categorias.csv"), "code;name\r\n3;Chofer\r\n");
  write(t.file("causas.csv"), "code;name\r\n2;Renuncia\r\n");
  ASSERT_EQ(0, runTool(t.path(), {"load-codes", "Paises", "paises.csv"}).exitCode);
  ASSERT_EQ(0, runTool(t.path(), {"load-codes", "Categorias", "categorias.csv"}).exitCode);
  ASSERT_EQ(0, runTool(t.path(), {"load-codes", "CausalBaja", "causas.csv"}).exitCode);
  constexpr int kCompanies = 50;
  // The office's companies and workers, the first worker of each company
  // working for the next one too (a second row of that worker).
  QByteArray companies = "BPS;RUT;NOMBRE;DIRECCION;DEPARTAMENTO;TELEFONO\r\n";
  QByteArray workers = "PAIS;TIPO;DOCUMENTO;APELLIDO1;APELLIDO2;NOMBRE1;FECHANAC;SEXO;NACIONALIDAD;DOMICILIO;"
                       "DEPARTAMENTO;TELEFONO;BPS;INGRESO\r\n";
  for (int c = 0; c < kCompanies; ++c) {
    companies += QStringLiteral("%1;%2;Empresa %3;Calle %3;Montevideo;2900%3\r\n")
                     .arg(QString::fromStdString(bpsOf(c)))
                     .arg(210000000000LL + c)
                     .arg(c)
                     .toUtf8();
    for (int k = 0; k < 4; ++k) {
      QByteArray row = QStringLiteral("1;DO;%1;Rodríguez;Gómez;Juan;07/03/1975;1;1;Bvar. Artigas %2;canelones;099%2;")
                           .arg(4000000 + c * 10 + k)
                           .arg(c * 10 + k)
                           .toUtf8();
      workers += row + QByteArray(bpsOf(c).c_str()) + ";2010-03-01\r\n";
      if (k == 0) workers += row + QByteArray(bpsOf((c + 1) % kCompanies).c_str()) + ";01/01/2012\r\n";
    }
  }
  write(t.file("empresas.csv"), companies);
  write(t.file("trabajadores.csv"), workers);
  ASSERT_EQ(0, runTool(t.path(), {"load-companies", "empresas.csv"}).exitCode);
  const ToolRun loaded = runTool(t.path(), {"load-workers", "trabajadores.csv"});
  ASSERT_EQ(0, loaded.exitCode) << loaded.out.toStdString();
  ASSERT_TRUE(QDir(t.path()).mkdir("planillas"));
  std::map<std::string, PayRow> expected;  // by BPS and document
  for (int c = 0; c < kCompanies; ++c) {
    const std::vector<PayRow> rows = rowsOf(c, kCompanies);
    for (const PayRow& r : rows) expected[bpsOf(c) + "/" + r.document] = r;
    write(t.file("planillas/" + QString::fromStdString(bpsOf(c)) + ".csv"), csvOf(rows));
  }

  const ToolRun r = runTool(t.path(), {"month", "05/2014", "planillas", "--report", "informe.csv"});
  ASSERT_EQ(0, r.exitCode) << r.out.toStdString();

  int64_t cents[2] = {0, 0};
  for (int c = 0; c < kCompanies; ++c) {
    const QString file = t.file(QString::fromStdString(bpsOf(c)) + "-052014.txt");
    ScriptedDesk desk;
    EXPECT_EQ(0, exchange::verifyFile(desk, file).errors) << file.toStdString() << desk.lines().join("\n").toStdString();
    int tipo4 = 0;
    for (const std::string& line : sample::fileLines(file)) {
      if (line[0] == '2') {
        cents[0] += std::llround(amountAt(line, 72, 86) * 100);
        cents[1] += std::llround(amountAt(line, 87, 101) * 100);
      }
      if (line[0] != '4') continue;
      ++tipo4;
      const std::string doc = QString::fromStdString(line.substr(6, 16)).trimmed().toStdString();
      const auto it = expected.find(bpsOf(c) + "/" + doc);
      ASSERT_NE(expected.end(), it) << doc;
      // Rounded to cents as the file writes them.
      EXPECT_NEAR(it->second.total(), amountAt(line, 186, 195), 0.0051) << doc;
      EXPECT_NEAR(it->second.contribution(), amountAt(line, 196, 205), 0.0051) << doc;
    }
    EXPECT_EQ(5, tipo4);
  }

  // The table: a row per declaration, generated, then the totals.
  const QStringList lines = r.lines();
  EXPECT_EQ(kCompanies, lines.filter(QRegularExpression("  Generado: \\d+-052014\\.txt$")).size()) << r.out.toStdString();
  const QStringList total = lines.filter(QRegularExpression("^Total "));
  ASSERT_EQ(1, total.size());
  const QStringList cells = total[0].split(' ', Qt::SkipEmptyParts);
  ASSERT_EQ(4, cells.size()) << total[0].toStdString();
  EXPECT_EQ(QString::number(kCompanies * 5), cells[1]);
  EXPECT_EQ(cents[0], std::llround(QString(cells[2]).remove(',').toDouble() * 100));
  EXPECT_EQ(cents[1], std::llround(QString(cells[3]).remove(',').toDouble() * 100));
  QFile report(t.file("informe.csv"));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QStringList csv = QString::fromUtf8(report.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(1 + kCompanies + 1, csv.size());
  EXPECT_EQ("BPS;Contrata;Empresa;Planilla;Líneas;Imponible;Aporte;Resultado;Detalle", csv[0]);
  EXPECT_TRUE(csv[1].startsWith("10000000;;Empresa 0;10000000.csv;5;")) << csv[1].toStdString();
  EXPECT_TRUE(csv[1].endsWith(";Generado;10000000-052014.txt")) << csv[1].toStdString();
}

// Each declaration on its own: a bad file, workers lacking data, a BPS two
// companies share and two files whose declarations write the same file are
// each reported in their row while the others are generated; the companies
// of the month before without a file and the files naming no company are
// listed; checking first stores nothing.
TEST(Month, eachDeclarationOnItsOwn) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    seedOffice(*ws, 6);
    Transaction tx(*ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion}, 2);
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, sample::company("10000004", "219999999999", "Otra del BPS")));
    // Three workers of company 3 lack data: a telephone, a link, an address.
    for (const char* doc : {"4000031", "4000033"}) {
      ws->rec<Label::Trabajadores>() = sample::worker(1, doc);
      ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
      if (doc[6] == '1') ws->rec<Label::Trabajadores>().TELEFONO = "";
      else ws->rec<Label::Trabajadores>().DOMICILIO = "";
      ASSERT_TRUE(ws->put(Label::Trabajadores));
    }
    TrabEmpre link = sample::link(sample::company("10000003", "210000000003", ""), sample::worker(1, "4000032"), 0);
    ws->rec<Label::TrabEmpre>() = link;
    ASSERT_TRUE(ws->fetch(Label::TrabEmpre, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS));
    ASSERT_TRUE(ws->erase(Label::TrabEmpre));
    // April: companies 0, 1, 3 and 5, and 0 under contract for 2.
    for (int c : {0, 1, 3, 5}) {
      Empresa e;
      e.BPS = bpsOf(c).c_str();
      e.RUT = std::to_string(210000000000LL + c).c_str();
      ASSERT_TRUE(sample::store(*ws, Label::Declaracion, sample::header(e, sample::month(4, 2014))));
    }
    Declaracion sub = sample::header(sample::company("10000000", "210000000000", ""), sample::month(4, 2014));
    sub.CONTRATISTA = 1;
    sub.BPSSUB = "10000002";
    sub.RUTSUB = "210000000002";
    ASSERT_TRUE(sample::store(*ws, Label::Declaracion, sub));
    ASSERT_TRUE(tx.commit());
  }
  ASSERT_TRUE(QDir(t.path()).mkdir("planillas"));
  auto file = [&](const QString& name, const QByteArray& bytes) { write(t.file("planillas/" + name), bytes); };
  file("10000000.csv", csvOf(rowsOf(0, 6)));
  QByteArray bad = csvOf(rowsOf(1, 6));
  bad += "1;DO;777;1;1;1;4;30;100;0;2;0\r\n";  // line 7: no such worker
  file("10000001.csv", bad);
  file("10000002.csv", csvOf(rowsOf(2, 6)));
  file("10000002-10000001.csv", csvOf({rowsOf(2, 6)[0]}));  // its file is 10000002-052014.txt too
  file("10000003.csv", csvOf(rowsOf(3, 6)));
  file("10000004.csv", csvOf(rowsOf(4, 6)));
  file("99999.csv", csvOf(rowsOf(4, 6)));
  file("notas.txt", "nada");

  auto ws = t.workspace();
  ScriptedDesk desk;
  Workspace month(t.path(), desk);
  exchange::MonthRequest request{sample::month(5, 2014), t.file("planillas"), true};
  const std::vector<std::string> headersBefore = sample::records(*ws, Label::Declaracion);
  const exchange::MonthResult checked = exchange::runMonth(month, request);
  EXPECT_EQ(headersBefore, sample::records(*ws, Label::Declaracion));
  EXPECT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());
  EXPECT_TRUE(QDir(t.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
  EXPECT_FALSE(checked.allGenerated());
  auto noted = [&] {
    std::vector<Generados> rows;
    EXPECT_TRUE(generatedRows(*ws, sample::month(5, 2014), {}, rows).ok());
    std::vector<std::string> out;
    for (const Generados& g : rows) out.push_back(g.BPS.str() + "/" + g.BPSSUB.str() + " " + std::to_string(g.RESULTADO));
    return out;
  };
  EXPECT_TRUE(noted().empty());

  request.check = false;
  const exchange::MonthResult r = exchange::runMonth(month, request);
  using O = exchange::MonthRow::Outcome;
  struct Expect {
    const char* file;
    O checked, generated;
    const char* detail;  // of the run that stores
    int lines;
  };
  const Expect expect[] = {
      {"10000000.csv", O::Checked, O::Generated, "10000000-052014.txt", 5},
      {"10000001.csv", O::NotStored, O::NotStored, "Línea 7: no existe el trabajador 1 DO 777", 0},
      {"10000002-10000001.csv", O::Checked, O::Generated, "10000002-052014.txt", 1},
      {"10000002.csv", O::NotGenerated, O::NotGenerated,
       "su archivo 10000002-052014.txt es el de la planilla 10000002-10000001.csv: no se genera", 5},
      {"10000003.csv", O::CheckedWithErrors, O::GeneratedWithErrors, "faltan datos de 3 trabajadores", 5},
      {"10000004.csv", O::NotStored, O::NotStored,
       "el BPS de la empresa 10000004 es de 2 empresas (RUT 210000000004, 219999999999): no se sabe cuál declara", 0},
  };
  ASSERT_EQ(std::size(expect), r.rows.size());
  ASSERT_EQ(std::size(expect), checked.rows.size());
  for (size_t i = 0; i < std::size(expect); ++i) {
    SCOPED_TRACE(expect[i].file);
    EXPECT_EQ(expect[i].file, r.rows[i].file);
    EXPECT_EQ(expect[i].checked, checked.rows[i].outcome) << checked.rows[i].detail.toStdString();
    EXPECT_EQ(expect[i].generated, r.rows[i].outcome);
    EXPECT_EQ(QString::fromUtf8(expect[i].detail), r.rows[i].detail);
    EXPECT_EQ(expect[i].lines, r.rows[i].lines);
  }
  // A row in the register for each file written, with its outcome; none
  // for a declaration not stored or not generated.
  EXPECT_EQ((std::vector<std::string>{"10000000/ 1", "10000002/10000001 1", "10000003/ 2"}), noted());
  EXPECT_EQ("10000002", r.rows[2].bps);
  EXPECT_EQ("10000001", r.rows[2].bpssub);
  EXPECT_EQ("Empresa 0", r.rows[0].name);
  EXPECT_EQ(checked.rows[0].taxable, r.rows[0].taxable);
  // The company of the bad file keeps nothing of it.
  EXPECT_FALSE(r.allGenerated());
  ASSERT_EQ(2u, r.withoutFile.size());
  EXPECT_EQ("10000000", r.withoutFile[0].bps);
  EXPECT_EQ("10000002", r.withoutFile[0].bpssub);
  EXPECT_EQ("10000005", r.withoutFile[1].bps);
  EXPECT_EQ("Empresa 5", r.withoutFile[1].name);
  ASSERT_EQ(2u, r.ignored.size());
  EXPECT_EQ("99999.csv", r.ignored[0].file);
  EXPECT_EQ("99999 no es el BPS de una empresa registrada", r.ignored[0].detail);
  EXPECT_EQ("notas.txt", r.ignored[1].file);
  EXPECT_TRUE(QFile::exists(t.file("10000000-052014.txt")));
  EXPECT_EQ(0, QFileInfo(t.file("10000003-052014.txt")).size());

  // The command: the same table, exit 1, the bad row under its file.
  const ToolRun run = runTool(t.path(), {"month", "05/2014", "planillas"});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_TRUE(run.lines().contains("10000001.csv\tNo se agregó ninguna línea|Línea 7: no existe el trabajador 1 DO 777"))
      << run.out.toStdString();
  EXPECT_TRUE(run.lines().contains(QRegularExpression("^10000001 +Empresa 1 +0 +0\\.00 +0\\.00  No guardado: Línea 7: no "
                                                      "existe el trabajador 1 DO 777$")))
      << run.out.toStdString();
  EXPECT_TRUE(run.lines().contains(QRegularExpression("^ +ignorado: notas\\.txt \\(no es una planilla \\.csv\\)$")))
      << run.out.toStdString();
  EXPECT_EQ(2, runTool(t.path(), {"month", "13/2014", "planillas"}).exitCode);
  EXPECT_EQ(2, runTool(t.path(), {"month", "05/2014"}).exitCode);
}

// A file generated that the register cannot note is not a declaration done:
// its row says so and the run is not all generated, the file stays.
TEST(Month, aFileTheRegisterCannotNoteIsToldOnItsRow) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    seedOffice(*ws, 2);
  }
  ASSERT_TRUE(QDir(t.path()).mkdir("planillas"));
  write(t.file("planillas/10000000.csv"), csvOf(rowsOf(0, 2)));
  write(t.file("Generados.tps"), QByteArray(4096, 'x'));  // not a data file
  ScriptedDesk desk;
  Workspace ws(t.path(), desk);
  const exchange::MonthResult r = exchange::runMonth(ws, {sample::month(5, 2014), t.file("planillas"), false});
  ASSERT_EQ(1u, r.rows.size());
  EXPECT_EQ(exchange::MonthRow::Outcome::Generated, r.rows[0].outcome);
  EXPECT_FALSE(r.rows[0].recorded);
  EXPECT_EQ("10000000-052014.txt (no anotado en el registro de archivos generados)", r.rows[0].detail);
  EXPECT_FALSE(r.allGenerated());
  EXPECT_FALSE(sample::fileLines(t.file("10000000-052014.txt")).empty());
}

VT_ON_BOTH_ENGINES(MonthTurn);

// A month that meets another station's save says that it waits, on the
// run's own desk (not gathered into a row), and goes on once the save is
// done; a wait the user stops ends the run there, nothing stored.
TEST_P(MonthTurn, waitsForAnotherStationsSaveSayingSo) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "waited");
    test::TestFolder t(GetParam());
    {
      auto ws = t.workspace();
      seedOffice(*ws, 2);
      // Every file the month opens is there: only the save is waited for.
      for (int l = 0; l < kLabelCount; ++l) ASSERT_TRUE(ws->open(Label(l)));
    }
    ASSERT_TRUE(QDir(t.path()).mkdir("planillas"));
    for (int c = 0; c < 2; ++c) write(t.file(QStringLiteral("planillas/%1.csv").arg(bpsOf(c).c_str())), csvOf(rowsOf(c, 2)));
    auto other = t.workspace(QStringLiteral("Other"));
    auto hold = std::make_unique<Transaction>(*other, std::initializer_list<Label>{Label::Declaracion}, 1);
    ASSERT_TRUE(hold->ok());
    test::TurnDesk desk;
    if (stopped) desk.cancelAtPoll = 0;
    Workspace ws(t.path(), desk);
    // The other station lets go once the month waits for it.
    std::thread release([&] {
      EXPECT_TRUE(desk.waitsWithin(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      hold.reset();
    });
    const exchange::MonthResult r = exchange::runMonth(ws, {sample::month(5, 2014), t.file("planillas"), false});
    release.join();
    EXPECT_TRUE(desk.progressTexts.join(u'\n').contains(waitingText())) << desk.progressTexts.join(u'\n').toStdString();
    if (stopped) {
      EXPECT_TRUE(r.cancelled);
      ASSERT_EQ(1u, r.rows.size());
      EXPECT_EQ(exchange::MonthRow::Outcome::Cancelled, r.rows[0].outcome);
      int64_t lines = -1;
      EXPECT_TRUE(ws.count(Label::DeclaraTra, lines));
      EXPECT_EQ(0, lines);
    } else {
      EXPECT_TRUE(r.allGenerated());
      EXPECT_EQ(2u, r.rows.size());
    }
  }
}
