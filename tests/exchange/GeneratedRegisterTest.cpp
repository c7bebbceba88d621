// The register of generated files: every file the generation writes gets a
// row, the rows tell later whether a file came from this data set and
// whether its declaration changed after it.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "core/Picture.h"
#include "data/BackupArchive.h"
#include "data/DeclarationLines.h"
#include "data/GeneratedFiles.h"
#include "data/Relations.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/GeneratedCheck.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using namespace vt::exchange;
using test::runTool;
using Outcome = GenerateResult::Outcome;

namespace {

// Generation works on the header held in the workspace's record, so the declaration is loaded
// there first.
GenerateResult generate(Workspace& ws, const Declaracion& d) {
  EXPECT_TRUE(sample::load(ws, d));
  return generateDeclaration(ws, GenerateOptions{false, false});
}

// With month 0 and an empty bps nothing is filtered. The tests rely on the order of the rows:
// rows[0] is the oldest generation and the last element the newest.
std::vector<Generados> registerRows(Workspace& ws, int32_t month = 0, const QString& bps = {}) {
  std::vector<Generados> out;
  EXPECT_TRUE(generatedRows(ws, month, bps, out).ok());
  return out;
}

// A file that cannot be opened gives an empty array, which differs from any generated file with
// content, so the comparison that follows fails.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lower-case hexadecimal, 64 characters, the form the register keeps in SHA256.
QString sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// One more day worked on a stored line: the file changes, the header's
// count and totals do not.
void addDay(Workspace& ws, const DeclaraTra& line) {
  Transaction tx(ws, {Label::DeclaraTra}, 2);
  ASSERT_TRUE(tx.ok());
  ws.rec<Label::DeclaraTra>() = line;
  // The given line only supplies the key. The fetch replaces it with the stored row, so the day is
  // added to what is stored now, and the put needs that row as its current one.
  ASSERT_TRUE(ws.fetch(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC).ok());
  ws.rec<Label::DeclaraTra>().JORNALES += 1;
  ASSERT_TRUE(ws.put(Label::DeclaraTra).ok());
  ASSERT_TRUE(tx.commit().ok());
}

// Loads the stored header, finds the last file generated whole for its company and month, and asks
// whether the declaration differs from it. Without such a row the expectation fails and the result
// is false.
bool changed(Workspace& ws, const Declaracion& key) {
  EXPECT_TRUE(sample::load(ws, key));
  // The header as stored now, not the caller's key, whose totals may be old: after a third line is
  // added, s.head still has the count of two lines while the stored header has three.
  const Declaracion current = ws.rec<Label::Declaracion>();
  std::optional<Generados> last;
  EXPECT_TRUE(lastGenerated(ws, current.BPS, current.BPSSUB, current.MES, last).ok());
  EXPECT_TRUE(last.has_value());
  bool c = false;
  if (last) {
    EXPECT_TRUE(changedSince(ws, current, *last, c).ok());
  }
  return c;
}

}  // namespace

// Runs each TEST_P of this suite once per engine; GetParam() hands the engine to the test folder.
VT_ON_BOTH_ENGINES(Register);

