#include "exchange/OrderedLookup.h"

#include <algorithm>
#include <cstring>

#include "data/SameKey.h"
#include "exchange/DeclarationCodec.h"

namespace vt::exchange {
namespace {
// Scattered lookups read one record each, as a keyed fetch would.
constexpr int kMinBatch = 1;
constexpr int kMaxBatch = 64;
constexpr int kProbeEvery = 16;
}  // namespace

OrderedLookup::OrderedLookup(Workspace& ws, Label l, KeyNo key)
    : m_ws(ws), m_label(l), m_def(labelDef(l)), m_key(key), m_cursor(ws.cursor(l, key)) {}

bool OrderedLookup::sameKey(const char* a, const char* b) const { return sameKeyValue(m_label, m_key, a, b); }

Status OrderedLookup::find(const char* probe) {
  auto take = [&](size_t i) {
    m_at = i;
    std::memcpy(m_ws.buffer(m_label), m_rows[i].record.data(), m_def.size);
    return Status{};
  };
  for (size_t i = m_at; i < m_rows.size(); ++i) {
    if (sameKey(m_rows[i].record.data(), probe)) {
      if (i > 0) ++m_used;
      return take(i);
    }
  }
  // The rows read ahead last time are judged by how many later lookups
  // they served: half of them or more doubles the batch, fewer halves it.
  const int ahead = int(m_rows.size()) - 1;
  if (ahead > 0) {
    m_batch = m_used * 2 >= ahead ? std::min(m_batch * 2, kMaxBatch) : std::max(m_batch / 2, kMinBatch);
  }
  // Reading one record at a time, a lookup now and then reads one more to
  // see whether the keys have come together.
  int n = m_batch;
  if (n == 1 && ++m_single % kProbeEvery == 0) n = 2;
  m_rows.clear();
  m_at = 0;
  m_used = 0;
  if (Status s = m_cursor->seek(probe, n, m_rows); !s) return s;
  if (!m_rows.empty() && sameKey(m_rows[0].record.data(), probe)) return take(0);
  m_ws.clear(m_label);
  return makeStatus(err::NotFound);
}

}  // namespace vt::exchange
