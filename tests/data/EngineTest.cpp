/*
 * Drives the record engine through Workspace and RecordStore on throwaway data folders and
 * compares records, status codes, messages to the user and sometimes the raw file bytes. Record
 * access goes through a buffer per label: a test fills the key fields, calls set or fetch, and
 * reads the result back from the same buffer, so the buffer's contents before a call matter as
 * much as its arguments. Changes from outside the engine come from Plain on a SQLite file or from
 * a server client, and work that needs another process, user or a sudden death goes through
 * runChild to the EngineChild program.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/RecordStore.h"
#include "data/StoreCommon.h"
#include "tests/data/CrashScenario.h"
#include "tests/support/TestFolder.h"

using namespace vt;

namespace {

// ---- helpers ----

void addCompany(Workspace& ws, const char* bps, const char* rut, const char* name = "") {
  // Clearing first keeps values from the record last read or written out of the new one. The
  // assertion at the end returns from this helper only, so on a failure the calling test is marked
  // failed but goes on.
  ws.clear(Label::Empresa);
  auto& e = ws.rec<Label::Empresa>();
  e.BPS = bps;
  e.RUT = rut;
  e.NOMBRE = name;
  ASSERT_TRUE(ws.add(Label::Empresa)) << bps << " " << rut;
}

// Returns the status instead of asserting it, because several tests expect the add to be refused.
// After a refusal the buffer still holds the rejected record, which is what duplicateKey then
// looks at.
Status addWorker(Workspace& ws, uint16_t pais, const char* tipo, const char* doc, const char* ap1 = "",
                 const char* nom1 = "") {
  ws.clear(Label::Trabajadores);
  auto& t = ws.rec<Label::Trabajadores>();
  t.PAIS = pais;
  t.TIPO = tipo;
  t.DOCUMENTO = doc;
  t.APELLIDO1 = ap1;
  t.NOMBRE1 = nom1;
  return ws.add(Label::Trabajadores);
}

// Country and document type are fixed here, so two links can differ only in company number, RUT
// and document. That lets a test show which of those three belong to the unique key.
Status addLink(Workspace& ws, const char* bps, const char* rut, const char* doc) {
  ws.clear(Label::TrabEmpre);
  auto& t = ws.rec<Label::TrabEmpre>();
  t.BPS = bps;
  t.RUT = rut;
  t.PAIS = 1;
  t.TIPO = "DO";
  t.DOCUMENTO = doc;
  return ws.add(Label::TrabEmpre);
}

Status addDeclaration(Workspace& ws, const char* bps, const char* bpssub, int32_t mes, const char* rut) {
  ws.clear(Label::Declaracion);
  auto& d = ws.rec<Label::Declaracion>();
  d.BPS = bps;
  d.BPSSUB = bpssub;
  d.MES = mes;
  d.RUT = rut;
  return ws.add(Label::Declaracion);
}

// Starting at -1 keeps a failed count from passing for an empty file.
int64_t countOf(Workspace& ws, Label l) {
  int64_t n = -1;
  EXPECT_TRUE(ws.count(l, n));
  return n;
}

// An unreadable file gives a marker text, so it does not compare equal to an empty file.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A plain SQLite client on one file, as another program would use it.
struct Plain {
  // Opening with the create flag lets a test build a data file from nothing as well as alter one
  // the engine made. The connection lasts as long as the object, so a temporary such as
  // Plain(path).exec(sql) has closed the file by the end of the statement, before the engine opens
  // it again.
  sqlite3* db = nullptr;
  explicit Plain(const QString& path) {
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                         nullptr));
  }
  ~Plain() { sqlite3_close(db); }
  // The text may hold several statements separated by semicolons; sqlite3_exec runs them in order
  // and stops at the first that fails. SQLite allocates the error text, so it is released with
  // sqlite3_free, which accepts null when there was no error.
  void exec(const char* sql) {
    char* e = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &e)) << sql << ": " << (e ? e : "");
    sqlite3_free(e);
  }
  std::string one(const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string out = "<none>";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      // The pointer belongs to the statement and dies with sqlite3_finalize, so the text is copied
      // into the string before that.
      const unsigned char* t = sqlite3_column_text(s, 0);
      out = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(s);
    return out;
  }
};

// Another client of the data set, as another program would use it: SQL
// with quoted names, on the folder's file or in the server's schema.
void outside(test::TestFolder& t, const char* file, const std::string& sql) {
  // On a server the file name is ignored, since the table name in the SQL is enough there. Names
  // are quoted in the statements passed in because PostgreSQL folds unquoted names to lower case,
  // while SQLite accepts both forms. A failed connection returns from this helper, not from the
  // test.
  if (t.onServer()) {
    test::ServerClient c(t.server->uri());
    ASSERT_TRUE(c.ok()) << PQerrorMessage(c.conn);
    c.exec(sql);
  } else {
    Plain(t.file(file)).exec(sql.c_str());
  }
}

// The first value of a query of another client of the data set.
std::string outsideOne(test::TestFolder& t, const char* file, const std::string& sql) {
  if (t.onServer()) {
    test::ServerClient c(t.server->uri());
    return c.one(sql);
  }
  return Plain(t.file(file)).one(sql.c_str());
}

// Lists one field of the records in key order, starting at the key values now in the buffer.
// Callers therefore clear the buffer first to get the whole file; with a name left in it, the list
// would begin at that name. Numbers are turned into decimal text so that one return type serves
// both kinds of field.
std::vector<std::string> textColumn(Workspace& ws, Label l, KeyNo key, const char* field) {
  const LabelDef& d = labelDef(l);
  const FieldDef& f = d.field(d.fieldIndex(field));
  std::vector<std::string> out;
  EXPECT_TRUE(ws.set(l, key));
  while (ws.next(l)) {
    out.emplace_back(f.type == FieldType::String ? std::string(fieldText(ws.buffer(l), f))
                                                  : std::to_string(fieldInt(ws.buffer(l), f)));
  }
  return out;
}

// Runs the engine's helper program, as an unprivileged user when this
// process is root (root ignores file permissions).
struct ChildRun {
  // Stays -1 when the child could not be started, ran past its time or was ended by a signal, so
  // it cannot be mistaken for an exit code the child chose.
  int exitCode = -1;
  QString out;
};

// A process that is not root is already bound by file permissions and needs no tool; root needs
// setpriv to start the child as someone else. Tests about permissions skip when neither holds.
bool canDropPrivileges() { return geteuid() != 0 || !QStandardPaths::findExecutable("setpriv").isEmpty(); }

// The helper program where an unprivileged user may run it: the build
// folder may lie under a home that other users cannot enter.
QString sharedChild() {
  // Both statics are set up on the first call and kept until the process ends, so the program is
  // copied once for the whole run. The folder has to be declared first, because the initialiser of
  // the path copies into it.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("EngineChild"));
    QFile::copy(QStringLiteral(VT_ENGINE_CHILD), copy);
    // QTemporaryDir makes its folder accessible to its owner alone, so without this the
    // unprivileged user could not even reach the copy inside it.
    chmod(dir.path().toUtf8().constData(), 0755);
    chmod(copy.toUtf8().constData(), 0755);
    return copy;
  }();
  return path;
}

// Runs the helper to its end and collects its standard output; its error output goes straight to
// the test's own, so it cannot disturb comparisons of the output. setpriv takes the identity
// options first and then the program with its arguments, hence the order of the list.
ChildRun runChild(const QStringList& args, bool unprivileged) {
  QProcess p;
  if (unprivileged && geteuid() == 0) {
    p.setProgram(QStandardPaths::findExecutable("setpriv"));
    p.setArguments(QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", sharedChild()} + args);
  } else {
    p.setProgram(VT_ENGINE_CHILD);
    p.setArguments(args);
  }
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start();
  ChildRun r;
  // After 30 seconds the child is killed and waited for, so that no process outlives the test with
  // a lock on the folder. The result then keeps its exit code of -1 and an empty output.
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  // A child that leaves through the planned crash exit still counts as a normal exit, so its 75
  // comes through here. One ended by a signal gives -1 and fails the caller's comparison.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

void copyFolder(const QString& from, const QString& to) {
  // Only plain files are copied, not subfolders or hidden ones. QFile::copy refuses to replace an
  // existing file, so the target folder has to be empty.
  for (const QString& name : QDir(from).entryList(QDir::Files)) {
    ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) << name.toStdString();
  }
}

}  // namespace

// ---- keys ----

// These suites of the engine's contract run on both engines.
VT_ON_BOTH_ENGINES(EngineKeys);
// Cases written with TEST_P get the engine from GetParam and hand it to TestFolder, so they run
// once for each engine. Cases written with plain TEST take no parameter; they mostly look into the
// data files themselves, which needs the embedded engine.
VT_ON_BOTH_ENGINES(EngineOtherClients);
VT_ON_BOTH_ENGINES(EngineTransactions);
VT_ON_BOTH_ENGINES(EngineWorkspaces);
VT_ON_BOTH_ENGINES(EngineAddedFields);

TEST_P(EngineKeys, primaryKeyOfWorkersRefusesSameDocumentInAnyCase) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  ASSERT_TRUE(addWorker(*ws, 1, "DO", "ab123", "Perez", "Juan"));
  ASSERT_TRUE(addWorker(*ws, 1, "DO", "777", "Perez", "Juan"));  // same names: duplicate key
  // Type and document differ from the first worker only in case, so the key counts them as equal:
  // "do" and "AB123" against "DO" and "ab123". The names differ, which shows they play no part in
  // the refusal.
  EXPECT_EQ(err::DupKey, addWorker(*ws, 1, "do", "AB123", "Otro", "Nombre").code);
  EXPECT_EQ(Trabajadores::CLAVEPAISTIPODOCUMENTO, ws->duplicateKey(Label::Trabajadores));
  ASSERT_TRUE(addWorker(*ws, 2, "DO", "ab123"));  // another country
  ASSERT_TRUE(addWorker(*ws, 1, "PA", "ab123"));  // another document type
  // The four are ab123 and 777 under country 1, ab123 under country 2 and ab123 with type PA; the
  // refused one left nothing behind.
  EXPECT_EQ(4, countOf(*ws, Label::Trabajadores));
}

TEST_P(EngineKeys, workerLinkIsUniquePerCompanyNumberWhateverTheRut) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  ASSERT_TRUE(addLink(*ws, "100", "210000000011", "1234567"));
  // Same company number and worker with another RUT is still a duplicate, because the RUT is not
  // part of this key. The two adds that follow change the company number and then the document,
  // and each is enough to make the link new.
  const Status again = addLink(*ws, "100", "299999999999", "1234567");
  EXPECT_EQ(err::DupKey, again.code);
  EXPECT_EQ(TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, ws->duplicateKey(Label::TrabEmpre));
  ASSERT_TRUE(addLink(*ws, "101", "210000000011", "1234567"));
  ASSERT_TRUE(addLink(*ws, "100", "210000000011", "7654321"));
  EXPECT_EQ(3, countOf(*ws, Label::TrabEmpre));
}

TEST_P(EngineKeys, declarationIsUniquePerCompanyContractorAndMonth) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  ASSERT_TRUE(addDeclaration(*ws, "100", "", 2460311, "210000000011"));
  EXPECT_EQ(err::DupKey, addDeclaration(*ws, "100", "", 2460311, "299999999999").code);
  EXPECT_EQ(Declaracion::CLAVEBPSBPSSUBMES, ws->duplicateKey(Label::Declaracion));
  // Another contractor in the same month, then the same company in another month: each differs
  // from the first declaration in one part of the key, so both are accepted.
  ASSERT_TRUE(addDeclaration(*ws, "100", "500", 2460311, "210000000011"));
  ASSERT_TRUE(addDeclaration(*ws, "100", "", 2460342, "210000000011"));
  EXPECT_EQ(3, countOf(*ws, Label::Declaracion));
}

TEST_P(EngineKeys, putIsRefusedOnADuplicateAndLeavesTheRecord) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  addCompany(*ws, "100", "1", "Uno");
  addCompany(*ws, "200", "2", "Dos");
  // The fetch makes company 200 the workspace's current record, and put rewrites that record
  // whatever the buffer holds by then. Changing BPS and RUT to those of company 100 therefore asks
  // for a rename onto a key already taken.
  ws->clear(Label::Empresa);
  ws->rec<Label::Empresa>().BPS = "200";
  ws->rec<Label::Empresa>().RUT = "2";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  ws->rec<Label::Empresa>().BPS = "100";
  ws->rec<Label::Empresa>().RUT = "1";
  EXPECT_EQ(err::DupKey, ws->put(Label::Empresa).code);
  // With true as its last argument the check treats the buffer as a rewrite of the record last
  // read, and so does not count that record against itself. Here it reports the clash with company
  // 100; further down, with the record's own key back in place, the index is -1 for no clash.
  EXPECT_EQ(Empresa::CLAVEBPSRUT, ws->duplicateKey(Label::Empresa, true));
  // Rewriting a record with its own key is no duplicate.
  ws->rec<Label::Empresa>().BPS = "200";
  ws->rec<Label::Empresa>().RUT = "2";
  ws->rec<Label::Empresa>().NOMBRE = "Dos bis";
  EXPECT_EQ(-1, ws->duplicateKey(Label::Empresa, true).index);
  // This succeeds only if the refused put left company 200 as the current record, since nothing
  // fetched it again.
  ASSERT_TRUE(ws->put(Label::Empresa));
  // The buffer still holds "Dos bis", so the reading starts there. As that is also the lowest
  // name, both records come out.
  EXPECT_EQ((std::vector<std::string>{"Dos bis", "Uno"}),
            textColumn(*ws, Label::Empresa, Empresa::CLAVENOMBREEMPRESA, "NOMBRE"));
}

// The codes are added out of order and chosen at the edges where a wrong comparison shows. Read as
// signed 16-bit numbers, 32768 and 65535 would come before 0; compared by their low byte first,
// 256 would come before 1.
TEST_P(EngineKeys, codeKeysReadAscendingFromZeroTo65535) {
  const std::vector<int> codes = {65535, 1, 0, 32768, 256, 255, 32767, 2};
  struct Case { Label label; KeyNo key; const char* field; };
  for (const Case c : {Case{Label::Paises, Paises::CLAVECODPAIS, "CODPAIS"},
                       Case{Label::Categorias, Categorias::CLAVECODCAT, "CODCAT"},
                       Case{Label::CausalBaja, CausalBaja::CLAVECODBAJA, "CODBAJA"}}) {
    // A folder of its own per file type keeps the expected counts and messages of one case out of
    // the next.
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    const LabelDef& d = labelDef(c.label);
    const FieldDef& f = d.field(d.fieldIndex(c.field));
    for (int code : codes) {
      ws->clear(c.label);
      // The field is written through its definition rather than a struct member, so the same loop
      // serves three unrelated record types.
      setFieldInt(ws->buffer(c.label), f, code);
      ASSERT_TRUE(ws->add(c.label)) << d.name << " " << code;
    }
    setFieldInt(ws->buffer(c.label), f, 256);
    EXPECT_EQ(err::DupKey, ws->add(c.label).code) << d.name;
    // The buffer holds 256 after the refused add, and a reading started there would miss the five
    // lower codes. Zero is the lowest code, so the list starts at the first record.
    setFieldInt(ws->buffer(c.label), f, 0);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "255", "256", "32767", "32768", "65535"}),
              textColumn(*ws, c.label, c.key, c.field))
        << d.name;
  }
}

TEST_P(EngineKeys, textKeysIgnoreCaseAndAccentedLettersSortAfterZ) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  addCompany(*ws, "1", "1", "beta");
  // The stored text has one byte per letter. The literal is split because a hex escape takes as
  // many hex digits as follow, and the "a" of "and" would become part of it.
  addCompany(*ws, "2", "2", "\xD1" "and\xFA");  // Ñandú
  addCompany(*ws, "3", "3", "Alfa");
  addCompany(*ws, "4", "4", "zeta");
  addCompany(*ws, "5", "5", "GAMMA");
  ws->clear(Label::Empresa);
  EXPECT_EQ((std::vector<std::string>{"Alfa", "beta", "GAMMA", "zeta", "\xD1" "and\xFA"}),
            textColumn(*ws, Label::Empresa, Empresa::CLAVENOMBREEMPRESA, "NOMBRE"));
  ws->clear(Label::Empresa);
  // The stored name is "GAMMA"; a fetch by key finds it through the folded comparison and puts the
  // whole record in the buffer, so BPS becomes "5".
  ws->rec<Label::Empresa>().NOMBRE = "Gamma";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVENOMBREEMPRESA));
  EXPECT_TRUE(ws->rec<Label::Empresa>().BPS == "5");
}

TEST_P(EngineKeys, textKeysFoldOnlyAToZAndCompareTheRestByCode) {
  // Folded A-Z to a-z and compared by code: digits, then "[" and "_" before
  // the letters, "{" after them, accented letters last, "É" before "é".
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  // "[" and "_" lie between "Z" and "a" in the code table, so their place shows the direction of
  // the folding: they come before the letters when A-Z is lowered and would come after them if a-z
  // were raised. "Alfa2" after "alfa" shows that case does not outweigh length.
  const std::vector<std::string> stored = {"Zeta", "_sub", "alfa", "[corchete", "{llave", "\xC9mile", "\xE9", "0cero", "Alfa2"};
  int n = 0;
  for (const std::string& name : stored) {
    // The RUT is the same throughout, so the running number in BPS is what keeps the primary key
    // unique.
    const std::string bps = std::to_string(++n);
    addCompany(*ws, bps.c_str(), "R", name.c_str());
  }
  ws->clear(Label::Empresa);
  EXPECT_EQ((std::vector<std::string>{"0cero", "[corchete", "_sub", "alfa", "Alfa2", "Zeta", "{llave", "\xC9mile", "\xE9"}),
            textColumn(*ws, Label::Empresa, Empresa::CLAVENOMBREEMPRESA, "NOMBRE"));
  // A key read finds "ZETA" as "Zeta", but "\xC9MILE" is not "\xC9mile" folded: only A-Z fold.
  for (const auto& [probe, found] : std::vector<std::pair<std::string, bool>>{
           {"ZETA", true}, {"zeta", true}, {"\xC9MILE", true}, {"\xE9MILE", false}, {"\xC9", false}, {"_SUB", true}}) {
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().NOMBRE = probe.c_str();
    // "\xC9MILE" finds "\xC9mile" because the first byte is equal and MILE folds to mile.
    // "\xE9MILE" fails since \xE9 and \xC9 are different bytes and are not folded together, and
    // "\xC9" alone fails because fetch wants the whole value, not its beginning.
    EXPECT_EQ(found, ws->fetch(Label::Empresa, Empresa::CLAVENOMBREEMPRESA).ok()) << probe;
  }
}

TEST_P(EngineKeys, setByPartialKeyStartsAtTheFirstEqualOrAfter) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  {
    // Twelve lines go in: three companies, two months and two documents, each list in an order
    // other than ascending. Reading them back in ascending order can then come only from the key.
    Transaction tx(*ws, {Label::DeclaraTra}, 1);
    ASSERT_TRUE(tx.ok());
    for (const char* bps : {"3", "1", "2"}) {
      for (int32_t mes : {2460342, 2460311}) {
        for (const char* doc : {"B", "A"}) ASSERT_TRUE(test::addLine(*ws, bps, mes, doc, 1));
      }
    }
    ASSERT_TRUE(tx.commit());
  }
  auto& d = ws->rec<Label::DeclaraTra>();
  const KeyNo key = DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC;
  ws->clear(Label::DeclaraTra);
  // Month and document stay at their cleared values, which sort before the stored ones, so this
  // lands just ahead of company 2's first line: month 2460311, document A.
  d.BPS = "2";
  ASSERT_TRUE(ws->set(Label::DeclaraTra, key));
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  EXPECT_TRUE(d.BPS == "2");
  EXPECT_EQ(2460311, d.MES);
  EXPECT_TRUE(d.DOCUMENTO == "A");
  ws->clear(Label::DeclaraTra);
  d.BPS = "2";
  d.MES = 2460342;
  ASSERT_TRUE(ws->set(Label::DeclaraTra, key));
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  EXPECT_EQ(2460342, d.MES);
  EXPECT_TRUE(d.DOCUMENTO == "A");
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  EXPECT_TRUE(d.DOCUMENTO == "B");
  // set chooses a starting place and does not limit the reading to matching records, so after
  // company 2's last line the next record belongs to company 3. Code that wants one company has to
  // check BPS itself.
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  EXPECT_TRUE(d.BPS == "3");
  // A value between stored ones starts at the next one; past the end, none.
  ws->clear(Label::DeclaraTra);
  // The field is text, so "25" sorts between "2" and "3" although no company has that number.
  d.BPS = "25";
  ASSERT_TRUE(ws->set(Label::DeclaraTra, key));
  ASSERT_TRUE(ws->next(Label::DeclaraTra));
  EXPECT_TRUE(d.BPS == "3");
  ws->clear(Label::DeclaraTra);
  d.BPS = "9";
  // Positioning past the last record succeeds; the end shows up at the following next as NoRecord.
  // A caller cannot use the result of set to learn whether anything matches.
  ASSERT_TRUE(ws->set(Label::DeclaraTra, key));
  EXPECT_EQ(err::NoRecord, ws->next(Label::DeclaraTra).code);
  // Without a key: every record, in stored order.
  ASSERT_TRUE(ws->set(Label::DeclaraTra));
  int n = 0;
  while (ws->next(Label::DeclaraTra)) ++n;
  // The buffer still holds BPS "9" from the step before, yet all twelve lines are read, since a
  // set without a key ignores the key fields.
  EXPECT_EQ(12, n);
}

TEST_P(EngineKeys, previousReadsBackFromTheLastRecordReadAcrossBatches) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  {
    Transaction tx(*ws, {Label::Categorias}, 1);
    ASSERT_TRUE(tx.ok());
    // Sixty codes, 10 to 600 in steps of ten, leave gaps so that a value between two records can
    // be tried below.
    for (int c = 1; c <= 60; ++c) {
      ws->clear(Label::Categorias);
      ws->rec<Label::Categorias>().CODCAT = uint16_t(c * 10);
      ASSERT_TRUE(ws->add(Label::Categorias));
    }
    ASSERT_TRUE(tx.commit());
  }
  auto& c = ws->rec<Label::Categorias>();
  ws->clear(Label::Categorias);
  ASSERT_TRUE(ws->set(Label::Categorias, Categorias::CLAVECODCAT));
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(ws->next(Label::Categorias));
    ASSERT_EQ(i * 10, c.CODCAT);
  }
  // The last record read forward is 200. Turning back gives 190 first, not 200 again, so the
  // position is that of the record last returned, even if rows beyond it were already read ahead.
  for (int i = 19; i >= 1; --i) {
    ASSERT_TRUE(ws->previous(Label::Categorias));
    ASSERT_EQ(i * 10, c.CODCAT);
  }
  EXPECT_EQ(err::NoRecord, ws->previous(Label::Categorias).code);
  // Set on a value, then previous: the last record at or before it.
  ws->clear(Label::Categorias);
  c.CODCAT = 255;
  ASSERT_TRUE(ws->set(Label::Categorias, Categorias::CLAVECODCAT));
  // 255 lies between 250 and 260, so going back from it gives 250. The next that follows continues
  // from 250 and gives 260, which shows that the direction can change again without a new set.
  ASSERT_TRUE(ws->previous(Label::Categorias));
  EXPECT_EQ(250, c.CODCAT);
  ASSERT_TRUE(ws->next(Label::Categorias));
  EXPECT_EQ(260, c.CODCAT);
  // 65535 lies after the last record, so previous returns 600, the way to read a file from its
  // end.
  c.CODCAT = 65535;
  ASSERT_TRUE(ws->set(Label::Categorias, Categorias::CLAVECODCAT));
  ASSERT_TRUE(ws->previous(Label::Categorias));
  EXPECT_EQ(600, c.CODCAT);
}

// ---- workspaces ----

TEST_P(EngineWorkspaces, twoWorkspacesOnOneFolderKeepTheirOwnBuffersAndPositions) {
  test::TestFolder t(GetParam());
  auto a = t.workspace();
  auto b = t.workspace();
  // The records are added through the first workspace alone, and the second one's buffer must stay
  // empty until it reads for itself.
  for (const char* bps : {"1", "2", "3", "4"}) addCompany(*a, bps, "R");
  a->clear(Label::Empresa);
  ASSERT_TRUE(a->set(Label::Empresa, Empresa::CLAVEBPSRUT));
  ASSERT_TRUE(a->next(Label::Empresa));
  ASSERT_TRUE(a->next(Label::Empresa));
  EXPECT_TRUE(a->rec<Label::Empresa>().BPS == "2");
  EXPECT_TRUE(b->rec<Label::Empresa>().BPS.isEmpty());
  b->clear(Label::Empresa);
  ASSERT_TRUE(b->set(Label::Empresa, Empresa::CLAVEBPSRUT));
  ASSERT_TRUE(b->next(Label::Empresa));
  EXPECT_TRUE(b->rec<Label::Empresa>().BPS == "1");
  EXPECT_TRUE(a->rec<Label::Empresa>().BPS == "2");
  ASSERT_TRUE(a->next(Label::Empresa));
  EXPECT_TRUE(a->rec<Label::Empresa>().BPS == "3");
  // The other workspace's writes are seen; its record last read is its own.
  b->rec<Label::Empresa>().NOMBRE = "cambiado";
  // put rewrites the record this workspace read last, company 1, although the other one stands on
  // company 3 of the same file. If the position were shared, the wrong company would get the new
  // name.
  ASSERT_TRUE(b->put(Label::Empresa));
  a->clear(Label::Empresa);
  a->rec<Label::Empresa>().BPS = "1";
  a->rec<Label::Empresa>().RUT = "R";
  ASSERT_TRUE(a->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  EXPECT_TRUE(a->rec<Label::Empresa>().NOMBRE == "cambiado");
}

// A record of `d` whose every field holds `n`, so that records of other
// numbers differ in every key.
std::vector<char> distinct(const LabelDef& d, int n) {
  // The vector starts as zero bytes and each field is then written through its definition, so text
  // fields get their blanks as well. Number 0 gives "0" in the text fields and 1 in the numeric
  // ones.
  std::vector<char> rec(d.size);
  for (const FieldDef& f : *d.fields) {
    if (f.type == FieldType::String) setFieldText(rec.data(), f, std::to_string(n));
    else setFieldInt(rec.data(), f, n + 1);
  }
  return rec;
}

// Every data file of the folder open in one store at once, more than the
// embedded engine holds attached to one connection: cursors opened on each
// read on after the others were used, a transaction and a read transaction
// begin over files used longest ago, and a file read inside them is there.
TEST_P(EngineWorkspaces, everyDataFileOpenAtOnceStaysUsableWhateverWasUsedSince) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  RecordStore* store = &ws->store();
  std::vector<std::unique_ptr<Cursor>> cursors;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const DiskFile f = DiskFile(i);
    ASSERT_TRUE(store->createFile(f)) << fileDef(f).name;
    for (int n = 0; n < 3; ++n) {
      ASSERT_TRUE(store->insert(f, distinct(fileDef(f), n).data(), nullptr)) << fileDef(f).name << " " << n;
    }
  }
  for (int i = 0; i < kDiskFileCount; ++i) {
    // A key number of -1 asks for the stored order without a key. The cursors are kept while the
    // remaining files are opened, so that by the next loop the earlier ones have gone unused for
    // the longest time.
    cursors.push_back(store->cursor(DiskFile(i), KeyNo{-1}));
    std::vector<Row> rows;
    ASSERT_TRUE(cursors.back()->forward(nullptr, 1, rows)) << fileDef(DiskFile(i)).name;
    ASSERT_EQ(1u, rows.size());
  }
  for (int i = 0; i < kDiskFileCount; ++i) {
    SCOPED_TRACE(fileDef(DiskFile(i)).name);
    EXPECT_TRUE(store->isOpen(DiskFile(i)));
    std::vector<Row> first, rest;
    // A null start reads from the beginning, and passing a row reads on after it. With three
    // records stored, one row and then at most ten more must give 1 and 2.
    ASSERT_TRUE(cursors[size_t(i)]->forward(nullptr, 1, first));
    ASSERT_TRUE(cursors[size_t(i)]->forward(&first.front(), 10, rest));
    EXPECT_EQ(2u, rest.size());
    int64_t n = 0;
    EXPECT_TRUE(store->count(DiskFile(i), n));
    EXPECT_EQ(3, n);
  }
  // The files used longest ago, written in one transaction and read in one.
  const std::vector<DiskFile> oldest = {DiskFile::Empresa, DiskFile::Trabajadores};
  ASSERT_TRUE(store->begin(oldest, 1000, false));
  for (DiskFile f : oldest) EXPECT_TRUE(store->insert(f, distinct(fileDef(f), 9).data(), nullptr)) << fileDef(f).name;
  ASSERT_TRUE(store->commit());
  // The files just written come first and eight more follow, so the read transaction covers ten
  // files, whether or not they were used recently.
  std::vector<DiskFile> read = oldest;
  for (int i = 2; i < 10; ++i) read.push_back(DiskFile(i));
  ASSERT_TRUE(store->beginRead(read));
  for (DiskFile f : read) {
    int64_t n = 0;
    EXPECT_TRUE(store->count(f, n)) << fileDef(f).name;
    // Two files hold the three records stored at the start plus the one committed above; the
    // others still hold three.
    EXPECT_EQ(f == DiskFile::Empresa || f == DiskFile::Trabajadores ? 4 : 3, n) << fileDef(f).name;
  }
  // Ends the read transaction; the counts above all took place inside it.
  store->endRead();
}

TEST_P(EngineWorkspaces, anAliasIsASecondCursorAndBufferOverTheSameFile) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  for (const char* bps : {"1", "2", "3"}) addCompany(*ws, bps, "R");
  ws->clear(Label::Empresa);
  // The label and its alias each have their own buffer and position, so each is cleared and set
  // separately. Three steps through the alias leave the first label on company 1, and its next
  // step gives 2, not the end of the file.
  ASSERT_TRUE(ws->set(Label::Empresa, Empresa::CLAVEBPSRUT));
  ASSERT_TRUE(ws->next(Label::Empresa));
  ws->clear(Label::AliasEmpresa);
  ASSERT_TRUE(ws->set(Label::AliasEmpresa, Empresa::CLAVEBPSRUT));
  ASSERT_TRUE(ws->next(Label::AliasEmpresa));
  ASSERT_TRUE(ws->next(Label::AliasEmpresa));
  ASSERT_TRUE(ws->next(Label::AliasEmpresa));
  EXPECT_TRUE(ws->rec<Label::AliasEmpresa>().BPS == "3");
  EXPECT_TRUE(ws->rec<Label::Empresa>().BPS == "1");
  ASSERT_TRUE(ws->next(Label::Empresa));
  EXPECT_TRUE(ws->rec<Label::Empresa>().BPS == "2");
}

// ---- other clients ----

TEST_P(EngineOtherClients, rowsWrittenByAPlainClientReadLikeTheProgramsOwn) {
  test::TestFolder t(GetParam());
  {
    auto ws = t.workspace();
    addCompany(*ws, "100", "1", "Propia");
  }
  // Each value tests one conversion on reading: a NULL name, an address with blanks after it and a
  // PIN of twenty digits.
  outside(t, "Empresa.tps",
          "INSERT INTO \"Empresa\"(\"BPS\", \"RUT\", \"NOMBRE\", \"DIRECCION\", \"PIN\") VALUES('200', '2', NULL, 'Calle   ',"
          " '12345678901234567890')");
  outside(t, "Empresa.tps",
          "INSERT INTO \"Empresa\"(\"BPS\", \"RUT\", \"NOMBRE\") VALUES('300', '3', 'Compa\xC3\xB1\xC3\xAD" "a "
          "con un nombre mucho m\xC3\xA1s largo que cuarenta')");
  auto ws = t.workspace();
  auto& e = ws->rec<Label::Empresa>();
  ws->clear(Label::Empresa);
  e.BPS = "200";
  e.RUT = "2";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  EXPECT_TRUE(e.NOMBRE.isEmpty());
  // Text fields are filled with blanks to their full width, 80 here, so the blanks the client
  // stored cannot be told from the filling. The PIN is cut to the ten characters its field holds.
  EXPECT_EQ(std::string(80, ' ').replace(0, 5, "Calle"), e.DIRECCION.view());
  EXPECT_EQ("1234567890", e.PIN.view());
  ws->clear(Label::Empresa);
  e.BPS = "300";
  e.RUT = "3";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  // The stored name is UTF-8, where three of its letters take two bytes each. The cut comes after
  // forty characters, not forty bytes, so the name ends with the "q" of "que".
  EXPECT_EQ(QStringLiteral("Compañía con un nombre mucho más largo q"), e.NOMBRE.toQString());
  EXPECT_EQ(3, countOf(*ws, Label::Empresa));
}

TEST_P(EngineOtherClients, keyOrderedReadsMoveOnPastRowsTheRecordCannotHoldExactly) {
  test::TestFolder t(GetParam());
  {
    auto ws = t.workspace();
    addCompany(*ws, "100", "1", "alfa");
    addCompany(*ws, "300", "3", "gamma");
  }
  // Trailing blanks, a key longer than its field, a number in a text key.
  outside(t, "Empresa.tps",
          "INSERT INTO \"Empresa\"(\"BPS\", \"RUT\", \"NOMBRE\") VALUES('200', '2', 'beta   '),"
          " ('123456789012345678', '9', 'delta'), (250, '5', 'beta')");
  // These rows do not survive the trip through a record unchanged: blanks are dropped, an 18-digit
  // BPS is cut to 14 and the number 250 becomes text. Reading on from the cut value instead of the
  // stored one could return the same row again, since the shorter text sorts before it, so the
  // lists check that each row appears once.
  auto ws = t.workspace();
  ws->clear(Label::Empresa);
  EXPECT_EQ((std::vector<std::string>{"alfa", "beta", "beta", "delta", "gamma"}),
            textColumn(*ws, Label::Empresa, Empresa::CLAVENOMBREEMPRESA, "NOMBRE"));
  ws->clear(Label::Empresa);
  EXPECT_EQ((std::vector<std::string>{"100", "12345678901234", "200", "250", "300"}),
            textColumn(*ws, Label::Empresa, Empresa::CLAVEBPSRUT, "BPS"));
  // Backwards too, from the end.
  ws->rec<Label::Empresa>().NOMBRE = "zzz";
  // The name in the buffer lies after the last stored one, so the backward reading covers the
  // whole file. It must be the exact reverse of the forward list, the two equal names included.
  ASSERT_TRUE(ws->set(Label::Empresa, Empresa::CLAVENOMBREEMPRESA));
  std::vector<std::string> back;
  while (ws->previous(Label::Empresa)) back.emplace_back(ws->rec<Label::Empresa>().NOMBRE.trimmed());
  EXPECT_EQ((std::vector<std::string>{"gamma", "delta", "beta", "beta", "alfa"}), back);
}

TEST(EngineOtherClients, aFileMadeByAnotherClientFollowingTheContractIsUsable) {
  test::TestFolder t;
  {
    Plain p(t.file("Paises"));
    // The table and its indexes carry the names and columns the engine looks for, but the columns
    // allow NULL and there is none of the engine's own information in the file. Opening must
    // accept it without a message.
    p.exec("CREATE TABLE Paises(CODPAIS INTEGER, PAIS TEXT)");
    p.exec("CREATE UNIQUE INDEX CLAVECODPAIS ON Paises(CODPAIS)");
    p.exec("CREATE INDEX CLAVEPAIS ON Paises(PAIS COLLATE NOCASE)");
    p.exec("INSERT INTO Paises VALUES(NULL, 'Sin codigo'), (5, NULL), (3, 'Uruguay   '), (1, 'Argentina')");
  }
  auto ws = t.workspace();
  ASSERT_TRUE(ws->open(Label::Paises));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
  ws->clear(Label::Paises);
  // The NULL code reads as 0 and so comes first. In the list by name the NULL name reads as blank
  // and comes first for the same reason.
  EXPECT_EQ((std::vector<std::string>{"0", "1", "3", "5"}),
            textColumn(*ws, Label::Paises, Paises::CLAVECODPAIS, "CODPAIS"));
  ws->clear(Label::Paises);
  EXPECT_EQ((std::vector<std::string>{"", "Argentina", "Sin codigo", "Uruguay"}),
            textColumn(*ws, Label::Paises, Paises::CLAVEPAIS, "PAIS"));
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().PAIS = "URUGUAY";
  ASSERT_TRUE(ws->fetch(Label::Paises, Paises::CLAVEPAIS));
  EXPECT_EQ(3, ws->rec<Label::Paises>().CODPAIS);
  // The buffer holds Uruguay from the fetch. Code 1 belongs to Argentina and is refused; code 9 is
  // free, and the repeated name is no obstacle because only the code is unique.
  ws->rec<Label::Paises>().CODPAIS = 1;
  EXPECT_EQ(err::DupKey, ws->add(Label::Paises).code);
  ws->rec<Label::Paises>().CODPAIS = 9;
  ASSERT_TRUE(ws->add(Label::Paises));
  EXPECT_EQ(5, countOf(*ws, Label::Paises));
  // The table now stands in the program's form, rows in their places.
  ws.reset();
  Plain p(t.file("Paises"));
  // Uruguay was the third row inserted, so its row number is 3 by position and merely equals its
  // code. It shows that bringing the table into the engine's form did not renumber the rows.
  EXPECT_EQ("3", p.one("SELECT rowid FROM Paises WHERE CODPAIS=3"));
  EXPECT_EQ("Uruguay", p.one("SELECT PAIS FROM Paises WHERE CODPAIS=3"));
  EXPECT_EQ("0", p.one("SELECT count(*) FROM Paises WHERE PAIS IS NULL OR CODPAIS IS NULL"));
  p.exec("INSERT INTO Paises VALUES(7, NULL)");
  // quote makes an empty text show as two quote marks, whereas a NULL would show as the word NULL.
  // A row inserted with NULL by another client is thus stored as blank by the table itself, with
  // no engine open.
  EXPECT_EQ("''", p.one("SELECT quote(PAIS) FROM Paises WHERE CODPAIS=7"));
}

// ---- fields added at the end of a record ----

// Two workers stored, then the data set made as it was before the worker's
// last field was added to its record: the column gone and, unless
// `keepLayout`, the layout the record's first fields'. `column` is the
// field whose column goes.
void storeWorkersWithout(test::TestFolder& t, const char* column, bool keepLayout) {
  {
    // The workspace is closed at the end of this block, before another client changes the table
    // beneath it.
    auto ws = t.workspace();
    ASSERT_TRUE(addWorker(*ws, 1, "DO", "111", "Perez", "Ana"));
    ASSERT_TRUE(addWorker(*ws, 1, "DO", "222", "Gomez", "Luis"));
  }
  const LabelDef& d = labelDef(Label::Trabajadores);
  // On a server, with the trigger as earlier versions made it, which
  // names no column.
  const std::string plainTrigger =
      t.onServer() ? "DROP TRIGGER blanks ON \"Trabajadores\"; CREATE TRIGGER blanks BEFORE INSERT OR UPDATE ON "
                     "\"Trabajadores\" FOR EACH ROW EXECUTE FUNCTION \"Trabajadores.blanks\"(); "
                   : "";
  outside(t, "Trabaj2.tps", plainTrigger + "ALTER TABLE \"Trabajadores\" DROP COLUMN \"" + column + "\"");
  if (keepLayout) return;
  // The signature of all fields but the last is what the file would have carried before the last
  // field existed. When the dropped column is not the last one, this layout disagrees with the
  // columns, which one of the tests relies on.
  const std::string layout = layoutSignature(d, d.fieldCount() - 1).toStdString();
  outside(t, "Trabaj2.tps",
          "UPDATE vt_engine SET value = '" + layout + "' WHERE name = 'layout'" +
              (t.onServer() ? " AND file = 'Trabajadores'" : ""));
}

// Gives the column names joined in table order. The server table has a visible rowid column that
// SQLite does not list, so it is left out to make the result the same on both engines.
std::string workerColumns(test::TestFolder& t) {
  return outsideOne(t, "Trabaj2.tps",
                    t.onServer() ? "SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM "
                                   "information_schema.columns WHERE table_schema = current_schema() AND "
                                   "table_name = 'Trabajadores' AND column_name <> 'rowid'"
                                 : "SELECT group_concat(name, ',') FROM pragma_table_info('Trabajadores')");
}

std::vector<std::string> workersRead(Workspace& ws) {
  std::vector<std::string> out;
  ws.clear(Label::Trabajadores);
  EXPECT_TRUE(ws.set(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  while (ws.next(Label::Trabajadores)) {
    const auto& w = ws.rec<Label::Trabajadores>();
    // The telephone stands in brackets so that a blank one is still visible. Empty names keep
    // their separating blanks: a worker with nothing but document 444 gives "444", three blanks
    // and "[]".
    out.push_back(w.DOCUMENTO.str() + " " + w.APELLIDO1.str() + " " + w.NOMBRE1.str() + " [" + w.TELEFONO.str() + "]");
  }
  return out;
}

TEST_P(EngineAddedFields, aFieldAddedAtTheEndIsAddedToTheStoredFileWithItsDefaultOnOpening) {
  test::TestFolder t(GetParam());
  storeWorkersWithout(t, "TELEFONO", false);
  const std::string before = workerColumns(t);
  ASSERT_EQ(std::string::npos, before.find("TELEFONO")) << before;
  // Opened for reading only, the file stays as it is and reads the field
  // blank.
  {
    auto ws = t.workspace();
    // Goes straight to the store, because a set or next through the workspace would open the file
    // for writing and add the column.
    ASSERT_TRUE(ws->store().openFile(DiskFile::Trabajadores, true));
    std::vector<Row> rows;
    ASSERT_TRUE(ws->store().cursor(DiskFile::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO)->forward(nullptr, 10, rows));
    ASSERT_EQ(2u, rows.size());
    // The record bytes have the layout of the struct, so they can be viewed through it while the
    // rows are alive. In key order document 222 is the second row.
    const auto* w = reinterpret_cast<const Trabajadores*>(rows[1].record.data());
    EXPECT_TRUE(w->DOCUMENTO == "222");
    EXPECT_TRUE(w->NOMBRE1 == "Luis");
    EXPECT_EQ(std::string(30, ' '), w->TELEFONO.view());
    EXPECT_EQ(before, workerColumns(t));
  }
  // Opened for writing, the column is added: the workers keep every value,
  // the new field is blank, and the file is the record's layout now.
  auto ws = t.workspace();
  // The reading opens the file for writing as a side effect, and that is the moment the column is
  // added.
  EXPECT_EQ((std::vector<std::string>{"111 Perez Ana []", "222 Gomez Luis []"}), workersRead(*ws));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
  EXPECT_EQ(before + ",TELEFONO", workerColumns(t));
  EXPECT_EQ(layoutSignature(labelDef(Label::Trabajadores)).toStdString(),
            outsideOne(t, "Trabaj2.tps", "SELECT value FROM vt_engine WHERE name = 'layout'"));
  ASSERT_TRUE(addWorker(*ws, 1, "DO", "333", "Diaz"));
  ws->rec<Label::Trabajadores>().TELEFONO = "099 123 456";
  // The add made worker 333 the current record, so put can complete it without a fetch in between.
  ASSERT_TRUE(ws->put(Label::Trabajadores));
  // Another client's NULL in the new column is stored blank, as in any other.
  outside(t, "Trabaj2.tps",
          "INSERT INTO \"Trabajadores\"(\"PAIS\", \"TIPO\", \"DOCUMENTO\", \"TELEFONO\") VALUES(1, 'DO', '444', NULL)");
  auto again = t.workspace();
  EXPECT_EQ((std::vector<std::string>{"111 Perez Ana []", "222 Gomez Luis []", "333 Diaz  [099 123 456]", "444   []"}),
            workersRead(*again));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
}

TEST_P(EngineAddedFields, aFileMissingFieldsItsLayoutDoesNotAccountForIsInvalidAndKept) {
  struct Case {
    const char* what;
    const char* column;
    bool keepLayout;
  } cases[] = {
      {"the last column gone under the whole record's layout", "TELEFONO", true},
      {"a column gone before the end", "DOMICILIO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestFolder t(GetParam());
    storeWorkersWithout(t, c.column, c.keepLayout);
    const std::string before = workerColumns(t);
    // In the first case the layout promises a field whose column is gone. In the second it lacks
    // the last field, but the absent column is an earlier one and TELEFONO is still there. Neither
    // matches a record that merely grew at its end, so nothing may be added.
    auto ws = t.workspace();
    EXPECT_EQ(err::InvalidFile, ws->open(Label::Trabajadores).code);
    EXPECT_EQ(before, workerColumns(t));
    EXPECT_EQ("2", outsideOne(t, "Trabaj2.tps", "SELECT count(*) FROM \"Trabajadores\""));
  }
}

// ---- opening a file ----

TEST(EngineOpening, openingAndReadingTheProgramsOwnFileWritesNothing) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
  }
  // The bytes are taken after the workspace that wrote them has closed, so what is compared later
  // is a finished file.
  const QByteArray before = bytesOf(t.file("Empresa.tps"));
  {
    auto ws = t.workspace();
    ws->clear(Label::Empresa);
    EXPECT_EQ((std::vector<std::string>{"uno"}), textColumn(*ws, Label::Empresa, Empresa::CLAVENOMBREEMPRESA, "NOMBRE"));
  }
  EXPECT_EQ(before, bytesOf(t.file("Empresa.tps")));
  EXPECT_TRUE(t.desk.lines().isEmpty());
}

TEST(EngineOpening, aFileThatIsNotADatabaseIsInvalidAndNeverOverwritten) {
  // The third content begins with the 16 bytes that mark a SQLite file and goes on with filler, so
  // looking at the mark alone would not reveal that it is unusable.
  for (const QByteArray& content : {QByteArray("hello"), QByteArray(4096, 'x'),
                                    QByteArray("SQLite format 3").append(char(0)).append(QByteArray(200, '\x7f'))}) {
    test::TestFolder t;
    {
      QFile f(t.file("Empresa.tps"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    auto ws = t.workspace(QStringLiteral("Empresas"));
    const Status s = ws->open(Label::Empresa);
    EXPECT_EQ(err::InvalidFile, s.code);
    ASSERT_EQ(1, t.desk.lines().size());
    EXPECT_TRUE(t.desk.lines()[0].startsWith(
        QStringLiteral("Invalid File / Empresa has an invalid File structure.|Error: 47 - Invalid Record Declaration|FileError: ")))
        << t.desk.lines()[0].toStdString();
    ws->clear(Label::Empresa);
    EXPECT_FALSE(ws->add(Label::Empresa));  // refused, after a second try at the open
    EXPECT_FALSE(ws->isOpen(Label::Empresa));
    // The add above went through another attempt at opening, so the comparison also covers the
    // path in which a caller ignores the first failure.
    EXPECT_EQ(content, bytesOf(t.file("Empresa.tps")));
  }
}

TEST(EngineOpening, aFileWithAnotherLayoutIsInvalid) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    ws->clear(Label::Trabajant);
    ws->rec<Label::Trabajant>().DOCUMENTO = "1";
    ASSERT_TRUE(ws->add(Label::Trabajant));
  }
  // A sound data file of another record type is put in the place of the workers' file. SQLite
  // opens it without trouble, so the refusal must come from comparing the layout.
  ASSERT_TRUE(QFile::copy(t.file("Trabaj.tps"), t.file("Trabaj2.tps")));
  const QByteArray before = bytesOf(t.file("Trabaj2.tps"));
  auto ws = t.workspace();
  EXPECT_EQ(err::InvalidFile, ws->open(Label::Trabajadores).code);
  ASSERT_EQ(1, t.desk.lines().size());
  EXPECT_TRUE(t.desk.lines()[0].startsWith(QStringLiteral("Invalid File / Trabajadores has an invalid File structure.|Error: 47")));
  EXPECT_EQ(before, bytesOf(t.file("Trabaj2.tps")));
}

TEST(EngineOpening, aDroppedOrWeakenedIndexIsAnInvalidKeyAndIsRebuilt) {
  // The first damage removes an index; the second leaves one of the right name that no longer
  // refuses duplicates. Checking names alone would miss the second.
  for (const char* damage : {"DROP INDEX CLAVENOMBREEMPRESA",
                             "DROP INDEX CLAVEBPSRUT; CREATE INDEX CLAVEBPSRUT ON Empresa(BPS, RUT)"}) {
    test::TestFolder t;
    {
      auto ws = t.workspace();
      addCompany(*ws, "2", "2", "beta");
      addCompany(*ws, "1", "1", "alfa");
    }
    Plain(t.file("Empresa.tps")).exec(damage);
    auto ws = t.workspace();
    ASSERT_TRUE(ws->open(Label::Empresa)) << damage;
    EXPECT_EQ(QStringList{QStringLiteral("Invalid Key / Empresa key file is invalid. Key must be rebuilt.")},
              t.desk.lines())
        << damage;
    ws->clear(Label::Empresa);
    EXPECT_EQ((std::vector<std::string>{"alfa", "beta"}),
              textColumn(*ws, Label::Empresa, Empresa::CLAVENOMBREEMPRESA, "NOMBRE"));
    addCompany(*ws, "3", "3", "gamma");
    // The buffer still holds company 3 from the add, and its key is changed to that of company 1.
    // The refusal proves that the primary key was rebuilt as a unique one.
    ws->rec<Label::Empresa>().BPS = "1";
    ws->rec<Label::Empresa>().RUT = "1";
    EXPECT_EQ(err::DupKey, ws->add(Label::Empresa).code) << damage;
    ws.reset();
    Plain p(t.file("Empresa.tps"));
    EXPECT_EQ("1", p.one("SELECT count(*) FROM sqlite_master WHERE name='CLAVENOMBREEMPRESA'"));
    EXPECT_EQ("1", p.one("SELECT \"unique\" FROM pragma_index_list('Empresa') WHERE name='CLAVEBPSRUT'"));
  }
}

TEST(EngineOpening, aKeyThatCannotBeRebuiltFailsTheOpenAndKeepsTheRecords) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
  }
  {
    // Another client drops the primary key and stores a second company 1/1.
    Plain p(t.file("Empresa.tps"));
    // The index has to go first, since it would refuse the second company with the same key.
    p.exec("DROP INDEX CLAVEBPSRUT");
    p.exec("INSERT INTO Empresa(BPS, RUT, NOMBRE) VALUES('1', '1', 'otra')");
  }
  auto ws = t.workspace();
  EXPECT_FALSE(ws->open(Label::Empresa));
  // One message announces the rebuilding and the other its failure, so the order matters. The
  // reason between the brackets is not compared.
  ASSERT_EQ(2, t.desk.lines().size());
  EXPECT_EQ(QStringLiteral("Invalid Key / Empresa key file is invalid. Key must be rebuilt."), t.desk.lines()[0]);
  EXPECT_TRUE(t.desk.lines()[1].startsWith(QStringLiteral("Key was not built / Error: (")));
  EXPECT_TRUE(t.desk.lines()[1].endsWith(QStringLiteral(") repairing key for Empresa.")));
  ws.reset();
  Plain p(t.file("Empresa.tps"));
  // Both companies with the same key are still stored; a failed rebuild must not settle the
  // conflict by dropping a record.
  EXPECT_EQ("2", p.one("SELECT count(*) FROM Empresa"));
}

TEST(EngineOpening, aFileOfAnotherOwnerPasswordIsRefused) {
  test::TestFolder t;
  const QByteArray saved = qgetenv("VANTU_OWNER_PASSWORD");
  // An unset variable and an empty one both read as an empty value, so whether it was set is kept
  // apart to restore the exact state.
  const bool wasSet = qEnvironmentVariableIsSet("VANTU_OWNER_PASSWORD");
  qputenv("VANTU_OWNER_PASSWORD", "otra-clave");
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "ajena");
  }
  if (wasSet) qputenv("VANTU_OWNER_PASSWORD", saved);
  else qunsetenv("VANTU_OWNER_PASSWORD");
  // The variable is back to its earlier state by now, so the next workspace opens the file with a
  // password other than the one it was made with.
  const QByteArray before = bytesOf(t.file("Empresa.tps"));
  auto ws = t.workspace();
  const Status s = ws->open(Label::Empresa);
  EXPECT_EQ(err::BadPassword, s.code);
  EXPECT_EQ(QStringList{QStringLiteral("File Access Error / File Empresa could not be opened.  Error: Invalid Data File Password.")},
            t.desk.lines());
  EXPECT_FALSE(ws->isOpen(Label::Empresa));
  EXPECT_EQ(before, bytesOf(t.file("Empresa.tps")));
  // The verifier is the only trace of the password in the file.
  EXPECT_FALSE(before.contains("otra-clave"));
}

TEST(EngineOpening, aReadOnlyFileIsOpenedForReadingWithAMessage) {
  if (!canDropPrivileges()) GTEST_SKIP() << "setpriv is missing";
  test::TestFolder t;
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
    addCompany(*ws, "2", "2", "dos");
  }
  // The folder and the catalog are opened up to other users so that the data file's own permission
  // is the one obstacle left.
  ASSERT_EQ(0, chmod(t.path().toUtf8().constData(), 0777));
  ASSERT_EQ(0, chmod(t.file("VT.db").toUtf8().constData(), 0666));
  ASSERT_EQ(0, chmod(t.file("Empresa.tps").toUtf8().constData(), 0444));
  const QByteArray before = bytesOf(t.file("Empresa.tps"));
  const ChildRun r = runChild({"readonly", t.path()}, true);
  ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
  // The child prints its messages before the results, and isReadOnly prints as 1. Opening and both
  // reads succeed; the add alone fails, with code 5.
  EXPECT_EQ("message: Access Denied / Could not get write access to Empresa so trying read-only.\n"
            "open: 0\nreadonly: 1\nread: 2\nadd: 5\n",
            r.out.toStdString());
  EXPECT_EQ(before, bytesOf(t.file("Empresa.tps")));
}

TEST(EngineOpening, aFileThatCannotBeReadIsNeverCreatedAnew) {
  if (!canDropPrivileges()) GTEST_SKIP() << "setpriv is missing";
  test::TestFolder t;
  {
    auto ws = t.workspace();
    addCompany(*ws, "1", "1", "uno");
  }
  ASSERT_EQ(0, chmod(t.path().toUtf8().constData(), 0777));
  ASSERT_EQ(0, chmod(t.file("VT.db").toUtf8().constData(), 0666));
  // Writable but not readable: the engine must take the failure as a refusal, not as a sign that
  // the file does not exist, or it would put an empty one in its place.
  ASSERT_EQ(0, chmod(t.file("Empresa.tps").toUtf8().constData(), 0222));
  const QByteArray before = bytesOf(t.file("Empresa.tps"));
  const ChildRun r = runChild({"readonly", t.path()}, true);
  ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
  // Two messages, one for each attempt: for writing, then for reading only. Only the start of the
  // output is compared, so what the child prints after the failed open is not checked here.
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("message: Access Denied / Could not get write access to Empresa so trying read-only.\n"
                                              "message: File Access Error / File Empresa could not be opened.  Error: Access Denied.\n"
                                              "open: 5\n")))
      << r.out.toStdString();
  EXPECT_EQ(before, bytesOf(t.file("Empresa.tps")));
}

TEST(EngineOpening, aFolderWhereNothingCanBeCreatedLosesNothing) {
  if (!canDropPrivileges()) GTEST_SKIP() << "setpriv is missing";
  // The folder alone refuses new files: with its catalog, without it, and
  // with files that could be written themselves.
  struct Case { bool withCatalog; mode_t files; };
  for (const Case c : {Case{true, 0644}, Case{false, 0644}, Case{true, 0666}}) {
    const bool withCatalog = c.withCatalog;
    test::TestFolder t;
    {
      auto ws = t.workspace();
      addCompany(*ws, "1", "1", "uno");
      addCompany(*ws, "2", "2", "dos");
    }
    if (!withCatalog) {
      ASSERT_TRUE(QFile::remove(t.file("VT.db")));
    }
    for (const QString& name : QDir(t.path()).entryList(QDir::Files)) {
      ASSERT_EQ(0, chmod(t.file(name).toUtf8().constData(), c.files));
    }
    // Other users may enter and list the folder but cannot create files in it.
    ASSERT_EQ(0, chmod(t.path().toUtf8().constData(), 0755));
    const QStringList filesBefore = QDir(t.path()).entryList(QDir::Files | QDir::Hidden);
    const QByteArray before = bytesOf(t.file("Empresa.tps"));
    const ChildRun r = runChild({"nocreate", t.path()}, true);
    ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
    // In the third case the company file itself could be written, yet the same read-only message
    // is expected, so the folder's permission decides too. This mode of the child prints its
    // messages last, after the results.
    EXPECT_EQ("trabajadores: 5\nempresa: 0\nread: 2\n"
              "message: File Creation Error / Error: (Access Denied) creating Trabajadores.\n"
              "message: Access Denied / Could not get write access to Empresa so trying read-only.\n",
              r.out.toStdString())
        << withCatalog << " " << c.files;
    // Hidden entries are listed as well, so a leftover temporary file would show.
    EXPECT_EQ(filesBefore, QDir(t.path()).entryList(QDir::Files | QDir::Hidden));
    EXPECT_EQ(before, bytesOf(t.file("Empresa.tps")));
  }
}

// ---- transactions ----

TEST_P(EngineTransactions, aWriteLockHeldByAnotherProcessEndsTheTransactionAfterItsWait) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  addCompany(*ws, "1", "1");
  // Opened beforehand so that the file exists before the other process takes the lock; what is
  // timed below is then the wait for the lock and not the making of a file.
  ASSERT_TRUE(ws->open(Label::TrabEmpre));
  QProcess holder;
  holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  holder.start(VT_ENGINE_CHILD, {"hold", t.path()});
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  // The child prints this line after it has the lock, so the clock cannot start too early.
  ASSERT_EQ(QByteArray("locked\n"), holder.readLine());
  QElapsedTimer timer;
  timer.start();
  {
    Transaction tx(*ws, {Label::Empresa, Label::TrabEmpre}, 1);
    EXPECT_EQ(err::IsLocked, tx.status().code);
    EXPECT_FALSE(ws->inTransaction());
  }
  const qint64 waited = timer.elapsed();
  // The transaction is given a wait of 1, one second. The lower limit leaves a tenth for timer
  // differences, the upper one allows for a slow machine but not for a wait without end.
  EXPECT_GE(waited, 900);
  EXPECT_LT(waited, 5000);
  // The child holds the lock until its standard input ends, so closing the channel makes it roll
  // back and exit.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_EQ(0, holder.exitCode());
  EXPECT_EQ(1, countOf(*ws, Label::Empresa));
  Transaction tx(*ws, {Label::Empresa}, 1);
  ASSERT_TRUE(tx.ok());
  addCompany(*ws, "2", "2");
  ASSERT_TRUE(tx.commit());
  EXPECT_EQ(2, countOf(*ws, Label::Empresa));
}

TEST_P(EngineTransactions, anotherWorkspacesTransactionHoldsTheFolderAndItsRollbackLeavesNothing) {
  test::TestFolder t(GetParam());
  auto a = t.workspace();
  auto b = t.workspace();
  addCompany(*a, "1", "1");
  ASSERT_TRUE(a->open(Label::Declaracion));
  ASSERT_TRUE(b->open(Label::Empresa));
  {
    Transaction held(*b, {Label::Empresa}, 1);
    ASSERT_TRUE(held.ok());
    addCompany(*b, "2", "2");
    // The two transactions name different files, and the second is still refused: the writer lock
    // covers the whole data set. Declaracion was opened earlier so that its creation does not meet
    // the lock.
    Transaction tx(*a, {Label::Declaracion}, 1);
    EXPECT_EQ(err::IsLocked, tx.status().code);
  }
  // The first transaction went out of scope without a commit, which rolled back company 2. Both
  // workspaces must see that, the one that wrote it included.
  EXPECT_EQ(1, countOf(*a, Label::Empresa));
  EXPECT_EQ(1, countOf(*b, Label::Empresa));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();
}

TEST(EngineTransactions, aCommitOverSeveralFilesIsAllOrNothingWhereverTheProcessDies) {
  QTemporaryDir pristine;
  ScriptedDesk desk;
  std::map<Label, std::vector<std::string>> before, after;
  {
    // The block closes the workspace before the folder is copied, so each run below starts from
    // complete files.
    Workspace ws(pristine.path(), desk);
    ASSERT_TRUE(test::seedScenario(ws));
    for (Label l : test::scenarioLabels()) before[l] = test::contents(ws, l);
  }
  int operations = 0;
  {
    QTemporaryDir run;
    copyFolder(pristine.path(), run.path());
    // Zero means no crash, so the child finishes its commit and reports how many operations it
    // took. That number sets the range of the loop below.
    const ChildRun r = runChild({"crash", run.path(), "0"}, false);
    ASSERT_EQ(0, r.exitCode) << r.out.toStdString();
    ASSERT_TRUE(r.out.startsWith(QStringLiteral("operations: "))) << r.out.toStdString();
    operations = r.out.section(u'\n', 0, 0).section(u' ', 1).toInt();
    Workspace ws(run.path(), desk);
    for (Label l : test::scenarioLabels()) after[l] = test::contents(ws, l);
  }
  ASSERT_GT(operations, 4);
  // A file the transaction left unchanged would look both finished and untouched, and the
  // comparison below could not tell a partial commit by it.
  for (Label l : test::scenarioLabels()) ASSERT_NE(before[l], after[l]) << labelDef(l).name;
  int committed = 0;
  // The child dies at operation k of the commit. If the full run took 20 operations, k from 1 to
  // 20 must end with exit code 75, and k = 21 lies past the last one, so that run ends with 0.
  for (int k = 1; k <= operations + 1; ++k) {
    QTemporaryDir run;
    copyFolder(pristine.path(), run.path());
    const ChildRun r = runChild({"crash", run.path(), QString::number(k)}, false);
    ASSERT_EQ(k <= operations ? 75 : 0, r.exitCode) << "k=" << k << ": " << r.out.toStdString();
    // Opening the folder again, after the child is gone, is what gives the engine the chance to
    // finish or undo the interrupted commit.
    Workspace ws(run.path(), desk);
    int whole = 0, none = 0;
    for (Label l : test::scenarioLabels()) {
      const auto now = test::contents(ws, l);
      if (now == after[l]) ++whole;
      else if (now == before[l]) ++none;
      else ADD_FAILURE() << "k=" << k << ": " << labelDef(l).name << " holds part of the transaction";
    }
    // A mixture of new and old files fails here, even if each file is consistent by itself.
    EXPECT_TRUE(whole == 0 || none == 0) << "k=" << k << ": " << whole << " files committed, " << none << " not";
    if (whole > 0) ++committed;
    // Once committed, it stays committed at every later point.
    if (committed > 0) {
      // The counter already includes the present run, so this also demands that the first
      // committed run has the complete set of files.
      EXPECT_EQ(int(test::scenarioLabels().size()), whole) << "k=" << k;
    }
  }
  // The run past the last operation commits in full, so zero would mean that the comparison with
  // the expected contents does not work.
  EXPECT_GE(committed, 1);
  EXPECT_TRUE(desk.lines().isEmpty()) << desk.lines().join('\n').toStdString();
}
