#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "exchange/GenerateDeclaration.h"
#include "exchange/ImportFiles.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

namespace {

// 50 declaration files of 25 companies, two months each (the second month
// first in name order), three lines each, generated into `out`.
void historyFiles(const QString& out) {
  test::TestFolder src;
  auto ws = src.workspace();
  std::vector<Declaracion> heads;
  {
    Transaction tx(*ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra},
                   2);
    ASSERT_TRUE(tx.ok());
    for (int c = 0; c < 25; ++c) {
      for (int m : {6, 5}) {
        sample::Declaration s = sample::simple(3, sample::month(m, 2013));
        const std::string bps = std::to_string(3000000 + c);
        s.empresa.BPS = bps.c_str();
        s.head = sample::header(s.empresa, s.head.MES);
        for (size_t i = 0; i < s.lines.size(); ++i) {
          s.links[i].BPS = s.empresa.BPS;
          s.lines[i].BPS = s.empresa.BPS;
          // The worker's address of May, changed in June.
          s.workers[i].DOMICILIO = m == 5 ? "Mayo 5" : "Junio 6";
        }
        sample::recount(s);
        // The files carry the workers as they are when each is generated.
        sample::store(*ws, Label::Empresa, s.empresa);
        for (const TrabEmpre& l : s.links) sample::store(*ws, Label::TrabEmpre, l);
        ASSERT_TRUE(sample::store(*ws, Label::Declaracion, s.head));
        for (const DeclaraTra& t : s.lines) ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, t));
        heads.push_back(s.head);
      }
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, sample::worker(1, std::to_string(1000001 + i).c_str())));
    ASSERT_TRUE(tx.commit());
  }
  for (int m : {5, 6}) {
    {
      // Every worker's address as it was in that month.
      Transaction tx(*ws, {Label::Trabajadores}, 2);
      for (int i = 0; i < 3; ++i) {
        ws->rec<Label::Trabajadores>() = sample::worker(1, std::to_string(1000001 + i).c_str());
        ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
        ws->rec<Label::Trabajadores>().DOMICILIO = m == 5 ? "Mayo 5" : "Junio 6";
        ASSERT_TRUE(ws->put(Label::Trabajadores));
      }
      ASSERT_TRUE(tx.commit());
    }
    for (const Declaracion& h : heads) {
      if (h.MES != sample::month(m, 2013)) continue;
      ASSERT_TRUE(sample::load(*ws, h));
      const exchange::GenerateResult g = exchange::generateDeclaration(*ws, exchange::GenerateOptions{false, false});
      ASSERT_EQ(exchange::GenerateResult::Outcome::Generated, g.outcome);
      ASSERT_TRUE(QFile::rename(g.path, QDir(out).filePath(QFileInfo(g.path).fileName())));
    }
  }
}

}  // namespace

// An office's history in one command: each file on its own, oldest month
// first, one damaged and one already stored reported, the others stored.
TEST(ImportFiles, aFolderOfFiftyFilesInOneCommand) {
  QTemporaryDir history;
  historyFiles(history.path());
  ASSERT_EQ(50u, QDir(history.path()).entryList({"*.txt"}, QDir::Files).size());
  // A count that disagrees with the lines.
  const QString damaged = QDir(history.path()).filePath("3000007-062013.txt");
  std::vector<std::string> lines = sample::fileLines(damaged);
  ASSERT_GE(lines.size(), 3u);
  ASSERT_EQ('2', lines[2][0]);
  lines[2].replace(67, 4, "0009");
  sample::writeFile(damaged, lines);
  QFile(QDir(history.path()).filePath("notas.csv")).open(QIODevice::WriteOnly);  // not a declaration file

  test::TestFolder office;
  ASSERT_EQ(0, runTool(office.path(), {"import", QDir(history.path()).filePath("3000003-052013.txt")}).exitCode);

  const ToolRun r = runTool(office.path(), {"import", history.path()});
  EXPECT_EQ(1, r.exitCode) << r.out.toStdString();
  const QStringList out = r.lines();
  const qsizetype header = out.indexOf(QRegularExpression("^Archivo +Declaración +Líneas +Resultado$"));
  ASSERT_GE(header, 0) << r.out.toStdString();
  ASSERT_EQ(header + 1 + 50 + 1, out.size()) << r.out.toStdString();
  const QStringList table = out.mid(header + 1, 50);
  // Oldest month first: every May file before every June file.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(table[i].contains(i < 25 ? "05/2013" : "06/2013")) << table[i].toStdString();
  EXPECT_EQ(48, table.filter(QRegularExpression("  Importado$")).size());
  const QStringList already = table.filter("Ya estaba guardada");
  ASSERT_EQ(1, already.size());
  EXPECT_TRUE(already[0].startsWith("3000003-052013.txt  3000003 05/2013")) << already[0].toStdString();
  const QStringList refused = table.filter("Rechazado");
  ASSERT_EQ(1, refused.size());
  EXPECT_TRUE(refused[0].startsWith("3000007-062013.txt")) << refused[0].toStdString();
  EXPECT_TRUE(refused[0].endsWith("Rechazado: La cantidad de trabajadores declarados difiere del Total"))
      << refused[0].toStdString();
  EXPECT_EQ("50 archivos: 48 importados, 1 ya estaban guardados, 1 no importados", out.last());
  // The refused file's messages stand before the table, under its name.
  EXPECT_TRUE(out.mid(0, header).contains("3000007-062013.txt\tEn el Total:9 - Cantidad de Trabajadores:3"))
      << r.out.toStdString();

  auto ws = office.workspace();
  EXPECT_EQ(49u, sample::records(*ws, Label::Declaracion).size());
  EXPECT_EQ(49u * 3, sample::records(*ws, Label::DeclaraTra).size());
  // The June files came last: their addresses stand, but for the refused one.
  ws->rec<Label::Trabajadores>() = sample::worker(1, "1000001");
  ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  EXPECT_EQ("Junio 6", ws->rec<Label::Trabajadores>().DOMICILIO.toQString());
}

TEST(ImportFiles, pathsThatCannotBeImported) {
  test::TestFolder office;
  QTemporaryDir empty;
  const ToolRun none = runTool(office.path(), {"import", empty.path()});
  EXPECT_EQ(1, none.exitCode);
  EXPECT_EQ(QStringList{"ERROR\tLa carpeta " + empty.path() + " no tiene archivos de declaración (*.txt)"}, none.lines());
  const ToolRun missing = runTool(office.path(), {"import", office.file("nada.txt"), empty.path()});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_EQ(QStringList{"ERROR\tNo existe el archivo o la carpeta " + office.file("nada.txt")}, missing.lines());
  EXPECT_EQ(2, runTool(office.path(), {"import"}).exitCode);
}
