#pragma once

// A generated declaration file for the tests that change its text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

namespace vt::sample {

// The lines of a generated file of three workers: start, Tipo1, Tipo2,
// three pairs of Tipo4 and Tipo6, end (lines 1 to 10).
inline std::vector<std::string> threeWorkerFile() {
  test::TestFolder t;
  auto ws = t.workspace();
  Declaration s = simple(3);
  recount(s);
  EXPECT_TRUE(storeDeclaration(*ws, s));
  EXPECT_TRUE(load(*ws, s.head));
  t.desk.answer(Yes);
  return fileLines(exchange::generateDeclaration(*ws, false).path);
}

// Writes `value` over `line` from position `from` (1 for the first).
inline void put(std::string& line, int from, const std::string& value) {
  line.replace(size_t(from - 1), value.size(), value);
}

}  // namespace vt::sample
