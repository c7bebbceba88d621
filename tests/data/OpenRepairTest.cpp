/*
 * Puts the AuxDC file into one state after another (missing, sound, of another structure, without
 * one of its keys, under another password) and checks how openWithRepair() ends and what it tells
 * the user. A test prepares the file through a workspace or by plain SQL, queues an answer if a
 * question will come, and opens the file through a new workspace. The outcome carries the halt
 * text, while the messages gather in the test folder's desk. The last test calls the two warnings
 * that do not halt.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include "data/OpenRepair.h"
#include "tests/support/TestFolder.h"

using namespace vt;

// gtest finds PrintTo through the namespace of the argument's type, so these two stand outside the
// unnamed namespace, next to QString. They make a failed comparison show readable text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
[[maybe_unused]] static void PrintTo(const QStringList& s, std::ostream* os) { PrintTo(s.join(QStringLiteral("\n")), os); }

namespace {

// The ending shared by the messages for a file that cannot be created or has another structure.
// The disk error and the two warnings do not have it.
const QString kEnd = QStringLiteral(".  Press OK to end this application.");

struct OpenRepair_ : ::testing::Test {
  // Tests written with TEST_F use the default and so run on the embedded engine alone.
  explicit OpenRepair_(test::Engine e = test::Engine::Embedded) : t(e) {}
  test::TestFolder t;

  // Leaves an AuxDC of the right structure with one cleared record. The workspace ends with the
  // method, before sql() changes the file from outside.
  void makeAuxDC() {
    auto ws = t.workspace();
    ws->clear(Label::AuxDC);
    ASSERT_TRUE(ws->add(Label::AuxDC));
  }
  // Another client's statement on AuxDC: `statement` on the embedded file,
  // `onServer` (the schema's name for %s) on the server's schema.
  void sql(const char* statement, const char* onServer) {
    if (t.onServer()) {
      QString q = QString::fromLatin1(onServer);
      // Every %s is replaced, so one text can create the schema and then name it again for the
      // table.
      q.replace(QStringLiteral("%s"), u'"' + t.server->name() + u'"');
      test::ServerClient c(t.server->serverUri());
      EXPECT_TRUE(c.exec(q.toStdString()));
      return;
    }
    sqlite3* db = nullptr;
    // sqlite3_open() makes the database when there is none, which lets a test create AuxDC.tps
    // with a structure of its own.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(t.file(QStringLiteral("AuxDC.tps")).toUtf8().constData(), &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, statement, nullptr, nullptr, nullptr));
    sqlite3_close(db);
  }
  // Each call takes a new workspace, so the file is really opened again and nothing is left over
  // from an earlier open.
  OpenOutcome open(bool mayCreate) {
    auto ws = t.workspace();
    return openWithRepair(*ws, Label::AuxDC, mayCreate);
  }
};

// The open with repair on both engines.
struct OpenRepairOnBoth_ : OpenRepair_, ::testing::WithParamInterface<test::Engine> {
  // OpenRepair_ is built before the parameter interface, which works because GetParam() is static.
  OpenRepairOnBoth_() : OpenRepair_(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Engines, OpenRepairOnBoth_, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         test::engineName);

}  // namespace

TEST_P(OpenRepairOnBoth_, aMissingFileIsCreatedWhenAllowed) {
  const OpenOutcome o = open(true);
  EXPECT_TRUE(o.ok());
  EXPECT_TRUE(t.holds("AuxDC.tps"));
  EXPECT_TRUE(t.desk.messages.empty());
}

TEST_P(OpenRepairOnBoth_, anExistingFileOpensWithoutAWord) {
  makeAuxDC();
  EXPECT_TRUE(open(false).ok());
  EXPECT_TRUE(t.desk.messages.empty());
}

TEST_P(OpenRepairOnBoth_, aMissingFileThatMayNotBeCreatedHalts) {
  const OpenOutcome o = open(false);
  EXPECT_EQ(QStringLiteral("File Creation Error!"), o.halt);
  EXPECT_EQ(QStringList{QStringLiteral("File Creation Error / Error: (File Not Found (2)) creating AuxDC.tps") + kEnd},
            t.desk.lines());
  EXPECT_FALSE(t.holds("AuxDC.tps"));
}

TEST_F(OpenRepair_, aFileThatCannotBeCreatedHalts) {
  // A data folder that does not exist: nothing can be created in it.
  Workspace ws(t.file(QStringLiteral("falta")), t.desk);
  // Creating is allowed here, so the error is the failed creation (5) and not the missing file (2)
  // of the test before.
  const OpenOutcome o = openWithRepair(ws, Label::AuxDC, true);
  EXPECT_EQ(QStringLiteral("File Creation Error!"), o.halt);
  EXPECT_EQ(QStringList{QStringLiteral("File Creation Error / Error: (Access Denied (5)) creating AuxDC.tps") + kEnd},
            t.desk.lines());
}

TEST_P(OpenRepairOnBoth_, aFileOfAnotherStructureHalts) {
  // No workspace has run yet, so on the server the schema has to be made before the table.
  sql("CREATE TABLE AuxDC(x TEXT)", "CREATE SCHEMA %s; CREATE TABLE %s.\"AuxDC\"(x text)");
  // Leave to create does not help: the file is there, and its structure stops the open.
  const OpenOutcome o = open(true);
  EXPECT_EQ(QStringLiteral("Invalid File!"), o.halt);
  EXPECT_EQ(QStringList{QStringLiteral("Invalid File / Error: (Invalid Record Declaration (47)) accessing AuxDC.tps") +
                        kEnd},
            t.desk.lines());
  EXPECT_EQ(Icon::Exclamation, t.desk.messages[0].icon);
}

TEST_P(OpenRepairOnBoth_, keysToRebuildAskAndAreRebuiltOnYes) {
  makeAuxDC();
  sql("DROP INDEX CLAVEBPSRUT", "DROP INDEX %s.\"AuxDC.CLAVEBPSRUT\"");
  // The answer has to be queued before the open, since the question is asked during it.
  t.desk.answer(Yes);
  // Rebuilding a key does not depend on leave to create the file.
  const OpenOutcome o = open(false);
  EXPECT_TRUE(o.ok());
  ASSERT_EQ(1u, t.desk.messages.size());
  const Message& m = t.desk.messages[0];
  EXPECT_EQ(QStringLiteral("Invalid Key / AuxDC.tps key file is invalid.  Do you want to rebuild the key?"),
            t.desk.lines()[0]);
  EXPECT_EQ(Icon::Question, m.icon);
  EXPECT_EQ(int(Yes | No), m.buttons);
  EXPECT_EQ(Yes, m.defaultButton);
  // Rebuilt: the next open finds nothing to repair.
  t.desk.messages.clear();
  EXPECT_TRUE(open(false).ok());
  EXPECT_TRUE(t.desk.messages.empty());
}

TEST_P(OpenRepairOnBoth_, keysToRebuildRefusedHalt) {
  makeAuxDC();
  sql("DROP INDEX CLAVEBPSRUT", "DROP INDEX %s.\"AuxDC.CLAVEBPSRUT\"");
  t.desk.answer(No);
  EXPECT_EQ(QStringLiteral("Invalid Key!"), open(false).halt);
  // The question is the only message; refusing it halts without a second one.
  EXPECT_EQ(1u, t.desk.messages.size());
}

TEST_P(OpenRepairOnBoth_, anotherErrorGivesTheDiskError) {
  // A file guarded by another owner password.
  const QByteArray kept = qgetenv("VANTU_OWNER_PASSWORD");
  qputenv("VANTU_OWNER_PASSWORD", "otra-clave");
  makeAuxDC();
  if (kept.isNull()) qunsetenv("VANTU_OWNER_PASSWORD");
  else qputenv("VANTU_OWNER_PASSWORD", kept);
  const OpenOutcome o = open(true);
  EXPECT_EQ(QStringLiteral("Disk Error"), o.halt);
  EXPECT_EQ(err::BadPassword, o.status.code);
  EXPECT_EQ(QStringList{QStringLiteral("File Access Error / File (AuxDC.tps) could not be opened.  Error: Invalid "
                                       "Data File Password (88).")},
            t.desk.lines());
}

TEST_F(OpenRepair_, theReportsOtherWarningsLetItGoOn) {
  auto ws = t.workspace();
  // The status is made by hand, as the warnings need only its code and text and no read has to
  // fail.
  const Status s = makeStatus(err::NotFound);
  warnRecordRetrieval(*ws, Label::AuxDT, s);
  warnViewOpen(*ws, s);
  EXPECT_EQ((QStringList{QStringLiteral("Record Retrieval Error / Error: (Record Not Found (35)) attempting to "
                                        "access a record from the AuxDT file.  Returning to previous window."),
                         QStringLiteral("View Open Error / Error: (Record Not Found (35)) attempting to open the "
                                        "current VIEW. Filter and Range Limits ignored.")}),
            t.desk.lines());
  for (const Message& m : t.desk.messages) {
    EXPECT_EQ(Icon::Exclamation, m.icon);
    EXPECT_EQ(int(Ok), m.buttons);
  }
}
