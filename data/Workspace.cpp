#include "data/Workspace.h"

#include <algorithm>
#include <cstring>

#include "data/DataSource.h"
#include "data/RecordStore.h"
#include "data/WriterTurn.h"

namespace vt {
namespace {

// The first read after a set fetches a list page at once; later reads
// double up to kMaxBatch, so a long read costs few queries.
constexpr int kFirstBatch = 40;
// With doubling, the reads after a set ask for 40, 80, 160 and so on up to 1280 rows, then 2048
// each.
constexpr int kMaxBatch = 2048;

DiskFile fileOf(Label l) { return labelDef(l).file; }

QString labelName(Label l) { return QString::fromLatin1(labelDef(l).name); }

}  // namespace

QString ownerPassword() {
  return qEnvironmentVariable("VANTU_OWNER_PASSWORD", QStringLiteral("58162907"));
}

// ---- Transaction ----

namespace {
std::vector<Label> toVector(std::initializer_list<Label> l) { return std::vector<Label>(l); }
}  // namespace

Transaction::Transaction(Workspace& ws, std::initializer_list<Label> labels, int lockWaitSeconds, bool bulk)
    : Transaction(ws, toVector(labels), lockWaitSeconds, bulk) {}

Transaction::Transaction(Workspace& ws, const std::vector<Label>& labels, int lockWaitSeconds, bool bulk)
    : m_ws(ws) {
  if (!labels.empty()) m_failed = labels.front();
  std::vector<DiskFile> files;
  for (Label l : labels) {
    m_status = ws.ensureOpen(l);
    if (!m_status) {
      m_failed = l;
      return;
    }
    if (std::find(files.begin(), files.end(), fileOf(l)) == files.end()) files.push_back(fileOf(l));
  }
  if (lockWaitSeconds == kTurnLater && ws.store().writesBeforeTurn())
    m_status = ws.store().beginBeforeTurn(files, 0, bulk);
  else if (lockWaitSeconds == kWaitTurn || lockWaitSeconds == kTurnLater)
    m_status = beginInTurn(ws.store(), files, bulk, ws.desk(), writerWaitSeconds(ws.folder()));
  else
    m_status = ws.store().begin(files, lockWaitSeconds * 1000, bulk);
  m_open = m_status.ok();
}

void showTransactionCancelled(Workspace& ws, Label l, const Status& s) {
  ws.message(QStringLiteral("Transaction cancelled"),
             QStringLiteral("Error: (%1) attempting to frame the transaction on %2.")
                 .arg(s.text, labelName(l)));
}

void showTransactionCancelled(Workspace& ws, const Transaction& t) {
  showTransactionCancelled(ws, t.failedLabel(), t.status());
}

Status Transaction::takeTurn() {
  if (!m_open) return m_status.ok() ? makeStatus(err::Transaction, QStringLiteral("no transaction")) : m_status;
  const Status s = takeTurnInTime(m_ws.store(), m_ws.desk(), writerWaitSeconds(m_ws.folder()));
  if (!s) {
    rollback();
    m_status = s;
  }
  return s;
}

Transaction::~Transaction() {
  if (m_open) rollback();
}

Status Transaction::commit() {
  if (!m_open) return makeStatus(err::Transaction, QStringLiteral("no transaction"));
  // Cleared before the store is asked, so a failed commit is not followed by a rollback from the
  // destructor, and a second commit returns err::Transaction.
  m_open = false;
  Status s = m_ws.store().commit();
  if (!s) {
    // Rows read ahead inside the transaction may hold values that were not kept, so every label
    // drops its queue; record buffers and rowids stay as they were.
    for (auto& st : m_ws.m_state) st.ahead.clear();
  }
  return s;
}

void Transaction::rollback() {
  if (!m_open) return;
  m_open = false;
  m_ws.store().rollback();
  for (auto& st : m_ws.m_state) st.ahead.clear();
}

// ---- ReadTransaction ----

ReadTransaction::ReadTransaction(Workspace& ws, std::initializer_list<Label> labels) : m_ws(ws) {
  std::vector<DiskFile> files;
  for (Label l : labels) {
    m_status = ws.ensureOpen(l);
    if (!m_status) {
      m_failed = l;
      return;
    }
    if (std::find(files.begin(), files.end(), fileOf(l)) == files.end()) files.push_back(fileOf(l));
  }
  m_status = ws.store().beginRead(files);
  m_open = m_status.ok();
  // Rows queued before the begin belong to an older state; without this, next() could mix them
  // with rows of the snapshot.
  for (auto& st : m_ws.m_state) st.ahead.clear();
}

ReadTransaction::~ReadTransaction() {
  if (m_open) m_ws.store().endRead();
}

// ---- Workspace ----

Workspace::Workspace(const QString& folder, Desk& desk, const QString& procedure)
    : Workspace(folder, desk, makeStore(folder), procedure) {}

Workspace::Workspace(const QString& folder, Desk& desk, std::unique_ptr<RecordStore> store, const QString& procedure)
    : m_folder(folder), m_desk(&desk), m_procedure(procedure), m_store(std::move(store)) {
  for (int i = 0; i < kLabelCount; ++i) {
    const LabelDef& d = labelDef(Label(i));
    m_state[size_t(i)].record.assign(d.size, 0);
    clearRecord(d, m_state[size_t(i)].record.data());
  }
}

Workspace::~Workspace() {
  m_store.reset();
}

void Workspace::clear(Label l) { clearRecord(labelDef(l), buffer(l)); }

Button Workspace::message(const QString& caption, const QString& text, Icon icon, int buttons,
                          Button defaultButton) {
  return m_desk->message(Message{caption, text, icon, buttons, defaultButton});
}

Status Workspace::openQuiet(Label l, bool readOnly) {
  Status s = m_store->openFile(fileOf(l), readOnly);
  if (s) m_state[size_t(l)].opened = true;
  return s;
}

Status Workspace::open(Label l) {
  // Openness is held per file in the store and per label in `opened`. A file already open through
  // another label only needs this label's flag, which close() consults before letting the file go.
  if (m_store->isOpen(fileOf(l))) {
    m_state[size_t(l)].opened = true;
    return {};
  }
  const QString file = labelName(l);
  bool readOnly = false;
  Status s;
  // Each fallback gets one retry. A missing file, for example, fails with err::NoFile on attempt
  // 1, is created, and opens on attempt 2; if attempt 2 fails as well, no further fallback is
  // tried and the failure is reported.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    s = openQuiet(l, readOnly);
    if (s) return s;
    const bool last = attempt == 2;
    if (s.code == err::NoAccess && !readOnly && !last) {
      message(QStringLiteral("Access Denied"),
              QStringLiteral("Could not get write access to %1 so trying read-only.").arg(file));
      readOnly = true;
      continue;
    }
    if (s.code == err::NoFile && !last) {
      Status c = m_store->createMissing(fileOf(l));
      if (!c) {
        message(QStringLiteral("File Creation Error"), QStringLiteral("Error: (%1) creating %2.").arg(c.text, file));
        return c;
      }
      continue;
    }
    if (s.code == err::BadKey && !last) {
      message(QStringLiteral("Invalid Key"), QStringLiteral("%1 key file is invalid. Key must be rebuilt.").arg(file));
      Status r = m_store->rebuildKeys(fileOf(l));
      if (!r) {
        message(QStringLiteral("Key was not built"), QStringLiteral("Error: (%1) repairing key for %2.").arg(r.text, file));
        return r;
      }
      continue;
    }
    if (s.code == err::BadCatalog) {
      // The folder's fault, not the file's: told once, for the first file.
      if (m_catalogTold) return s;
      m_catalogTold = true;
      message(QStringLiteral("Damaged Catalog"),
              QStringLiteral("%1, so %2 cannot be opened.|"
                             "To repair the folder: close the program, move VT.db out of the folder and start "
                             "the program again; VT.db is made anew and the data files are kept as they are.")
                  .arg(s.text, file));
      return s;
    }
    if (s.code == err::InvalidFile) {
      message(QStringLiteral("Invalid File"),
              QStringLiteral("%1 has an invalid File structure.|Error: %2 - %3|FileError: %4 - %5|")
                  .arg(file)
                  .arg(s.code)
                  .arg(s.text)
                  .arg(s.fileCode)
                  .arg(s.fileText));
      return s;
    }
    break;
  }
  message(QStringLiteral("File Access Error"), QStringLiteral("File %1 could not be opened.  Error: %2.").arg(file, s.text));
  return s;
}

