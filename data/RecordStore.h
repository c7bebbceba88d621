#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// The record engine behind a workspace: disk files, records by place, keyed
// reads and transactions. It speaks of files, keys and records only; what
// stands behind it (SQL, connections, file names) stays in its
// implementation. One store per workspace.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // Opens a disk file for this workspace, checking its structure, its keys
  // and its owner password. err::NoFile when missing, err::NoAccess when it
  // cannot be written (unless readOnly), err::InvalidFile when its structure
  // is not its layout's, err::BadKey when a key index must be rebuilt.
  virtual Status openFile(DiskFile f, bool readOnly) = 0;
  // Creates the file empty, replacing any file of that name.
  virtual Status createFile(DiskFile f) = 0;
  virtual Status rebuildKeys(DiskFile f) = 0;
  // Creates a missing file, serialised with every other creation and write
  // of the folder: when another workspace made it meanwhile, opens that one
  // instead. By default the plain creation.
  virtual Status createMissing(DiskFile f) { return createFile(f); }
  // Reads every key index of an open file through, as a repair check:
  // err::BadKey when one is damaged. By default nothing is checked.
  virtual Status checkKeys(DiskFile f) {
    (void)f;
    return {};
  }
  // Whether the file carries this program's signature, the engine's record
  // of its layout that every file the program made or wrote holds: a file
  // another client made has none until the program first writes it, one of
  // another layout another. `signed_` false when the file is not there; a
  // failed read is returned. By default every file carries it.
  virtual Status carriesSignature(DiskFile f, bool& signed_) {
    (void)f;
    signed_ = true;
    return {};
  }
  virtual bool isOpen(DiskFile f) const = 0;
  virtual bool isReadOnly(DiskFile f) const = 0;
  virtual void closeFile(DiskFile f) = 0;
  // Deletes a disk file of the folder by name.
  virtual Status deleteDiskFile(const QString& name) = 0;

  virtual Status count(DiskFile f, int64_t& n) = 0;
  virtual Status insert(DiskFile f, const char* record, int64_t* rowid) = 0;
  // Stores `records` as new records, in order, as insert() would one after
  // another: a record that would duplicate a unique key's value (held by a
  // stored record or an earlier one of the batch) is not stored, or, with
  // `duplicateFails`, stops the batch with err::DupKey. rowids, when given,
  // get each record's row id, 0 for one not stored. Any failure stops the
  // batch with its status; inside a transaction the transaction can then
  // only roll back. The bulk add of the import, the copies and the
  // loaders: a server takes the batch in one stream. By default one
  // insert() each.
  virtual Status insertMany(DiskFile f, const std::vector<const char*>& records, std::vector<int64_t>* rowids,
                            bool duplicateFails = false);
  virtual Status update(DiskFile f, int64_t rowid, const char* record) = 0;
  virtual Status remove(DiskFile f, int64_t rowid) = 0;
  virtual Status removeAll(DiskFile f) = 0;
  virtual Status read(DiskFile f, int64_t rowid, Row& out) = 0;
  // The first record (in stored order) whose first `components` components
  // of `key` equal those of `record`, other than `exclude`; err::NotFound
  // when there is none.
  virtual Status find(DiskFile f, KeyNo key, int components, const char* record, Row& out,
                      int64_t exclude = 0) = 0;
  // Every record whose first `components` components of `key` equal those
  // of `record`, in key order.
  virtual Status findAll(DiskFile f, KeyNo key, int components, const char* record,
                         std::vector<Row>& out) = 0;
  // The records findAll() gives, counted. By default they are read.
  virtual Status countAll(DiskFile f, KeyNo key, int components, const char* record, int64_t& n);
  // For each of `records`, the first record (in stored order) whose whole
  // value of `key` equals its own, as find() would give it: out[i] for
  // records[i], with row id 0 and no record when there is none. One look-up
  // for the lot, so that a server answers a batch in one round trip. By
  // default the key is read in order through a cursor, a few records ahead
  // while the probes come in the key's order (as a declaration's workers
  // do), one keyed read each while they do not.
  virtual Status findEach(DiskFile f, KeyNo key, const std::vector<const char*>& records, std::vector<Row>& out);
  // Several findEach() at once, each answered as findEach() answers it; a
  // server is sent their reads together. `failed`, when the look-ups fail,
  // is the one that did. By default one after the other.
  struct EachRequest {
    DiskFile file;
    KeyNo key;
    const std::vector<const char*>* records;
    std::vector<Row>* out;
  };
  virtual Status findEachTogether(const std::vector<EachRequest>& requests, size_t& failed);
  virtual std::unique_ptr<Cursor> cursor(DiskFile f, KeyNo key) = 0;

  // Begins a write transaction over the files, waiting at most waitMs for
  // their locks: err::IsLocked when they could not be had. Nested begins
  // join the outer transaction. A bulk transaction keeps its pages in
  // memory until the commit, so that readers are held only then.
  virtual Status begin(const std::vector<DiskFile>& files, int waitMs, bool bulk) = 0;
  // A write transaction whose writer lock is asked only by takeTurn(), for
  // a bulk writer that stores its new records first and takes the lock for
  // its checks and its commit only. Where a writer's uncommitted records
  // are seen by no other and the lock is one of its own (the server), the
  // records of a long write go in while another writer holds the lock. By
  // default (writesBeforeTurn() false) the same as begin(): the lock is had
  // at once and takeTurn() has nothing to do.
  virtual bool writesBeforeTurn() const { return false; }
  virtual Status beginBeforeTurn(const std::vector<DiskFile>& files, int waitMs, bool bulk) {
    return begin(files, waitMs, bulk);
  }
  // Whether the transaction under way holds the writer lock.
  virtual bool hasTurn() const { return true; }
  // Asks the writer lock for the transaction under way, waiting at most
  // waitMs: err::IsLocked when it could not be had, the transaction and
  // what it stored kept, so that the ask may be made again.
  virtual Status takeTurn(int waitMs) {
    (void)waitMs;
    return {};
  }
  virtual Status commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;

  // A read transaction over open files: every read until endRead() sees
  // them as they stood at its start, and pays its locking once. err::IsLocked
  // when a writer's commit held them longer than the lock wait. Inside a
  // write transaction it does nothing. By default nothing is done.
  virtual Status beginRead(const std::vector<DiskFile>& files) {
    (void)files;
    return {};
  }
  virtual void endRead() {}

  // The most files one transaction or read transaction may hold (the
  // embedded engine attaches at most ten to a connection).
  virtual int filesPerTransaction() const { return kDiskFileCount; }
};

// The SQLite implementation: a connection whose main database is the
// folder's catalog "VT.db", with the data files attached as they are used.
// A store of work files (a backup being made) need not survive a crash:
// its commits are not put on disk, and whoever keeps its files syncs them.
enum class Durability { Durable, WorkFiles };
std::unique_ptr<RecordStore> makeSqliteStore(const QString& folder, Durability d = Durability::Durable);

// The PostgreSQL implementation: one connection to the server of `source`,
// the data set in its schema, one table per file.
struct DataSource;
std::unique_ptr<RecordStore> makePostgresStore(const DataSource& source);

}  // namespace vt
