/*
 * Exercises a workspace's record operations: adding, keyed fetches, ordered reading both ways,
 * rewriting and duplicate detection. Calls work through one buffer per label: a test clears it,
 * fills in fields, and a keyed call takes its search values from it and leaves the record found in
 * it. The WorkspaceState tests run on both engines. The plain Workspace tests use the default
 * folder, and two of them damage the stored file to tell a read error from a plain miss.
 */
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/TestFolder.h"

using namespace vt;

namespace {

void addCompany(Workspace& ws, const char* bps, const char* rut, const char* name) {
  ws.clear(Label::Empresa);
  auto& e = ws.rec<Label::Empresa>();
  e.BPS = bps;
  e.RUT = rut;
  e.NOMBRE = name;
  ASSERT_TRUE(ws.add(Label::Empresa)) << bps;
}

// Returns one field of every record in key order. Clearing before set() makes the reading start at
// the lowest key. Strings are returned as text and other types as decimal numbers, so callers
// compare against "0" or "65535".
std::vector<std::string> readAll(Workspace& ws, Label l, KeyNo key, int field) {
  std::vector<std::string> out;
  ws.clear(l);
  EXPECT_TRUE(ws.set(l, key));
  const FieldDef& f = labelDef(l).field(field);
  while (ws.next(l)) {
    if (f.type == FieldType::String) out.emplace_back(fieldText(ws.buffer(l), f));
    else out.push_back(std::to_string(fieldInt(ws.buffer(l), f)));
  }
  return out;
}

}  // namespace

// These suites run on both engines.
VT_ON_BOTH_ENGINES(WorkspaceState);

TEST_P(WorkspaceState, primaryKeyRefusesDuplicateIgnoringCaseAndTrailingBlanks) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  addCompany(*ws, "100", "A", "Uno");
  ws->clear(Label::Empresa);
  // Both differences at once: trailing blanks in one key part and letter case in the other. The
  // key must still equal the stored "100" and "A".
  ws->rec<Label::Empresa>().BPS = "100  ";
  ws->rec<Label::Empresa>().RUT = "a";
  Status s = ws->add(Label::Empresa);
  EXPECT_EQ(err::DupKey, s.code);
  // The refused record is still in the buffer, so the workspace can tell which key clashes.
  EXPECT_EQ(Empresa::CLAVEBPSRUT, ws->duplicateKey(Label::Empresa));
  int64_t n = 0;
  ASSERT_TRUE(ws->count(Label::Empresa, n));
  EXPECT_EQ(1, n);
}

TEST_P(WorkspaceState, readsInKeyOrderAcrossBatchesBothWays) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  {
    Transaction tx(*ws, {Label::Paises}, 1);
    ASSERT_TRUE(tx.ok());
    // Written out of order, with both ends of the uint16_t range. Read as a signed number, 65535
    // would sort first instead of last.
    for (int code : {65535, 7, 0, 300, 2}) {
      ws->clear(Label::Paises);
      ws->rec<Label::Paises>().CODPAIS = uint16_t(code);
      ASSERT_TRUE(ws->add(Label::Paises));
    }
    for (int code = 1000; code < 1100; ++code) {
      // No clear() is needed in this loop: the code is replaced each time and the other fields
      // stay blank from the last clear().
      ws->rec<Label::Paises>().CODPAIS = uint16_t(code);
      ASSERT_TRUE(ws->add(Label::Paises));
    }
    ASSERT_TRUE(tx.commit());
  }
  auto codes = readAll(*ws, Label::Paises, Paises::CLAVECODPAIS, 0);
  // Five scattered codes plus 1000 to 1099 make 105.
  ASSERT_EQ(105u, codes.size());
  EXPECT_EQ("0", codes.front());
  // Shows numeric order: sorted as text, "1000" would come right after "0".
  EXPECT_EQ("2", codes[1]);
  EXPECT_EQ("65535", codes.back());
  // Backwards from the end.
  ws->rec<Label::Paises>().CODPAIS = 65535;
  // Set on an existing key, the first previous() returns that very record and the second the one
  // below it, 1099.
  ASSERT_TRUE(ws->set(Label::Paises, Paises::CLAVECODPAIS));
  ASSERT_TRUE(ws->previous(Label::Paises));
  EXPECT_EQ(65535, ws->rec<Label::Paises>().CODPAIS);
  ASSERT_TRUE(ws->previous(Label::Paises));
  EXPECT_EQ(1099, ws->rec<Label::Paises>().CODPAIS);
}