TEST_P(Register, twoGenerationsWithAChangeBetweenAreTwoRowsAndVerifyTellsWhichFileIsCurrent) {
  test::TestFolder t(GetParam());
  sample::Declaration s = sample::simple(3);
  sample::recount(s);
  {
    auto ws = t.workspace();
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  }
  const QString file = t.file("2143256-052014.txt");
  const test::ToolRun g1 = runTool(t.path(), {"generate", "2143256", "05/2014"});
  ASSERT_EQ(0, g1.exitCode) << g1.out.toStdString();
  // The next generation writes under the same name, so the first file is kept aside to be verified
  // later.
  ASSERT_TRUE(QFile::copy(file, t.file("primero.txt")));
  const QByteArray first = bytesOf(file);

  auto ws = t.workspace();
  std::vector<Generados> rows = registerRows(*ws);
  ASSERT_EQ(1u, rows.size());
  const Generados& r = rows[0];
  EXPECT_EQ("2143256-052014.txt", r.ARCHIVO.toQString());
  // Size and hash are those of the file on disk, whole; the count and totals are the header's at
  // that time.
  EXPECT_EQ(first.size(), r.TAMANO);
  EXPECT_EQ(sha256(first), r.SHA256.toQString());
  EXPECT_EQ(3, r.CANT);
  EXPECT_DOUBLE_EQ(s.head.TOTALIMPONIBLE, r.TOTALIMPONIBLE);
  EXPECT_DOUBLE_EQ(s.head.TOTALAPORTACION, r.TOTALAPORTACION);
  EXPECT_EQ(uint8_t(GeneratedOutcome::Generated), r.RESULTADO);
  EXPECT_FALSE(changed(*ws, s.head));

  // The header still says the same as the register row, so this change can only be found through
  // the lines.
  addDay(*ws, s.lines[1]);
  EXPECT_TRUE(changed(*ws, s.head));
  // Told the same whether the list or verify asks, before generating again.
  EXPECT_EQ(GeneratedMatch::Kind::Changed, matchGenerated(*ws, t.file("primero.txt")).kind);

  ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome);
  EXPECT_NE(first, bytesOf(file));
  // A new generation adds a row and leaves the earlier one, which is what lets the older file
  // still be recognised.
  rows = registerRows(*ws);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(sha256(bytesOf(file)), rows[1].SHA256.toQString());
  // The comparison is with the latest whole file, so generating again clears the change.
  EXPECT_FALSE(changed(*ws, s.head));

  const test::ToolRun old = runTool(t.path(), {"verify", "primero.txt"});
  EXPECT_EQ(0, old.exitCode);  // the fund's checks pass all the same
  ASSERT_FALSE(old.lines().isEmpty());
  EXPECT_TRUE(old.lines().last().startsWith("Archivos Generados\tArchivo generado el ")) << old.out.toStdString();
  EXPECT_TRUE(old.lines().last().endsWith("|la declaración cambió después de generarlo")) << old.out.toStdString();
  const test::ToolRun now = runTool(t.path(), {"verify", file});
  ASSERT_FALSE(now.lines().isEmpty());
  EXPECT_TRUE(now.lines().last().endsWith("|la declaración no cambió después de generarlo")) << now.out.toStdString();
  const QString when = QStringLiteral("Archivo generado el %1 %2")
                           .arg(Picture::of("@d6").formatDate(rows[1].FECHA), rows[1].HORA.toQString().left(5));
  EXPECT_TRUE(now.lines().last().contains(when)) << now.out.toStdString();

  // A file this data set never wrote: one byte of the current one changed.
  QByteArray other = bytesOf(file);
  // Turns the document 1000002 into 1000009. The length stays the same, so the size cannot tell
  // this file from the registered one; only the content does.
  other[other.indexOf("1000002") + 6] = '9';
  QFile f(t.file("ajeno.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(other);
  f.close();
  const test::ToolRun foreign = runTool(t.path(), {"verify", "ajeno.txt"});
  ASSERT_FALSE(foreign.lines().isEmpty());
  EXPECT_EQ("Archivos Generados\tEste archivo no fue generado con estos datos", foreign.lines().last());
}

TEST_P(Register, aLineAddedOrRemovedIsAChangeAndTheLastFileGeneratedWholeCounts) {
  test::TestFolder t(GetParam());
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  auto ws = t.workspace();
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome);

  // A third line, stored with its header's new totals.
  sample::Declaration more = sample::simple(3);
  {
    Transaction tx(*ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra}, 2);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, more.workers[2]));
    ASSERT_TRUE(sample::store(*ws, Label::TrabEmpre, more.links[2]));
    ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, more.lines[2]));
    // Within the same transaction as the line, so that the header and its lines are committed
    // together and the next generation finds them in agreement.
    ASSERT_TRUE(storeHeaderTotals(*ws, s.head.BPS, s.head.BPSSUB, s.head.MES).ok());
    ASSERT_TRUE(tx.commit().ok());
  }
  EXPECT_TRUE(changed(*ws, s.head));
  ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome);
  EXPECT_FALSE(changed(*ws, s.head));

  // The line removed again, the header left as it was (as another client
  // may leave it): the count tells nothing, the lines do.
  ws->rec<Label::DeclaraTra>() = more.lines[2];
  // The erase below acts on the row this fetch makes current.
  ASSERT_TRUE(ws->fetch(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC).ok());
  {
    Transaction tx(*ws, {Label::DeclaraTra}, 2);
    ASSERT_TRUE(ws->erase(Label::DeclaraTra).ok());
    ASSERT_TRUE(tx.commit().ok());
  }
  // The stored header still counts three lines and matches the last row, while only two lines are
  // left.
  EXPECT_TRUE(changed(*ws, s.head));

  // A generation with errors now (the header disagrees with its lines) is
  // in the register with its outcome, and the last file generated whole
  // stays the one the list shows.
  const GenerateResult bad = generate(*ws, s.head);
  ASSERT_EQ(Outcome::GeneratedWithErrors, bad.outcome);
  const std::vector<Generados> rows = registerRows(*ws);
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(uint8_t(GeneratedOutcome::WithErrors), rows[2].RESULTADO);
  // For a generation with errors the register holds size 0 and the hash of empty content, not
  // those of a usable file.
  EXPECT_EQ(0, rows[2].TAMANO);
  EXPECT_EQ(sha256({}), rows[2].SHA256.toQString());
  std::optional<Generados> last;
  ASSERT_TRUE(lastGenerated(*ws, s.head.BPS, s.head.BPSSUB, s.head.MES, last).ok());
  ASSERT_TRUE(last.has_value());
  // rows[2] is newer but has errors, so rows[1] is still the last file generated whole.
  EXPECT_EQ(rows[1].SHA256, last->SHA256);
  const test::ToolRun listed = runTool(t.path(), {"generated"});
  // One heading and three rows, so index 3 is the newest row.
  ASSERT_EQ(4, listed.lines().size()) << listed.out.toStdString();
  EXPECT_TRUE(listed.lines()[3].endsWith("Generado con Errores")) << listed.out.toStdString();
}

