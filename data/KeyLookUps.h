#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// Look-ups of records by a whole key over a long run (the workers and codes
// of a payroll file's rows): the records of many probes read ahead at once
// (RecordStore::findEach), and every answer remembered, so that the run
// costs a few reads instead of one per row. What a look-up gives is what a
// find by the key would give, as the file stood when it was read.
class KeyLookUps {
 public:
  KeyLookUps(Workspace& ws, Label l, KeyNo key);

  // Reads ahead the records of `probes` (records of the label) that have
  // not been looked up. A read that fails is given by the look-ups it
  // would have answered.
  void prefetch(const std::vector<const char*>& probes);

  // The first record (in stored order) whose value of the key is the
  // probe's: ok with it in `out` when given, err::NotFound, or the failure
  // of the read (the label's open included). A probe not read ahead is
  // read now.
  Status find(const char* probe, Row* out = nullptr);

 private:
  Workspace& m_ws;
  Label m_label;
  KeyNo m_key;
  std::unordered_map<std::string, Row> m_known;  // row id 0: none
  Status m_failed;
};

}  // namespace vt
