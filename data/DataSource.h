#pragma once

#include <QString>
#include <memory>

namespace vt {

class RecordStore;

// Where the records of a data folder live: the folder's own SQLite files
// (the default), or a schema on a PostgreSQL server for offices where
// several stations share one data set. The folder names a server in its
// VT.INI, section [Datos], key Servidor (a PostgreSQL connection URI),
// with the schema in the URI's options (-csearch_path=NAME), else in the
// key Esquema, else "vantu". The environment variable VANTU_DATABASE, when
// it holds a URI, wins over the setting.
struct DataSource {
  QString uri;     // empty: the folder's own files
  QString schema;  // on a server
  // Not empty when the URI may not be used, with the reason: one that
  // carries a password is refused before any connection.
  QString refusal;
  bool onServer() const { return !uri.isEmpty(); }
  // The server as messages name it: "host:port/database".
  QString serverName() const;
};

// The data source of a folder, by its settings and the environment.
DataSource dataSourceOf(const QString& folder);
// A server source from a URI; `schema` is used when the URI names none.
DataSource serverSource(const QString& uri, const QString& schema = QString());

// The store of a folder, as its data source says: the one place where the
// engine is chosen.
std::unique_ptr<RecordStore> makeStore(const QString& folder);

}  // namespace vt
