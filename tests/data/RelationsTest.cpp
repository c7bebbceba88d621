/*
 * Runs the rules that tie records of different files together (cascading or refused deletes, key
 * changes carried to dependent records, checks before a write) and compares both what is stored
 * afterwards and what the user was told. The fixture fills a folder through one workspace; a
 * typical test then reads a record into that workspace's buffer, perhaps edits it, and calls a
 * rule function that works on the buffered record. Reading another record of the same label
 * replaces the one being worked on, so the order of reads and calls matters. Stored results come
 * back through count and column, messages through the folder's desk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "data/Relations.h"
#include "tests/support/FailingStore.h"
#include "tests/support/TestFolder.h"

using namespace vt;

// GoogleTest looks for PrintTo in the namespace of the printed type, which is the global one for
// these Qt types. Moved into the unnamed namespace below, the overloads would no longer be found
// and failures would print raw bytes or element lists. The attribute silences the warning for a
// static function that no assertion happens to use.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
[[maybe_unused]] static void PrintTo(const QStringList& s, std::ostream* os) { PrintTo(s.join(QStringLiteral("\n")), os); }

namespace {

// Months are kept as the day number of their first day, so March and April lie 31 apart and
// compare as plain integers.
constexpr int32_t kMarch = 2460371;  // 01/03/2024
constexpr int32_t kApril = 2460402;  // 01/04/2024

// A small folder: two companies, two workers, links, and declarations of
// company 100 (its own, two lines) and of company 200 done under contract
// for company 100 (one line).
struct Relations_ : ::testing::TestWithParam<test::Engine> {
  // The order of these two members matters: the workspace is made from the folder, so the folder
  // is initialised first, and members are destroyed in reverse, so the workspace goes while its
  // folder still exists.
  test::TestFolder t{GetParam()};
  std::unique_ptr<Workspace> ws = t.workspace();

  // The records go in through plain add, not addWithRules, so parents are written before children
  // by the order here alone and the declarations' totals stay at zero. A failed ASSERT in a helper
  // leaves just that helper, but GoogleTest then skips the test body, so no test runs on half a
  // folder.
  void SetUp() override {
    company("100", "R1");
    company("200", "R2");
    worker(1, "DO", "111");
    worker(1, "DO", "222");
    link("100", "R1", 1, "DO", "111");
    link("200", "R2", 1, "DO", "111");
    link("100", "R1", 1, "DO", "222");
    declaration("100", "R1", "", "", kMarch);
    declaration("200", "R2", "100", "R1", kMarch);
    line("100", "", kMarch, "111", 1);
    line("100", "", kMarch, "111", 2);
    line("200", "100", kMarch, "111", 1);
    // Tests count messages exactly, so anything told while filling the folder is dropped here.
    t.desk.messages.clear();
  }

  // Like the other helpers, it clears the label's buffer first, so that no field of the record
  // added before leaks into this one.
  void company(const char* bps, const char* rut) {
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = bps;
    ws->rec<Label::Empresa>().RUT = rut;
    ASSERT_TRUE(ws->add(Label::Empresa));
  }
  void worker(uint16_t pais, const char* tipo, const char* doc) {
    ws->clear(Label::Trabajadores);
    auto& w = ws->rec<Label::Trabajadores>();
    w.PAIS = pais;
    w.TIPO = tipo;
    w.DOCUMENTO = doc;
    ASSERT_TRUE(ws->add(Label::Trabajadores));
  }
  void link(const char* bps, const char* rut, uint16_t pais, const char* tipo, const char* doc) {
    ws->clear(Label::TrabEmpre);
    auto& l = ws->rec<Label::TrabEmpre>();
    l.BPS = bps;
    l.RUT = rut;
    l.PAIS = pais;
    l.TIPO = tipo;
    l.DOCUMENTO = doc;
    ASSERT_TRUE(ws->add(Label::TrabEmpre));
  }
  void declaration(const char* bps, const char* rut, const char* bpssub, const char* rutsub, int32_t mes) {
    ws->clear(Label::Declaracion);
    auto& d = ws->rec<Label::Declaracion>();
    d.BPS = bps;
    d.RUT = rut;
    d.BPSSUB = bpssub;
    d.RUTSUB = rutsub;
    // The flag follows from the contractor's number: an empty bpssub gives 0, while "100" gives 1.
    // The two declarations of the fixture cover both values.
    d.CONTRATISTA = *bpssub ? 1 : 0;
    d.MES = mes;
    ASSERT_TRUE(ws->add(Label::Declaracion));
  }
  // Country 1 and type "DO" are fixed because both workers of the fixture have them, so doc alone
  // picks the worker. The concept is what tells apart the two lines of worker 111 in company 100's
  // declaration.
  void line(const char* bps, const char* bpssub, int32_t mes, const char* doc, uint16_t concepto) {
    ws->clear(Label::DeclaraTra);
    auto& d = ws->rec<Label::DeclaraTra>();
    d.BPS = bps;
    d.BPSSUB = bpssub;
    d.MES = mes;
    d.PAIS = 1;
    d.TIPO = "DO";
    d.DOCUMENTO = doc;
    d.CONCEPTO = concepto;
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
  }

  int64_t count(Label l) {
    // Starting from -1 keeps a failed count from passing for an empty file: the value returned
    // then matches no expected number.
    int64_t n = -1;
    EXPECT_TRUE(ws->count(l, n));
    return n;
  }

  // One text or number field of every record of a label, in stored order.
  std::vector<std::string> column(Label l, const char* field) {
    const LabelDef& d = labelDef(l);
    const FieldDef& f = d.field(d.fieldIndex(field));
    std::vector<std::string> out;
    auto c = ws->cursor(l, KeyNo{-1});
    std::vector<Row> rows;
    EXPECT_TRUE(c->forward(nullptr, 1000, rows));
    for (const Row& r : rows) {
      // Number fields go through fieldInt, so this suits integer fields; a month comes out as its
      // day number, "2460371" for March.
      if (f.type == FieldType::String) out.emplace_back(fieldText(r.record.data(), f));
      else out.push_back(std::to_string(fieldInt(r.record.data(), f)));
    }
    // The values are sorted as text, so an expectation lists them in that order whatever order the
    // records were read in. Duplicates are kept: the three links give "111", "111", "222".
    std::sort(out.begin(), out.end());
    return out;
  }

  // Leaves the stored record in the Empresa buffer, where the delete and change functions find it.
  // Both fields of the key must be given, as the fetch looks for the exact pair of BPS and RUT.
  void readCompany(const char* bps, const char* rut) {
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = bps;
    ws->rec<Label::Empresa>().RUT = rut;
    ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  }
  void readWorker(const char* doc) {
    ws->clear(Label::Trabajadores);
    auto& w = ws->rec<Label::Trabajadores>();
    w.PAIS = 1;
    w.TIPO = "DO";
    w.DOCUMENTO = doc;
    ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  }
  // RUT is not asked for, since this key consists of BPS, BPSSUB and MES; the fetch brings RUT in
  // with the rest of the record. An empty bpssub selects the company's own declaration.
  void readDeclaration(const char* bps, const char* bpssub, int32_t mes) {
    ws->clear(Label::Declaracion);
    auto& d = ws->rec<Label::Declaracion>();
    d.BPS = bps;
    d.BPSSUB = bpssub;
    d.MES = mes;
    ASSERT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES));
  }
};

using Strings = std::vector<std::string>;

}  // namespace

// Children are found by a key whose first components are the linked fields, one for one and in the
// same order. With another field in between, the records of one parent would not lie together in
// the key, and a cascade reading them as one run would miss some.
TEST(RelationsTable, everyRelationReadsItsChildrenThroughTheLeadingKeyFields) {
  ASSERT_EQ(12u, relations().size());
  for (const Relation& r : relations()) {
    const KeyDef& k = labelDef(r.child).key(r.childKey);
    for (size_t i = 0; i < r.links.size(); ++i) EXPECT_EQ(k.components[i], r.links[i].second);
  }
  // Rules per parent in table order: TrabEmpre, AuxDC, Declaracion.
  std::vector<Label> empresa;
  for (const Relation& r : relations())
    if (r.parent == Label::Empresa) empresa.push_back(r.child);
  EXPECT_EQ((std::vector<Label>{Label::TrabEmpre, Label::AuxDC, Label::Declaracion}), empresa);
}

TEST(RelationsTable, relatedLabelsReachEveryFileInBothDirections) {
  std::vector<Label> got = relatedLabels(Label::DeclaraTra);
  // The label asked for comes first in the answer, which has to be checked before the sort below
  // destroys the order. The remaining labels are compared as a set.
  EXPECT_EQ(Label::DeclaraTra, got.front());
  std::sort(got.begin(), got.end());
  std::vector<Label> want = {Label::Empresa, Label::AliasEmpresa, Label::Trabajadores, Label::TrabEmpre,
                             Label::Declaracion, Label::DeclaraTra, Label::Paises, Label::Categorias,
                             Label::CausalBaja, Label::AuxDC, Label::AuxDT};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, got);
  // A label without relations still gives itself, not an empty list.
  EXPECT_EQ(std::vector<Label>{Label::Trabajant}, relatedLabels(Label::Trabajant));
}

// Each TEST_P below runs twice, once on each engine, and has to give the same records and the same
// message texts on both.
INSTANTIATE_TEST_SUITE_P(Engines, Relations_, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         test::engineName);

TEST_P(Relations_, deletingACompanyTakesItsDeclarationsLinesAndLinksButNotThoseItContracted) {
  // The frame has the previous-version files open too: the delete must
  // still reach all ten files of the relations.
  ASSERT_TRUE(ws->open(Label::Trabajant));
  ASSERT_TRUE(ws->open(Label::DeclaraTraAnt));
  // Company 100 has one declaration, two lines and two links, and all of them go. Company 200
  // keeps one of each, so every column below shrinks to a single value.
  readCompany("100", "R1");
  Status del = deleteWithDependants(*ws, Label::Empresa);
  ASSERT_TRUE(del) << del.code << del.text.toStdString() << t.desk.lines().join("\n").toStdString();
  EXPECT_TRUE(t.desk.messages.empty());
  EXPECT_EQ(Strings{"200"}, column(Label::Empresa, "BPS"));
  EXPECT_EQ(Strings{"200"}, column(Label::Declaracion, "BPS"));
  // The surviving declaration still names the deleted company as its contractor: that relation
  // neither refuses the delete nor clears the field.
  EXPECT_EQ(Strings{"100"}, column(Label::Declaracion, "BPSSUB"));
  EXPECT_EQ(Strings{"200"}, column(Label::DeclaraTra, "BPS"));
  EXPECT_EQ(Strings{"200"}, column(Label::TrabEmpre, "BPS"));
  // Workers are parents of the links, not children of the company. Worker 222 stays although its
  // one link went with company 100.
  EXPECT_EQ(2, count(Label::Trabajadores));
}

// Worker 111 has dependants of two kinds: links, which a delete would take along, and lines, which
// forbid it. The refusal has to leave the links as they were, whichever of the two relations is
// handled first.
TEST_P(Relations_, deletingADeclaredWorkerIsRefusedAndKeepsItsLinks) {
  readWorker("111");
  const Status s = deleteWithDependants(*ws, Label::Trabajadores);
  EXPECT_EQ(err::Referenced, s.code);
  EXPECT_TRUE(reported(s));
  ASSERT_EQ(1u, t.desk.messages.size());
  EXPECT_EQ(QStringLiteral("Referential Integrity Delete Error / This record is referenced from the file "
                           "DeclaraTra. This record cannot be deleted while these references exist."),
            t.desk.lines().front());
  EXPECT_EQ(2, count(Label::Trabajadores));
  EXPECT_EQ((Strings{"111", "111", "222"}), column(Label::TrabEmpre, "DOCUMENTO"));
  EXPECT_EQ(3, count(Label::DeclaraTra));
}

// Worker 222 has a link but no line, so nothing forbids the delete and its link goes too. The two
// links left belong to worker 111.
TEST_P(Relations_, deletingAnUndeclaredWorkerTakesItsLinks) {
  readWorker("222");
  ASSERT_TRUE(deleteWithDependants(*ws, Label::Trabajadores));
  EXPECT_TRUE(t.desk.messages.empty());
  EXPECT_EQ(Strings{"111"}, column(Label::Trabajadores, "DOCUMENTO"));
  EXPECT_EQ((Strings{"111", "111"}), column(Label::TrabEmpre, "DOCUMENTO"));
}

TEST_P(Relations_, deletingADeclarationTakesOnlyItsLines) {
  readDeclaration("200", "100", kMarch);
  ASSERT_TRUE(deleteWithDependants(*ws, Label::Declaracion));
  // The line of 200 under contract is gone; the two left are company 100's own, whose BPSSUB is
  // blank.
  EXPECT_EQ((Strings{"", ""}), column(Label::DeclaraTra, "BPSSUB"));
  EXPECT_EQ(Strings{"100"}, column(Label::Declaracion, "BPS"));
}

TEST_P(Relations_, aDeleteThatCannotFrameItsTransactionChangesNothing) {
  // Every file the delete may need is opened beforehand, so the lock taken below meets the delete
  // at its transaction and not at the opening of a file.
  for (Label l : relatedLabels(Label::Empresa)) ASSERT_TRUE(ws->open(l));
  auto other = t.workspace();
  Transaction hold(*other, {Label::Empresa}, 1);
  ASSERT_TRUE(hold.ok());
  readCompany("100", "R1");
  const Status s = deleteWithDependants(*ws, Label::Empresa);
  EXPECT_EQ(err::Cancelled, s.code);
  ASSERT_EQ(1u, t.desk.messages.size()) << t.desk.lines().join("\n").toStdString();
  EXPECT_EQ(QStringLiteral("Transaction cancelled / Error: (File Is Already Locked) attempting to frame the "
                           "transaction on Empresa."),
            t.desk.lines().front());
  // The other workspace lets go of its lock before the counts are read. Both companies and all
  // three lines must still be there.
  hold.rollback();
  EXPECT_EQ(2, count(Label::Empresa));
  EXPECT_EQ(3, count(Label::DeclaraTra));
}

TEST_P(Relations_, aReadOnlyCodeFileDoesNotStopADeleteThatNeverWritesIt) {
  // Opening and closing each code file once makes sure it exists in the folder before the second
  // workspace opens it for reading.
  for (Label l : {Label::Paises, Label::Categorias, Label::CausalBaja}) {
    ASSERT_TRUE(ws->open(l));
    ws->close(l);
  }
  // The same folder seen by a workspace that may only read the code files.
  auto ro = t.workspace();
  for (Label l : {Label::Paises, Label::Categorias, Label::CausalBaja}) ASSERT_TRUE(ro->openQuiet(l, true));
  ro->clear(Label::Trabajadores);
  auto& w = ro->rec<Label::Trabajadores>();
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = "222";
  ASSERT_TRUE(ro->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  // The code files are related to Trabajadores, so the transaction has to deal with them, but
  // deleting worker 222 writes just the worker and its link. Read-only access to the others must
  // not stop it.
  ASSERT_TRUE(deleteWithDependants(*ro, Label::Trabajadores));
  EXPECT_TRUE(t.desk.messages.empty()) << t.desk.lines().join("\n").toStdString();
  EXPECT_EQ(Strings{"111"}, column(Label::Trabajadores, "DOCUMENTO"));
  // A file the delete writes must be writable.
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 7;
  ASSERT_TRUE(ws->add(Label::Paises));
  ro->clear(Label::Paises);
  ro->rec<Label::Paises>().CODPAIS = 7;
  ASSERT_TRUE(ro->fetch(Label::Paises, Paises::CLAVECODPAIS));
  // Here the record to delete lies in the read-only file itself, so the transaction is refused
  // before anything is written and country 7 stays.
  EXPECT_EQ(err::Cancelled, deleteWithDependants(*ro, Label::Paises).code);
  EXPECT_EQ(QStringList{QStringLiteral("Transaction cancelled / Error: (Access Denied) attempting to frame the "
                                       "transaction on Paises.")},
            t.desk.lines());
  EXPECT_EQ(1, count(Label::Paises));
}

TEST_P(Relations_, changingAWorkersDocumentCarriesItToLinksAndLines) {
  readWorker("111");
  // The bytes are copied before the edit because the buffer holds one record: once DOCUMENTO is
  // overwritten, the old key by which links and lines are found is no longer in it. putWithRules
  // gets the old record from this copy.
  const std::vector<char> before(ws->buffer(Label::Trabajadores), ws->buffer(Label::Trabajadores) + sizeof(Trabajadores));
  ws->rec<Label::Trabajadores>().DOCUMENTO = "999";
  ASSERT_TRUE(putWithRules(*ws, Label::Trabajadores, before.data()));
  EXPECT_TRUE(t.desk.messages.empty());
  EXPECT_EQ((Strings{"222", "999"}), column(Label::Trabajadores, "DOCUMENTO"));
  EXPECT_EQ((Strings{"222", "999", "999"}), column(Label::TrabEmpre, "DOCUMENTO"));
  EXPECT_EQ((Strings{"999", "999", "999"}), column(Label::DeclaraTra, "DOCUMENTO"));
}

TEST_P(Relations_, changingADeclarationsMonthCarriesItToItsLinesOnly) {
  readDeclaration("100", "", kMarch);
  ws->rec<Label::Declaracion>().MES = kApril;
  // No earlier record is handed over, so the change has to find the old month by itself. Both
  // lines of company 100 move to April, while the line of company 200 stays in March.
  ASSERT_TRUE(changeWithDependants(*ws, Label::Declaracion, nullptr));
  EXPECT_EQ((Strings{std::to_string(kMarch), std::to_string(kApril), std::to_string(kApril)}),
            column(Label::DeclaraTra, "MES"));
}

TEST_P(Relations_, changingACompanyKeyCascadesThroughItsDeclarationsToTheirLines) {
  readCompany("100", "R1");
  ws->rec<Label::Empresa>().BPS = "101";
  // The cascade has two levels: the company's new number goes to its declaration and its links,
  // and the declaration's changed key goes on to the two lines. Stopping after the first level
  // would leave the lines without their declaration.
  ASSERT_TRUE(changeWithDependants(*ws, Label::Empresa, nullptr));
  EXPECT_EQ((Strings{"101", "200"}), column(Label::Declaracion, "BPS"));
  EXPECT_EQ((Strings{"101", "101", "200"}), column(Label::DeclaraTra, "BPS"));
  EXPECT_EQ((Strings{"101", "101", "200"}), column(Label::TrabEmpre, "BPS"));
  // The declaration it contracted keeps the old number: that relation has no action.
  EXPECT_EQ((Strings{"", "100"}), column(Label::Declaracion, "BPSSUB"));
}

TEST_P(Relations_, aCascadeThatHitsADuplicateRollsEveryFileBack) {
  // Company 200 takes number 100: its link to worker 111 would then repeat
  // the link of company 100 to the same worker.
  readCompany("200", "R2");
  ws->rec<Label::Empresa>().BPS = "100";
  const Status s = putWithRules(*ws, Label::Empresa, nullptr);
  EXPECT_EQ(err::NotUpdated, s.code);
  // The status has two layers: code tells that the update failed, fileCode keeps the error of the
  // file that caused it. The pair 100 and R2 does not repeat 100 and R1 in Empresa, so the clash
  // appears in a dependent file, which the message names.
  EXPECT_EQ(err::DupKey, s.fileCode);
  ASSERT_EQ(1u, t.desk.messages.size());
  EXPECT_EQ(QStringLiteral("Record was not updated / An error (Creates Duplicate Key) was experienced when "
                           "making changes to the TrabEmpre file."),
            t.desk.lines().front());
  EXPECT_EQ((Strings{"100", "200"}), column(Label::Empresa, "BPS"));
  EXPECT_EQ((Strings{"100", "100", "200"}), column(Label::TrabEmpre, "BPS"));
  EXPECT_EQ((Strings{"100", "200"}), column(Label::Declaracion, "BPS"));
}

TEST_P(Relations_, aSecondDeclarationOfTheSameCompanyAndMonthIsADuplicateKey) {
  ws->clear(Label::Declaracion);
  auto& d = ws->rec<Label::Declaracion>();
  d.BPS = "100";
  // Another RUT does not make the declaration different, since the key is BPS, BPSSUB and MES:
  // 100, blank and March are already taken.
  d.RUT = "OTRO";
  d.MES = kMarch;
  const Status s = addWithRules(*ws, Label::Declaracion);
  EXPECT_EQ(err::NotAdded, s.code);
  EXPECT_TRUE(reported(s));
  ASSERT_EQ(1u, t.desk.messages.size());
  EXPECT_EQ(QStringLiteral("Duplicate Key Error / Adding this record creates a duplicate entry for the key: "
                           "Por BPS, BPSSub y Mes"),
            t.desk.lines().front());
  EXPECT_EQ(2, count(Label::Declaracion));
  // A refused add leaves what was entered in the buffer, so it can be corrected and tried again.
  EXPECT_TRUE(ws->rec<Label::Declaracion>().RUT == "OTRO");
}

TEST_P(Relations_, aLineWhoseDocumentBelongsToNoWorkerIsNotAdded) {
  ws->clear(Label::DeclaraTra);
  auto& d = ws->rec<Label::DeclaraTra>();
  d.BPS = "100";
  d.MES = kMarch;
  d.PAIS = 1;
  d.TIPO = "DO";
  d.DOCUMENTO = "555";
  const Status s = addWithRules(*ws, Label::DeclaraTra);
  EXPECT_EQ(err::NotValid, s.code);
  ASSERT_EQ(1u, t.desk.messages.size());
  EXPECT_EQ(QStringLiteral("Field contents error / The value of DTRA:Documento must be found in the "
                           "Trabajadores file."),
            t.desk.lines().front());
  EXPECT_EQ(3, count(Label::DeclaraTra));
}

TEST_P(Relations_, documentCheckPassesBlankOrKnownWorkersOnly) {
  struct Case {
    uint16_t pais;
    const char* tipo;
    const char* doc;
    bool passes;
  };
  // The check compares country, type and number together: worker 111 exists, yet it is refused
  // when either the country or the type differs.
  const Case cases[] = {
      {0, "", "", true},       // blank document
      {1, "DO", "111", true},  // a stored worker
      {1, "do", "111 ", true}, // the key ignores case and trailing blanks
      {2, "DO", "111", false}, // another country
      {1, "PA", "111", false}, // another document type
      {1, "DO", "333", false}, // no such document
  };
  // A different worker is put in the buffer first. The check has to look up Trabajadores to do its
  // work, and the comparisons at the end of the loop show that it leaves both the record and the
  // position as they were.
  readWorker("222");
  const std::vector<char> kept(ws->buffer(Label::Trabajadores), ws->buffer(Label::Trabajadores) + sizeof(Trabajadores));
  const int64_t keptAt = ws->position(Label::Trabajadores);
  for (const Case& c : cases) {
    auto& d = ws->rec<Label::DeclaraTra>();
    d.PAIS = c.pais;
    d.TIPO = c.tipo;
    d.DOCUMENTO = c.doc;
    t.desk.messages.clear();
    // With false the check gives its verdict silently; the next call, with true, tells the user
    // once when the document fails. Both must agree on each case.
    EXPECT_EQ(c.passes, validateDocumento(*ws, false).ok()) << c.doc;
    EXPECT_TRUE(t.desk.messages.empty());
    EXPECT_EQ(c.passes, validateRecord(*ws, Label::DeclaraTra, true).ok()) << c.doc;
    EXPECT_EQ(c.passes ? 0u : 1u, t.desk.messages.size()) << c.doc;
    EXPECT_EQ(0, std::memcmp(kept.data(), ws->buffer(Label::Trabajadores), kept.size()));
    EXPECT_EQ(keptAt, ws->position(Label::Trabajadores));
  }
  // Only DeclaraTra has a check.
  ws->rec<Label::DeclaraTra>().DOCUMENTO = "333";
  // The same document fails under DeclaraTra, as the last case showed, but passes under the alias.
  EXPECT_TRUE(validateRecord(*ws, Label::AliasDeclaraTra, true).ok());
}

TEST_P(Relations_, deletingSeveralRecordsTakesThemAllOrNone) {
  // The two links of worker 111, and one already gone.
  std::vector<int64_t> links;
  auto c = ws->cursor(Label::TrabEmpre, TrabEmpre::CLAVEPAISTIPODOCUMENTO);
  std::vector<Row> rows;
  ASSERT_TRUE(c->forward(nullptr, 10, rows));
  for (const Row& r : rows)
    if (fieldText(r.record.data(), labelDef(Label::TrabEmpre).field(labelDef(Label::TrabEmpre).fieldIndex("DOCUMENTO"))) == "111")
      links.push_back(r.rowid);
  ASSERT_EQ(2u, links.size());
  // A row that no longer exists is passed over and does not make the whole delete fail.
  links.push_back(99999);
  ASSERT_TRUE(deleteRecordsWithDependants(*ws, Label::TrabEmpre, links));
  EXPECT_EQ(Strings{"222"}, column(Label::TrabEmpre, "DOCUMENTO"));

  // Both workers: 111 has lines, so neither goes.
  std::vector<int64_t> workers;
  auto w = ws->cursor(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
  rows.clear();
  ASSERT_TRUE(w->forward(nullptr, 10, rows));
  for (const Row& r : rows) workers.push_back(r.rowid);
  // The order is what gives this test its force. Worker 222 can be deleted, so it is handled
  // before 111 is refused, and its record and link must both come back. With 111 first, the
  // refusal could come before any change.
  std::reverse(workers.begin(), workers.end());  // 222 (no lines) first
  const Status s = deleteRecordsWithDependants(*ws, Label::Trabajadores, workers);
  EXPECT_EQ(err::Referenced, s.code);
  EXPECT_EQ((Strings{"111", "222"}), column(Label::Trabajadores, "DOCUMENTO"));
  EXPECT_EQ(Strings{"222"}, column(Label::TrabEmpre, "DOCUMENTO"));
  EXPECT_EQ(1u, t.desk.messages.size());
}

// Every write of a line through the rules stores its header's count and
// totals in the same transaction: added, changed (also to another
// declaration) and deleted. A line whose declaration has no header yet (a
// new declaration, stored at its "&Aceptar") is written all the same.
TEST_P(Relations_, aLineWrittenThroughTheRulesStoresItsHeadersTotals) {
  // Gives count, taxable total and contribution total as one text; to_string writes six decimals,
  // hence "3/1000.000000/50.000000". It replaces the Declaracion buffer and leaves the DeclaraTra
  // buffer alone, so the line being worked on survives between the steps.
  auto header = [&](const char* bps, const char* bpssub) {
    readDeclaration(bps, bpssub, kMarch);
    const Declaracion& d = ws->rec<Label::Declaracion>();
    return std::to_string(d.CANT) + "/" + std::to_string(d.TOTALIMPONIBLE) + "/" + std::to_string(d.TOTALAPORTACION);
  };
  ws->clear(Label::DeclaraTra);
  DeclaraTra& l = ws->rec<Label::DeclaraTra>();
  l.BPS = "100";
  l.MES = kMarch;
  l.PAIS = 1;
  l.TIPO = "DO";
  l.DOCUMENTO = "222";
  l.TOTALIMPONIBLE = 1000.004;  // summed in cents, as the file writes it
  l.APORTACION = 50;
  ASSERT_TRUE(addWithRules(*ws, Label::DeclaraTra));
  // The fixture's two lines carry no amounts, so the count becomes 2 + 1 = 3 and the totals are
  // those of the new line, with 1000.004 entering as 1000.00.
  EXPECT_EQ("3/1000.000000/50.000000", header("100", ""));

  const std::vector<char> before(ws->buffer(Label::DeclaraTra), ws->buffer(Label::DeclaraTra) + sizeof(DeclaraTra));
  ws->rec<Label::DeclaraTra>().TOTALIMPONIBLE = 2000;
  ASSERT_TRUE(putWithRules(*ws, Label::DeclaraTra, before.data()));
  EXPECT_EQ("3/2000.000000/50.000000", header("100", ""));

  // Moved to the declaration under contract: both headers follow.
  const std::vector<char> moved(ws->buffer(Label::DeclaraTra), ws->buffer(Label::DeclaraTra) + sizeof(DeclaraTra));
  ws->rec<Label::DeclaraTra>().BPS = "200";
  ws->rec<Label::DeclaraTra>().BPSSUB = "100";
  // The copy still names the old declaration and the buffer the new one, so both headers can be
  // found. The first falls back to 2 lines without amounts; the second goes from 1 line to 2 and
  // takes over 2000 and 50.
  ASSERT_TRUE(putWithRules(*ws, Label::DeclaraTra, moved.data()));
  EXPECT_EQ("2/0.000000/0.000000", header("100", ""));
  EXPECT_EQ("2/2000.000000/50.000000", header("200", "100"));

  ASSERT_TRUE(deleteWithDependants(*ws, Label::DeclaraTra));
  EXPECT_EQ("1/0.000000/0.000000", header("200", "100"));

  // April has no header: the line is stored, nothing else.
  ws->clear(Label::DeclaraTra);
  ws->rec<Label::DeclaraTra>().BPS = "100";
  ws->rec<Label::DeclaraTra>().MES = kApril;
  // The line has no document, which the check lets pass, so the absent header is the one thing put
  // to the test.
  ASSERT_TRUE(addWithRules(*ws, Label::DeclaraTra));
  EXPECT_EQ(2, count(Label::Declaracion));
  EXPECT_TRUE(t.desk.messages.empty());
}

// The document check's read of Trabajadores that fails is no "no such
// worker": the quiet form gives the failure, the reporting form tells it as
// a read error, and the line is not stored.
TEST(RelationsReads, aFailedWorkerReadIsToldAsSuchNotAsAMissingWorker) {
  // The worker is stored by an ordinary workspace, closed before the failing one opens the folder.
  // It therefore exists, and an answer of "no such worker" would be plainly false.
  test::TestFolder t;
  {
    auto ws = t.workspace();
    ws->clear(Label::Trabajadores);
    ws->rec<Label::Trabajadores>().PAIS = 1;
    ws->rec<Label::Trabajadores>().TIPO = "DO";
    ws->rec<Label::Trabajadores>().DOCUMENTO = "111";
    ASSERT_TRUE(ws->add(Label::Trabajadores));
  }
  test::FailingStore* store = nullptr;
  auto ws = test::failingWorkspace(t.path(), t.desk, store);
  // Lookups in Trabajadores fail from here on, while the other files keep working, so the line
  // could be stored if the check let it through.
  store->failFinds(DiskFile::Trabajadores);
  ws->clear(Label::DeclaraTra);
  DeclaraTra& l = ws->rec<Label::DeclaraTra>();
  l.BPS = "100";
  l.MES = kMarch;
  l.PAIS = 1;
  l.TIPO = "DO";
  l.DOCUMENTO = "111";
  const Status quiet = validateDocumento(*ws, false);
  EXPECT_EQ(err::FileSystem, quiet.code);
  EXPECT_TRUE(t.desk.messages.empty());

  const Status s = addWithRules(*ws, Label::DeclaraTra);
  // The add is refused as not valid, just as for an unknown worker. What separates the two is
  // fileCode, which carries the read failure, and the message told.
  EXPECT_EQ(err::NotValid, s.code);
  EXPECT_TRUE(reported(s));
  EXPECT_EQ(err::FileSystem, s.fileCode);
  ASSERT_EQ(1u, t.desk.messages.size());
  EXPECT_TRUE(t.desk.lines().front().startsWith("Record Retrieval Error / Error: (File System Error (90))"))
      << t.desk.lines().front().toStdString();
  int64_t n = -1;
  EXPECT_TRUE(ws->count(Label::DeclaraTra, n));
  EXPECT_EQ(0, n);
}