TEST_P(WorkspaceState, textKeepsFirstCharactersAndBlankEqualsEmpty) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 1;
  // The literal is split because 'b' is a hex digit and would otherwise be taken into the escape.
  ws->rec<Label::Paises>().PAIS = "Rep\xFA" "blica Oriental del Uruguay";
  ASSERT_TRUE(ws->add(Label::Paises));
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 1;
  ASSERT_TRUE(ws->fetch(Label::Paises, Paises::CLAVECODPAIS));
  // The first 20 characters are kept: nine of "República", a blank, eight of "Oriental", a blank
  // and the "d".
  EXPECT_EQ(QStringLiteral("República Oriental d"), ws->rec<Label::Paises>().PAIS.toQString());
  Text<5> blank("   ");
  EXPECT_TRUE(blank.isEmpty());
  EXPECT_TRUE(blank == "");
}

TEST_P(WorkspaceState, duplicateKeysKeepBothLinesAndPutRewritesLastRead) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  for (int i = 0; i < 2; ++i) {
    ws->clear(Label::DeclaraTra);
    auto& d = ws->rec<Label::DeclaraTra>();
    d.BPS = "1";
    d.DOCUMENTO = "123";
    // The two lines share their key values and differ here, so both being stored shows that this
    // key accepts duplicates.
    d.CONCEPTO = uint16_t(i + 1);
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
  }
  ws->clear(Label::DeclaraTra);
  ws->rec<Label::DeclaraTra>().BPS = "1";
  ASSERT_TRUE(ws->set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC));
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  ws->rec<Label::DeclaraTra>().HABERES = 99.5;
  // Rewrites just the line last read and keeps the reading position: the next() below gives the
  // second line, whose HABERES is still 0, and the one after it reports the end.
  ASSERT_TRUE(ws->put(Label::DeclaraTra));
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  EXPECT_EQ(0, ws->rec<Label::DeclaraTra>().HABERES);
  EXPECT_EQ(err::NoRecord, ws->next(Label::DeclaraTra).code);
  // Another workspace has its own buffer, so 99.5 here must come from the stored file.
  auto other = t.workspace();
  other->clear(Label::DeclaraTra);
  ASSERT_TRUE(other->set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC));
  ASSERT_TRUE(other->next(Label::DeclaraTra));
  EXPECT_EQ(99.5, other->rec<Label::DeclaraTra>().HABERES);
}

TEST(Workspace, fetchOrClearFillsOnAHitAndClearsOnAMiss) {
  test::TestFolder t;
  auto ws = t.workspace();
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 1;
  ws->rec<Label::Paises>().PAIS = "Uruguay";
  ASSERT_TRUE(ws->add(Label::Paises));
  struct Case {
    uint16_t code;
    int status;
    const char* shown;
  };
  for (const Case& c : {Case{1, err::NoError, "Uruguay"}, Case{7, err::NotFound, ""}}) {
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = c.code;
    // Leftover text from another record: a hit on code 1 must replace it with "Uruguay", and a
    // miss on code 7 must blank it.
    ws->rec<Label::Paises>().PAIS = "de otro registro";
    EXPECT_EQ(ws->fetchOrClear(Label::Paises, Paises::CLAVECODPAIS).code, c.status) << c.code;
    EXPECT_EQ(ws->rec<Label::Paises>().PAIS.toQString(), c.shown) << c.code;
  }
}

TEST(Workspace, fetchOrClearKeepsTheRecordWhenTheFileCannotBeRead) {
  test::TestFolder t;
  {
    // Puts unreadable bytes where the Paises file belongs before a workspace opens it.
    QFile f(t.file("Paises"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just some bytes that no engine can read as one");
  }
  auto ws = t.workspace();
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 7;
  ws->rec<Label::Paises>().PAIS = "lo que estaba";
  const Status s = ws->fetchOrClear(Label::Paises, Paises::CLAVECODPAIS);
  EXPECT_FALSE(s.ok());
  // The status separates the two cases: NotFound clears the record, while any failure to read
  // leaves it as it was.
  EXPECT_NE(s.code, err::NotFound);
  EXPECT_EQ(ws->rec<Label::Paises>().PAIS.toQString(), "lo que estaba");
}

TEST(Workspace, aReadErrorIsNeverTakenForNoDuplicate) {
  test::TestFolder t;
  auto ws = t.workspace();
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 1;
  ASSERT_TRUE(ws->add(Label::Paises));
  // duplicateTest() returns false both for "no duplicate" and for a failed read, so the caller
  // needs this status to tell them apart.
  Status none;
  EXPECT_FALSE(ws->duplicateTest(Label::Paises, Paises::CLAVEPAIS, &none));
  EXPECT_TRUE(none.ok());  // a plain "no": nothing else holds that name
  {
    // Drops the table through a separate SQLite connection while ws stays open, so its next lookup
    // fails.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(t.file("Paises").toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE Paises", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  Status error;
  EXPECT_FALSE(ws->duplicateTest(Label::Paises, Paises::CLAVECODPAIS, &error));
  EXPECT_FALSE(error.ok());
  Status keyError;
  // An index of -1 means that no key was named, and again only the status shows that this came
  // from an error.
  EXPECT_EQ(ws->duplicateKey(Label::Paises, false, &keyError).index, -1);
  EXPECT_FALSE(keyError.ok());
}
