/*
 * Reads a file's records in stored order, in batches, and reduces them to a row count and a
 * shortened SHA-256 digest, either alone or while copying them into another store. Both paths hash
 * the same record bytes, so their tallies are comparable.
 */
#include "data/Tally.h"

#include <QCryptographicHash>
#include <vector>

#include "data/RecordStore.h"

namespace vt {
namespace {

constexpr int kBatch = 2048;

// Reads every record of a file in stored order, a batch at a time, handing
// each batch to `use`; stops at the first status `use` returns.
template <class Use>
Status eachBatch(RecordStore& store, DiskFile f, const Use& use) {
  return forEachBatch(*store.cursor(f, KeyNo{-1}), kBatch, use);
}

void add(QCryptographicHash& h, const std::vector<Row>& rows) {
  for (const Row& r : rows) h.addData(QByteArrayView(r.record.data(), qsizetype(r.record.size())));
}

// Keeps 16 hex digits, the first 8 of the hash's 32 bytes.
QByteArray digest(QCryptographicHash& h) { return h.result().toHex().left(16); }

}  // namespace

Status tallyFile(RecordStore& store, DiskFile f, Tally& t) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  t = Tally{};
  Status s = eachBatch(store, f, [&](const std::vector<Row>& rows) {
    add(h, rows);
    t.rows += int64_t(rows.size());
    return Status{};
  });
  if (!s) return s;
  t.sum = digest(h);
  return {};
}

Status copyRecords(RecordStore& from, RecordStore& to, DiskFile f, Tally& copied, const RecordProgress& progress) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  copied = Tally{};
  Status s = eachBatch(from, f, [&](const std::vector<Row>& rows) {
    std::vector<const char*> records;
    records.reserve(rows.size());
    // These pointers borrow from `rows`, so they hold only during this call.
    for (const Row& r : rows) records.push_back(r.record.data());
    if (Status w = to.insertMany(f, records, nullptr, true); !w) return w;
    // Inserting first keeps a refused batch out of both count and digest.
    add(h, rows);
    copied.rows += int64_t(rows.size());
    // Asked after the batch is inserted: cancelling undoes nothing here, and `copied.rows` still
    // counts that batch.
    if (progress && !progress(copied.rows)) return makeStatus(err::Transaction, QStringLiteral("cancelled"));
    return Status{};
  });
  if (!s) return s;
  copied.sum = digest(h);
  return {};
}

}  // namespace vt
