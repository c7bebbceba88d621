/*
 * Runs importFile end to end: a sample declaration is turned into text by the generator, in some
 * tests its lines are edited, and the result is imported into another folder whose records are
 * then read back. Generator and importer are thus held against one another, so a column moved on
 * one side shows up here. Some tests store records beforehand to see which fields an import keeps
 * and which it overwrites; others check what a refusal leaves behind. The edits go by fixed line
 * index and column, so they depend on the layout of the generated file.
 */
#include <gtest/gtest.h>

#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

namespace {

// Generates the file of `s` in a folder of its own and returns its lines.
std::vector<std::string> fileOf(const sample::Declaration& s, const std::vector<Empresa>& others = {}) {
  // This folder takes no engine argument, so the input is produced the same way whichever engine
  // the calling test runs on. It goes away on return, which is why the lines are handed back as
  // strings and not as a path.
  test::TestFolder t;
  auto ws = t.workspace();
  // The contract test passes its contracting company here; it has to be stored before the
  // generation for its name to reach the file.
  for (const Empresa& e : others) EXPECT_TRUE(sample::store(*ws, Label::Empresa, e));
  EXPECT_TRUE(sample::storeDeclaration(*ws, s));
  EXPECT_TRUE(sample::load(*ws, s.head));
  // The reply must be queued before the call, because the generator puts its question to the desk
  // while it runs.
  t.desk.answer(Yes);
  const GenerateResult g = generateDeclaration(*ws, false);
  EXPECT_EQ(GenerateResult::Outcome::Generated, g.outcome);
  return sample::fileLines(g.path);
}

// Reads back the records of one label as typed structs. The bytes are copied straight over the
// struct, so its memory layout must be the record layout and no record may be shorter than the
// struct.
template <Label L>
std::vector<typename RecordOf<L>::type> all(Workspace& ws) {
  std::vector<typename RecordOf<L>::type> out;
  for (const std::string& r : sample::records(ws, L)) {
    typename RecordOf<L>::type x;
    std::memcpy(reinterpret_cast<char*>(&x), r.data(), sizeof x);
    out.push_back(x);
  }
  return out;
}

// Comparing raw bytes covers every field at once, including unused space at the end of a text
// field, so two records whose texts merely read alike can still differ.
template <class R>
std::string bytes(const R& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

// These suites run on both engines.
VT_ON_BOTH_ENGINES(Importer);

TEST_P(Importer, storesAThreeLineDeclarationIntoEmptyFiles) {
  sample::Declaration s = sample::simple(3);
  sample::recount(s);
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), fileOf(s));
  auto ws = t.workspace();
  const ImportResult r = importFile(*ws, t.file("in.txt"));
  EXPECT_EQ(ImportResult::Outcome::Completed, r.outcome);
  // Comparing the whole list also shows that no warning came before the completion message.
  EXPECT_EQ(QStringList{" / Importacion Completada"}, t.desk.lines());
  EXPECT_EQ(Icon::None, t.desk.messages.back().icon);

  const auto companies = all<Label::Empresa>(*ws);
  ASSERT_EQ(1u, companies.size());
  EXPECT_EQ(bytes(s.empresa), bytes(companies[0]));
  const auto workers = all<Label::Trabajadores>(*ws);
  ASSERT_EQ(3u, workers.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bytes(s.workers[i]), bytes(workers[i]));
  const auto links = all<Label::TrabEmpre>(*ws);
  ASSERT_EQ(3u, links.size());
  EXPECT_EQ(bytes(s.links[1]), bytes(links[1]));
  const auto heads = all<Label::Declaracion>(*ws);
  ASSERT_EQ(1u, heads.size());
  EXPECT_EQ(3, heads[0].CANT);
  EXPECT_EQ(bytes(s.head), bytes(heads[0]));
  const auto lines = all<Label::DeclaraTra>(*ws);
  ASSERT_EQ(3u, lines.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bytes(s.lines[i]), bytes(lines[i]));
}

TEST_P(Importer, aFailedCheckStoresNothing) {
  sample::Declaration s = sample::simple(3);
  sample::recount(s);
  std::vector<std::string> lines = fileOf(s);
  // The third line is the total, with the worker count right-aligned in columns 67 to 70, counted
  // from 0. Writing 4 over a file of three workers breaks the check, and both numbers come back in
  // the AVISO message.
  lines[2].replace(67, 4, "   4");
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), lines);
  auto ws = t.workspace();
  EXPECT_EQ(ImportResult::Outcome::ChecksFailed, importFile(*ws, t.file("in.txt")).outcome);
  EXPECT_EQ((QStringList{"ATENCION / La cantidad de trabajadores declarados difiere del Total",
                         "AVISO / En el Total:4 - Cantidad de Trabajadores:3"}),
            t.desk.lines());
  for (Label l : {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra})
    EXPECT_TRUE(sample::records(*ws, l).empty());
}

