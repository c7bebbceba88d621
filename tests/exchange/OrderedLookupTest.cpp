/*
 * Runs several sequences of keys through OrderedLookup and checks each find against a plain fetch
 * by the same key. One lookup object serves a whole pattern, so whatever it carries over from one
 * find to the next is tested too. Both ways leave their result in the workspace's record buffer,
 * which is why each step takes the lookup's result out before the fetch.
 */
#include <gtest/gtest.h>

#include "exchange/OrderedLookup.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

// Whatever the pattern of lookups, each finds what a fetch by the key finds.
TEST(OrderedLookup, findsWhatAFetchFinds) {
  test::TestFolder t;
  auto ws = t.workspace();
  {
    Transaction tx(*ws, {Label::Trabajadores}, 1);
    // Stores documents 1000, 1003 and so on up to 1297, so offset 150 is found, 1 and 2 fall in a
    // gap, and 298 and 299 lie past the last one.
    for (int i = 0; i < 300; i += 3) {
      ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, sample::worker(1, std::to_string(1000 + i).c_str())));
    }
    ASSERT_TRUE(tx.commit());
  }
  const std::vector<std::vector<int>> patterns = {
      {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39},  // contiguous
      {0, 0, 3, 3, 3, 6},                                     // repeated
      {0, 1, 2, 3, 60, 61, 150, 297, 298, 299},               // gaps and missing
      {30, 3, 90, 60},                                        // out of order
  };
  for (const auto& pattern : patterns) {
    OrderedLookup lookup(*ws, Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
    for (int i : pattern) {
      Trabajadores probe = sample::worker(1, std::to_string(1000 + i).c_str());
      const Status s = lookup.find(reinterpret_cast<const char*>(&probe));
      // Copied before the probe overwrites the buffer. After a miss it must be empty: a search for
      // 1001 may not leave 1000 from the find before it.
      const std::string found = ws->rec<Label::Trabajadores>().DOCUMENTO.str();
      ws->rec<Label::Trabajadores>() = probe;
      const Status f = ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
      EXPECT_EQ(f.code, s.code) << i;
      EXPECT_EQ(f ? std::to_string(1000 + i) : std::string(), found) << i;
    }
  }
}
