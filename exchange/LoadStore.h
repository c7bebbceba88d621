#pragma once

// The storing half that the loaders of master data share: one bulk
// transaction in which each record of the file is added, or rewritten
// with the file's values, or left as it was, counted as such.

#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/Desk.h"
#include "data/Workspace.h"
#include "exchange/LoadResult.h"

namespace vt::exchange {

// A key's value as the store compares it (text components folded A-Z, as
// every key is), for finding the same record twice in one file.
std::string storedKey(Label l, KeyNo key, const char* record);

// Whether the reading of the file lets the loader go on: otherwise the
// outcome says why (cancelled, unreadable, failed, or its problems).
bool finishedReading(const CsvPass& pass, LoadResult& r);

class LoadStore {
 public:
  // Over the files of `labels`; the progress window, when there is one,
  // shows `text` while storing.
  LoadStore(Workspace& ws, std::initializer_list<Label> labels, Progress* progress, QString text);

  // Begins the transaction (lock wait 1 second); false with the outcome
  // set when it cannot.
  bool begin(LoadResult& r);
  // Moves the progress on to `i` of `n`; false, rolled back and cancelled,
  // when the user stopped it.
  bool step(size_t i, size_t n, LoadResult& r);
  // Stores `record` of `l`, which the file names once: added when the
  // store holds no record of its value of `key`; otherwise the stored one
  // takes what `take` copies from `record` (by default nothing), keeps its
  // key as stored, and is rewritten only when that changed it. The stored
  // record as it now stands is left in the label's buffer. False, rolled
  // back, on a failure.
  bool upsert(Label l, KeyNo key, const char* record, const std::function<void(const char*, char*)>& take,
              LoadCounts& counts, LoadResult& r);
  // Rolls back: nothing is stored.
  void abandon() { m_tx->rollback(); }
  // Commits; Stored, or Failed with why.
  bool commit(LoadResult& r);

 private:
  bool failed(const Status& s, Label l, LoadResult& r);

  Workspace& m_ws;
  std::vector<Label> m_labels;
  Progress* m_progress;
  QString m_text;
  std::unique_ptr<Transaction> m_tx;
  // Per label: -1 not known yet, 1 when it held no record as the
  // transaction began: nothing of it need be looked up, since the file
  // names each record once.
  std::map<Label, int> m_empty;
};

}  // namespace vt::exchange
