#include <gtest/gtest.h>

#include <QFile>

#include "TestFolder.h"
#include "Workspace.h"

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

}  // namespace

// While another workspace saves, a read transaction reads the files as
// they stood when it began; once it ends the save can commit and is seen.
TEST(ReadTransaction, readsOneStateWhileAnotherWorkspaceSaves) {
  test::TestFolder t;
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

TEST(ReadTransaction, aFileThatCannotBeOpenedIsNamed) {
  test::TestFolder t;
  {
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
