#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "core/FileModes.h"
#include "export/ExportWriters.h"

namespace vt {
namespace {

ExportOutcome failed(const QString& path, const QString& why) {
  return ExportOutcome{QStringLiteral("No se pudo escribir el archivo %1|%2")
                           .arg(QDir::toNativeSeparators(path), why)};
}

// Why a file could not be created, in the user's words where the cause is
// plain; the system's own text otherwise.
QString whyNotCreated(const QString& path, const QString& systemText) {
  const QFileInfo target(path);
  const QFileInfo folder(target.absolutePath());
  if (target.isDir()) return QStringLiteral("Ese nombre es el de una carpeta.");
  if (!folder.exists())
    return QStringLiteral("La carpeta %1 no existe.").arg(QDir::toNativeSeparators(folder.filePath()));
  if (!folder.isDir())
    return QStringLiteral("%1 no es una carpeta.").arg(QDir::toNativeSeparators(folder.filePath()));
  if (target.exists() && !target.isWritable())
    return QStringLiteral("El archivo está protegido contra escritura.");
  if (!folder.isWritable())
    return QStringLiteral("No hay permiso para escribir en la carpeta %1.")
        .arg(QDir::toNativeSeparators(folder.filePath()));
  return systemText;
}

ExportOutcome saveBytes(const QByteArray& bytes, const QString& path) {
  // QSaveFile writes a temporary file beside the target and renames it over
  // the target only on commit.
  if (QFileInfo(path).isDir()) return failed(path, whyNotCreated(path, QString()));
  const bool replacing = QFileInfo::exists(path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failed(path, whyNotCreated(path, file.errorString()));
  // A file that stood there keeps its mode, as QSaveFile gives it; a new
  // one gets the mode of what the program creates.
  if (!replacing && file.handle() >= 0) ::fchmod(file.handle(), createdMode(currentDataFolder()));
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return failed(path, file.errorString());
  }
  if (!file.commit()) return failed(path, file.errorString());
  return {};
}

// Writers that open the file themselves get a temporary name beside the
// target; the result is renamed over the target when complete.
template <class Write>
ExportOutcome saveThrough(const QString& path, Write write) {
  const QFileInfo target(path);
  // A file its owner protected is left alone, as QSaveFile does.
  if (target.isDir() || (target.exists() && !target.isWritable()))
    return failed(path, whyNotCreated(path, QString()));
  QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  temp.setAutoRemove(false);
  if (!temp.open()) return failed(path, whyNotCreated(path, temp.errorString()));
  const QString tempPath = temp.fileName();
  temp.close();
  const QString why = write(tempPath);
  if (!why.isEmpty()) {
    QFile::remove(tempPath);
    return failed(path, why);
  }
  // The temporary file was made private to its owner; the export gets the
  // mode of what the program creates, or keeps the one of the file it
  // replaces.
  struct stat before;
  const bool replacing = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &before) == 0;
  ::chmod(QFile::encodeName(tempPath).constData(),
          replacing ? (before.st_mode & 07777) : createdMode(currentDataFolder()));
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(tempPath.toStdU16String()),
                          std::filesystem::path(target.absoluteFilePath().toStdU16String()), ec);
  if (ec) {
    QFile::remove(tempPath);
    return failed(path, QString::fromLocal8Bit(ec.message().c_str()));
  }
  return {};
}

}  // namespace

ExportOutcome writeExport(ExportFormat format, const ExportTable& table, const QString& path) {
  switch (format) {
    case ExportFormat::Html: return saveBytes(HtmlExportWriter::render(table), path);
    case ExportFormat::Ascii: return saveBytes(AsciiExportWriter::render(table), path);
    case ExportFormat::Xml: return saveBytes(XmlExportWriter::render(table), path);
    case ExportFormat::Excel:
      return saveThrough(path, [&](const QString& p) { return ExcelExportWriter::write(table, p); });
    case ExportFormat::Word:
      return saveThrough(path, [&](const QString& p) { return WordExportWriter::write(table, p); });
    case ExportFormat::Prt: break;
  }
  return failed(path, QStringLiteral("El formato no se escribe en un archivo."));
}

}  // namespace vt
