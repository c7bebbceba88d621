#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/Desk.h"
#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

class RecordStore;

// One record read through a cursor: its bytes and its place in the file.
struct Row {
  std::vector<char> record;
  int64_t rowid = 0;
  // The stored values, kept by the engine only when the record does not
  // give them back exactly (a row written by another client with trailing
  // blanks, a longer text, NULL, ...), so that reading on after this row
  // continues from where it really stands in key order.
  std::shared_ptr<const void> stored;
};

// An ordered reader over one label in the order of one key (or the stored
// order), independent of the label's own position. Lists page through it;
// reads are keyset queries, so every call costs the same whatever the file's
// size. A cursor never writes the label's record buffer.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Up to `n` records after `from` (or from the start when `from` is null)
  // in key order, appended to `out`.
  virtual Status forward(const Row* from, int n, std::vector<Row>& out) = 0;
  // Up to `n` records before `from` (or from the end), nearest first.
  virtual Status backward(const Row* from, int n, std::vector<Row>& out) = 0;
  // Up to `n` records from the first whose key is equal to or after the key
  // values of `record` (later components zero or blank for a partial value).
  virtual Status seek(const char* record, int n, std::vector<Row>& out) = 0;
  // Up to `n` records from the last whose key is equal to or before the key
  // values of `record`, nearest first.
  virtual Status seekBack(const char* record, int n, std::vector<Row>& out) = 0;
};

// A row's record as `R`, its missing tail (a shorter stored layout) zero.
template <class R>
R recordOf(const Row& row) {
  R r{};
  std::memcpy(static_cast<void*>(&r), row.record.data(), std::min(row.record.size(), sizeof r));
  return r;
}

// Reads every row of `cursor` from its start in its order, `batch` rows at
// a time, handing each batch to `use`; stops at the first failed read or at
// the first status of `use` that is not ok, and returns it.
template <class Use>
Status forEachBatch(Cursor& cursor, int batch, const Use& use) {
  std::vector<Row> rows;
  Row last;
  const Row* from = nullptr;
  for (;;) {
    rows.clear();
    if (Status s = cursor.forward(from, batch, rows); !s) return s;
    if (rows.empty()) return {};
    if (Status s = use(static_cast<const std::vector<Row>&>(rows)); !s) return s;
    last = std::move(rows.back());
    from = &last;
  }
}

class Workspace;

// A read transaction over named labels: opens them, then every read through
// the workspace until the destructor sees the files as they stood at the
// begin, one consistent state while others save. Never throws.
class ReadTransaction {
 public:
  ReadTransaction(Workspace& ws, std::initializer_list<Label> labels);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  // Not ok when a label could not be opened (its message shown; `failedLabel`
  // names it) or the files could not be read.
  const Status& status() const { return m_status; }
  bool ok() const { return m_status.ok(); }
  Label failedLabel() const { return m_failed; }

 private:
  Workspace& m_ws;
  Status m_status;
  Label m_failed = Label::Empresa;
  bool m_open = false;
};

// The lock wait of a bulk writer's transaction: it waits its turn behind
// the other writers of the data set, up to the folder's EsperaEscritura,
// telling the user through the workspace's desk (data/WriterTurn.h).
constexpr int kWaitTurn = -1;
// The same wait, made only at Transaction::takeTurn(): a bulk writer's new
// records may go in before it where the store allows
// (RecordStore::beginBeforeTurn), so that the lock is held for its checks
// and its commit only. What it reads before its turn may change before
// the turn is had.
constexpr int kTurnLater = -2;

