/*
 * Decides whether a data folder's records come from its own SQLite files or from a PostgreSQL
 * server, and builds the store for that choice. makeStore() asks dataSourceOf(), which finds the
 * URI and passes it to serverSource() for the checks and the schema. A refused source keeps its
 * URI, so onServer() still holds and the PostgreSQL store receives it with the reason, instead of
 * the local files being opened.
 */
#include "data/DataSource.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "data/RecordStore.h"
#include "data/Restore.h"

namespace vt {
namespace {

constexpr const char* kDefaultSchema = "vantu";

// Owns the option list libpq parses from the URI, without connecting. The parser sets only what
// the string itself gives, so value() is empty for an option left out as well as for a URI that
// did not parse.
struct ConnInfo {
  PQconninfoOption* options = nullptr;
  explicit ConnInfo(const QString& uri) {
    char* errmsg = nullptr;
    options = PQconninfoParse(uri.toUtf8().constData(), &errmsg);
    PQfreemem(errmsg);
  }
  ~ConnInfo() { PQconninfoFree(options); }
  ConnInfo(const ConnInfo&) = delete;
  ConnInfo& operator=(const ConnInfo&) = delete;
  bool valid() const { return options != nullptr; }
  QString value(const char* keyword) const {
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
      if (qstrcmp(o->keyword, keyword) == 0) return o->val ? QString::fromUtf8(o->val) : QString();
    }
    return QString();
  }
};

// The schema a "-c search_path=NAME" in the connection options names: its
// first entry, without quotes.
QString schemaOfOptions(const QString& options) {
  // With -csearch_path="nomina",public the text after the key is "nomina",public; the cut at the
  // comma leaves "nomina", and then the quotes come off.
  const QString key = QStringLiteral("search_path=");
  const qsizetype at = options.indexOf(key);
  if (at < 0) return QString();
  QString rest = options.mid(at + key.size());
  const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[\\s,]")));
  if (end >= 0) rest.truncate(end);
  if (rest.size() >= 2 && rest.startsWith(u'"') && rest.endsWith(u'"')) rest = rest.mid(1, rest.size() - 2);
  return rest.trimmed();
}

}  // namespace

// Port and database are added only when the URI has them: host db1, port 5433 and database nomina
// give "db1:5433/nomina".
QString DataSource::serverName() const {
  const ConnInfo info(uri);
  QString host = info.value("host");
  if (host.isEmpty()) host = info.value("hostaddr");
  if (host.isEmpty()) host = QStringLiteral("localhost");
  QString name = host;
  const QString port = info.value("port");
  if (!port.isEmpty()) name += u':' + port;
  const QString db = info.value("dbname");
  if (!db.isEmpty()) name += u'/' + db;
  return name;
}

DataSource serverSource(const QString& uri, const QString& schema) {
  DataSource s;
  s.uri = uri.trimmed();
  const ConnInfo info(s.uri);
  // libpq also parses keyword=value strings, so a successful parse alone does not prove that the
  // text is a URI.
  if (!s.uri.startsWith(QLatin1String("postgresql://")) && !s.uri.startsWith(QLatin1String("postgres://"))) {
    s.refusal = QStringLiteral("La dirección del servidor de datos debe ser un URI postgresql://");
    return s;
  }
  if (!info.valid()) {
    s.refusal = QStringLiteral("La dirección del servidor de datos no es válida");
    return s;
  }
  if (!info.value("password").isEmpty()) {
    s.refusal = QStringLiteral(
        "La dirección del servidor de datos no puede llevar una contraseña: use el archivo de contraseñas "
        "de PostgreSQL, un archivo de servicio o un certificado");
    return s;
  }
  s.schema = schemaOfOptions(info.value("options"));
  if (s.schema.isEmpty()) s.schema = schema.trimmed();
  if (s.schema.isEmpty()) s.schema = QString::fromLatin1(kDefaultSchema);
  return s;
}

DataSource dataSourceOf(const QString& folder) {
  const QString env = qEnvironmentVariable("VANTU_DATABASE").trimmed();
  QString uri = env;
  QString schema;
  const QString ini = QDir(folder).filePath(QStringLiteral("VT.INI"));
  if (QFileInfo::exists(ini)) {
    const QSettings settings(ini, QSettings::IniFormat);
    if (uri.isEmpty()) uri = settings.value(QStringLiteral("Datos/Servidor")).toString().trimmed();
    // Read even when the URI came from the environment, so this schema applies to that URI too
    // unless its options name one.
    schema = settings.value(QStringLiteral("Datos/Esquema")).toString().trimmed();
  }
  if (uri.isEmpty()) return DataSource{};
  return serverSource(uri, schema);
}

std::unique_ptr<RecordStore> makeStore(const QString& folder) {
  const DataSource source = dataSourceOf(folder);
  if (!source.onServer()) {
    // A restore killed while it put its files in place is finished first.
    finishInterruptedRestore(folder);
    return makeSqliteStore(folder);
  }
  return makePostgresStore(source);
}

}  // namespace vt
