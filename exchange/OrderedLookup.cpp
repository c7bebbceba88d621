#include "OrderedLookup.h"

#include <algorithm>
#include <cstring>

#include "DeclarationCodec.h"

namespace vt::exchange {
namespace {
constexpr int kMinBatch = 2;
constexpr int kMaxBatch = 64;
}  // namespace

OrderedLookup::OrderedLookup(Workspace& ws, Label l, KeyNo key)
    : m_ws(ws), m_label(l), m_def(labelDef(l)), m_key(key), m_cursor(ws.cursor(l, key)) {}

bool OrderedLookup::sameKey(const char* a, const char* b) const {
  for (int c : m_def.key(m_key).components) {
    const FieldDef& f = m_def.field(c);
    if (f.type == FieldType::String) {
      if (!sameKeyText(fieldText(a, f), fieldText(b, f))) return false;
    } else if (fieldInt(a, f) != fieldInt(b, f)) {
      return false;
    }
  }
  return true;
}

Status OrderedLookup::find(const char* probe) {
  auto take = [&](size_t i) {
    m_at = i;
    std::memcpy(m_ws.buffer(m_label), m_rows[i].record.data(), m_def.size);
    return Status{};
  };
  for (size_t i = m_at; i < m_rows.size(); ++i) {
    if (sameKey(m_rows[i].record.data(), probe)) {
      ++m_used;
      return take(i);
    }
  }
  const bool wellUsed = m_used * 2 >= int(m_rows.size()) && !m_rows.empty();
  m_batch = wellUsed ? std::min(m_batch * 2, kMaxBatch) : std::max(m_batch / 2, kMinBatch);
  m_rows.clear();
  m_at = 0;
  m_used = 0;
  if (Status s = m_cursor->seek(probe, m_batch, m_rows); !s) return s;
  if (!m_rows.empty() && sameKey(m_rows[0].record.data(), probe)) {
    ++m_used;
    return take(0);
  }
  m_ws.clear(m_label);
  return makeStatus(err::NotFound);
}

}  // namespace vt::exchange
