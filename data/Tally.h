#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

class RecordStore;

// The row count and a checksum of a file's records, read in stored order:
// two files with equal tallies hold the same records in the same order,
// whichever engine holds them. The checksum is the first 16 hex digits of
// the SHA-256 of every record's bytes.
struct Tally {
  int64_t rows = 0;
  QByteArray sum;
  bool operator==(const Tally&) const = default;
};

// Reports the records done so far; false asks to stop.
using RecordProgress = std::function<bool(int64_t done)>;

// Counts and sums an open file of `store`. A failed read is returned.
Status tallyFile(RecordStore& store, DiskFile f, Tally& t);

// Copies every record of an open file of `from`, in stored order, into the
// same file of `to` (open for writing), counting and summing them on the
// way; the caller frames the transaction. `progress` is told after every
// batch; when it returns false the copy stops with err::Transaction.
Status copyRecords(RecordStore& from, RecordStore& to, DiskFile f, Tally& copied,
                   const RecordProgress& progress = {});

}  // namespace vt
