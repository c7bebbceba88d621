#include "app/DataFolder.h"

#include "core/FileModes.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vt {
namespace {

// The user's settings of the desktop program, in the desktop's place for
// them (~/.config/VANTU/vantu.ini on Linux).
QSettings userSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VANTU"), QStringLiteral("vantu"));
}

DataFolder usable(const QString& path) {
  DataFolder f;
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) {
    f.error = QStringLiteral("No se puede usar la carpeta de datos %1: no es una carpeta.")
                  .arg(QDir::toNativeSeparators(path));
    return f;
  }
  if (!info.exists()) {
    if (!QDir().mkpath(path)) {
      f.error = QStringLiteral("No se puede crear la carpeta de datos %1.").arg(QDir::toNativeSeparators(path));
      return f;
    }
    // A new data folder is its user's alone, as everything the program makes.
    giveCreatedMode(path, path);
    f.made = true;
  }
  f.path = QFileInfo(path).absoluteFilePath();
  return f;
}

}  // namespace

QString documentsFolder() {
  // What `xdg-user-dir DOCUMENTS` answers on Linux (the desktop's
  // user-dirs.dirs), the documents folder elsewhere.
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return docs.isEmpty() ? QDir::homePath() : docs;
}

DataFolder chooseDataFolder(const QString& given, const QString& current) {
  if (!given.isEmpty()) return usable(QDir(current).absoluteFilePath(given));
  if (QFileInfo(QDir(current).filePath(QStringLiteral("VT.db"))).isFile()) return usable(current);
  const QString last = rememberedDataFolder();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return usable(last);
  return usable(QDir(documentsFolder()).filePath(QStringLiteral("VANTU")));
}

QString rememberedDataFolder() { return userSettings().value(QStringLiteral("Datos/Carpeta")).toString(); }

void rememberDataFolder(const QString& path) {
  QSettings s = userSettings();
  s.setValue(QStringLiteral("Datos/Carpeta"), QFileInfo(path).absoluteFilePath());
  s.sync();
}

}  // namespace vt
