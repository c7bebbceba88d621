#include <gtest/gtest.h>

#include "data/RecordStore.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;

VT_ON_BOTH_ENGINES(InsertMany);

namespace {

// Workers whose texts hold what a stream of rows must carry unchanged, one
// of them stored already and two repeated in the batch under another
// letter case.
std::vector<Trabajadores> batch() {
  std::vector<Trabajadores> w;
  w.push_back(sample::worker(1, "100"));                         // stored before
  w.push_back(sample::worker(1, "200", "tab\there"));
  w.push_back(sample::worker(1, "300", "line\nend\rcr"));
  w.push_back(sample::worker(1, "400", "back\\slash \\N"));
  w.push_back(sample::worker(1, "500", "Pe\xF1" "a \"O'Neil\""));
  w.push_back(sample::worker(1, "600", "  leading"));
  Trabajadores again = sample::worker(1, "200", "Otro");
  again.TIPO = "do";
  w.push_back(again);                                            // repeats 200
  w.push_back(sample::worker(1, "700", ""));
  w.push_back(sample::worker(1, "700", "Otra vez"));               // repeats 700
  return w;
}

std::vector<const char*> pointers(const std::vector<Trabajadores>& w) {
  std::vector<const char*> p;
  for (const Trabajadores& x : w) p.push_back(reinterpret_cast<const char*>(&x));
  return p;
}

}  // namespace

// A batch stores what insert() one after another stores, in the same order
// and with the same refusals, and says which records it left out.
TEST_P(InsertMany, storesWhatInsertsOneByOneStore) {
  const std::vector<Trabajadores> w = batch();
  const DiskFile file = labelDef(Label::Trabajadores).file;
  std::vector<std::vector<std::string>> stored;
  std::vector<std::vector<bool>> kept;
  for (bool many : {false, true}) {
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w[0]));
    Transaction tx(*ws, {Label::Trabajadores}, 2, true);
    ASSERT_TRUE(tx.ok());
    std::vector<bool> k;
    if (many) {
      std::vector<int64_t> ids;
      ASSERT_TRUE(ws->addMany(Label::Trabajadores, pointers(w), &ids));
      int64_t last = 0;
      for (int64_t id : ids) {
        k.push_back(id != 0);
        if (id == 0) continue;
        EXPECT_GT(id, last);  // in the batch's order
        last = id;
        Row r;
        ASSERT_TRUE(ws->store().read(file, id, r));
      }
    } else {
      for (const Trabajadores& x : w) {
        ws->rec<Label::Trabajadores>() = x;
        const Status s = ws->add(Label::Trabajadores);
        EXPECT_TRUE(s.ok() || s.code == err::DupKey);
        k.push_back(s.ok());
      }
    }
    ASSERT_TRUE(tx.commit());
    kept.push_back(k);
    stored.push_back(sample::records(*ws, Label::Trabajadores));
  }
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_EQ(std::vector<bool>({false, true, true, true, true, true, false, true, false}), kept[1]);
  EXPECT_EQ(stored[0], stored[1]);
  EXPECT_EQ(7u, stored[1].size());
}

// Where a duplicate fails the batch (a copy), nothing of it stays; a file
// without a unique key takes every record.
TEST_P(InsertMany, aDuplicateThatFailsStopsTheBatch) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, sample::worker(1, "100")));
  {
    Transaction tx(*ws, {Label::Trabajadores}, 2, true);
    ASSERT_TRUE(tx.ok());
    const std::vector<Trabajadores> w = batch();
    EXPECT_EQ(err::DupKey, ws->addMany(Label::Trabajadores, pointers(w), nullptr, true).code);
  }
  EXPECT_EQ(1u, sample::records(*ws, Label::Trabajadores).size());

  sample::Declaration s = sample::simple(3);
  s.lines.push_back(s.lines[0]);  // the same worker twice: lines have no unique key
  std::vector<const char*> lines;
  for (const DeclaraTra& l : s.lines) lines.push_back(reinterpret_cast<const char*>(&l));
  {
    Transaction tx(*ws, {Label::DeclaraTra}, 2, true);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(ws->addMany(Label::DeclaraTra, lines));
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(4u, sample::records(*ws, Label::DeclaraTra).size());
  EXPECT_TRUE(ws->addMany(Label::DeclaraTra, {}));
}