Status Workspace::ensureOpen(Label l) {
  if (m_store->isOpen(fileOf(l))) {
    m_state[size_t(l)].opened = true;
    return {};
  }
  return open(l);
}

bool Workspace::isOpen(Label l) const { return m_state[size_t(l)].opened && m_store->isOpen(fileOf(l)); }

bool Workspace::isReadOnly(Label l) const { return m_store->isReadOnly(fileOf(l)); }

void Workspace::close(Label l) {
  LabelState& st = m_state[size_t(l)];
  st.opened = false;
  st.ahead.clear();
  st.positioned = false;
  // Another label still marked open on the same file keeps it open in the store; the file goes
  // once none is left.
  for (int i = 0; i < kLabelCount; ++i) {
    if (m_state[size_t(i)].opened && fileOf(Label(i)) == fileOf(l)) return;
  }
  m_store->closeFile(fileOf(l));
}

void Workspace::closeAll() {
  for (int i = 0; i < kLabelCount; ++i) close(Label(i));
}

Status Workspace::create(Label l) {
  for (int i = 0; i < kLabelCount; ++i) {
    if (fileOf(Label(i)) == fileOf(l)) {
      m_state[size_t(i)].ahead.clear();
      m_state[size_t(i)].positioned = false;
    }
  }
  Status s = m_store->createFile(fileOf(l));
  if (s) m_state[size_t(l)].opened = true;
  return s;
}

