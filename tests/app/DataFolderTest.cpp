#include "app/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vt {
namespace {

// A user of its own: a home with a documents folder named by the desktop's
// user-dirs.dirs ("Documentos", as a Spanish desktop names it) and a
// settings place of its own.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    dirs.close();
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("config")));
  }
  void TearDown() override {
    qputenv("HOME", savedHome);
    if (savedConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig);
  }
  QString at(const QString& rel) const { return QDir(home.path()).filePath(rel); }
  void makeDataSet(const QString& folder) {
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(QStringLiteral("VT.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  QTemporaryDir home;
  QByteArray savedHome, savedConfig;
};

TEST_F(DataFolderTest, WithoutAFolderTheDocumentsFolderIsMadeOnceAndKept) {
  const QString empty = at(QStringLiteral("vacia"));
  QDir().mkpath(empty);
  DataFolder first = chooseDataFolder(QString(), empty);
  EXPECT_EQ(first.path, at(QStringLiteral("Documentos/VANTU")));
  EXPECT_TRUE(first.made);
  EXPECT_TRUE(QFileInfo(first.path).isDir());
  // Made for its user alone, whatever the umask.
  EXPECT_EQ(QFileInfo(first.path).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser | QFileDevice::ExeUser);
  rememberDataFolder(first.path);

  // Started again from anywhere: the same folder, already there.
  DataFolder again = chooseDataFolder(QString(), empty);
  EXPECT_EQ(again.path, first.path);
  EXPECT_FALSE(again.made);
}

TEST_F(DataFolderTest, TheFolderIsChosenInItsOrder) {
  const QString current = at(QStringLiteral("oficina"));
  const QString last = at(QStringLiteral("anterior"));
  QDir().mkpath(current);
  QDir().mkpath(last);
  rememberDataFolder(last);
  // No data set here: the folder used last.
  EXPECT_EQ(chooseDataFolder(QString(), current).path, last);
  // A data set here: this folder.
  makeDataSet(current);
  EXPECT_EQ(chooseDataFolder(QString(), current).path, current);
  // A folder given: that one, relative to the current folder, made.
  const DataFolder given = chooseDataFolder(QStringLiteral("nueva"), current);
  EXPECT_EQ(given.path, QDir(current).filePath(QStringLiteral("nueva")));
  EXPECT_TRUE(given.made);
  // The folder used last is gone: the documents folder.
  QDir(last).removeRecursively();
  EXPECT_EQ(chooseDataFolder(QString(), at(QStringLiteral("Documentos"))).path, at(QStringLiteral("Documentos/VANTU")));
  EXPECT_EQ(rememberedDataFolder(), last) << "only a successful start remembers";
}

TEST_F(DataFolderTest, AFileWhereTheFolderShouldBeIsReported) {
  QFile f(at(QStringLiteral("archivo")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const DataFolder d = chooseDataFolder(at(QStringLiteral("archivo")), home.path());
  EXPECT_TRUE(d.path.isEmpty());
  EXPECT_TRUE(d.error.contains(QStringLiteral("no es una carpeta"))) << d.error.toStdString();
}

}  // namespace
}  // namespace vt
