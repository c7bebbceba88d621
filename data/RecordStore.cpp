#include "data/RecordStore.h"

#include <algorithm>
#include <string_view>

#include "core/Text.h"

namespace vt {
namespace {

// Scattered probes read one record each, as a keyed read would; probes in
// the key's order read up to kMaxAhead records at once.
constexpr int kMaxAhead = 64;
constexpr int kProbeEvery = 16;

// Whether two records hold the same value of every component of `k`, as
// the key's index compares them.
bool sameKey(const LabelDef& d, const KeyDef& k, const char* a, const char* b) {
  for (int c : k.components) {
    const FieldDef& f = d.field(c);
    if (f.type == FieldType::String) {
      if (!sameKeyText(fieldText(a, f), fieldText(b, f))) return false;
    } else if (f.type == FieldType::Real ? fieldReal(a, f) != fieldReal(b, f) : fieldInt(a, f) != fieldInt(b, f)) {
      return false;
    }
  }
  return true;
}

}  // namespace

Status RecordStore::insertMany(DiskFile f, const std::vector<const char*>& records, std::vector<int64_t>* rowids,
                               bool duplicateFails) {
  if (rowids) rowids->assign(records.size(), 0);
  for (size_t i = 0; i < records.size(); ++i) {
    int64_t id = 0;
    const Status s = insert(f, records[i], &id);
    if (s.code == err::DupKey && !duplicateFails) continue;
    if (!s) return s;
    if (rowids) (*rowids)[i] = id;
  }
  return {};
}

Status RecordStore::countAll(DiskFile f, KeyNo key, int components, const char* record, int64_t& n) {
  std::vector<Row> rows;
  if (Status s = findAll(f, key, components, record, rows); !s) return s;
  n = int64_t(rows.size());
  return {};
}

Status RecordStore::findEachTogether(const std::vector<EachRequest>& requests, size_t& failed) {
  for (failed = 0; failed < requests.size(); ++failed) {
    const EachRequest& r = requests[failed];
    if (Status s = findEach(r.file, r.key, *r.records, *r.out); !s) return s;
  }
  return {};
}

Status RecordStore::findEach(DiskFile f, KeyNo key, const std::vector<const char*>& records, std::vector<Row>& out) {
  out.assign(records.size(), Row{});
  if (records.empty()) return {};
  const LabelDef& d = fileDef(f);
  const KeyDef& k = d.key(key);
  std::unique_ptr<Cursor> cursor = this->cursor(f, key);
  std::vector<Row> ahead;
  size_t at = 0;
  int batch = 8, used = 0, single = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const char* probe = records[i];
    bool found = false;
    for (size_t j = at; j < ahead.size(); ++j) {
      if (!sameKey(d, k, ahead[j].record.data(), probe)) continue;
      if (j > 0) ++used;
      at = j;
      found = true;
      break;
    }
    if (!found) {
      // The records read ahead last time are judged by how many later
      // probes they served: half of them or more doubles the batch, fewer
      // halves it; reading one at a time, now and then one more is read to
      // see whether the probes have come together.
      const int served = int(ahead.size()) - 1;
      if (served > 0) batch = used * 2 >= served ? std::min(batch * 2, kMaxAhead) : std::max(batch / 2, 1);
      int n = batch;
      if (n == 1 && ++single % kProbeEvery == 0) n = 2;
      ahead.clear();
      at = 0;
      used = 0;
      if (Status s = cursor->seek(probe, n, ahead); !s) return s;
      found = !ahead.empty() && sameKey(d, k, ahead[0].record.data(), probe);
    }
    if (found) out[i] = ahead[at];
  }
  return {};
}

}  // namespace vt