Status Workspace::rebuildKeys(Label l) { return m_store->rebuildKeys(fileOf(l)); }

Status Workspace::checkKeys(Label l) {
  if (Status s = ensureOpen(l); !s) return s;
  return m_store->checkKeys(fileOf(l));
}

Status Workspace::empty(Label l) {
  // Waits up to one second for the lock. An early return below leaves the transaction open, and
  // its destructor then undoes the removal.
  Transaction t(*this, {l}, 1);
  if (!t.ok()) return t.status();
  Status s = m_store->removeAll(fileOf(l));
  if (!s) return s;
  for (int i = 0; i < kLabelCount; ++i) {
    if (fileOf(Label(i)) == fileOf(l)) m_state[size_t(i)].ahead.clear();
  }
  return t.commit();
}

Status Workspace::count(Label l, int64_t& n) {
  n = 0;
  if (Status s = ensureOpen(l); !s) return s;
  return m_store->count(fileOf(l), n);
}

Status Workspace::lock(Label l, int seconds) {
  if (Status s = ensureOpen(l); !s) return s;
  // The lock is a write transaction of the store with no object to end it: writes made before
  // unlock() belong to it, and unlock() commits them.
  return m_store->begin({fileOf(l)}, seconds * 1000, false);
}

void Workspace::unlock(Label) {
  // The label plays no part: the store's open transaction is committed, whichever call began it,
  // so this must not be used within a Transaction.
  if (m_store->inTransaction()) m_store->commit();
}

Status Workspace::set(Label l, KeyNo key) {
  if (Status s = ensureOpen(l); !s) return s;
  LabelState& st = m_state[size_t(l)];
  if (!st.cursor || st.keyIndex != key.index) {
    st.cursor = m_store->cursor(fileOf(l), key);
    st.keyIndex = key.index;
  }
  // The start value is copied because the first read may come later, after the caller has changed
  // the current record.
  st.setValue = st.record;
  st.positioned = true;
  st.atStart = true;
  st.ended = false;
  st.ahead.clear();
  st.batch = kFirstBatch;
  return {};
}

Status Workspace::set(Label l) { return set(l, KeyNo{-1}); }

Status Workspace::step(Label l, bool forward) {
  LabelState& st = m_state[size_t(l)];
  if (!st.positioned) {
    if (Status s = set(l); !s) return s;
  }
  // Queued rows lie on the wrong side once the direction turns. With rows 1 to 40 fetched and row
  // 3 current, previous() drops the rest, asks for rows before 3 and gives 2.
  if (!st.ahead.empty() && st.aheadForward != forward) st.ahead.clear();
  if (st.ahead.empty()) {
    std::vector<Row> rows;
    Status s;
    const int n = st.batch;
    // The first read after a set has no row to continue from: with a key it seeks the copied
    // value, which may itself match; in stored order (index -1) it begins at an end of the file.
    if (st.atStart) {
      if (st.keyIndex < 0) s = forward ? st.cursor->forward(nullptr, n, rows) : st.cursor->backward(nullptr, n, rows);
      else s = forward ? st.cursor->seek(st.setValue.data(), n, rows) : st.cursor->seekBack(st.setValue.data(), n, rows);
    } else {
      s = forward ? st.cursor->forward(&st.last, n, rows) : st.cursor->backward(&st.last, n, rows);
    }
    if (!s) return s;
    st.batch = std::min(st.batch * 2, kMaxBatch);
    for (Row& r : rows) st.ahead.push_back(std::move(r));
    st.aheadForward = forward;
    // At either end the current record, rowid and `last` stay on the final row read. After rows A,
    // B, C and err::NoRecord, previous() therefore gives B.
    if (st.ahead.empty()) return makeStatus(err::NoRecord);
  }
  st.last = std::move(st.ahead.front());
  st.ahead.pop_front();
  std::memcpy(st.record.data(), st.last.record.data(), st.record.size());
  st.rowid = st.last.rowid;
  st.atStart = false;
  return {};
}

Status Workspace::next(Label l) { return step(l, true); }
Status Workspace::previous(Label l) { return step(l, false); }

// Sets the record and the rowid for put and erase, but leaves the position of next() and
// previous() alone, so a lookup in the middle of a loop does not disturb it.
Status Workspace::fetch(Label l, KeyNo key) {
  if (Status s = ensureOpen(l); !s) return s;
  Row row;
  const int n = int(labelDef(l).key(key).components.size());
  Status s = m_store->find(fileOf(l), key, n, buffer(l), row);
  if (!s) return s;
  std::memcpy(buffer(l), row.record.data(), row.record.size());
  m_state[size_t(l)].rowid = row.rowid;
  return {};
}