TEST_P(Importer, aStoredCompanyKeepsItsAddressButTakesEmailAndPin) {
  sample::Declaration s = sample::simple(1);
  sample::recount(s);
  // Set after recount but before fileOf, so the generated file carries the new values.
  s.empresa.EMAIL = "nuevo@correo.uy";
  s.empresa.PIN = "9999";
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), fileOf(s));
  auto ws = t.workspace();
  // The BPS and RUT are those of the sample company, so the import meets this record instead of
  // adding a second one.
  Empresa stored = sample::company("2143256", "210000000012", "Nombre Guardado");
  stored.DIRECCION = "Otra calle 1";
  ASSERT_TRUE(sample::store(*ws, Label::Empresa, stored));
  ASSERT_TRUE(importFile(*ws, t.file("in.txt")).ok());
  const auto companies = all<Label::Empresa>(*ws);
  ASSERT_EQ(1u, companies.size());
  EXPECT_EQ("Nombre Guardado", companies[0].NOMBRE.str());
  EXPECT_EQ("Otra calle 1", companies[0].DIRECCION.str());
  EXPECT_EQ("nuevo@correo.uy", companies[0].EMAIL.str());
  EXPECT_EQ("9999", companies[0].PIN.str());
}

TEST_P(Importer, aContractFileAddsTheHeaderWithTheContractingCompany) {
  const Empresa sub = sample::company("555", "777", "Contratante S.R.L.");
  sample::Declaration s = sample::simple(2);
  s.head.CONTRATISTA = 1;
  s.head.BPSSUB = sub.BPS;
  s.head.RUTSUB = sub.RUT;
  for (DeclaraTra& l : s.lines) l.BPSSUB = sub.BPS;
  sample::recount(s);
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), fileOf(s, {sub}));
  auto ws = t.workspace();
  ASSERT_TRUE(importFile(*ws, t.file("in.txt")).ok());
  const auto heads = all<Label::Declaracion>(*ws);
  ASSERT_EQ(1u, heads.size());
  EXPECT_EQ(bytes(s.head), bytes(heads[0]));
  for (const DeclaraTra& l : all<Label::DeclaraTra>(*ws)) EXPECT_EQ("555", l.BPSSUB.str());
  const auto companies = all<Label::Empresa>(*ws);
  ASSERT_EQ(2u, companies.size());
  EXPECT_EQ("Contratante S.R.L.", companies[1].NOMBRE.str());
  EXPECT_TRUE(companies[1].EMAIL.isEmpty());  // the file carries only the declaring company's
}

TEST_P(Importer, aTipo5WithBlankMonthPositionsKeepsThatDate) {
  sample::Declaration s = sample::simple(1);
  s.lines[0].DESDEBSE = sample::date(3, 5, 2014);
  s.lines[0].HASTABSE = sample::date(9, 5, 2014);
  sample::recount(s);
  std::vector<std::string> lines = fileOf(s);
  ASSERT_EQ('5', lines[4][0]);
  // A second line of the same worker, then its Tipo5 without DESDEBSE's month.
  std::string tipo5 = lines[4];
  // Blanks the month of DESDEBSE in the copy; the original Tipo5 at index 4 keeps its full date.
  tipo5.replace(40, 2, "  ");
  // A different CODBAJA marks the copy, so the assertions can tell which Tipo5 was applied last.
  tipo5.replace(86, 2, " 4");
  // The braced list copies its strings before the insertion moves anything, so reading from the
  // same vector is fine here.
  lines.insert(lines.begin() + 6, {lines[3], tipo5, lines[5]});
  // The total must now agree with two worker lines or the import would be refused. The three
  // fields adjoin: 67 + 4 = 71 and 71 + 15 = 86, so each replacement must keep its exact width.
  lines[2].replace(67, 4, "   2");
  lines[2].replace(71, 15, "        2000.00");
  lines[2].replace(86, 15, "         100.00");
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), lines);
  auto ws = t.workspace();
  ASSERT_TRUE(importFile(*ws, t.file("in.txt")).ok()) << t.desk.lines().join("\n").toStdString();
  const auto stored = all<Label::DeclaraTra>(*ws);
  ASSERT_EQ(2u, stored.size());
  // The first line took both Tipo5 lines, the second only the last one,
  // whose blank DESDEBSE left the date it had.
  EXPECT_EQ(sample::date(3, 5, 2014), stored[0].DESDEBSE);
  EXPECT_EQ(sample::date(9, 5, 2014), stored[0].HASTABSE);
  EXPECT_EQ(4, stored[0].CODBAJA);
  // The second line had no earlier start date to keep, so it stays at 0, while the first still has
  // 3 May from the complete Tipo5.
  EXPECT_EQ(0, stored[1].DESDEBSE);
  EXPECT_EQ(sample::date(9, 5, 2014), stored[1].HASTABSE);
  EXPECT_EQ(4, stored[1].CODBAJA);
}