// A transaction over named labels. Begins in the constructor, waiting at
// most `lockWaitSeconds` for the locks of every file of the folder (or its
// turn, with kWaitTurn); rolls back in the destructor unless committed.
// Never throws.
class Transaction {
 public:
  Transaction(Workspace& ws, std::initializer_list<Label> labels, int lockWaitSeconds,
              bool bulk = false);
  Transaction(Workspace& ws, const std::vector<Label>& labels, int lockWaitSeconds,
              bool bulk = false);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Status of the begin: not ok when the locks could not be had (code
  // err::IsLocked) or a file could not be opened; `label` names the file.
  const Status& status() const { return m_status; }
  bool ok() const { return m_status.ok(); }
  Label failedLabel() const { return m_failed; }
  Status commit();
  void rollback();
  // The writer's turn of a transaction begun with kTurnLater, waited for
  // as kWaitTurn waits; at once for any other. When it is not had, the
  // transaction is rolled back and status() tells why.
  Status takeTurn();

 private:
  Workspace& m_ws;
  Status m_status;
  Label m_failed = Label::Empresa;
  bool m_open = false;
};

// Shows "Transaction cancelled" with the engine's text of `s` and the name
// of the file `l` a transaction failed on.
void showTransactionCancelled(Workspace& ws, Label l, const Status& s);
// The same for a transaction whose begin failed (not `ok`).
void showTransactionCancelled(Workspace& ws, const Transaction& t);

// The state of one window and everything it opens: the record buffer and
// the position of every label, the history buffers, the procedure name for
// messages, and the connection to the data folder. Workspaces are
// independent; several of them, in one process or in several, may use one
// folder at once. Labels open lazily, on first use, by the rules for
// opening a data file, with their messages through the desk. A workspace is
// used by one thread at a time; its connection takes no lock of its own.
class Workspace {
 public:
  Workspace(const QString& folder, Desk& desk, const QString& procedure = QStringLiteral("Main"));
  // A workspace over a store of the caller's choosing, whatever the
  // folder's settings say (copying a data set between engines).
  Workspace(const QString& folder, Desk& desk, std::unique_ptr<RecordStore> store,
            const QString& procedure = QStringLiteral("Main"));
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const QString& folder() const { return m_folder; }
  Desk& desk() { return *m_desk; }
  // Sends the workspace's messages, progress and dialogs to `desk` from now
  // on and returns the desk used before, to be put back the same way (a run
  // over many declarations gathers each one's messages as values).
  Desk& useDesk(Desk& desk) {
    Desk& before = *m_desk;
    m_desk = &desk;
    return before;
  }
  const QString& procedure() const { return m_procedure; }
  void setProcedure(const QString& name) { m_procedure = name; }

  // The current record of a label.
  char* buffer(Label l) { return m_state[size_t(l)].record.data(); }
  const char* buffer(Label l) const { return m_state[size_t(l)].record.data(); }
  template <Label L>
  typename RecordOf<L>::type& rec() {
    return *reinterpret_cast<typename RecordOf<L>::type*>(buffer(L));
  }
  template <class R>
  R& rec(Label l) {
    return *reinterpret_cast<R*>(buffer(l));
  }
  // Sets every field of the current record to zero or blanks.
  void clear(Label l);

  // The history buffer of a label (the history key repeats it into a form).
  std::vector<char>& history(Label l) { return m_state[size_t(l)].history; }

  // Opens a label by the rules for opening a data file: shared, created
  // empty when missing, read-only when it cannot be written, keys rebuilt when needed;
  // failures are shown through the desk. Opening an open label does nothing.
  Status open(Label l);
  // Opens without messages and without fallbacks; the status tells the
  // state (err::NoFile, err::NoAccess, err::BadKey, err::InvalidFile, ...).
  Status openQuiet(Label l, bool readOnly = false);
  bool isOpen(Label l) const;
  bool isReadOnly(Label l) const;
  void close(Label l);
  void closeAll();

  // Makes a new empty file under the label's disk name, replacing any file
  // of that name.
  Status create(Label l);
  // Rebuilds the key indexes of the label's file.
  Status rebuildKeys(Label l);
  // Reads the key indexes of the label's open file through: err::BadKey
  // when one is damaged and must be rebuilt.
  Status checkKeys(Label l);
  // Removes every record; the file is locked around it.
  Status empty(Label l);
  Status count(Label l, int64_t& n);
  // Exclusive use of the label's file until unlock (a write transaction
  // over it); waits at most `seconds`.
  Status lock(Label l, int seconds = 1);
  void unlock(Label l);

