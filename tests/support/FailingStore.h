/*
 * Wraps the store that makeStore builds for a folder and passes calls on to it unchanged, except
 * that find, findAll, findEach and countAll first look their file up in a set. If the file is in
 * it, they return the configured status and the real store is not called. Tests fill the set
 * through failFinds, usually on the pointer that failingWorkspace hands back beside the workspace
 * using the store. Writes, transactions, cursors and reads by rowid keep working on a chosen file,
 * so a test can prepare data and then make only its keyed lookups fail.
 */
#pragma once

// A record store whose keyed reads of chosen files fail, as a lost server
// or a damaged file makes them fail, over a real store that does all the
// rest: for the tests that a failed read is told as what it is.

#include <memory>
#include <set>

#include "data/DataSource.h"
#include "data/RecordStore.h"

namespace vt::test {

class FailingStore : public RecordStore {
 public:
  explicit FailingStore(const QString& folder) : m_real(makeStore(folder)) {}

  // Keyed reads (find, findAll) of `f` fail with `failure` from now on.
  void failFinds(DiskFile f) { m_failing.insert(f); }
  // One status serves all the chosen files. It is copied out at each failing call, so a test may
  // assign another before the next read.
  Status failure = makeStatus(err::FileSystem, QStringLiteral("disk I/O error"), 10);

  Status openFile(DiskFile f, bool readOnly) override { return m_real->openFile(f, readOnly); }
  Status createFile(DiskFile f) override { return m_real->createFile(f); }
  Status rebuildKeys(DiskFile f) override { return m_real->rebuildKeys(f); }
  Status createMissing(DiskFile f) override { return m_real->createMissing(f); }
  Status checkKeys(DiskFile f) override { return m_real->checkKeys(f); }
  bool isOpen(DiskFile f) const override { return m_real->isOpen(f); }
  bool isReadOnly(DiskFile f) const override { return m_real->isReadOnly(f); }
  void closeFile(DiskFile f) override { m_real->closeFile(f); }
  Status deleteDiskFile(const QString& name) override { return m_real->deleteDiskFile(name); }
  Status count(DiskFile f, int64_t& n) override { return m_real->count(f, n); }
  Status insert(DiskFile f, const char* record, int64_t* rowid) override { return m_real->insert(f, record, rowid); }
  Status update(DiskFile f, int64_t rowid, const char* record) override { return m_real->update(f, rowid, record); }
  Status remove(DiskFile f, int64_t rowid) override { return m_real->remove(f, rowid); }
  Status removeAll(DiskFile f) override { return m_real->removeAll(f); }
  // Not affected by failFinds: a row whose rowid is already known can still be read from a chosen
  // file.
  Status read(DiskFile f, int64_t rowid, Row& out) override { return m_real->read(f, rowid, out); }
  Status find(DiskFile f, KeyNo key, int components, const char* record, Row& out, int64_t exclude) override {
    // Returns before `out` is touched, so the caller's row keeps what it held. The real store's
    // own internal lookups, such as any made during an insert, do not pass through here and do not
    // fail.
    if (m_failing.count(f)) return failure;
    return m_real->find(f, key, components, record, out, exclude);
  }
  Status findAll(DiskFile f, KeyNo key, int components, const char* record, std::vector<Row>& out) override {
    if (m_failing.count(f)) return failure;
    return m_real->findAll(f, key, components, record, out);
  }
  Status findEach(DiskFile f, KeyNo key, const std::vector<const char*>& records, std::vector<Row>& out) override {
    // The whole batch fails at once, even when `records` is empty.
    if (m_failing.count(f)) return failure;
    return m_real->findEach(f, key, records, out);
  }
  Status insertMany(DiskFile f, const std::vector<const char*>& records, std::vector<int64_t>* rowids,
                    bool duplicateFails) override {
    return m_real->insertMany(f, records, rowids, duplicateFails);
  }
  // The cursor comes straight from the real store, so walking a chosen file in key order still
  // succeeds.
  std::unique_ptr<Cursor> cursor(DiskFile f, KeyNo key) override { return m_real->cursor(f, key); }
  Status begin(const std::vector<DiskFile>& files, int waitMs, bool bulk) override {
    return m_real->begin(files, waitMs, bulk);
  }
  bool writesBeforeTurn() const override { return m_real->writesBeforeTurn(); }
  Status beginBeforeTurn(const std::vector<DiskFile>& files, int waitMs, bool bulk) override {
    return m_real->beginBeforeTurn(files, waitMs, bulk);
  }
  bool hasTurn() const override { return m_real->hasTurn(); }
  Status takeTurn(int waitMs) override { return m_real->takeTurn(waitMs); }
  Status countAll(DiskFile f, KeyNo key, int components, const char* record, int64_t& n) override {
    // Only the count by key fails: after failFinds(f), count(f, n) still gives the real total,
    // while this leaves `n` as it was.
    if (m_failing.count(f)) return failure;
    return m_real->countAll(f, key, components, record, n);
  }
  Status commit() override { return m_real->commit(); }
  void rollback() override { m_real->rollback(); }
  bool inTransaction() const override { return m_real->inTransaction(); }
  Status beginRead(const std::vector<DiskFile>& files) override { return m_real->beginRead(files); }
  void endRead() override { m_real->endRead(); }

 private:
  std::unique_ptr<RecordStore> m_real;
  // Files are only ever added, so a chosen file keeps failing for the life of the store; adding
  // one twice changes nothing.
  std::set<DiskFile> m_failing;
};

// A workspace over the folder whose store is a FailingStore; `store`
// points at it.
inline std::unique_ptr<Workspace> failingWorkspace(const QString& folder, Desk& desk, FailingStore*& store) {
  auto s = std::make_unique<FailingStore>(folder);
  // Taken before the move below, which leaves `s` null. The pointer does not own the store, so use
  // it only while the returned workspace lives.
  store = s.get();
  return std::make_unique<Workspace>(folder, desk, std::move(s), QStringLiteral("Test"));
}

}  // namespace vt::test