TEST_P(Register, aWorkerLackingDataIsRecordedWithErrorsAndAFailedWriteRecordsNothing) {
  test::TestFolder t(GetParam());
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  // Removed after the recount: count and totals still agree with the two lines, and the missing
  // link is the only thing wrong.
  s.links.pop_back();  // the second worker is not linked to the company
  auto ws = t.workspace();
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  ASSERT_EQ(Outcome::GeneratedWithErrors, generate(*ws, s.head).outcome);
  std::vector<Generados> rows = registerRows(*ws);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(uint8_t(GeneratedOutcome::WithErrors), rows[0].RESULTADO);
  EXPECT_EQ(0, rows[0].CANT);
  std::optional<Generados> last;
  ASSERT_TRUE(lastGenerated(*ws, s.head.BPS, s.head.BPSSUB, s.head.MES, last).ok());
  EXPECT_FALSE(last.has_value());  // nothing generated whole yet
  // matchGenerated also considers rows with errors, which lastGenerated passes over.
  EXPECT_EQ(GeneratedMatch::Kind::WithErrors, matchGenerated(*ws, t.file("2143256-052014.txt")).kind);

  // The file cannot be put under its name (a folder stands there): no row.
  ASSERT_TRUE(QFile::remove(t.file("2143256-052014.txt")));
  // A file cannot be renamed over a folder, so putting the finished file in place fails.
  ASSERT_TRUE(QDir(t.path()).mkdir("2143256-052014.txt"));
  // Supplies the missing link, so that the data are complete and the folder in the way is the only
  // reason left for the refusal.
  ASSERT_TRUE(sample::store(*ws, Label::TrabEmpre, sample::simple(2).links[1]));
  ASSERT_EQ(Outcome::Refused, generate(*ws, s.head).outcome);
  // Still the one row from the generation with errors: a row is written only for a file that got
  // its name.
  EXPECT_EQ(1u, registerRows(*ws).size());
}

