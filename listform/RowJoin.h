#pragma once

#include <memory>
#include <vector>

#include "listform/ListDecl.h"
#include "data/Workspace.h"

namespace vt {

// Reads the joined records of rows through cursors of its own (one per
// join), so that neither the related labels' record buffers nor their
// positions are touched. One seek per join and row.
class RowJoiner {
 public:
  RowJoiner(Workspace& ws, const std::vector<JoinDecl>& joins);
  ~RowJoiner();

  bool empty() const { return m_joins.empty(); }
  // The joined records of `row` (a record of the listed label): each the
  // record of its label whose key values are those the join's probe puts,
  // or a cleared record when none has them or the read fails.
  JoinedRecords read(const char* row);

 private:
  struct Join {
    const JoinDecl* decl;
    const LabelDef* def;
    std::unique_ptr<Cursor> cursor;
    std::vector<int> fields;  // the key's components
  };
  std::vector<Join> m_joins;
};

// True when the records `a` and `b` of `def` hold the same value in each of
// `fields`, as the files' keys compare them: texts without regard to
// trailing blanks and to the case of A-Z, numbers by value.
bool sameKeyValues(const LabelDef& def, const std::vector<int>& fields, const char* a, const char* b);

}  // namespace vt
