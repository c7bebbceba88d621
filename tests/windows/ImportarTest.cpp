/*
 * Exercises the Importar window through its own controls, on a test desk that answers file
 * requests from a prepared list and records messages and progress titles. Each test gives the
 * window a workspace taken from a TestFolder, finds its widgets by object name and clicks them.
 * What the desk recorded and what the widgets then show is compared with the expected text, so
 * captions, counts and row order are part of what is fixed here.
 */
#include "windows/Importar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "windows/OutcomeTable.h"

namespace vt {
namespace {

TEST(Importar, FileDialogFillsOrEmptiesThePath) {
  test::TestFolder folder;
  Importar w(folder.workspace());
  auto* path = w.findChild<QLineEdit*>("L:ARCHIVO");
  ASSERT_NE(path, nullptr);
  // One answer per click below, in this order: a single file, a cancelled dialog (null string),
  // two files parted by a line feed, and a folder. Adding a click in between shifts every later
  // answer.
  folder.desk.fileAnswers = {"/tmp/x/212345678901-042026.txt", QString(), "/tmp/x/a b.txt\n/tmp/x/c.txt",
                             "/tmp/y"};
  QTest::mouseClick(w.findChild<QPushButton*>("LookupArchivo"), Qt::LeftButton);
  EXPECT_EQ(path->text(), "/tmp/x/212345678901-042026.txt");
  ASSERT_EQ(folder.desk.fileRequests.size(), 1u);
  EXPECT_EQ(folder.desk.fileRequests[0].title, "Seleccione el Archivo Generado");
  ASSERT_EQ(folder.desk.fileRequests[0].filters.size(), 1);
  EXPECT_EQ(folder.desk.fileRequests[0].filters[0].first, "TXT Files");
  EXPECT_EQ(folder.desk.fileRequests[0].filters[0].second, "*.txt");
  // Cancelling the dialog empties the path.
  QTest::mouseClick(w.findChild<QPushButton*>("LookupArchivo"), Qt::LeftButton);
  EXPECT_EQ(path->text(), "");
  // Several files stand each in quotes; a folder has a dialog of its own.
  QTest::mouseClick(w.findChild<QPushButton*>("LookupArchivo"), Qt::LeftButton);
  EXPECT_EQ(path->text(), "\"/tmp/x/a b.txt\" \"/tmp/x/c.txt\"");
  // The quotes are what let pathsOf undo the joining: the blank inside "a b.txt" stays in its
  // path, while the one between the quoted paths separates them.
  EXPECT_EQ(Importar::pathsOf(path->text()), (QStringList{"/tmp/x/a b.txt", "/tmp/x/c.txt"}));
  QTest::mouseClick(w.findChild<QPushButton*>("LookupCarpeta"), Qt::LeftButton);
  EXPECT_EQ(path->text(), "/tmp/y");
  EXPECT_TRUE(folder.desk.fileRequests.back().folder);
}

// A folder of declaration files: each imported on its own, one message
// with the count of each outcome, the table with a row per file, and
// Enter on a row shows that file's messages.
TEST(Importar, AFolderEndsWithItsTable) {
  QTemporaryDir files;
  {
    test::TestFolder src;
    auto ws = src.workspace();
    // July is made before June on purpose of the order check: the table is expected to list 062014
    // ahead of 072014, so its rows do not follow the order of creation.
    for (int m : {7, 6}) {
      sample::Declaration s = sample::simple(2, sample::month(m, 2014));
      sample::recount(s);
      ASSERT_TRUE(sample::storeDeclaration(*ws, s));
      ASSERT_TRUE(sample::load(*ws, s.head));
      const auto g = exchange::generateDeclaration(*ws, exchange::GenerateOptions{false, false});
      ASSERT_TRUE(QFile::rename(g.path, QDir(files.path()).filePath(QFileInfo(g.path).fileName())));
    }
    sample::writeFile(QDir(files.path()).filePath("roto.txt"), {"<VANTUINI>", "<VANTUFIN>"});
  }
  // A second folder, apart from the one that stored the two declarations, so the import finds
  // neither of them there and the summary counts 0 as already stored.
  test::TestFolder folder;
  Importar w(folder.workspace());
  w.show();
  w.findChild<QLineEdit*>("L:ARCHIVO")->setText(files.path());
  QTest::mouseClick(w.findChild<QPushButton*>("Importar"), Qt::LeftButton);
  EXPECT_EQ(folder.desk.lines(), QStringList{"Importar / 3 archivos: 2 importados, 0 ya estaban guardados, 1 no importados"});
  OutcomeTable* t = w.table();
  ASSERT_EQ(3, t->rowCount());
  auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c) cells << t->item(r, c)->text();
    return cells.join(" | ");
  };
  EXPECT_EQ("2143256-062014.txt | 2143256 06/2014 | 2 | Importado", row(0));
  EXPECT_EQ("2143256-072014.txt | 2143256 07/2014 | 2 | Importado", row(1));
  // The row shows the first message and counts the others: three problems give "y 2 más". Enter on
  // this row must then bring all three, joined by "|".
  EXPECT_EQ("roto.txt |  | 0 | Rechazado: No encuentro la Línea Tipo1 (y 2 más)", row(2));
  t->setFocus();
  t->setCurrentCell(2, 0);
  QTest::keyClick(t, Qt::Key_Return);
  // messages[0] is the summary of the whole run, so the row's own messages are at index 1.
  ASSERT_EQ(2u, folder.desk.messages.size());
  EXPECT_EQ("No encuentro la Línea Tipo1|No encuentro la Línea Tipo2|No encuentro Líneas Tipo4", folder.desk.messages[1].text);
}

TEST(Importar, ImportRunsWithAProgressWindowAndTheWindowStaysOpen) {
  test::TestFolder folder;
  Importar w(folder.workspace());
  w.show();
  w.findChild<QLineEdit*>("L:ARCHIVO")->setText(folder.file("no-existe.txt"));
  QTest::mouseClick(w.findChild<QPushButton*>("Importar"), Qt::LeftButton);
  EXPECT_EQ(folder.desk.progressTitles, QStringList{"Importar"});
  // A file that cannot be read fails the checks of the first three kinds.
  EXPECT_TRUE(folder.desk.texts().contains("No encuentro la Línea Tipo1")) << folder.desk.lines().join("\n").toStdString();
  // A failed import does not finish the window; it takes Salir to do that.
  EXPECT_FALSE(w.hasFinished());
  QTest::mouseClick(w.findChild<QPushButton*>("Salir"), Qt::LeftButton);
  EXPECT_TRUE(w.hasFinished());
}

}  // namespace
}  // namespace vt
