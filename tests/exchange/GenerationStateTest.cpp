// A declaration file is written from one state of the data: what another
// station saves while a generation runs is in none of its lines.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "data/DataSource.h"
#include "exchange/DeclarationWriter.h"
#include "data/RecordStore.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "data/TextLineFile.h"

using namespace vt;
using namespace vt::exchange;

namespace {

constexpr int kLines = 2000;

std::string document(int i) { return std::to_string(1000001 + i); }

// The writer's file for the declaration as stored now.
QByteArray writtenNow(test::TestFolder& t, Workspace& ws, const Declaracion& d) {
  EXPECT_TRUE(sample::load(ws, d));
  const QString path = t.file("now.txt");
  {
    TextLineFile file(path);
    EXPECT_TRUE(file.create());
    EXPECT_TRUE(DeclarationWriter(ws).write(file, ws.rec<Label::Declaracion>()).ok());
    EXPECT_TRUE(file.close());
  }
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Renames the last workers, whose lines come last in the file, in one
// transaction of another workspace.
Status renameLastWorkers(Workspace& ws) {
  Transaction save(ws, {Label::Trabajadores}, 1);
  if (!save.ok()) return save.status();
  for (int i = kLines - 2; i < kLines; ++i) {
    ws.clear(Label::Trabajadores);
    auto& w = ws.rec<Label::Trabajadores>();
    w.PAIS = 1;
    w.TIPO = "DO";
    w.DOCUMENTO = document(i).c_str();
    if (Status s = ws.fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO); !s) return s;
    ws.rec<Label::Trabajadores>().APELLIDO1 = "Renombrado";
    if (Status s = ws.put(Label::Trabajadores); !s) return s;
  }
  return save.commit();
}

// A cursor that calls `hook` before each batch it reads on.
class PausingCursor final : public Cursor {
 public:
  PausingCursor(std::unique_ptr<Cursor> c, std::function<void()>& hook) : m_c(std::move(c)), m_hook(hook) {}
  Status forward(const Row* from, int n, std::vector<Row>& out) override {
    m_hook();
    return m_c->forward(from, n, out);
  }
  Status backward(const Row* from, int n, std::vector<Row>& out) override {
    m_hook();
    return m_c->backward(from, n, out);
  }
  Status seek(const char* record, int n, std::vector<Row>& out) override {
    m_hook();
    return m_c->seek(record, n, out);
  }
  Status seekBack(const char* record, int n, std::vector<Row>& out) override {
    m_hook();
    return m_c->seekBack(record, n, out);
  }

 private:
  std::unique_ptr<Cursor> m_c;
  std::function<void()>& m_hook;
};

// The folder's own store, its cursors over one file calling `hook` before
// each batch.
class PausingStore final : public RecordStore {
 public:
  PausingStore(std::unique_ptr<RecordStore> s, DiskFile file, std::function<void()> hook)
      : m_s(std::move(s)), m_file(file), m_hook(std::move(hook)) {}
  Status openFile(DiskFile f, bool readOnly) override { return m_s->openFile(f, readOnly); }
  Status createFile(DiskFile f) override { return m_s->createFile(f); }
  Status rebuildKeys(DiskFile f) override { return m_s->rebuildKeys(f); }
  Status createMissing(DiskFile f) override { return m_s->createMissing(f); }
  Status checkKeys(DiskFile f) override { return m_s->checkKeys(f); }
  bool isOpen(DiskFile f) const override { return m_s->isOpen(f); }
  bool isReadOnly(DiskFile f) const override { return m_s->isReadOnly(f); }
  void closeFile(DiskFile f) override { m_s->closeFile(f); }
  Status deleteDiskFile(const QString& name) override { return m_s->deleteDiskFile(name); }
  Status count(DiskFile f, int64_t& n) override { return m_s->count(f, n); }
  Status insert(DiskFile f, const char* record, int64_t* rowid) override { return m_s->insert(f, record, rowid); }
  Status update(DiskFile f, int64_t rowid, const char* record) override { return m_s->update(f, rowid, record); }
  Status remove(DiskFile f, int64_t rowid) override { return m_s->remove(f, rowid); }
  Status removeAll(DiskFile f) override { return m_s->removeAll(f); }
  Status read(DiskFile f, int64_t rowid, Row& out) override { return m_s->read(f, rowid, out); }
  Status find(DiskFile f, KeyNo key, int components, const char* record, Row& out, int64_t exclude) override {
    return m_s->find(f, key, components, record, out, exclude);
  }
  Status findAll(DiskFile f, KeyNo key, int components, const char* record, std::vector<Row>& out) override {
    return m_s->findAll(f, key, components, record, out);
  }
  std::unique_ptr<Cursor> cursor(DiskFile f, KeyNo key) override {
    std::unique_ptr<Cursor> c = m_s->cursor(f, key);
    if (f != m_file) return c;
    return std::make_unique<PausingCursor>(std::move(c), m_hook);
  }
  Status begin(const std::vector<DiskFile>& files, int waitMs, bool bulk) override { return m_s->begin(files, waitMs, bulk); }
  Status commit() override { return m_s->commit(); }
  void rollback() override { m_s->rollback(); }
  bool inTransaction() const override { return m_s->inTransaction(); }
  Status beginRead(const std::vector<DiskFile>& files) override { return m_s->beginRead(files); }
  void endRead() override { m_s->endRead(); }

 private:
  std::unique_ptr<RecordStore> m_s;
  DiskFile m_file;
  std::function<void()> m_hook;
};

}  // namespace

VT_ON_BOTH_ENGINES(GenerationState);

// Another workspace saves while the generation is mid-way: its first lines
// read, the last ones not yet. On the server the save commits
// meanwhile; in the folder it waits for the generation and gives up.
TEST_P(GenerationState, aSaveDuringTheGenerationIsInNoneOfItsLines) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(kLines);
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  const QByteArray before = writtenNow(t, *ws, s.head);
  ASSERT_FALSE(before.contains("Renombrado"));

  // The generation's workspace reads through a store that calls the
  // save when the generation asks for its second batch of lines.
  auto other = t.workspace();
  Status saved = makeStatus(err::NotOpen, QStringLiteral("the save was not made"));
  int batches = 0;
  auto store = std::make_unique<PausingStore>(makeStore(t.path()), labelDef(Label::DeclaraTra).file, [&] {
    if (++batches == 2) saved = renameLastWorkers(*other);
  });
  ScriptedDesk desk;
  Workspace generating(t.path(), desk, std::move(store));
  ASSERT_TRUE(sample::load(generating, s.head));
  const QString path = t.file("generated.txt");
  {
    TextLineFile file(path);
    ASSERT_TRUE(file.create());
    const DeclarationWriter::Outcome out = DeclarationWriter(generating).write(file, generating.rec<Label::Declaracion>());
    EXPECT_TRUE(out.ok()) << out.read.text.toStdString() << out.io.text.toStdString();
    ASSERT_TRUE(file.close());
  }
  ASSERT_GT(batches, 2);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray got = f.readAll();
  EXPECT_EQ(before.size(), got.size());
  EXPECT_TRUE(before == got);
  EXPECT_FALSE(got.contains("Renombrado"));

  const QByteArray after = writtenNow(t, *ws, s.head);
  if (t.onServer()) {
    EXPECT_TRUE(saved) << saved.text.toStdString();
    EXPECT_EQ(2, after.count("Renombrado"));
  } else {
    EXPECT_EQ(err::IsLocked, saved.code);
    EXPECT_TRUE(after == before);
  }
}
