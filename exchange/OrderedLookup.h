#pragma once

#include <memory>
#include <vector>

#include "data/Workspace.h"

namespace vt::exchange {

// Looks records up by a key when the values asked for come in the key's
// order, as the workers and links of a declaration's lines do: one keyset
// read brings the next few records of the key, and the following lookups
// find theirs among them without another read. The batch grows while the
// records read ahead are used and shrinks when they are not, down to one
// record, so scattered lookups cost about one keyed read each. What a lookup finds is what a
// fetch by the same key would read, as the file stood at the batch's read.
class OrderedLookup {
 public:
  OrderedLookup(Workspace& ws, Label l, KeyNo key);

  // Finds the first record whose value of the key equals that of `probe`
  // (a record of the label) and copies it into the label's record buffer
  // (the label's position is not changed: this is for reading only). Not
  // found: the buffer is cleared and err::NotFound returned.
  Status find(const char* probe);

 private:
  bool sameKey(const char* a, const char* b) const;

  Workspace& m_ws;
  Label m_label;
  const LabelDef& m_def;
  KeyNo m_key;
  std::unique_ptr<Cursor> m_cursor;
  std::vector<Row> m_rows;
  size_t m_at = 0;
  int m_batch = 8;
  int m_used = 0;    // later lookups answered from the current batch
  int m_single = 0;  // reads of one record, for the occasional probe
};

}  // namespace vt::exchange
