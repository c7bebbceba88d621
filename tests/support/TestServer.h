#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QFile>
#include <QString>
#include <string>

namespace vt::test {

// The engines the contract tests run on.
enum class Engine { Embedded, Server };

inline std::string engineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Embedded ? "Embedded" : "Server";
}

#ifndef VT_TEST_SERVER_FILE
#define VT_TEST_SERVER_FILE ""
#endif

// The test server's connection URI: VANTU_TEST_DATABASE, else the one the
// test run's throwaway cluster wrote (scripts/test-server); empty when
// there is none.
inline QString testServerUri() {
  const QString env = qEnvironmentVariable("VANTU_TEST_DATABASE");
  if (!env.isEmpty()) return env;
  QFile f(QStringLiteral(VT_TEST_SERVER_FILE));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll()).trimmed();
}

inline QString testServerFile(const char* suffix) { return QStringLiteral(VT_TEST_SERVER_FILE) + QLatin1String(suffix); }

// A bare connection to the test server, as another client would use it.
struct ServerClient {
  PGconn* conn = nullptr;
  explicit ServerClient(const QString& uri) {
    conn = PQconnectdb(uri.toUtf8().constData());
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  }
  ~ServerClient() { PQfinish(conn); }
  ServerClient(const ServerClient&) = delete;
  ServerClient& operator=(const ServerClient&) = delete;
  bool ok() const { return PQstatus(conn) == CONNECTION_OK; }
  // Runs SQL; true when it succeeded.
  bool exec(const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!good) ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    return good;
  }
  // The first value of a query, "<none>" without rows, "<null>" for NULL.
  std::string one(const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    std::string out = "<none>";
    if (PQresultStatus(r) != PGRES_TUPLES_OK) out = std::string("<error: ") + PQerrorMessage(conn) + ">";
    else if (PQntuples(r) > 0) out = PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
    PQclear(r);
    return out;
  }
};

// A schema of its own on the test server for one test's data folder,
// named in the folder's VT.INI (so that every workspace and child process
// on the folder uses it) and dropped afterwards. Fails the test when there
// is no test server.
class ServerSchema {
 public:
  explicit ServerSchema(const QString& folder) {
    static QAtomicInt counter;
    m_base = testServerUri();
    if (m_base.isEmpty()) {
      ADD_FAILURE() << "No PostgreSQL server for the server engine's tests: run ./test (it starts a throwaway "
                       "cluster), run them through ctest, or set VANTU_TEST_DATABASE to a server URI";
      return;
    }
    m_name = QStringLiteral("t%1_%2_%3").arg(getpid()).arg(counter.fetchAndAddRelaxed(1)).arg(qint64(time(nullptr)) % 100000);
    m_uri = m_base + (m_base.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") + m_name;
    QFile ini(folder + QStringLiteral("/VT.INI"));
    if (!ini.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write VT.INI";
    ini.write("[Datos]\nServidor=\"" + m_uri.toUtf8() + "\"\n");
  }
  ~ServerSchema() {
    if (m_base.isEmpty()) return;
    ServerClient c(m_base);
    if (c.ok()) PQclear(PQexec(c.conn, ("DROP SCHEMA IF EXISTS \"" + m_name.toStdString() + "\" CASCADE").c_str()));
  }
  ServerSchema(const ServerSchema&) = delete;
  ServerSchema& operator=(const ServerSchema&) = delete;

  bool available() const { return !m_base.isEmpty(); }
  const QString& name() const { return m_name; }
  // The URI of this schema, and of the server without it.
  const QString& uri() const { return m_uri; }
  const QString& serverUri() const { return m_base; }
  // A table of the schema, quoted: "schema"."Empresa".
  std::string table(const char* name) const { return "\"" + m_name.toStdString() + "\".\"" + name + "\""; }

 private:
  QString m_base, m_uri, m_name;
};

}  // namespace vt::test

// Declares a suite of value-parametrised tests that run once per engine:
// TEST_P(Suite, name) then takes a test::TestFolder t(GetParam()).
#define VT_ON_BOTH_ENGINES(Suite)                                                                    \
  class Suite : public ::testing::TestWithParam<::vt::test::Engine> {};                              \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                           \
                           ::testing::Values(::vt::test::Engine::Embedded, ::vt::test::Engine::Server), \
                           ::vt::test::engineName)