TEST_P(Register, deletingADeclarationKeepsItsRows) {
  test::TestFolder t(GetParam());
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  auto ws = t.workspace();
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome);
  // The deletion works on the record loaded in the workspace, so the header has to be loaded again
  // first.
  ASSERT_TRUE(sample::load(*ws, s.head));
  ASSERT_TRUE(deleteWithDependants(*ws, Label::Declaracion).ok());
  ASSERT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());  // its lines went with it
  // The register is not one of the dependants that go with a declaration. Its row is what lets the
  // file still be recognised below, as one whose declaration is gone.
  EXPECT_EQ(1u, registerRows(*ws).size());
  const GeneratedMatch m = matchGenerated(*ws, t.file("2143256-052014.txt"));
  EXPECT_EQ(GeneratedMatch::Kind::Gone, m.kind);
  EXPECT_TRUE(m.text.endsWith("|la declaración ya no está en los datos")) << m.text.toStdString();
}

TEST_P(Register, generatedListsByMonthAndByCompany) {
  test::TestFolder t(GetParam());
  {
    auto ws = t.workspace();
    // Generated month by month, both companies in each, whereas the list is expected by company
    // and then by month. The cases below therefore also check that the list is sorted and does not
    // simply follow the order of generation.
    for (int32_t month : {sample::month(5, 2014), sample::month(6, 2014)}) {
      for (const char* bps : {"2143256", "3300001"}) {
        sample::Declaration s = sample::simple(1, month);
        // The number is set in the company, header, link and line alike, as they are joined by it;
        // one left out would belong to the sample's default company.
        s.empresa.BPS = bps;
        s.head.BPS = bps;
        s.links[0].BPS = bps;
        s.lines[0].BPS = bps;
        sample::recount(s);
        ASSERT_TRUE(sample::storeDeclaration(*ws, s));
        ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome) << t.desk.lines().join('\n').toStdString();
      }
    }
  }
  struct Case {
    QStringList args;
    QStringList declarations;  // the first column of each row, in order
  };
  const std::vector<Case> cases = {
      {{}, {"2143256 05/2014", "2143256 06/2014", "3300001 05/2014", "3300001 06/2014"}},
      {{"06/2014"}, {"2143256 06/2014", "3300001 06/2014"}},
      {{"--bps", "3300001"}, {"3300001 05/2014", "3300001 06/2014"}},
      {{"05/2014", "--bps", "3300001"}, {"3300001 05/2014"}},
  };
  for (const Case& c : cases) {
    const test::ToolRun r = runTool(t.path(), QStringList{"generated"} + c.args);
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(0, r.exitCode);
    QStringList shown = r.lines();
    ASSERT_FALSE(shown.isEmpty());
    // Takes the heading off, so that only rows remain for the loop.
    EXPECT_TRUE(shown.takeFirst().startsWith("Declaración"));
    QStringList first;
    for (const QString& l : shown) {
      // "2143256 05/2014" is 7 + 1 + 7 = 15 characters.
      first << l.left(15);
      // Builds the end of the file name from the first column: for "2143256 05/2014", mid(8, 2) is
      // "05" and mid(11, 4) is "2014", giving "-052014.txt".
      EXPECT_TRUE(l.contains(u'-' + l.mid(8, 2) + l.mid(11, 4) + QStringLiteral(".txt"))) << l.toStdString();
      EXPECT_TRUE(l.endsWith("Generado")) << l.toStdString();
    }
    EXPECT_EQ(c.declarations, first);
  }
  const test::ToolRun none = runTool(t.path(), {"generated", "07/2014"});
  // A month without files is a normal answer with exit code 0; a month that does not exist, such
  // as 13, is a usage error with exit code 2.
  EXPECT_EQ(0, none.exitCode);
  EXPECT_TRUE(none.out.startsWith("No hay archivos generados")) << none.out.toStdString();
  EXPECT_EQ(2, runTool(t.path(), {"generated", "13/2014"}).exitCode);
}

