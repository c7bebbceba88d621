/*
 * Answers look-ups by whole key from a map that prefetch fills in bulk and find fills one at a
 * time. Absent keys are remembered too, as rows with id 0. A failed prefetch is kept in m_failed
 * and returned by every later find.
 */
#include "data/KeyLookUps.h"

#include "data/RecordStore.h"
#include "data/SameKey.h"

namespace vt {

KeyLookUps::KeyLookUps(Workspace& ws, Label l, KeyNo key) : m_ws(ws), m_label(l), m_key(key) {}

void KeyLookUps::prefetch(const std::vector<const char*>& probes) {
  if (!m_failed) return;
  if (Status s = m_ws.open(m_label); !s) {
    m_failed = s;
    return;
  }
  const LabelDef& d = labelDef(m_label);
  const KeyDef& k = d.key(m_key);
  std::vector<const char*> asked;
  std::vector<std::string> keys;
  for (const char* p : probes) {
    std::string key = keyValueText(d, k, p);
    if (m_known.count(key)) continue;
    m_known.emplace(key, Row{});  // asked once, even when repeated
    asked.push_back(p);
    keys.push_back(std::move(key));
  }
  std::vector<Row> rows;
  if (Status s = m_ws.store().findEach(d.file, m_key, asked, rows); !s) {
    m_failed = s;
    // Left in place, these placeholders would pass for keys known to be absent.
    for (const std::string& key : keys) m_known.erase(key);
    return;
  }
  // Row i answers probe i, so `asked` and `keys` must grow together.
  for (size_t i = 0; i < keys.size() && i < rows.size(); ++i) m_known[keys[i]] = std::move(rows[i]);
}

Status KeyLookUps::find(const char* probe, Row* out) {
  if (!m_failed) return m_failed;
  const LabelDef& d = labelDef(m_label);
  const std::string key = keyValueText(d, d.key(m_key), probe);
  auto it = m_known.find(key);
  if (it == m_known.end()) {
    if (Status s = m_ws.open(m_label); !s) return s;
    Row row;
    const Status s = m_ws.store().find(d.file, m_key, int(d.key(m_key).components.size()), probe, row);
    // Only "not found" is remembered; after another failure the next find reads again.
    if (!s && s.code != err::NotFound) return s;
    it = m_known.emplace(key, s ? std::move(row) : Row{}).first;
  }
  if (it->second.rowid == 0) return makeStatus(err::NotFound);
  if (out) *out = it->second;
  return {};
}

}  // namespace vt
