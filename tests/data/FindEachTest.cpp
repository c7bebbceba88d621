/*
 * Checks batched key lookups against single ones, on the engine each test run is given. The test
 * stores workers, then sends lists of probe records through findEach() and compares each answer,
 * by position, with what find() returns for the same probe. The same lists then go through
 * findEachTogether() as one set of requests, whose answers must equal those findEach() gave for
 * each list alone. The store must be filled and committed before the first lookup.
 */
#include <gtest/gtest.h>

#include "data/RecordStore.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;

VT_ON_BOTH_ENGINES(FindEach);

// Whatever the probes (in key order, repeated, missing, out of order, in
// other letter case, texts with quotes, backslashes and accents, a key
// shared by several records), each finds what find() by the key finds.
TEST_P(FindEach, findsForEveryProbeWhatFindFinds) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  std::vector<Trabajadores> stored;
  // Documents run 1000, 1003 and so on to 1297, so the numbers between them are gaps a probe can
  // miss in.
  for (int i = 0; i < 300; i += 3) stored.push_back(sample::worker(1, std::to_string(1000 + i).c_str()));
  // The literal is split after \xF1 because a hex escape takes every hex digit that follows, and
  // "a" is one. This record and the next share a surname but not a document.
  stored.push_back(sample::worker(2, "A\"B\\C", "Pe\xF1" "a"));
  stored.push_back(sample::worker(2, "x-1", "Pe\xF1" "a"));
  stored.push_back(sample::worker(3, "{1,2}", "O'Neil"));
  {
    Transaction tx(*ws, {Label::Trabajadores}, 1);
    for (const Trabajadores& w : stored) ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w));
    ASSERT_TRUE(tx.commit());
  }
  auto probe = [](uint16_t pais, const char* tipo, const char* doc, const char* apellido = "") {
    Trabajadores w;
    w.PAIS = pais;
    w.TIPO = tipo;
    w.DOCUMENTO = doc;
    w.APELLIDO1 = apellido;
    if (*apellido) w.NOMBRE1 = "juan";
    return w;
  };
  std::vector<Trabajadores> contiguous;
  // Twenty probes, 1000 to 1057 in steps of 3: each is stored, and no stored document lies between
  // two neighbours.
  for (int i = 0; i < 60; i += 3) contiguous.push_back(probe(1, "DO", std::to_string(1000 + i).c_str()));
  // 1003 comes twice, 1001 falls in a gap, 1030 steps back after 1150, country 9 has no records,
  // and "{1" is only the beginning of the stored "{1,2}".
  const std::vector<Trabajadores> byDocument = {
      probe(1, "DO", "1000"), probe(1, "DO", "1003"), probe(1, "DO", "1003"), probe(1, "DO", "1001"),
      probe(1, "do", "1297"), probe(1, "DO", "1150"), probe(1, "DO", "1030"), probe(9, "DO", "1000"),
      probe(2, "DO", "A\"B\\C"),  probe(2, "DO", "x-1"),  probe(2, "DO", "X-1"),  probe(3, "DO", "{1,2}"),
      probe(3, "DO", "{1"),
  };
  const std::vector<Trabajadores> byName = {probe(0, "", "", "Pe\xF1" "a"), probe(0, "", "", "PE\xF1" "A"), probe(0, "", "", "PE\xD1" "A"),
                                            probe(0, "", "", "Rodr\xEDguez"), probe(0, "", "", "Nadie"),
                                            probe(0, "", "", "O'Neil")};
  const struct {
    KeyNo key;
    const std::vector<Trabajadores>* probes;
  } cases[] = {{Trabajadores::CLAVEPAISTIPODOCUMENTO, &contiguous},
               {Trabajadores::CLAVEPAISTIPODOCUMENTO, &byDocument}, {Trabajadores::CLAVEAPELLIDOSNOMBRES, &byName}};
  const DiskFile file = labelDef(Label::Trabajadores).file;
  for (const auto& c : cases) {
    std::vector<const char*> records;
    for (const Trabajadores& w : *c.probes) records.push_back(reinterpret_cast<const char*>(&w));
    std::vector<Row> each;
    ASSERT_TRUE(ws->store().findEach(file, c.key, records, each));
    ASSERT_EQ(records.size(), each.size());
    // Passing the full number of key components makes find() match on the whole key.
    const int n = int(labelDef(Label::Trabajadores).key(c.key).components.size());
    int found = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      Row one;
      const Status s = ws->store().find(file, c.key, n, records[i], one);
      ASSERT_TRUE(s.ok() || s.code == err::NotFound) << s.text.toStdString();
      // A probe without a match still keeps its place in the result, as a row with rowid 0 and an
      // empty record.
      EXPECT_EQ(s.ok() ? one.rowid : 0, each[i].rowid);
      EXPECT_EQ(s.ok() ? one.record : std::vector<char>(), each[i].record);
      found += s.ok();
    }
    // Guards against a run where both lookups agree merely because nothing is found.
    EXPECT_GE(found, std::min<int>(4, int(records.size())));
  }
  std::vector<Row> none;
  EXPECT_TRUE(ws->store().findEach(file, Trabajadores::CLAVEPAISTIPODOCUMENTO, {}, none));
  EXPECT_TRUE(none.empty());

  // Every case at once, the contiguous one twice and an empty one among
  // them: each answered as alone, the range reads sent together.
  const std::vector<Trabajadores>* probeSets[] = {&contiguous, &contiguous, &byDocument, &byName, nullptr};
  const KeyNo keys[] = {Trabajadores::CLAVEPAISTIPODOCUMENTO, Trabajadores::CLAVEPAISTIPODOCUMENTO,
                        Trabajadores::CLAVEPAISTIPODOCUMENTO, Trabajadores::CLAVEAPELLIDOSNOMBRES,
                        Trabajadores::CLAVEPAISTIPODOCUMENTO};
  const size_t n = std::size(keys);
  // Sized up front because the requests hold pointers to these elements, which growing the vectors
  // would invalidate.
  std::vector<std::vector<const char*>> records(n);
  std::vector<std::vector<Row>> together(n), alone(n);
  std::vector<RecordStore::EachRequest> requests;
  for (size_t c = 0; c < n; ++c) {
    if (probeSets[c]) {
      for (const Trabajadores& w : *probeSets[c]) records[c].push_back(reinterpret_cast<const char*>(&w));
    }
    ASSERT_TRUE(ws->store().findEach(file, keys[c], records[c], alone[c]));
    requests.push_back({file, keys[c], &records[c], &together[c]});
  }
  // Probes in key order make the range read worth trying again.
  std::vector<Row> again;
  ASSERT_TRUE(ws->store().findEach(file, Trabajadores::CLAVEPAISTIPODOCUMENTO, records[0], again));
  size_t failed = 99;
  ASSERT_TRUE(ws->store().findEachTogether(requests, failed));
  for (size_t c = 0; c < n; ++c) {
    ASSERT_EQ(alone[c].size(), together[c].size()) << c;
    for (size_t i = 0; i < alone[c].size(); ++i) {
      EXPECT_EQ(alone[c][i].rowid, together[c][i].rowid) << c << " " << i;
      EXPECT_EQ(alone[c][i].record, together[c][i].record) << c << " " << i;
    }
  }
}
