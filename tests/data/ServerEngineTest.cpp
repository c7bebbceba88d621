/*
 * Exercises the server engine on a PostgreSQL schema. Tests typically store records through a
 * workspace, inspect or damage the tables with a direct ServerClient, then check the messages on
 * t.desk, the records the keys return and the rows left on the server. Where the first workspace
 * stands in a block of its own, it ends before the damage, so the next one meets the table as a
 * newly started program would. Messages gather on t.desk, so tests clear them before checking that
 * a later step is silent. Roles and databases belong to the whole server rather than to the
 * schema, so the tests making them drop them at the end.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "data/DataSource.h"
#include "data/SqlBuilder.h"
#include "data/Startup.h"
#include "tests/support/TestFolder.h"

using namespace vt;

// What only the server engine has: its schema, its tables damaged by
// another client of the server, its roles. The contract shared with the
// embedded engine runs on both in the other engine tests.

namespace {

// Clears the record first, so nothing of the record handled before is stored with the new one. The
// ASSERT leaves only this helper: a failed add is reported with its BPS, but the calling test goes
// on.
void addCompany(Workspace& ws, const char* bps, const char* rut, const char* name) {
  ws.clear(Label::Empresa);
  auto& e = ws.rec<Label::Empresa>();
  e.BPS = bps;
  e.RUT = rut;
  e.NOMBRE = name;
  ASSERT_TRUE(ws.add(Label::Empresa)) << bps;
}

// Walks CLAVENOMBREEMPRESA from its start until next() fails, so the result shows the order of the
// key as well as which records it reaches. It replaces whatever the workspace's Empresa record
// held.
std::vector<std::string> names(Workspace& ws) {
  std::vector<std::string> out;
  ws.clear(Label::Empresa);
  EXPECT_TRUE(ws.set(Label::Empresa, Empresa::CLAVENOMBREEMPRESA));
  while (ws.next(Label::Empresa)) out.emplace_back(ws.rec<Label::Empresa>().NOMBRE.trimmed());
  return out;
}

// A server URI for the test's schema under another role.
QString asRole(const test::TestFolder& t, const QString& role) {
  // Only the user part changes: user=vantu_test becomes user=r_x for a role r_x, with host and
  // database kept. If that text were not in the URI, the replace would do nothing and the test
  // would go on under the first role.
  QString uri = t.server->uri();
  uri.replace(QStringLiteral("user=vantu_test"), QStringLiteral("user=") + role);
  return uri;
}

// Writes VT.INI anew with the server entry alone. Callers do this before they create the workspace
// that is to connect with the new URI.
void useUri(const test::TestFolder& t, const QString& uri) {
  QFile ini(t.file(QStringLiteral("VT.INI")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Datos]\nServidor=\"" + uri.toUtf8() + "\"\n");
}

}  // namespace

TEST(ServerEngine, theFolderHoldsNoDataFileAndTheSchemaOneTablePerFile) {
  test::TestFolder t(test::Engine::Server);
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
    // A blank record is enough here: adding it makes the Paises table. No other file is used, so
    // the list of tables below can name just these two and the engine's own vt_engine.
    ws->clear(Label::Paises);
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  EXPECT_EQ(QStringList{QStringLiteral("VT.INI")}, QDir(t.path()).entryList(QDir::Files | QDir::Hidden));
  test::ServerClient c(t.server->serverUri());
  // COLLATE "C" orders the names by their bytes, capitals before small letters, so the expected
  // text does not depend on the collation of the database.
  EXPECT_EQ("Empresa,Paises,vt_engine",
            c.one("SELECT string_agg(table_name, ',' ORDER BY table_name COLLATE \"C\") FROM information_schema.tables "
                  "WHERE table_schema = '" + t.server->name().toStdString() + "'"));
  // The same columns as the embedded files, and a row id of its own.
  EXPECT_EQ("BPS:text,RUT:text,NOMBRE:text,DIRECCION:text,DEPARTAMENTO:text,TELEFONO:text,PERSONACONTACTO:text,"
            "EMAIL:text,PIN:text,rowid:bigint",
            c.one("SELECT string_agg(column_name || ':' || data_type, ',' ORDER BY ordinal_position) FROM "
                  "information_schema.columns WHERE table_schema = '" + t.server->name().toStdString() +
                  "' AND table_name = 'Empresa'"));
  EXPECT_EQ("NO", c.one("SELECT is_nullable FROM information_schema.columns WHERE table_schema = '" +
                        t.server->name().toStdString() + "' AND table_name = 'Paises' AND column_name = 'PAIS'"));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
}

TEST(ServerEngine, aTableOfAnotherLayoutIsAnInvalidFileAndIsLeftAsItIs) {
  test::TestFolder t(test::Engine::Server);
  test::ServerClient c(t.server->serverUri());
  ASSERT_TRUE(c.exec("CREATE SCHEMA \"" + t.server->name().toStdString() + "\""));
  // This table has the right name but lacks fields of the layout, TIPO among them. The row stored
  // in it lets the last check tell a table left alone from one dropped and made again.
  ASSERT_TRUE(c.exec("CREATE TABLE " + t.server->table("Trabajadores") + "(\"PAIS\" bigint, \"DOCUMENTO\" text)"));
  ASSERT_TRUE(c.exec("INSERT INTO " + t.server->table("Trabajadores") + " VALUES (1, 'x')"));
  auto ws = t.workspace();
  EXPECT_EQ(err::InvalidFile, ws->open(Label::Trabajadores).code);
  ASSERT_EQ(1, t.desk.lines().size());
  EXPECT_TRUE(t.desk.lines()[0].startsWith(
      QStringLiteral("Invalid File / Trabajadores has an invalid File structure.|Error: 47 - Invalid Record Declaration|")))
      << t.desk.lines()[0].toStdString();
  EXPECT_EQ("1", c.one("SELECT count(*) FROM " + t.server->table("Trabajadores")));
}

TEST(ServerEngine, aDroppedOrWeakenedIndexIsAnInvalidKeyAndIsRebuilt) {
  // The first statement removes a key's index. The second puts back one of the same name that is
  // not unique, the third one that orders by upper(). The last two show that finding an index by
  // its name is not enough: its definition has to match too.
  for (const char* damage : {"DROP INDEX %s.\"Empresa.CLAVENOMBREEMPRESA\"",
                             "DROP INDEX %s.\"Empresa.CLAVEBPSRUT\"; CREATE INDEX \"Empresa.CLAVEBPSRUT\" ON %s.\"Empresa\"(\"BPS\", \"RUT\")",
                             "DROP INDEX %s.\"Empresa.CLAVENOMBREEMPRESA\"; CREATE INDEX \"Empresa.CLAVENOMBREEMPRESA\" ON "
                             "%s.\"Empresa\"(upper(\"NOMBRE\"), rowid)"}) {
    test::TestFolder t(test::Engine::Server);
    {
      auto ws = t.workspace();
      addCompany(*ws, "2", "2", "beta");
      addCompany(*ws, "1", "1", "alfa");
    }
    test::ServerClient c(t.server->serverUri());
    QString sql = QString::fromLatin1(damage);
    // QString::replace changes each %s it finds, so the same line serves the statement naming the
    // schema once and those naming it twice.
    sql.replace(QStringLiteral("%s"), u'"' + t.server->name() + u'"');
    ASSERT_TRUE(c.exec(sql.toStdString()));
    auto ws = t.workspace();
    ASSERT_TRUE(ws->open(Label::Empresa)) << damage;
    EXPECT_EQ(QStringList{QStringLiteral("Invalid Key / Empresa key file is invalid. Key must be rebuilt.")}, t.desk.lines())
        << damage;
    EXPECT_EQ((std::vector<std::string>{"alfa", "beta"}), names(*ws));
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = "1";
    ws->rec<Label::Empresa>().RUT = "1";
    // The pair 1/1 is already stored for alfa. The refusal shows that the rebuilt CLAVEBPSRUT is
    // unique again, which the order of the names alone would not tell.
    EXPECT_EQ(err::DupKey, ws->add(Label::Empresa).code) << damage;
    // Opened again, the keys stand as made: no message.
    t.desk.messages.clear();
    auto again = t.workspace();
    ASSERT_TRUE(again->open(Label::Empresa));
    EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
  }
}

// Tables whose keys an earlier version indexed with translate() are read
// and written through those indexes as they stand, without a rebuild; a
// table holding keys of both kinds has keys to rebuild, and they are made
// as this version makes them.
TEST(ServerEngine, keysIndexedAsEarlierVersionsFoldTextsAreUsedAsTheyStand) {
  for (const bool mixed : {false, true}) {
    test::TestFolder t(test::Engine::Server);
    {
      auto ws = t.workspace();
      addCompany(*ws, "2", "b", "beta");
      addCompany(*ws, "1", "A", "Alfa");
      addCompany(*ws, "3", "c", "_gama");
    }
    test::ServerClient c(t.server->serverUri());
    const LabelDef& d = labelDef(Label::Empresa);
    const QString schema = u'"' + t.server->name() + u'"';
    // A builder with the translated dialect writes the index statements in the earlier form for
    // the same layout, so the test need not spell them out key by key.
    const SqlBuilder earlier(SqlDialect::postgresTranslated(), d, schema);
    for (const KeyDef& k : *d.keys) {
      // In the mixed round the first key keeps the index the workspace made, while the others are
      // replaced by the earlier form. The table then holds both kinds.
      if (mixed && &k == &d.keys->front()) continue;
      // The search path is set before the CREATE in the same call, so names written there without
      // a schema are found in the test's schema.
      ASSERT_TRUE(c.exec(("DROP INDEX " + earlier.indexName(k) + "; SET search_path = " + schema + "; " +
                          earlier.createIndex(k))
                             .toStdString()));
    }
    const std::string definitions = "SELECT string_agg(pg_catalog.pg_get_indexdef(indexrelid), ' ') FROM "
                                    "pg_catalog.pg_index WHERE indrelid = '" + t.server->table("Empresa") + "'::regclass";
    // Makes sure the earlier form is really in place. Without this, the mixed round's later check
    // that translate( is gone could pass on a table that never had it.
    ASSERT_NE(std::string::npos, c.one(definitions).find("translate(")) << c.one(definitions);
    auto ws = t.workspace();
    ASSERT_TRUE(ws->open(Label::Empresa)) << mixed;
    if (mixed) {
      EXPECT_EQ(QStringList{QStringLiteral("Invalid Key / Empresa key file is invalid. Key must be rebuilt.")},
                t.desk.lines());
      EXPECT_EQ(std::string::npos, c.one(definitions).find("translate(")) << c.one(definitions);
    } else {
      EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
      EXPECT_NE(std::string::npos, c.one(definitions).find("translate(")) << c.one(definitions);
    }
    // The order shows letters compared in their small form: "_" is 0x5F and "a" is 0x61, so _gama
    // comes before Alfa. Compared as capitals, "A" is 0x41 and Alfa would come first.
    EXPECT_EQ((std::vector<std::string>{"_gama", "Alfa", "beta"}), names(*ws)) << mixed;
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = "1";
    // The stored RUT is "A", so "a" is a duplicate only if the key ignores case. The fetch below
    // relies on the same rule, finding "b" when asked for "B".
    ws->rec<Label::Empresa>().RUT = "a";
    EXPECT_EQ(err::DupKey, ws->add(Label::Empresa).code) << mixed;
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = "2";
    ws->rec<Label::Empresa>().RUT = "B";
    ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT)) << mixed;
    EXPECT_EQ("beta", std::string(ws->rec<Label::Empresa>().NOMBRE.trimmed()));
    addCompany(*ws, "4", "d", "delta");
    EXPECT_EQ((std::vector<std::string>{"_gama", "Alfa", "beta", "delta"}), names(*ws)) << mixed;
    // A rebuild makes them as this version does.
    ws->close(Label::Empresa);
    ASSERT_TRUE(ws->rebuildKeys(Label::Empresa));
    EXPECT_EQ(std::string::npos, c.one(definitions).find("translate(")) << c.one(definitions);
    EXPECT_EQ((std::vector<std::string>{"_gama", "Alfa", "beta", "delta"}), names(*ws)) << mixed;
  }
}

// The trigger that stores a NULL as blank or 0 runs its function only for
// a row holding a NULL; one an earlier version made for every row is made
// so when the table is opened for writing.
TEST(ServerEngine, theBlanksTriggerRunsOnlyForARowHoldingANull) {
  test::TestFolder t(test::Engine::Server);
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "alfa");
  }
  test::ServerClient c(t.server->serverUri());
  const std::string table = t.server->table("Empresa");
  // PostgreSQL keeps a trigger's WHEN condition in tgqual, which is NULL when there is none. The
  // query therefore gives t for a trigger limited by a condition and f for one that runs for every
  // row.
  const std::string qual = "SELECT tgqual IS NOT NULL FROM pg_catalog.pg_trigger WHERE tgname = 'blanks' AND tgrelid = '" +
                           table + "'::regclass";
  EXPECT_EQ("t", c.one(qual));
  // Dropping the trigger leaves its function behind, so the new trigger can call the same one.
  // Only the WHEN condition is lost.
  ASSERT_TRUE(c.exec("DROP TRIGGER blanks ON " + table + "; CREATE TRIGGER blanks BEFORE INSERT OR UPDATE ON " + table +
                     " FOR EACH ROW EXECUTE FUNCTION \"" + t.server->name().toStdString() + "\".\"Empresa.blanks\"()"));
  ASSERT_EQ("f", c.one(qual));
  {
    auto ws = t.workspace();
    ASSERT_TRUE(ws->open(Label::Empresa));
    EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
  }
  EXPECT_EQ("t", c.one(qual));
  // A NULL can arrive by an insert or by an update, so both are tried from outside the program.
  // The blank name left by the insert is why the list at the end starts with an empty text.
  ASSERT_TRUE(c.exec("INSERT INTO " + table + "(\"BPS\", \"RUT\", \"NOMBRE\") VALUES ('2', '2', NULL)"));
  ASSERT_TRUE(c.exec("UPDATE " + table + " SET \"DIRECCION\" = NULL WHERE \"BPS\" = '1'"));
  EXPECT_EQ("0", c.one("SELECT count(*) FROM " + table + " WHERE \"NOMBRE\" IS NULL OR \"DIRECCION\" IS NULL"));
  auto ws = t.workspace();
  EXPECT_EQ((std::vector<std::string>{"", "alfa"}), names(*ws));
}

TEST(ServerEngine, aKeyThatCannotBeRebuiltFailsTheOpenAndKeepsTheRecords) {
  test::TestFolder t(test::Engine::Server);
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
  }
  test::ServerClient c(t.server->serverUri());
  ASSERT_TRUE(c.exec("DROP INDEX \"" + t.server->name().toStdString() + "\".\"Empresa.CLAVEBPSRUT\""));
  // With the index gone the server accepts a second 1/1 row. A unique index cannot be built over
  // the two, so the rebuild has to fail.
  ASSERT_TRUE(c.exec("INSERT INTO " + t.server->table("Empresa") + "(\"BPS\", \"RUT\", \"NOMBRE\") VALUES('1', '1', 'otra')"));
  auto ws = t.workspace();
  EXPECT_FALSE(ws->open(Label::Empresa));
  ASSERT_EQ(2, t.desk.lines().size());
  EXPECT_EQ(QStringLiteral("Invalid Key / Empresa key file is invalid. Key must be rebuilt."), t.desk.lines()[0]);
  // The error text between the brackets is left open; only the wording around it is fixed.
  EXPECT_TRUE(t.desk.lines()[1].startsWith(QStringLiteral("Key was not built / Error: (")));
  EXPECT_TRUE(t.desk.lines()[1].endsWith(QStringLiteral(") repairing key for Empresa.")));
  // Both rows are still there: neither was removed to make the key fit.
  EXPECT_EQ("2", c.one("SELECT count(*) FROM " + t.server->table("Empresa")));
}

TEST(ServerEngine, aTableOfAnotherOwnerPasswordIsRefusedAndKeepsOnlyAVerifier) {
  test::TestFolder t(test::Engine::Server);
  const QByteArray saved = qgetenv("VANTU_OWNER_PASSWORD");
  // qgetenv gives an empty value both for a variable that is not set and for one set to nothing.
  // This flag tells them apart, so the environment is put back exactly as it was.
  const bool wasSet = qEnvironmentVariableIsSet("VANTU_OWNER_PASSWORD");
  qputenv("VANTU_OWNER_PASSWORD", "otra-clave");
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "ajena");
  }
  // The variable is restored before the next workspace is made. The table was created under one
  // password and is now opened under another, which is the mismatch under test.
  if (wasSet) qputenv("VANTU_OWNER_PASSWORD", saved);
  else qunsetenv("VANTU_OWNER_PASSWORD");
  auto ws = t.workspace();
  EXPECT_EQ(err::BadPassword, ws->open(Label::Empresa).code);
  EXPECT_EQ(QStringList{QStringLiteral("File Access Error / File Empresa could not be opened.  Error: Invalid Data File Password.")},
            t.desk.lines());
  test::ServerClient c(t.server->serverUri());
  // The LIKE pattern would also find the password inside a longer value. The count of three rows
  // for Empresa below shows that the search had rows to look through.
  EXPECT_EQ("0", c.one("SELECT count(*) FROM \"" + t.server->name().toStdString() + "\".vt_engine WHERE value LIKE '%otra-clave%'"));
  EXPECT_EQ("3", c.one("SELECT count(*) FROM \"" + t.server->name().toStdString() + "\".vt_engine WHERE file = 'Empresa'"));
}

TEST(ServerEngine, aRoleThatMayOnlyReadOpensEveryTableReadOnlyWithTheMessage) {
  test::TestFolder t(test::Engine::Server);
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
    addCompany(*ws, "2", "2", "dos");
  }
  // Roles are shared by all databases of a server, so the name is built from the test's schema
  // name. The prefix keeps it apart from the role of the missing schema test.
  const std::string role = "r_" + t.server->name().toStdString();
  const std::string schema = "\"" + t.server->name().toStdString() + "\"";
  test::ServerClient c(t.server->serverUri());
  ASSERT_TRUE(c.exec("CREATE ROLE " + role + " LOGIN"));
  ASSERT_TRUE(c.exec("GRANT USAGE ON SCHEMA " + schema + " TO " + role));
  // ON ALL TABLES covers only the tables that exist when it runs. The companies must be stored
  // before this, or the role could not read them.
  ASSERT_TRUE(c.exec("GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role));
  useUri(t, asRole(t, QString::fromStdString(role)));
  {
    auto ws = t.workspace();
    ASSERT_TRUE(ws->open(Label::Empresa));
    // The open succeeds although write access was refused: the fall back to read-only is told by a
    // message and by this flag, not by a failed status. A caller that goes on to write gets
    // NoAccess from the add.
    EXPECT_TRUE(ws->isReadOnly(Label::Empresa));
    EXPECT_EQ(QStringList{QStringLiteral("Access Denied / Could not get write access to Empresa so trying read-only.")},
              t.desk.lines());
    EXPECT_EQ((std::vector<std::string>{"dos", "uno"}), names(*ws));
    ws->clear(Label::Empresa);
    EXPECT_EQ(err::NoAccess, ws->add(Label::Empresa).code);
    // A missing table cannot be created by this role: the message says so.
    t.desk.messages.clear();
    EXPECT_FALSE(ws->open(Label::Paises));
    ASSERT_EQ(1, t.desk.lines().size());
    EXPECT_TRUE(t.desk.lines()[0].startsWith(QStringLiteral("File Creation Error / Error: (Access Denied) creating Paises.")))
        << t.desk.lines()[0].toStdString();
  }
  EXPECT_EQ("2", c.one("SELECT count(*) FROM " + t.server->table("Empresa")));
  // PostgreSQL will not drop a role that still holds privileges, so DROP OWNED takes back the
  // grants made above first.
  c.exec("DROP OWNED BY " + role);
  c.exec("DROP ROLE " + role);
}

TEST(ServerEngine, aMissingSchemaIsCreatedOrTheMessageSaysTheRoleMayNot) {
  test::TestFolder t(test::Engine::Server);
  const std::string role = "s_" + t.server->name().toStdString();
  test::ServerClient c(t.server->serverUri());
  ASSERT_TRUE(c.exec("CREATE ROLE " + role + " LOGIN"));
  // A right held by PUBLIC would reach the new role too, so it is withdrawn to make sure the role
  // cannot create a schema.
  ASSERT_TRUE(c.exec("REVOKE CREATE ON DATABASE postgres FROM PUBLIC"));
  useUri(t, asRole(t, QString::fromStdString(role)));
  {
    auto ws = t.workspace();
    EXPECT_FALSE(ws->open(Label::Empresa));
    ASSERT_EQ(1, t.desk.lines().size());
    EXPECT_TRUE(t.desk.lines()[0].contains(QStringLiteral("no permite a este usuario crear el esquema ") + t.server->name()))
        << t.desk.lines()[0].toStdString();
  }
  EXPECT_EQ("<none>", c.one("SELECT 1 FROM pg_namespace WHERE nspname = '" + t.server->name().toStdString() + "'"));
  c.exec("DROP ROLE " + role);
  // The owner of the data set may: the schema and the table are made.
  useUri(t, t.server->uri());
  t.desk.messages.clear();
  auto ws = t.workspace();
  EXPECT_TRUE(ws->open(Label::Empresa));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
  EXPECT_EQ("1", c.one("SELECT 1 FROM pg_namespace WHERE nspname = '" + t.server->name().toStdString() + "'"));
}

TEST(ServerEngine, aTableMadeByAnotherClientFollowingTheContractIsUsable) {
  test::TestFolder t(test::Engine::Server);
  test::ServerClient c(t.server->serverUri());
  const std::string schema = "\"" + t.server->name().toStdString() + "\"";
  ASSERT_TRUE(c.exec("CREATE SCHEMA " + schema));
  // The columns allow NULL and there is no index for either key, so the open below has both values
  // and keys to put right.
  ASSERT_TRUE(c.exec("CREATE TABLE " + t.server->table("Paises") +
                     "(\"CODPAIS\" integer, \"PAIS\" text, rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)"));
  // The rows cover a missing code, a missing name, a name with trailing blanks and a plain one.
  // The identity column numbers them 1 to 4 in this order, which is why Uruguay is later expected
  // at rowid 3.
  ASSERT_TRUE(c.exec("INSERT INTO " + t.server->table("Paises") +
                     "(\"CODPAIS\", \"PAIS\") VALUES(NULL, 'Sin codigo'), (5, NULL), (3, 'Uruguay   '), (1, 'Argentina')"));
  auto ws = t.workspace();
  ASSERT_TRUE(ws->open(Label::Paises));
  // Its keys were missing: rebuilt, with the message.
  EXPECT_EQ(QStringList{QStringLiteral("Invalid Key / Paises key file is invalid. Key must be rebuilt.")}, t.desk.lines());
  // Walks one key from its start and returns one field of each record as text, so number and text
  // columns can be compared alike. Each call replaces the Paises record held by the workspace.
  const auto column = [&](KeyNo key, const char* field) {
    std::vector<std::string> out;
    const FieldDef& f = labelDef(Label::Paises).field(labelDef(Label::Paises).fieldIndex(field));
    ws->clear(Label::Paises);
    EXPECT_TRUE(ws->set(Label::Paises, key));
    while (ws->next(Label::Paises))
      out.emplace_back(f.type == FieldType::String ? std::string(fieldText(ws->buffer(Label::Paises), f))
                                                    : std::to_string(fieldInt(ws->buffer(Label::Paises), f)));
    return out;
  };
  // The missing code reads as 0 and the missing name as an empty text, so each comes first in its
  // key. Neither row is skipped for having held a NULL.
  EXPECT_EQ((std::vector<std::string>{"0", "1", "3", "5"}), column(Paises::CLAVECODPAIS, "CODPAIS"));
  EXPECT_EQ((std::vector<std::string>{"", "Argentina", "Sin codigo", "Uruguay"}), column(Paises::CLAVEPAIS, "PAIS"));
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().PAIS = "URUGUAY";
  ASSERT_TRUE(ws->fetch(Label::Paises, Paises::CLAVEPAIS));
  EXPECT_EQ(3, ws->rec<Label::Paises>().CODPAIS);
  // The fetched record is still in the buffer, so changing its code to 1 makes a record whose code
  // Argentina already has.
  ws->rec<Label::Paises>().CODPAIS = 1;
  EXPECT_EQ(err::DupKey, ws->add(Label::Paises).code);
  // The table now stands in the program's form, rows in their places.
  EXPECT_EQ("3", c.one("SELECT rowid FROM " + t.server->table("Paises") + " WHERE \"CODPAIS\" = 3"));
  EXPECT_EQ("Uruguay", c.one("SELECT \"PAIS\" FROM " + t.server->table("Paises") + " WHERE \"CODPAIS\" = 3"));
  EXPECT_EQ("0", c.one("SELECT count(*) FROM " + t.server->table("Paises") + " WHERE \"PAIS\" IS NULL OR \"CODPAIS\" IS NULL"));
  // This NULL arrives after the open. Reading it back as an empty text shows that the table now
  // turns NULLs from other clients into blanks by itself, beyond the rows mended once.
  ASSERT_TRUE(c.exec("INSERT INTO " + t.server->table("Paises") + "(\"CODPAIS\", \"PAIS\") VALUES(7, NULL)"));
  EXPECT_EQ("", c.one("SELECT \"PAIS\" FROM " + t.server->table("Paises") + " WHERE \"CODPAIS\" = 7"));
  // Opened again: nothing to mend, no message.
  t.desk.messages.clear();
  auto again = t.workspace();
  ASSERT_TRUE(again->open(Label::Paises));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
}

TEST(ServerEngine, aServerThatCannotBeReachedIsNamedInTheMessageAndNothingIsMadeInTheFolder) {
  test::TestFolder t;
  // The socket folder does not exist, so connecting fails without any server being involved, and
  // connect_timeout bounds the wait. The message expected below names the host and the database,
  // but not the user.
  useUri(t, QStringLiteral("postgresql:///planillas?host=/nonexistent-socket-folder&user=nadie&connect_timeout=2"));
  auto ws = t.workspace();
  EXPECT_FALSE(ws->open(Label::Empresa));
  EXPECT_EQ(QStringList{QStringLiteral("File Access Error / File Empresa could not be opened.  Error: No se puede conectar con el "
                                       "servidor de datos /nonexistent-socket-folder/planillas.")},
            t.desk.lines());
  // A failed connection must not fall back to an embedded file: the folder holds VT.INI and
  // nothing else.
  EXPECT_EQ(QStringList{QStringLiteral("VT.INI")}, QDir(t.path()).entryList(QDir::Files | QDir::Hidden));
}

TEST(ServerEngine, keysOrderAsTheEmbeddedFilesWhateverTheDatabasesCollation) {
  // A database whose own collation orders text as Spanish does: "_" first,
  // "É" among the E's, case ignored.
  test::TestFolder t(test::Engine::Server);
  const std::string db = "vt_es_" + t.server->name().toStdString();
  test::ServerClient c(t.server->serverUri());
  // PostgreSQL lets a new database differ in locale from its template only when that is template0.
  ASSERT_TRUE(c.exec("CREATE DATABASE " + db + " TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'es-UY' LOCALE 'C' ENCODING 'UTF8'"));
  QString uri = t.server->uri();
  uri.replace(QStringLiteral("///postgres"), QStringLiteral("///") + QString::fromStdString(db));
  useUri(t, uri);
  {
    test::ServerClient own(uri);
    ASSERT_TRUE(own.ok());
    // Proves first that this database really sorts the Spanish way. If it did not, the key order
    // checked below would say nothing about independence from the collation.
    EXPECT_EQ("_b a b \xC3\x89 Z", own.one("SELECT string_agg(x, ' ' ORDER BY x) FROM unnest(ARRAY['_b','a','Z','\xC3\x89','b']) x"));
    auto ws = t.workspace();
    int n = 0;
    // The RUT is the same for all, so the counter gives each company its own BPS and CLAVEBPSRUT
    // stays free of duplicates. É is the single byte 0xC9 in a record, where the query above
    // needed its two UTF-8 bytes. By their small letters the names sort as 0x5F, 0x61, 0x62, 0x7A
    // and 0xE9, which puts É after Z.
    for (const char* name : {"_b", "a", "Z", "\xC9", "b"}) addCompany(*ws, std::to_string(++n).c_str(), "R", name);
    EXPECT_EQ((std::vector<std::string>{"_b", "a", "b", "Z", "\xC9"}), names(*ws));
  }
  // FORCE ends connections still open to the database, which would otherwise make the drop fail.
  // It is sent through c, which is connected to another database.
  c.exec("DROP DATABASE " + db + " WITH (FORCE)");
}

namespace {

// Both fields of CLAVEBPSRUT are filled before the fetch. A missing company comes back as a status
// with NotFound, so callers can compare the code.
Status findCompany(Workspace& ws, const char* bps, const char* rut) {
  ws.clear(Label::Empresa);
  ws.rec<Label::Empresa>().BPS = bps;
  ws.rec<Label::Empresa>().RUT = rut;
  return ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT);
}

}  // namespace

// A read transaction takes no lock: other stations save and commit while
// it lasts. Nothing can be written inside it, and a refused write leaves
// its state as it was.
TEST(ServerEngine, aReadTransactionRefusesWritesAndKeepsItsState) {
  test::TestFolder t(test::Engine::Server);
  auto reader = t.workspace();
  auto writer = t.workspace();
  addCompany(*writer, "1", "1", "uno");
  {
    const ReadTransaction reading(*reader, {Label::Empresa});
    ASSERT_TRUE(reading.ok()) << reading.status().text.toStdString();
    addCompany(*writer, "2", "2", "dos");
    reader->clear(Label::Empresa);
    reader->rec<Label::Empresa>().BPS = "3";
    reader->rec<Label::Empresa>().RUT = "3";
    EXPECT_EQ(err::Transaction, reader->add(Label::Empresa).code);
    {
      // A write transaction on the same workspace is refused as well, not only a single add. Its
      // block ends it before the names are read again.
      Transaction inside(*reader, {Label::Empresa}, 1);
      EXPECT_EQ(err::Transaction, inside.status().code);
    }
    // Company 2 is already committed by the writer, yet it must stay out of sight here, and so
    // must the refused company 3.
    EXPECT_EQ((std::vector<std::string>{"uno"}), names(*reader));
  }
  EXPECT_EQ((std::vector<std::string>{"dos", "uno"}), names(*reader));
  // The refused add was not kept back to be stored once the transaction ended. The next line shows
  // that the reader may write again from here on.
  EXPECT_EQ(err::NotFound, findCompany(*reader, "3", "3").code);
  addCompany(*reader, "3", "3", "tres");
  EXPECT_EQ((std::vector<std::string>{"dos", "tres", "uno"}), names(*writer));
}

// The server ends the reader's connection during a read transaction: the
// read says so naming the server, and so does every later read of that
// transaction, rather than reading another state on a new connection.
// Once it ends, the next read connects again.
TEST(ServerEngine, aConnectionLostDuringAReadTransactionEndsIt) {
  test::TestFolder t(test::Engine::Server);
  auto reader = t.workspace();
  auto writer = t.workspace();
  addCompany(*writer, "1", "1", "uno");
  test::ServerClient c(t.server->serverUri());
  {
    const ReadTransaction reading(*reader, {Label::Empresa});
    ASSERT_TRUE(reading.ok()) << reading.status().text.toStdString();
    ASSERT_TRUE(findCompany(*reader, "1", "1"));
    addCompany(*writer, "2", "2", "dos");
    // The reader's backend is the one idle in a transaction whose last
    // statement read this test's schema.
    EXPECT_EQ("t", c.one("SELECT bool_and(pg_catalog.pg_terminate_backend(pid, 10000)) FROM pg_catalog.pg_stat_activity "
                         "WHERE state = 'idle in transaction' AND query LIKE '%\"" + t.server->name().toStdString() + "\"%'"));
    // Company 2 is already committed, so a read that quietly connected again would find it. The
    // second round makes sure the loss is still reported once it is known.
    for (int again = 0; again < 2; ++again) {
      const Status s = findCompany(*reader, "2", "2");
      EXPECT_EQ(err::FileSystem, s.code) << again;
      EXPECT_TRUE(s.text.startsWith(QStringLiteral("Se perdió la conexión con el servidor de datos "))) << s.text.toStdString();
    }
  }
  EXPECT_TRUE(findCompany(*reader, "2", "2"));
  EXPECT_EQ((std::vector<std::string>{"dos", "uno"}), names(*reader));
}

// Keys damaged by another client of the server after the file was opened:
// the check finds each, the rebuild mends it, and an intact key passes.
TEST(ServerEngine, theKeyCheckFindsAKeyDamagedSinceTheOpen) {
  // One way of damaging a key: the SQL to run, with %s standing for the quoted schema, and whether
  // the check has to notice it.
  struct Case {
    const char* damage;
    bool damaged;
  };
  // SELECT 1 changes nothing and guards against a check that always complains. The two catalog
  // updates leave the index in place but mark it unusable, and the last statement replaces a
  // unique index by a plain one of the same name.
  const Case cases[] = {
      {"SELECT 1", false},
      {"UPDATE pg_catalog.pg_index SET indisvalid = false WHERE indexrelid = '%s.\"Empresa.CLAVEBPSRUT\"'::regclass", true},
      {"UPDATE pg_catalog.pg_index SET indisready = false WHERE indexrelid = '%s.\"Empresa.CLAVENOMBREEMPRESA\"'::regclass", true},
      {"DROP INDEX %s.\"Empresa.CLAVENOMBREEMPRESA\"", true},
      {"DROP INDEX %s.\"Empresa.CLAVEBPSRUT\"; CREATE INDEX \"Empresa.CLAVEBPSRUT\" ON %s.\"Empresa\"(\"BPS\", \"RUT\")", true},
  };
  for (const Case& k : cases) {
    test::TestFolder t(test::Engine::Server);
    auto ws = t.workspace();
    addCompany(*ws, "2", "2", "beta");
    addCompany(*ws, "1", "1", "alfa");
    // The check passes before the damage, so a failure after it can come only from the statement
    // run in between.
    ASSERT_TRUE(ws->checkKeys(Label::Empresa)) << k.damage;
    test::ServerClient c(t.server->serverUri());
    QString sql = QString::fromLatin1(k.damage);
    sql.replace(QStringLiteral("%s"), u'"' + t.server->name() + u'"');
    ASSERT_TRUE(c.exec(sql.toStdString()));
    // The same workspace is used without opening the file again, because an open may rebuild keys
    // itself and hide what the check should find.
    const Status s = ws->checkKeys(Label::Empresa);
    if (!k.damaged) {
      EXPECT_TRUE(s) << s.text.toStdString();
      continue;
    }
    EXPECT_EQ(err::BadKey, s.code) << k.damage;
    ws->close(Label::Empresa);
    ASSERT_TRUE(ws->rebuildKeys(Label::Empresa)) << k.damage;
    EXPECT_TRUE(ws->checkKeys(Label::Empresa)) << k.damage;
    EXPECT_EQ((std::vector<std::string>{"alfa", "beta"}), names(*ws));
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = "1";
    ws->rec<Label::Empresa>().RUT = "1";
    EXPECT_EQ(err::DupKey, ws->add(Label::Empresa).code) << k.damage;
  }
}

// The start-up's key check finds a damaged key on the server too, though
// the folder holds no data file, and rebuilds it with its message.
TEST(ServerEngine, theStartupsKeyCheckRebuildsADamagedKeyOnTheServer) {
  test::TestFolder t(test::Engine::Server);
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "alfa");
  }
  test::ServerClient c(t.server->serverUri());
  ASSERT_TRUE(c.exec("DROP INDEX \"" + t.server->name().toStdString() + "\".\"Empresa.CLAVENOMBREEMPRESA\""));
  auto ws = t.workspace();
  EXPECT_TRUE(repairDamagedKeys(*ws));
  EXPECT_EQ(t.desk.lines(), QStringList({"Invalid Key / Empresa key file is invalid. Key must be rebuilt."}));
  EXPECT_TRUE(ws->checkKeys(Label::Empresa));
  t.desk.messages.clear();
  // The second call returns true as well, with no message: true does not mean that something was
  // rebuilt, only that no damage is left to report.
  EXPECT_TRUE(repairDamagedKeys(*ws));
  EXPECT_TRUE(t.desk.messages.empty());
}
