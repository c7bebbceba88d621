/*
 * Feeds CSV files to loadWorkers and loadCompanies and compares the result they return, and the
 * records then in the tables, with what is expected. Each test has its own TestFolder, which
 * supplies both the workspace and the paths of the CSV files; seed stores the starting records
 * where a test needs them. A load is judged twice: by its outcome, problems or counts, and by
 * records, which reads a table back in key order. The refused loads must leave the tables as they
 * were, while the accepted ones must change nothing beyond the columns their file has.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/Dates.h"
#include "exchange/LoadCompanies.h"
#include "exchange/LoadWorkers.h"
#include "tests/support/CodeRecords.h"
#include "tests/support/Companies.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

// Static, as MonthTest.cpp defines the same function and the two would otherwise clash at link
// time. It stands outside the unnamed namespace because googletest finds a PrintTo through the
// namespace of its argument's type, here the global one.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
[[maybe_unused]] static void PrintTo(const QStringList& l, std::ostream* os) {
  for (const QString& s : l) *os << "\n  " << s.toStdString();
}

namespace {

// Replaces any file of that name. The QFile closes on return, so the bytes are on disk before a
// loader opens the file. A failed open ends only this function, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every record of a file, in the order of its first key.
template <class R>
std::vector<R> records(Workspace& ws, Label l) {
  std::vector<R> out;
  auto c = ws.cursor(l, KeyNo{0});
  std::vector<Row> rows;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
  // vector cannot do. One call reads the table, so 100000 is also the most records a caller can
  // see.
  EXPECT_TRUE(c->forward(nullptr, 100000, rows));
  for (const Row& r : rows) {
    R rec;
    // Copies the raw bytes into a typed record, so R must be the record type of table l and
    // trivially copyable; a mismatched pair would compile and give nonsense.
    std::memcpy(&rec, r.record.data(), sizeof rec);
    out.push_back(rec);
  }
  return out;
}

// Country 1, the companies 100 and, twice, 200, and one stored worker.
void seed(Workspace& ws) {
  // A worker's PAIS must exist in Paises: 1 passes in the files below and 9 is refused. The
  // wrapper is needed because a fatal failure inside addCodes returns only from addCodes; callers
  // wrap seed for the same reason.
  ASSERT_NO_FATAL_FAILURE(test::addCodes(ws, Label::Paises, {{1, "Uruguay"}}));
  test::addCompanies(ws, {{"100", "210000000012", "Acme"},
                          {"200", "220000000012", "Beta"},
                          {"200", "230000000012", "Beta Dos"}});
  Trabajadores& w = ws.rec<Label::Trabajadores>();
  // The workspace keeps one current record per table, and add stores it whole, so values left from
  // earlier use are cleared first.
  w = Trabajadores{};
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = "999";
  w.APELLIDO1 = "Previo";
  ASSERT_TRUE(ws.add(Label::Trabajadores));
}

// One refused file and the exact texts expected, in the order the loader lists them. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct BadFile {
  const char* name;
  bool workers;  // load-workers, else load-companies
  QByteArray file;
  QStringList problems;
};

[[maybe_unused]] void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class LoadersBadFile : public testing::TestWithParam<BadFile> {};

// Every problem is listed with its line and nothing is stored.
TEST_P(LoadersBadFile, isRefusedWithEveryProblemAndStoresNothing) {
  const BadFile& c = GetParam();
  test::TestFolder t;
  auto ws = t.workspace();
  ASSERT_NO_FATAL_FAILURE(seed(*ws));
  const auto companiesBefore = records<Empresa>(*ws, Label::Empresa);
  writeFile(t.file("malo.csv"), c.file);
  LoadResult r;
  // Both results are assigned to a LoadResult, so the checks below can use only what the two
  // loaders have in common.
  if (c.workers) r = loadWorkers(*ws, t.file("malo.csv"));
  else r = loadCompanies(*ws, t.file("malo.csv"));
  EXPECT_EQ(LoadResult::Outcome::BadRows, r.outcome) << r.reason.toStdString();
  EXPECT_EQ(c.problems, r.problems.texts());
  EXPECT_EQ(c.problems.size(), r.problems.count());
  EXPECT_EQ(companiesBefore.size(), records<Empresa>(*ws, Label::Empresa).size());
  // The one worker is the seeded 999; seed stores no link, hence zero below.
  EXPECT_EQ(1u, records<Trabajadores>(*ws, Label::Trabajadores).size());
  EXPECT_EQ(0u, records<TrabEmpre>(*ws, Label::TrabEmpre).size());
  EXPECT_TRUE(t.desk.messages.empty());  // the caller tells the outcome
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadersBadFile,
    testing::Values(
        BadFile{"companiesHeader", false, "BPS;RUT;Ciudad\n300;1;Salto\n",
                {"Línea 1: la columna \"Ciudad\" no es un campo de la empresa", "Línea 1: falta la columna NOMBRE"}},
        BadFile{"companiesRows", false,
                "bps;rut;nombre;telefono\n"
                "300;1;;\n"
                "\"12/34\";1;X;\n" +
                    QByteArray("301;1;") + QByteArray(41, 'N') + ";\n" +
                    "302;1;Y;0991234567890123\n"
                    "303;1;Z;\n"
                    "303;1;Z2;\n"
                    "304;1;\xC3\x91" "and\xC3\xBA \xE2\x82\xAC;\n"
                    "305;1;\xE5\x90\x8D;\n",
                {"Línea 2: NOMBRE: falta el valor",
                 "Línea 3: BPS: \"12/34\" no sirve como nombre del archivo de sus declaraciones",
                 "Línea 4: NOMBRE: \"" + QString(40, u'N') + QChar(0x2026) + "\" tiene 41 caracteres y caben 40",
                 "Línea 5: TELEFONO: \"0991234567890123\" tiene 16 caracteres y caben 15",
                 "Línea 7: la empresa 303 1 ya está en la línea 6",
                 QStringLiteral(u"Línea 9: NOMBRE: \"名\" tiene un carácter que no se puede guardar: \"名\"")}},
        BadFile{"workersHeader", true, "PAIS;TIPO;DOCUMENTO;APELLIDO1;Edad\n1;DO;1;A;30\n",
                {"Línea 1: la columna \"Edad\" no es un campo del trabajador ni de su vínculo con una empresa",
                 "Línea 1: falta la columna NOMBRE1"}},
        BadFile{"workersRows", true,
                "pais;tipo;documento;apellido1;nombre1;fechanac;departamento;bps;rut\n"
                "1;DO;111;Perez;Juan;31/02/1980;;;\n"
                "9;DO;112;Perez;Juan;;;;\n"
                "1;DO;113;Perez;Juan;;Buenos Aires;;\n"
                "1;DO;114;Perez;Juan;;;999;\n"
                "1;DO;115;Perez;Juan;;;100;\n"
                "1;do;115;Perez;Pedro;;Rocha;;\n" +
                    QByteArray("1;DO;116;") + QByteArray(31, 'A') + ";Ana;;;;\n" +
                    "1;DO;117;Ruiz;Ana;;;200;\n"
                    "1;DO;115;Perez;Juan;;;100;\n"
                    "1;XX;118;Ruiz;Ana;;;;\n"
                    "1;DO;119;Ruiz;Ana;;;200;220000000012\n"
                    "1;DO;120;Ruiz;Ana;;;200;999\n"
                    "1;DO;121;Ruiz;Ana;;;;999\n",
                {"Línea 2: FECHANAC: \"31/02/1980\" no es una fecha (dd/mm/aaaa o aaaa-mm-dd)",
                 "Línea 3: PAIS: 9 no está en Paises",
                 "Línea 4: DEPARTAMENTO: \"Buenos Aires\" no es un departamento de la lista",
                 "Línea 5: BPS: no existe ninguna empresa con BPS \"999\"",
                 "Línea 7: los datos del trabajador 1 DO 115 no coinciden con los de la línea 6: NOMBRE1, DEPARTAMENTO",
                 "Línea 8: APELLIDO1: \"" + QString(31, u'A') + "\" tiene 31 caracteres y caben 30",
                 "Línea 9: BPS: hay 2 empresas con BPS \"200\": indique el RUT",
                 "Línea 10: el trabajador 1 DO 115 ya está vinculado a la empresa 100 en la línea 6",
                 "Línea 11: TIPO: \"XX\" no es un tipo de documento (DO o PA)",
                 "Línea 13: no existe la empresa con BPS \"200\" y RUT \"999\"",
                 "Línea 14: BPS: falta el valor: la línea tiene RUT o INGRESO"}},
        BadFile{"noRows", true, "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1\n;;;;\n\n",
                {"Línea 1: el archivo no tiene líneas"}}),
    [](const testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// A stored record takes the file's values for the file's columns only, and
// keeps its key as stored; a link takes the company the BPS and RUT name.
TEST(Loaders, aStoredRecordTakesOnlyTheColumnsOfTheFile) {
  test::TestFolder t;
  auto ws = t.workspace();
  ASSERT_NO_FATAL_FAILURE(seed(*ws));
  // Two rows for one worker give one worker and two links. BPS 100 needs no RUT, having a single
  // company; 200 has two, so the RUT decides. The dates use both accepted formats.
  writeFile(t.file("todo.csv"),
            "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1;TELEFONO;DOMICILIO;BPS;RUT;INGRESO\n"
            "1;DO;abc1;Perez;Juan;099111;Calle 1;100;;01/03/2010\n"
            "1;DO;abc1;Perez;Juan;099111;Calle 1;200;230000000012;2011-04-02\n");
  ASSERT_TRUE(loadWorkers(*ws, t.file("todo.csv")).ok());
  // Without TELEFONO, DOMICILIO and INGRESO, in other letters, naming 200
  // by its other RUT.
  writeFile(t.file("parte.csv"),
            "pais,tipo,documento,apellido1,nombre1,bps,rut\n"
            "1,do,ABC1,Pérez,Juan,200,220000000012\n");
  const LoadWorkersResult r = loadWorkers(*ws, t.file("parte.csv"));
  ASSERT_TRUE(r.ok()) << r.problems.texts().join(u'\n').toStdString() << r.reason.toStdString();
  EXPECT_EQ(1, r.workers.changed);
  // The link to BPS 200 is found by worker and BPS, so the other RUT changes it instead of adding
  // a third link.
  EXPECT_EQ(1, r.links.changed);
  const auto workers = records<Trabajadores>(*ws, Label::Trabajadores);
  // The seeded 999 sorts before abc1, so the loaded worker is at index 1.
  ASSERT_EQ(2u, workers.size());
  EXPECT_EQ("abc1", workers[1].DOCUMENTO.str());
  EXPECT_EQ(QStringLiteral(u"Pérez"), workers[1].APELLIDO1.toQString());
  EXPECT_EQ("099111", workers[1].TELEFONO.str());
  EXPECT_EQ("Calle 1", workers[1].DOMICILIO.str());
  const auto links = records<TrabEmpre>(*ws, Label::TrabEmpre);
  ASSERT_EQ(2u, links.size());
  EXPECT_EQ("100", links[0].BPS.str());
  EXPECT_EQ(*makeDate(1, 3, 2010), links[0].INGRESO);
  EXPECT_EQ("220000000012", links[1].RUT.str());
  EXPECT_EQ(*makeDate(2, 4, 2011), links[1].INGRESO);  // kept: the file has no INGRESO
  EXPECT_EQ("abc1", links[1].DOCUMENTO.str());

  // A company likewise keeps what the file does not name.
  ws->clear(Label::Empresa);
  ws->rec<Label::Empresa>().BPS = "100";
  ws->rec<Label::Empresa>().RUT = "210000000012";
  // Fetch finds company 100 by the BPS and RUT just set and fills the current record, so the put
  // below alters PIN and keeps the other fields.
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  ws->rec<Label::Empresa>().PIN = "4321";
  ASSERT_TRUE(ws->put(Label::Empresa));
  writeFile(t.file("empresas.csv"), "NOMBRE;BPS;RUT;EMAIL\nAcme SA;100;210000000012;a@b.uy\nNueva;400;1;\n");
  const LoadCompaniesResult c2 = loadCompanies(*ws, t.file("empresas.csv"));
  ASSERT_TRUE(c2.ok()) << c2.problems.texts().join(u'\n').toStdString();
  // Company 100 is changed and 400 added, which makes four with the three seeded.
  EXPECT_EQ("Empresas: 1 agregadas, 1 cambiadas, 0 sin cambios", companiesSummary(c2));
  const auto companies = records<Empresa>(*ws, Label::Empresa);
  ASSERT_EQ(4u, companies.size());
  EXPECT_EQ("Acme SA", companies[0].NOMBRE.str());
  EXPECT_EQ("a@b.uy", companies[0].EMAIL.str());
  EXPECT_EQ("4321", companies[0].PIN.str());
  EXPECT_EQ("Calle 1", companies[0].DIRECCION.str());
}

// Another writer holding the folder: nothing is stored, and it says so.
TEST(Loaders, aLockedFolderStoresNothing) {
  test::TestFolder t;
  auto ws = t.workspace();
  ASSERT_NO_FATAL_FAILURE(seed(*ws));
  writeFile(t.file("w.csv"), "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1;BPS\n1;DO;5;A;B;100\n");
  auto holder = t.workspace();
  // Holding just the links table is enough to stop the load, though the file also brings a new
  // worker.
  ASSERT_TRUE(holder->lock(Label::TrabEmpre, 1));
  const LoadWorkersResult r = loadWorkers(*ws, t.file("w.csv"));
  EXPECT_EQ(LoadResult::Outcome::Failed, r.outcome);
  EXPECT_TRUE(r.reason.startsWith(QStringLiteral("no se pudo iniciar la transacción"))) << r.reason.toStdString();
  holder->unlock(Label::TrabEmpre);
  EXPECT_EQ(1u, records<Trabajadores>(*ws, Label::Trabajadores).size());
  // The same file and workspace succeed once the lock is gone, so the failure came from the lock
  // and the failed attempt left nothing open.
  EXPECT_TRUE(loadWorkers(*ws, t.file("w.csv")).ok());
}

// A file past a loader's limit is refused at the first row too many.
TEST(Loaders, aFilePastTheLimitIsRefusedAtItsFirstRowTooMany) {
  test::TestFolder t;
  auto ws = t.workspace();
  QByteArray file = "BPS;RUT;NOMBRE\n";
  // The <= writes one row more than the limit, each with its own BPS so that no duplicate is
  // reported instead.
  for (int i = 0; i <= kMaxCompanyRows; ++i) file += QByteArray::number(1000 + i) + ";1;E\n";
  writeFile(t.file("e.csv"), file);
  const LoadCompaniesResult r = loadCompanies(*ws, t.file("e.csv"));
  EXPECT_EQ(LoadResult::Outcome::BadRows, r.outcome);
  EXPECT_EQ(QStringList{QStringLiteral("Línea %1: un archivo tiene a lo sumo %2 empresas")
                            .arg(kMaxCompanyRows + 2)
                            .arg(kMaxCompanyRows)},
            r.problems.texts());
  // The rows within the limit are not stored either.
  EXPECT_EQ(0u, records<Empresa>(*ws, Label::Empresa).size());
}

}  // namespace
