/*
 * Takes the checked records of a master data file into the store inside one transaction and counts
 * what became of each. A loader asks finishedReading whether to go on, calls begin, then step and
 * upsert for its records, and ends with commit or abandon. begin must have succeeded first, since
 * the others work through the transaction it creates. When step or upsert returns false, the
 * rollback is done and the outcome set.
 */
#include "exchange/LoadStore.h"

#include <cstring>

namespace vt::exchange {

std::string storedKey(Label l, KeyNo key, const char* record) {
  const LabelDef& d = labelDef(l);
  std::string out;
  for (int i : d.key(key).components) {
    const FieldDef& f = d.field(i);
    if (f.type == FieldType::String) {
      for (char c : fieldText(record, f)) out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    } else {
      out += std::to_string(fieldInt(record, f));
    }
    // The zero byte ends each component, so that the texts "1", "23" and "12", "3" give different
    // keys.
    out += '\0';
  }
  return out;
}

bool finishedReading(const CsvPass& pass, LoadResult& r) {
  if (pass.cancelled) {
    r.outcome = LoadResult::Outcome::Cancelled;
    return false;
  }
  if (!pass.status) {
    r.outcome = pass.unreadable ? LoadResult::Outcome::Unreadable : LoadResult::Outcome::Failed;
    r.reason = pass.status.text;
    return false;
  }
  if (!r.problems.empty()) {
    r.outcome = LoadResult::Outcome::BadRows;
    return false;
  }
  return true;
}

LoadStore::LoadStore(Workspace& ws, std::initializer_list<Label> labels, Progress* progress, QString text)
    : m_ws(ws), m_labels(labels), m_progress(progress), m_text(std::move(text)) {}

bool LoadStore::begin(LoadResult& r) {
  if (m_progress) m_progress->setText(m_text);
  m_tx = std::make_unique<Transaction>(m_ws, m_labels, 1, true);
  if (m_tx->ok()) return true;
  r.outcome = LoadResult::Outcome::Failed;
  r.reason = QStringLiteral("no se pudo iniciar la transacción sobre %1: %2")
                 .arg(QLatin1String(labelDef(m_tx->failedLabel()).name), m_tx->status().text);
  return false;
}

bool LoadStore::step(size_t i, size_t n, LoadResult& r) {
  // Only records 0, 256, 512 and so on touch the window; record 256 of 1000 shows 25 percent.
  if (!m_progress || i % 256 != 0) return true;
  m_progress->setPercent(int(i * 100 / (n ? n : 1)));
  if (!m_progress->poll()) return true;
  m_tx->rollback();
  r.outcome = LoadResult::Outcome::Cancelled;
  return false;
}

bool LoadStore::failed(const Status& s, Label l, LoadResult& r) {
  m_tx->rollback();
  r.outcome = LoadResult::Outcome::Failed;
  r.reason = QStringLiteral("no se pudo guardar en %1: %2")
                 .arg(QLatin1String(labelDef(l).name), s.said());
  return false;
}

bool LoadStore::upsert(Label l, KeyNo key, const char* record, const std::function<void(const char*, char*)>& take,
                       LoadCounts& counts, LoadResult& r) {
  const LabelDef& d = labelDef(l);
  char* buf = m_ws.buffer(l);
  std::memcpy(buf, record, d.size);
  auto empty = m_empty.find(l);
  if (empty == m_empty.end()) {
    int64_t n = 0;
    if (Status s = m_ws.count(l, n); !s) return failed(s, l, r);
    // Counted once per label, before its first add here, so the records this load adds do not
    // change the answer.
    empty = m_empty.emplace(l, n == 0).first;
  }
  const Status found = empty->second ? makeStatus(err::NotFound) : m_ws.fetch(l, key);
  if (!found) {
    if (found.code != err::NotFound) return failed(found, l, r);
    // Copied again, so that what is added does not depend on what the failed lookup left in the
    // buffer.
    std::memcpy(buf, record, d.size);
    if (Status s = m_ws.add(l); !s) return failed(s, l, r);
    ++counts.added;
    return true;
  }
  std::vector<char> stored(buf, buf + d.size);
  if (take) take(record, buf);
  // The key's stored bytes go back over what `take` copied, so a text differing only in letter
  // case neither rewrites the key nor counts as a change.
  for (int i : d.key(key).components) {
    const FieldDef& f = d.field(i);
    std::memcpy(buf + f.offset, stored.data() + f.offset, f.width);
  }
  if (std::memcmp(buf, stored.data(), d.size) == 0) {
    ++counts.unchanged;
    return true;
  }
  if (Status s = m_ws.put(l); !s) return failed(s, l, r);
  ++counts.changed;
  return true;
}

bool LoadStore::commit(LoadResult& r) {
  if (Status s = m_tx->commit(); !s) {
    r.outcome = LoadResult::Outcome::Failed;
    r.reason = QStringLiteral("no se pudo guardar: %1").arg(s.said());
    return false;
  }
  r.outcome = LoadResult::Outcome::Stored;
  return true;
}

}  // namespace vt::exchange