Status Workspace::fetchOrClear(Label l, KeyNo key) {
  Status s = fetch(l, key);
  if (s.code == err::NotFound) clear(l);
  return s;
}

void Workspace::invalidate(DiskFile f) {
  for (int i = 0; i < kLabelCount; ++i) {
    // Only queued rows go; `last` and the position stay, so the next read asks the store for what
    // now follows `last`.
    if (fileOf(Label(i)) == f) m_state[size_t(i)].ahead.clear();
  }
}

Status Workspace::add(Label l) {
  if (Status s = ensureOpen(l); !s) return s;
  int64_t rowid = 0;
  Status s = m_store->insert(fileOf(l), buffer(l), &rowid);
  if (!s) return s;
  // The new record becomes the one last read, so put() or erase() right after add() acts on it.
  m_state[size_t(l)].rowid = rowid;
  invalidate(fileOf(l));
  return {};
}

Status Workspace::addMany(Label l, const std::vector<const char*>& records, std::vector<int64_t>* rowids,
                          bool duplicateFails) {
  if (Status s = ensureOpen(l); !s) return s;
  Status s = m_store->insertMany(fileOf(l), records, rowids, duplicateFails);
  // Done on failure too, in case some records were stored before the batch stopped.
  invalidate(fileOf(l));
  return s;
}

Status Workspace::put(Label l) {
  if (Status s = ensureOpen(l); !s) return s;
  const int64_t rowid = m_state[size_t(l)].rowid;
  if (rowid == 0) return makeStatus(err::NoRecord);
  Status s = m_store->update(fileOf(l), rowid, buffer(l));
  if (s) invalidate(fileOf(l));
  return s;
}

Status Workspace::erase(Label l) {
  if (Status s = ensureOpen(l); !s) return s;
  LabelState& st = m_state[size_t(l)];
  if (st.rowid == 0) return makeStatus(err::NoRecord);
  Status s = m_store->remove(fileOf(l), st.rowid);
  if (s) {
    st.rowid = 0;
    invalidate(fileOf(l));
  }
  return s;
}

bool Workspace::duplicateTest(Label l, KeyNo key, Status* error) {
  if (Status s = ensureOpen(l); !s) {
    if (error) *error = s;
    return false;
  }
  Row row;
  const int n = int(labelDef(l).key(key).components.size());
  // The rowid passed last is left out of the search, so a record that was read and then edited is
  // not counted as its own duplicate.
  const Status s = m_store->find(fileOf(l), key, n, buffer(l), row, m_state[size_t(l)].rowid);
  if (!s && s.code != err::NotFound && error) *error = s;
  return s.ok();
}

KeyNo Workspace::duplicateKey(Label l, bool forPut, Status* error) {
  if (Status s = ensureOpen(l); !s) {
    if (error) *error = s;
    return KeyNo{-1};
  }
  const LabelDef& d = labelDef(l);
  for (int i = 0; i < d.keyCount(); ++i) {
    const KeyDef& k = d.key(KeyNo{i});
    if (!k.unique()) continue;
    Row row;
    const Status s = m_store->find(fileOf(l), KeyNo{i}, int(k.components.size()), buffer(l), row,
                                   forPut ? m_state[size_t(l)].rowid : 0);
    if (s) return KeyNo{i};
    // err::NotFound moves on to the next unique key; another failure ends the search, since the
    // later keys could not make the answer certain.
    if (s.code != err::NotFound) {
      if (error) *error = s;
      return KeyNo{-1};
    }
  }
  return KeyNo{-1};
}

Status Workspace::reget(Label l, int64_t rowid) {
  if (Status s = ensureOpen(l); !s) return s;
  LabelState& st = m_state[size_t(l)];
  Row row;
  Status s = m_store->read(fileOf(l), rowid, row);
  if (!s) return s;
  std::memcpy(st.record.data(), row.record.data(), st.record.size());
  st.rowid = rowid;
  // Moves the reading position too: next() continues after this row in the order of the last set.
  // With no set yet, step() makes one and does not start from this row.
  st.last = std::move(row);
  st.ahead.clear();
  if (st.positioned) st.atStart = false;
  return {};
}

std::unique_ptr<Cursor> Workspace::cursor(Label l, KeyNo key) {
  ensureOpen(l);
  return m_store->cursor(fileOf(l), key);
}

bool Workspace::inTransaction() const { return m_store->inTransaction(); }

Status Workspace::removeFile(const QString& diskName) { return m_store->deleteDiskFile(diskName); }

}  // namespace vt
