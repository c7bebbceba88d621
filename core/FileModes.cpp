/*
 * Decides the permissions of what the program creates and applies them. The choice starts in the
 * data folder's VT.INI, read by groupAsked; createdMode turns it into mode bits, which
 * giveCreatedMode puts on an existing path and createEmptyFile on a new file.
 */
#include "core/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

bool groupAsked(const QString& dataFolder) {
  const QString ini = QDir(dataFolder).filePath(QStringLiteral("VT.INI"));
  if (!QFileInfo(ini).isFile()) return false;
  const QSettings settings(ini, QSettings::IniFormat);
  return settings.value(QStringLiteral("Datos/Permisos")).toString().trimmed().compare(QLatin1String("grupo"),
                                                                                       Qt::CaseInsensitive) == 0;
}

}  // namespace

mode_t createdMode(const QString& dataFolder, Made what) {
  const bool group = groupAsked(dataFolder);
  if (what == Made::Folder) return group ? (S_ISGID | 0770) : 0700;
  return group ? 0660 : 0600;
}

bool giveCreatedMode(const QString& path, const QString& dataFolder) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st;
  // lstat looks at the name itself, so a symbolic link is refused here; chmod would follow it and
  // change the target's mode.
  if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  const mode_t mode = createdMode(dataFolder, S_ISDIR(st.st_mode) ? Made::Folder : Made::File);
  return ::chmod(native.constData(), mode) == 0;
}

bool createEmptyFile(const QString& path, const QString& dataFolder) {
  const mode_t mode = createdMode(dataFolder);
  // O_EXCL makes the call fail when the name is taken, even by a dangling link, so an existing
  // file is neither opened nor given another mode.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The umask has taken its part of the mode: the file gets it whole.
  const bool ok = ::fchmod(fd, mode) == 0;
  ::close(fd);
  // No file stays behind with a mode other than the one decided; because of O_EXCL, the name
  // removed is one this call created.
  if (!ok) ::unlink(QFile::encodeName(path).constData());
  return ok;
}

QString currentDataFolder() { return QDir::currentPath(); }

}  // namespace vt
