/*
 * Drives the frame's backup and restore through its menu actions and its close, and judges the
 * outcome by the company records, the zip files under "respaldos" and the desk's messages. Records
 * are seeded and read back through short-lived workspaces on the folder the frame works in. Where
 * a test needs data, it seeds before start(). A run ends with frame.reset() and then
 * startup->shutdown(), after which start() may begin another.
 */
#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include "desk/Fitting.h"
#include "data/Backup.h"
#include "tests/app/FrameTest.h"
#include "tests/support/Sample.h"

namespace vt {
namespace {

class BackupMenu : public test::FrameTest<> {
 protected:
  void seed() {
    Workspace ws(dir.path(), desk);
    sample::Declaration d = sample::simple(3);
    sample::recount(d);
    ASSERT_TRUE(sample::storeDeclaration(ws, d));
  }
  std::vector<std::string> companies() {
    Workspace ws(dir.path(), desk);
    return sample::records(ws, Label::Empresa);
  }
  // A missing folder lists as empty, so a count of 0 also holds when no backup was ever made.
  QStringList backups(const QString& pattern = QStringLiteral("*.zip")) {
    return QDir(dir.filePath("respaldos")).entryList({pattern}, QDir::Files);
  }
  // Returns what the active subwindow holds, so pending events are processed first to let the new
  // window become active.
  QWidget* opened(const char* action) {
    frame->findChild<QAction*>(action)->trigger();
    QApplication::processEvents();
    QMdiSubWindow* s = frame->area()->activeSubWindow();
    return heldWindow(s);
  }
};

TEST_F(BackupMenu, utilesOpensBothWindows) {
  start();
  QWidget* copy = opened("UTILESCOPIASEGURIDAD");
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ("Copia de Seguridad", copy->windowTitle());
  QWidget* restore = opened("UTILESRESTAURARCOPIA");
  ASSERT_NE(nullptr, restore);
  EXPECT_EQ("Restaurar Copia", restore->windowTitle());
}

// The restore closes every window and the frame, runs between the data
// set's closing and its opening again, and brings back the backup's data;
// that close makes no backup of its own.
TEST_F(BackupMenu, aRestoreReopensTheDataSetWithTheBackupsData) {
  seed();
  ASSERT_TRUE(backUp(dir.path(), QString(), desk).status);
  // Read before company 999 is added, so equality at the end proves that the restore took that
  // company out again.
  const auto atBackup = companies();
  {
    Workspace ws(dir.path(), desk);
    ASSERT_TRUE(sample::store(ws, Label::Empresa, sample::company("999", "1", "Otra S.A.")));
  }
  start();
  opened("BROWSEEMPRESA");
  QWidget* w = opened("UTILESRESTAURARCOPIA");
  ASSERT_NE(nullptr, w);
  desk.answer(Yes);
  QTest::mouseClick(w->findChild<QPushButton*>("Restaurar"), Qt::LeftButton);
  QApplication::processEvents();
  // Taken while the frame still exists, since the reset below destroys it.
  auto reopen = frame->takeReopen();
  ASSERT_TRUE(reopen.has_value());
  EXPECT_TRUE(frame->area()->subWindowList().isEmpty());
  frame.reset();
  startup->shutdown();
  ASSERT_TRUE(reopen->between);
  reopen->between();
  EXPECT_TRUE(desk.messages.back().text.contains(" restaurada: 1 declaraciones, 3 líneas")) << desk.lines().join("\n").toStdString();
  EXPECT_EQ(atBackup, companies());
  EXPECT_EQ(1, backups("*-restauracion.zip").size());
  EXPECT_EQ(0, backups("*-cierre.zip").size());
  start();
}

TEST_F(BackupMenu, theFirstCloseOfADayKeepsABackup) {
  seed();
  start();
  frame->close();
  EXPECT_EQ(QStringList{"VANTU-" + QDate::currentDate().toString("yyyyMMdd")}, [&] {
    QStringList days;
    // "VANTU-" is 6 characters and yyyyMMdd is 8, so 14 keep the name up to the day. Comparing
    // whole lists also proves that there is exactly one such backup.
    for (const QString& b : backups("*-cierre.zip")) days << b.left(14);
    return days;
  }());
  frame.reset();
  startup->shutdown();
  start();
  frame->close();
  // Counts every zip, so a second backup of the day would show under whatever name it had.
  EXPECT_EQ(1, backups().size());
}

TEST_F(BackupMenu, aCloseWhoseBackupFailsAsksWhetherToCloseAnyway) {
  seed();
  // A backups folder that cannot be made: its parent is a file.
  QSettings(dir.filePath("VT.INI"), QSettings::IniFormat).setValue("Respaldos/Carpeta", dir.filePath("VT.INI/copias"));
  start();
  // Shown explicitly, so that isVisible() tells a refused close from an accepted one.
  frame->show();
  desk.answer(No);
  frame->close();
  EXPECT_TRUE(frame->isVisible());
  ASSERT_FALSE(desk.messages.empty());
  EXPECT_TRUE(desk.messages.back().text.startsWith("No se pudo hacer la copia de seguridad automática: "))
      << desk.messages.back().text.toStdString();
  EXPECT_TRUE(desk.messages.back().text.endsWith("|Desea salir igual ?"));
  // The folder setting is unchanged, so this close fails to back up again and needs its own
  // answer.
  desk.answer(Yes);
  frame->close();
  EXPECT_FALSE(frame->isVisible());
}

}  // namespace
}  // namespace vt
