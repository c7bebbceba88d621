#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/DataSource.h"
#include "core/ScriptedDesk.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

// Sets an environment variable for one scope, putting it back afterwards.
struct ScopedEnv {
  const char* name;
  bool had;
  QByteArray old;
  ScopedEnv(const char* n, const QByteArray& value) : name(n), had(qEnvironmentVariableIsSet(n)), old(qgetenv(n)) {
    if (value.isNull()) qunsetenv(n);
    else qputenv(n, value);
  }
  ~ScopedEnv() {
    if (had) qputenv(name, old);
    else qunsetenv(name);
  }
};

void writeIni(const QString& folder, const QByteArray& text) {
  QFile f(folder + QStringLiteral("/VT.INI"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

}  // namespace

TEST(DataSource, theFolderSettingTheEnvironmentAndTheUriChooseServerAndSchema) {
  struct Case {
    const char* ini;  // VT.INI contents, or null for none
    const char* env;  // VANTU_DATABASE, or null for unset
    const char* uri;
    const char* schema;
  };
  const Case cases[] = {
      {nullptr, nullptr, "", ""},
      {"[Otro]\nClave=1\n", nullptr, "", ""},
      {"[Datos]\nServidor=postgresql://db.oficina:5433/planillas\n", nullptr, "postgresql://db.oficina:5433/planillas",
       "vantu"},
      {"[Datos]\nServidor=postgresql://db/planillas\nEsquema=empresa_a\n", nullptr, "postgresql://db/planillas",
       "empresa_a"},
      {"[Datos]\nServidor=\"postgresql://db/planillas?options=-csearch_path%3Dde_uri,public\"\nEsquema=empresa_a\n",
       nullptr, "postgresql://db/planillas?options=-csearch_path%3Dde_uri,public", "de_uri"},
      {"[Datos]\nServidor=postgresql://db/planillas\nEsquema=empresa_a\n", "postgresql://otro/base", "postgresql://otro/base",
       "empresa_a"},
      {nullptr, "postgresql://otro/base?sslmode=require", "postgresql://otro/base?sslmode=require", "vantu"},
      {nullptr, "", "", ""},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    if (c.ini) writeIni(dir.path(), c.ini);
    ScopedEnv env("VANTU_DATABASE", c.env ? QByteArray(c.env) : QByteArray());
    const DataSource s = dataSourceOf(dir.path());
    EXPECT_EQ(QString::fromUtf8(c.uri), s.uri) << (c.ini ? c.ini : "-") << " / " << (c.env ? c.env : "-");
    EXPECT_EQ(QString::fromUtf8(c.schema), s.schema) << (c.ini ? c.ini : "-") << " / " << (c.env ? c.env : "-");
    EXPECT_EQ(s.onServer(), *c.uri != 0);
    EXPECT_TRUE(s.refusal.isEmpty()) << s.refusal.toStdString();
  }
}

TEST(DataSource, aUriCarryingAPasswordOrNotAServerUriIsRefused) {
  for (const char* uri : {"postgresql://ana:secreto@db/planillas", "postgresql://db/planillas?password=secreto",
                          "postgresql://db/planillas?user=ana&password=x", "host=db dbname=planillas",
                          "mysql://db/planillas"}) {
    const DataSource s = serverSource(QString::fromUtf8(uri));
    EXPECT_FALSE(s.refusal.isEmpty()) << uri;
  }
  for (const char* uri : {"postgresql://ana@db/planillas", "postgresql://db/planillas?sslmode=verify-full&passfile=/x"}) {
    EXPECT_TRUE(serverSource(QString::fromUtf8(uri)).refusal.isEmpty()) << uri;
  }
  EXPECT_TRUE(serverSource(QStringLiteral("postgresql://ana:secreto@db/planillas")).refusal.contains(QStringLiteral("contraseña")));
}

TEST(DataSource, aRefusedServerIsNeverContactedAndItsFilesDoNotOpen) {
  QTemporaryDir dir;
  writeIni(dir.path(), "[Datos]\nServidor=postgresql://ana:secreto@127.0.0.1:1/planillas\n");
  ScopedEnv env("VANTU_DATABASE", QByteArray());
  ScriptedDesk desk;
  Workspace ws(dir.path(), desk);
  const Status s = ws.openQuiet(Label::Empresa);
  EXPECT_EQ(err::NoAccess, s.code);
  EXPECT_TRUE(s.text.contains(QStringLiteral("contraseña"))) << s.text.toStdString();
  EXPECT_FALSE(s.text.contains(QStringLiteral("secreto")));
  // Nothing of the embedded engine was made in the folder either.
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/VT.db")));
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Empresa.tps")));
}

TEST(DataSource, messagesNameTheServerByHostPortAndDatabase) {
  EXPECT_EQ(QStringLiteral("db.oficina:5433/planillas"), serverSource(QStringLiteral("postgresql://db.oficina:5433/planillas")).serverName());
  EXPECT_EQ(QStringLiteral("localhost/planillas"), serverSource(QStringLiteral("postgresql:///planillas")).serverName());
  EXPECT_EQ(QStringLiteral("/run/pg:5432/x"), serverSource(QStringLiteral("postgresql:///x?host=/run/pg&port=5432")).serverName());
}
