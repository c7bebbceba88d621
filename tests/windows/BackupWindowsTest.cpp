/*
 * Drives the backup and restore windows with real key presses and clicks on a temporary data
 * folder. A scripted desk supplies the answers to questions and file dialogs and records the
 * messages, which the tests then read. Backups are made either through the window or by calling
 * the backup functions directly, and land in the folder's "respaldos" directory, which the restore
 * window lists. The restore test also needs a frame area, because other open windows must be
 * closed before the data are replaced.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "data/Backup.h"
#include "desk/Hosting.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "windows/CopiaSeguridad.h"
#include "windows/Importar.h"
#include "windows/RestaurarCopia.h"

namespace vt {
namespace {

// Stores one declaration with the given number of lines. The tests tell one backup from another by
// that number.
void seed(test::TestFolder& t, int lines) {
  auto ws = t.workspace();
  sample::Declaration d = sample::simple(lines);
  sample::recount(d);
  ASSERT_TRUE(sample::storeDeclaration(*ws, d));
}

// Gives the company records as raw bytes, so comparing two results compares every field. A
// workspace is opened for each call, so the data come from the folder as it is then.
std::vector<std::string> companies(test::TestFolder& t) {
  auto ws = t.workspace();
  return sample::records(*ws, Label::Empresa);
}

// Types a key where the focus is, as a clerk does.
void type(Qt::Key k) {
  // Going through the focus widget means that a wrong focus fails the test too. Without an active
  // window there is no focus widget, which is why the tests wait for activation first.
  QWidget* at = QApplication::focusWidget();
  ASSERT_NE(nullptr, at);
  QTest::keyClick(at, k);
}

// Sees only the zip files in the proposed folder; a backup saved elsewhere, such as mia.zip, is
// not counted.
QStringList backups(test::TestFolder& t) { return QDir(t.file("respaldos")).entryList({"*.zip"}, QDir::Files, QDir::Name); }

TEST(CopiaSeguridad, proposesTheBackupsFolderAndSavesWithProgressThereOrWhereChosen) {
  test::TestFolder t;
  seed(t, 3);
  CopiaSeguridad w(t.workspace());
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.focusFirstControl();
  auto* path = w.findChild<QLineEdit*>("L:ARCHIVO");
  ASSERT_NE(nullptr, path);
  // Only the start of the name is compared; what follows the prefix is left open. The entry shows
  // native separators, so the expected path is converted as well.
  EXPECT_TRUE(path->text().startsWith(QDir::toNativeSeparators(t.file("respaldos/VANTU-")))) << path->text().toStdString();

  // "&Guardar" (Alt+G): the proposed name, at the moment of the backup.
  auto* save = w.findChild<QPushButton*>("Guardar");
  EXPECT_EQ(QKeySequence("Alt+G"), save->shortcut());
  save->setFocus();
  type(Qt::Key_Space);
  ASSERT_EQ(1, backups(t).size());
  EXPECT_EQ(QStringList{"Copia de Seguridad"}, t.desk.progressTitles);
  ASSERT_FALSE(t.desk.messages.empty());
  EXPECT_TRUE(t.desk.messages.back().text.startsWith("Copia de seguridad guardada en ")) << t.desk.lines().join("\n").toStdString();
  EXPECT_TRUE(t.desk.messages.back().text.endsWith("|1 declaraciones, 3 líneas")) << t.desk.messages.back().text.toStdString();

  // Another place, from the file dialog; Return in the entry saves.
  t.desk.fileAnswers = {t.file("mia")};
  // The scripted dialog answers "mia" without an extension, and the entry must show mia.zip.
  QTest::mouseClick(w.findChild<QPushButton*>("LookupArchivo"), Qt::LeftButton);
  ASSERT_EQ(1u, t.desk.fileRequests.size());
  EXPECT_TRUE(t.desk.fileRequests[0].save);
  EXPECT_EQ(QDir::toNativeSeparators(t.file("mia.zip")), path->text());
  path->setFocus();
  QTest::keyClick(path, Qt::Key_Return);
  Manifest m;
  ASSERT_TRUE(readManifest(t.file("mia.zip"), m)) << t.desk.lines().join("\n").toStdString();
  // The manifest is read back from the archive, so this proves what was written and not merely
  // what the message said: the 3 seeded lines.
  EXPECT_EQ(3, m.records(DiskFile::DeclaraTra));

  // A folder that does not exist is told, and nothing is made.
  path->setText(t.file("no/hay/copia.zip"));
  QTest::mouseClick(w.findChild<QPushButton*>("Guardar"), Qt::LeftButton);
  EXPECT_TRUE(t.desk.messages.back().text.startsWith("No se hizo la copia de seguridad: La carpeta")) << t.desk.messages.back().text.toStdString();
  // After a failure the window stays open so that another place can be chosen; Escape then leaves
  // it.
  EXPECT_FALSE(w.hasFinished());
  type(Qt::Key_Escape);
  EXPECT_TRUE(w.hasFinished());
}

QTreeWidget* list(RestaurarCopia& w) { return w.findChild<QTreeWidget*>("COPIAS"); }

TEST(RestaurarCopia, listsTheBackupsNewestFirstAndSaysWhatARestoreReplaces) {
  test::TestFolder t;
  seed(t, 3);
  ASSERT_TRUE(backUp(t.path(), QString(), t.desk).status);
  // An automatic backup, made after the requested one, so the list has two kinds to tell apart and
  // an order to keep.
  ASSERT_TRUE(autoBackup(t.path(), BackupKind::BeforeReplace, t.desk));
  {
    // The block closes the file, and so writes its bytes out, before the window reads the folder.
    QFile bad(t.file("respaldos/rota.zip"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no es un zip");
  }
  RestaurarCopia w(t.workspace());
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.focusFirstControl();
  QTreeWidget* l = list(w);
  ASSERT_EQ(3, l->topLevelItemCount());
  // The newest first (the damaged one by its file's time): the automatic
  // one, with its reason, then the one asked for.
  EXPECT_EQ("rota.zip", l->topLevelItem(0)->text(6));
  EXPECT_EQ("antes de reemplazar datos", l->topLevelItem(1)->text(5));
  EXPECT_EQ("1", l->topLevelItem(1)->text(3));
  EXPECT_EQ("3", l->topLevelItem(1)->text(4));
  EXPECT_EQ("pedida", l->topLevelItem(2)->text(5));
  EXPECT_FALSE(l->topLevelItem(1)->text(0).isEmpty());
  EXPECT_FALSE(l->topLevelItem(1)->text(2).isEmpty());
  // Moving the highlight is what refreshes the text about the data to be replaced and the state of
  // the Restaurar button.
  l->setCurrentItem(l->topLevelItem(1));
  auto* replaces = w.findChild<QLabel*>("REEMPLAZA");
  EXPECT_TRUE(replaces->text().startsWith("Se reemplazarán los datos actuales: 1 declaraciones con 3 líneas, 1 empresas"))
      << replaces->text().toStdString();
  // The damaged one is listed, and cannot be restored.
  QTreeWidgetItem* bad = l->findItems("rota.zip", Qt::MatchExactly, 6).value(0);
  ASSERT_NE(nullptr, bad);
  EXPECT_EQ("no se puede restaurar", bad->text(5));
  // Highlighting the damaged archive puts the reason in the same label that otherwise tells what
  // would be replaced.
  l->setCurrentItem(bad);
  EXPECT_FALSE(w.findChild<QPushButton*>("Restaurar")->isEnabled());
  EXPECT_TRUE(replaces->text().contains("no es un archivo zip completo")) << replaces->text().toStdString();

  // Another archive, from the file dialog, comes first.
  test::TestFolder other;
  // Five lines instead of three, so that column 4 shows that the archive was really read from the
  // other folder.
  seed(other, 5);
  ASSERT_TRUE(backUp(other.path(), other.file("otra.zip"), other.desk).status);
  t.desk.fileAnswers = {other.file("otra.zip")};
  QTest::mouseClick(w.findChild<QPushButton*>("OtroArchivo"), Qt::LeftButton);
  ASSERT_EQ(4, l->topLevelItemCount());
  EXPECT_EQ("otra.zip", l->currentItem()->text(6));
  EXPECT_EQ("5", l->currentItem()->text(4));
  EXPECT_TRUE(w.findChild<QPushButton*>("Restaurar")->isEnabled());
}

TEST(RestaurarCopia, restoresAfterConfirmationWithEveryOtherWindowClosedFirst) {
  test::TestFolder t;
  seed(t, 3);
  ASSERT_TRUE(backUp(t.path(), QString(), t.desk).status);
  // The state to return to. The company added next exists only in the folder and not in the
  // backup.
  const auto atBackup = companies(t);
  {
    auto ws = t.workspace();
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, sample::company("999", "1", "Otra S.A.")));
  }
  // Without a difference here, the comparison after the restore would prove nothing.
  ASSERT_NE(atBackup, companies(t));

  QMdiArea area;
  area.resize(900, 600);
  area.show();
  setFrameArea(&area);
  // Clears the frame area however the test ends, also when an ASSERT returns early. Declared after
  // the area, it is destroyed first, so the global pointer never outlives the widget.
  struct Reset {
    ~Reset() { setFrameArea(nullptr); }
  } reset;
  bool otherClosed = false;
  // Stands for any other window the user has open; its callback tells when it has been closed.
  openChild(new Importar(t.workspace()), nullptr, [&](Response) { otherClosed = true; });
  auto* w = new RestaurarCopia(t.workspace());
  openChild(w, nullptr);
  QApplication::processEvents();
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  ASSERT_EQ(1, list(*w)->topLevelItemCount());

  // "No" restores nothing.
  t.desk.answer(No);
  QTest::mouseClick(w->findChild<QPushButton*>("Restaurar"), Qt::LeftButton);
  EXPECT_EQ("Restaurar Copia", t.desk.messages.back().caption);
  EXPECT_TRUE(t.desk.messages.back().text.startsWith("Desea restaurar la copia del ")) << t.desk.messages.back().text.toStdString();
  // Counts the data in the folder now, 2 companies, and not those in the backup, which holds 1.
  EXPECT_TRUE(t.desk.messages.back().text.contains("|Se reemplazarán los datos actuales: 1 declaraciones con 3 líneas, 2 empresas"))
      << t.desk.messages.back().text.toStdString();
  // Refusing must leave the other windows open: they are closed only once the restore is
  // confirmed.
  EXPECT_FALSE(otherClosed);

  // Enter on the highlighted backup restores it, once confirmed.
  t.desk.answer(Yes);
  list(*w)->setFocus();
  QTest::keyClick(list(*w), Qt::Key_Return);
  EXPECT_TRUE(otherClosed);
  EXPECT_TRUE(t.desk.messages.back().text.startsWith("Copia del ")) << t.desk.lines().join("\n").toStdString();
  EXPECT_TRUE(t.desk.messages.back().text.contains("restaurada: 1 declaraciones, 3 líneas|Los datos que había quedaron en "))
      << t.desk.messages.back().text.toStdString();
  // The company added after the backup is gone again.
  EXPECT_EQ(atBackup, companies(t));
  // The list now shows the backup of what was there, too.
  EXPECT_EQ(2, list(*w)->topLevelItemCount());
  // The original backup plus the one that the restore made of the data it replaced.
  EXPECT_EQ(2, backups(t).size());
  // The restore window stays open after its work, so the test ends it itself.
  w->finish(Response::Completed);
}

}  // namespace
}  // namespace vt