TEST_P(Register, aBackupCarriesTheRegisterAndARestoreBringsItBack) {
  test::TestFolder t(GetParam());
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  std::vector<std::string> before;
  {
    auto ws = t.workspace();
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome);
    // A change between the generations makes the two rows differ in their hash, so a restore that
    // mixed them up or repeated one would show.
    addDay(*ws, s.lines[0]);
    ASSERT_EQ(Outcome::Generated, generate(*ws, s.head).outcome);
    before = sample::records(*ws, Label::Generados);
  }
  ASSERT_EQ(2u, before.size());
  const QString zip = t.file("respaldo.zip");
  const test::ToolRun b = runTool(t.path(), {"backup", zip}, test::ToolErrors::Merged);
  ASSERT_EQ(0, b.exitCode) << b.out.toStdString();
  Manifest m;
  ASSERT_TRUE(readManifest(zip, m).ok());
  const ArchivedFile* reg = m.find(DiskFile::Generados);
  ASSERT_NE(nullptr, reg);
  EXPECT_EQ("Generados.tps", reg->diskName);
  // The manifest's number of records must match the two generations, not just name the file.
  EXPECT_EQ(2, reg->records);
  EXPECT_FALSE(reg->sum.isEmpty());

  test::TestFolder restored(GetParam());
  const test::ToolRun r = runTool(restored.path(), {"restore", zip}, test::ToolErrors::Merged);
  ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
  auto ws = restored.workspace();
  // Whole records are compared, in order, so each field of the register has to survive the backup.
  EXPECT_EQ(before, sample::records(*ws, Label::Generados));
}

TEST_P(Register, theStartMakesAnEmptyRegisterWhereThereIsNone) {
  test::TestFolder t(GetParam());
  {
    auto ws = t.workspace();
    ASSERT_TRUE(sample::storeDeclaration(*ws, sample::simple(1)));
  }
  // Storing a declaration does not make the register file, so the one found after init was made by
  // init.
  ASSERT_FALSE(t.holds("Generados.tps"));
  const test::ToolRun i = runTool(t.path(), {"init"}, test::ToolErrors::Merged);
  EXPECT_EQ(0, i.exitCode) << i.out.toStdString();
  EXPECT_TRUE(t.holds("Generados.tps"));
  auto ws = t.workspace();
  EXPECT_TRUE(registerRows(*ws).empty());
}

// A register row that cannot be written is told, and the file stays.
TEST(RegisterFailure, aRowThatCannotBeWrittenIsToldAndTheFileStaysGenerated) {
  // The default engine only, because the failure is made by spoiling the register's own disk file
  // in the folder.
  test::TestFolder t;
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  {
    auto ws = t.workspace();
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  }
  QFile junk(t.file("Generados.tps"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // 4096 bytes of 'x' are not a data file the engine can open, so the register fails while the
  // files generation reads stay intact.
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  const test::ToolRun g = runTool(t.path(), {"generate", "2143256", "05/2014"}, test::ToolErrors::Merged);
  // The exit code is 1 although the file was generated: both messages are expected, the success
  // first told for the file and then the failure for its row.
  EXPECT_EQ(1, g.exitCode);
  EXPECT_TRUE(g.out.contains("ATENCION\tArchivo Generado\n")) << g.out.toStdString();
  EXPECT_TRUE(g.out.contains("ATENCION\tEl archivo 2143256-052014.txt quedó generado, pero no se pudo anotar en el "
                             "registro de archivos generados: "))
      << g.out.toStdString();
  // The failure to record must not take the finished file away.
  EXPECT_FALSE(sample::fileLines(t.file("2143256-052014.txt")).empty());
}