TEST_P(Importer, aDeclarationAlreadyStoredIsRefused) {
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), fileOf(s));
  auto ws = t.workspace();
  ASSERT_TRUE(importFile(*ws, t.file("in.txt")).ok());
  const auto before = sample::records(*ws, Label::DeclaraTra);
  // Drops the completion message of the first import, so that the list below holds the refusal
  // alone.
  t.desk.messages.clear();
  EXPECT_EQ(ImportResult::Outcome::AlreadyStored, importFile(*ws, t.file("in.txt")).outcome);
  EXPECT_EQ(QStringList{"ATENCION / Ya existe la declaración de la empresa 2143256 para el mes 05/2014|"
                        "No se importa el archivo"},
            t.desk.lines());
  EXPECT_EQ(before, sample::records(*ws, Label::DeclaraTra));
}

TEST_P(Importer, aStoredWorkerKeepsItsNamesAndTakesTheAddress) {
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  s.workers[1].DOMICILIO = "Nueva 99";
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), fileOf(s));
  auto ws = t.workspace();
  // Document 1000002 is that of the second sample worker, so one worker is new to the folder and
  // the other is already there.
  Trabajadores old = sample::worker(1, "1000002", "Viejo");
  old.DOMICILIO = "Vieja 1";
  old.TELEFONO = "1";
  ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, old));
  ASSERT_TRUE(importFile(*ws, t.file("in.txt")).ok());
  const auto workers = all<Label::Trabajadores>(*ws);
  ASSERT_EQ(2u, workers.size());
  EXPECT_EQ(bytes(s.workers[0]), bytes(workers[0]));
  EXPECT_EQ("Viejo", workers[1].APELLIDO1.str());
  EXPECT_EQ("Nueva 99", workers[1].DOMICILIO.str());
  EXPECT_EQ("099123456", workers[1].TELEFONO.str());
  EXPECT_EQ(2u, all<Label::TrabEmpre>(*ws).size());
}

// A worker of two lines has two address lines: the first adds the worker,
// the second rewrites its address, as storing line by line does.
TEST_P(Importer, aWorkerOfTwoLinesTakesItsLastAddress) {
  sample::Declaration s = sample::simple(2);
  // Same worker under another CONCEPTO, giving three lines for two workers.
  DeclaraTra second = s.lines[1];
  second.CONCEPTO = 2;
  s.lines.push_back(second);
  sample::recount(s);
  std::vector<std::string> lines = fileOf(s);
  // Ends as the index of the last line with the address; 0 stands for not found, which the
  // assertion after the loop rejects.
  size_t last = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("Bvar. Artigas 55") != std::string::npos) last = i;
  }
  ASSERT_GT(last, 0u);
  // Both addresses are 16 characters long, so the columns after them do not shift.
  lines[last].replace(lines[last].find("Bvar. Artigas 55"), 16, "Bvar. Artigas 77");
  test::TestFolder t(GetParam());
  sample::writeFile(t.file("in.txt"), lines);
  auto ws = t.workspace();
  ASSERT_TRUE(importFile(*ws, t.file("in.txt")).ok());
  const auto workers = all<Label::Trabajadores>(*ws);
  ASSERT_EQ(2u, workers.size());
  EXPECT_EQ("Bvar. Artigas 55", workers[0].DOMICILIO.str());
  EXPECT_EQ("Bvar. Artigas 77", workers[1].DOMICILIO.str());
  EXPECT_EQ(2u, all<Label::TrabEmpre>(*ws).size());
  EXPECT_EQ(3u, all<Label::DeclaraTra>(*ws).size());
}

// The fuzz corpus, imported: odd files end in a refusal or a complete
// import, never in a half-stored one.
TEST_P(Importer, theFuzzCorpusImportsWholeOrNotAtAll) {
  const QDir corpus(QStringLiteral(VT_FUZZ_CORPUS));
  const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
  // An empty or misplaced corpus folder would otherwise pass without importing anything.
  ASSERT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    // A fresh folder for each file, so the count below starts from zero and a refusal cannot be
    // AlreadyStored because of an earlier file.
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    const ImportResult r = importFile(*ws, corpus.filePath(name));
    size_t stored = 0;
    for (Label l : {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra})
      stored += sample::records(*ws, l).size();
    if (r.ok()) {
      EXPECT_GT(stored, 0u) << name.toStdString();
    } else {
      // Any other refusal, such as a failure while storing, also fails the test, even if nothing
      // was left behind.
      EXPECT_EQ(ImportResult::Outcome::ChecksFailed, r.outcome) << name.toStdString();
      EXPECT_EQ(0u, stored) << name.toStdString();
    }
  }
}