  // Positions the label before the first record whose value of `key` is
  // equal to or after the current record's; next() then reads it.
  Status set(Label l, KeyNo key);
  // Positions at the start of the file in stored order.
  Status set(Label l);
  // Reads the following record in the order of the last set into the
  // current record; err::NoRecord at the end.
  Status next(Label l);
  // Reads the preceding record; err::NoRecord at the start.
  Status previous(Label l);
  // Reads the record whose value of `key` equals the current record's.
  // err::NotFound leaves the current record unchanged.
  Status fetch(Label l, KeyNo key);
  // As fetch, for a description shown beside a code: err::NotFound clears
  // the current record (so nothing of another record shows) and is
  // returned; any other failure (a read error) leaves the record unchanged
  // and is returned for the caller to report.
  Status fetchOrClear(Label l, KeyNo key);
  // Stores the current record as a new record. err::DupKey when a unique or
  // primary key value is already held; duplicateKey() then tells which.
  Status add(Label l);
  // Stores `records` (records of the label) as new records in one batch,
  // as add() would one after another (RecordStore::insertMany): one that
  // would duplicate a unique key's value is left out (rowid 0 in `rowids`
  // when given), or with `duplicateFails` stops the batch with
  // err::DupKey. The current record and the position are not changed.
  Status addMany(Label l, const std::vector<const char*>& records, std::vector<int64_t>* rowids = nullptr,
                 bool duplicateFails = false);
  // Rewrites the record last read with the current record's values.
  Status put(Label l);
  // Deletes the record last read.
  Status erase(Label l);
  // True when another record holds the current record's value of `key`.
  // A read that fails is no answer: false is returned and the failure goes
  // to `error` when given (so it is never taken for "no duplicate").
  bool duplicateTest(Label l, KeyNo key, Status* error = nullptr);
  // The first unique key whose value the current record would duplicate,
  // or index -1. With forPut the record last read does not count. A read
  // that fails stops the search with index -1, the failure in `error`.
  KeyNo duplicateKey(Label l, bool forPut = false, Status* error = nullptr);
  // Place of the record last read (0 when none): put and erase act on it.
  int64_t position(Label l) const { return m_state[size_t(l)].rowid; }
  // Makes `rowid` the record last read (after choosing a row of a cursor).
  Status reget(Label l, int64_t rowid);

  // A cursor of its own over the label, in the order of `key` (index -1:
  // the stored order).
  std::unique_ptr<Cursor> cursor(Label l, KeyNo key);

  bool inTransaction() const;

  // Deletes a disk file of the folder by name (used by the upgrades).
  Status removeFile(const QString& diskName);

  // Shows a message through the desk.
  Button message(const QString& caption, const QString& text, Icon icon = Icon::Exclamation,
                 int buttons = Ok, Button defaultButton = Ok);

  // The store, for the transaction and the generic relation code.
  RecordStore& store() { return *m_store; }
  // Drops the rows read ahead for every label of a file, after writing it
  // through the store directly.
  void invalidate(DiskFile f);

 private:
  friend class Transaction;
  friend class ReadTransaction;

  struct LabelState {
    std::vector<char> record;
    std::vector<char> history;
    int64_t rowid = 0;  // record last read
    // Position for next/previous.
    std::unique_ptr<Cursor> cursor;
    int keyIndex = -1;
    bool positioned = false;
    bool atStart = true;   // nothing read since the set
    std::vector<char> setValue;  // key value given to the set
    std::deque<Row> ahead;  // prefetched rows in the current direction
    bool aheadForward = true;
    Row last;               // last row read
    bool ended = false;
    int batch = 16;
    bool opened = false;
  };

  Status ensureOpen(Label l);
  Status step(Label l, bool forward);

  QString m_folder;
  Desk* m_desk;
  QString m_procedure;
  std::unique_ptr<RecordStore> m_store;
  std::array<LabelState, kLabelCount> m_state;
  bool m_catalogTold = false;  // a catalog fault is told once
};

// The owner password that guards the keyed files: the setting
// VANTU_OWNER_PASSWORD, or the system's own value when it is not set.
QString ownerPassword();

}  // namespace vt
