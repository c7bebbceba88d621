#include "windows/Importar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"

namespace vt {
namespace {

TEST(Importar, FileDialogFillsOrEmptiesThePath) {
  test::TestFolder folder;
  Importar w(folder.workspace());
  auto* path = w.findChild<QLineEdit*>("L:ARCHIVO");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->maxLength(), 199);
  folder.desk.fileAnswers = {"/tmp/x/212345678901-042026.txt", QString()};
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
  EXPECT_FALSE(w.hasFinished());
  QTest::mouseClick(w.findChild<QPushButton*>("Salir"), Qt::LeftButton);
  EXPECT_TRUE(w.hasFinished());
}

}  // namespace
}  // namespace vt
