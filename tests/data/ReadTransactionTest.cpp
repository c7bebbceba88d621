#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/TestFolder.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

Status addWorker(Workspace& ws, const char* doc) {
  ws.clear(Label::Trabajadores);
  ws.rec<Label::Trabajadores>().PAIS = 1;
  ws.rec<Label::Trabajadores>().TIPO = "DO";
  ws.rec<Label::Trabajadores>().DOCUMENTO = doc;
  return ws.add(Label::Trabajadores);
}

Status findWorker(Workspace& ws, const char* doc) {
  ws.clear(Label::Trabajadores);
  ws.rec<Label::Trabajadores>().PAIS = 1;
  ws.rec<Label::Trabajadores>().TIPO = "DO";
  ws.rec<Label::Trabajadores>().DOCUMENTO = doc;
  return ws.fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
}

// Every worker's document in key order, read in the workspace's batches.
std::vector<std::string> documents(Workspace& ws) {
  std::vector<std::string> out;
  ws.clear(Label::Trabajadores);
  EXPECT_TRUE(ws.set(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  while (ws.next(Label::Trabajadores)) out.emplace_back(ws.rec<Label::Trabajadores>().DOCUMENTO.trimmed());
  return out;
}

// A save by another workspace while a read transaction lasts. On the
// server it commits at once; in the folder its commit waits for the
// reader and gives up after the lock wait.
Status saveMeanwhile(Workspace& writer, const char* doc) {
  Transaction save(writer, {Label::Trabajadores}, 1);
  if (!save.ok()) return save.status();
  if (Status s = addWorker(writer, doc); !s) return s;
  return save.commit();
}

}  // namespace

VT_ON_BOTH_ENGINES(ReadTransactions);

// While another workspace saves, a read transaction reads the files as
// they stood when it began; once it ends the save can commit and is seen.
TEST_P(ReadTransactions, readsOneStateWhileAnotherWorkspaceSaves) {
  test::TestFolder t(GetParam());
  auto reader = t.workspace();
  auto writer = t.workspace();
  ASSERT_TRUE(addWorker(*writer, "111"));
  ASSERT_TRUE(writer->open(Label::TrabEmpre));  // made before: making a file is a write
  {
    Transaction save(*writer, {Label::Trabajadores}, 1);
    ASSERT_TRUE(save.ok());
    ASSERT_TRUE(addWorker(*writer, "222"));
    {
      const ReadTransaction reading(*reader, {Label::Trabajadores, Label::TrabEmpre});
      ASSERT_TRUE(reading.ok()) << reading.status().text.toStdString();
      EXPECT_TRUE(findWorker(*reader, "111"));
      EXPECT_EQ(err::NotFound, findWorker(*reader, "222").code);
    }
    EXPECT_TRUE(save.commit());
  }
  EXPECT_TRUE(findWorker(*reader, "222"));
}

// A save that commits, or tries to, once the read transaction has begun
// is not seen by any read of it, nested ones and those after a nested one
// ended included. On the server the save is not kept waiting.
TEST_P(ReadTransactions, aSaveAfterTheBeginIsNotSeenUntilTheOutermostEnds) {
  test::TestFolder t(GetParam());
  auto reader = t.workspace();
  auto writer = t.workspace();
  ASSERT_TRUE(addWorker(*writer, "111"));
  ASSERT_TRUE(reader->open(Label::Trabajadores));
  Status saved;
  {
    const ReadTransaction outer(*reader, {Label::Trabajadores});
    ASSERT_TRUE(outer.ok()) << outer.status().text.toStdString();
    EXPECT_EQ(std::vector<std::string>{"111"}, documents(*reader));
    {
      const ReadTransaction inner(*reader, {Label::Trabajadores});
      ASSERT_TRUE(inner.ok());
      saved = saveMeanwhile(*writer, "222");
      EXPECT_EQ(err::NotFound, findWorker(*reader, "222").code);
    }
    EXPECT_EQ(err::NotFound, findWorker(*reader, "222").code);
    EXPECT_EQ(std::vector<std::string>{"111"}, documents(*reader));
  }
  if (t.onServer()) {
    EXPECT_TRUE(saved) << saved.text.toStdString();
    EXPECT_EQ((std::vector<std::string>{"111", "222"}), documents(*reader));
  } else {
    EXPECT_EQ(err::IsLocked, saved.code);
    EXPECT_EQ(std::vector<std::string>{"111"}, documents(*reader));
  }
  // The reader's own writes go on as before.
  EXPECT_TRUE(addWorker(*reader, "333"));
  EXPECT_TRUE(findWorker(*writer, "333"));
}

// Inside a write transaction a read transaction joins nothing: its reads
// see the transaction's own writes, and the writes commit with it.
TEST_P(ReadTransactions, insideAWriteTransactionItSeesThatTransactionsWrites) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  auto other = t.workspace();
  ASSERT_TRUE(addWorker(*ws, "111"));
  {
    Transaction save(*ws, {Label::Trabajadores}, 1);
    ASSERT_TRUE(save.ok());
    ASSERT_TRUE(addWorker(*ws, "222"));
    {
      const ReadTransaction reading(*ws, {Label::Trabajadores});
      ASSERT_TRUE(reading.ok()) << reading.status().text.toStdString();
      EXPECT_EQ((std::vector<std::string>{"111", "222"}), documents(*ws));
    }
    EXPECT_TRUE(ws->inTransaction());
    ASSERT_TRUE(addWorker(*ws, "333"));
    EXPECT_TRUE(save.commit());
  }
  EXPECT_EQ((std::vector<std::string>{"111", "222", "333"}), documents(*other));
}

TEST_P(ReadTransactions, aFileThatCannotBeOpenedIsNamed) {
  test::TestFolder t(GetParam());
  if (t.onServer()) {
    // A table of another layout under the file's name.
    test::ServerClient c(t.server->serverUri());
    ASSERT_TRUE(c.exec("CREATE SCHEMA \"" + t.server->name().toStdString() + "\""));
    ASSERT_TRUE(c.exec("CREATE TABLE " + t.server->table("TrabEmpre") + "(\"BPS\" bigint)"));
  } else {
    QFile f(t.file("TrabEm.tps"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  auto ws = t.workspace();
  const ReadTransaction reading(*ws, {Label::Trabajadores, Label::TrabEmpre});
  EXPECT_FALSE(reading.ok());
  EXPECT_EQ(Label::TrabEmpre, reading.failedLabel());
  ASSERT_FALSE(t.desk.messages.empty());
  EXPECT_EQ("Invalid File", t.desk.messages.back().caption);
}
