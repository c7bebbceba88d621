#include "data/CsvFile.h"

#include <csv.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>
#include <string_view>

#include "core/Cp1252.h"

namespace vt {
namespace {

// The separator of the first non-blank line: the one of ';' and ',' it
// uses most outside quotes (';' on a tie); a null character when neither.
QChar headerSeparator(const QByteArray& bytes) {
  int semicolons = 0;
  int commas = 0;
  bool quoted = false;
  bool seen = false;
  for (const char c : bytes) {
    if (c == '"') quoted = !quoted;
    if (quoted) {
      seen = true;
      continue;
    }
    if (c == '\n' || c == '\r') {
      if (seen) break;
      continue;
    }
    if (c != ' ' && c != '\t') seen = true;
    if (c == ';') ++semicolons;
    if (c == ',') ++commas;
  }
  if (semicolons == 0 && commas == 0) return QChar();
  return semicolons >= commas ? QChar(u';') : QChar(u',');
}

// What the parser's callbacks fill: the records with the line each starts on.
struct Collector {
  bool utf8 = false;
  int startLine = 0;
  QStringList fields;
  std::vector<CsvRow> rows;

  QString decode(const char* data, size_t len) const {
    QString s = utf8 ? QString::fromUtf8(data, qsizetype(len)) : fromCp1252(std::string_view(data, len));
    if (std::memchr(data, '\r', len)) s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
  }
};

void onField(void* data, size_t len, void* self) {
  auto* c = static_cast<Collector*>(self);
  c->fields.push_back(c->decode(static_cast<const char*>(data), len));
}

void onRow(int, void* self) {
  auto* c = static_cast<Collector*>(self);
  c->rows.push_back(CsvRow{c->startLine, std::move(c->fields)});
  c->fields = QStringList();
}

// The parser's state before any character of a record: the next record
// starts on the line about to be fed.
constexpr int kRowNotBegun = 0;

}  // namespace

Status readCsv(const QString& path, CsvTable& out) {
  out = CsvTable{};
  QFile file(path);
  if (!QFileInfo::exists(path)) return failureSaying(err::NoFile, QStringLiteral("No existe el archivo %1").arg(path));
  if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
    return failureSaying(err::NoAccess, QStringLiteral("No se puede leer el archivo %1").arg(path));
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return failureSaying(err::NoAccess, QStringLiteral("No se puede leer el archivo %1").arg(path));
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (bytes.contains('\0'))
    return failureSaying(err::InvalidFile, QStringLiteral("El archivo %1 no es un archivo de texto").arg(path));
  if (bytes.trimmed().isEmpty())
    return failureSaying(err::InvalidFile, QStringLiteral("El archivo %1 esta vacio").arg(path));

  const QChar separator = headerSeparator(bytes);
  if (separator.isNull())
    return failureSaying(err::InvalidFile,
                         QStringLiteral("El archivo %1 no es un CSV: la primera linea no tiene separador (';' o ',')")
                             .arg(path));

  Collector c;
  {
    // The decoder works when its result is taken, not when it is called.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    c.utf8 = !utf8.hasError();
  }

  csv_parser p;
  if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0)
    return failureSaying(err::FileSystem, QStringLiteral("No hay memoria para leer el archivo %1").arg(path));
  csv_set_delim(&p, static_cast<unsigned char>(separator.toLatin1()));

  // Fed one physical line at a time, so that each record gets the line it
  // starts on (a quoted field may run over several lines).
  int line = 0;
  int errorLine = 0;
  qsizetype at = 0;
  while (at < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', at);
    end = end < 0 ? bytes.size() : end + 1;
    ++line;
    if (p.pstate == kRowNotBegun) c.startLine = line;
    const size_t len = size_t(end - at);
    if (csv_parse(&p, bytes.constData() + at, len, onField, onRow, &c) != len) {
      errorLine = line;
      break;
    }
    at = end;
  }
  if (errorLine == 0 && csv_fini(&p, onField, onRow, &c) != 0) errorLine = c.startLine;
  const int code = csv_error(&p);
  csv_free(&p);
  if (errorLine != 0) {
    if (code == CSV_EPARSE)
      return failureSaying(err::InvalidFile,
                           QStringLiteral("El archivo %1 no es un CSV valido: comillas mal cerradas en la linea %2")
                               .arg(path)
                               .arg(errorLine));
    return failureSaying(err::FileSystem, QStringLiteral("No hay memoria para leer el archivo %1").arg(path));
  }
  if (c.rows.empty()) return failureSaying(err::InvalidFile, QStringLiteral("El archivo %1 esta vacio").arg(path));

  out.header = c.rows.front().fields;
  out.rows.assign(c.rows.begin() + 1, c.rows.end());
  out.separator = separator;
  out.utf8 = c.utf8;
  return Status{};
}

}  // namespace vt
