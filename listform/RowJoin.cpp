/*
 * Finds one related record per join for a given row and returns them in join order. The
 * constructor resolves each join's label, key and cursor once; read then fills a probe record,
 * seeks with it and accepts the hit only if sameKeyValues agrees.
 */
#include "listform/RowJoin.h"

namespace vt {

RowJoiner::RowJoiner(Workspace& ws, const std::vector<JoinDecl>& joins) {
  for (const JoinDecl& j : joins) {
    Join x;
    // Points into the caller's `joins`, which must outlive this object unchanged.
    x.decl = &j;
    x.def = &labelDef(j.label);
    x.cursor = ws.cursor(j.label, KeyNo{j.key});
    const KeyDef& k = x.def->key(KeyNo{j.key});
    x.fields.assign(k.components.begin(), k.components.end());
    m_joins.push_back(std::move(x));
  }
}

RowJoiner::~RowJoiner() = default;

JoinedRecords RowJoiner::read(const char* row) {
  JoinedRecords out;
  out.reserve(m_joins.size());
  for (Join& j : m_joins) {
    std::vector<char> probe(j.def->size);
    clearRecord(*j.def, probe.data());
    j.decl->probe(row, probe.data());
    std::vector<Row> found;
    // The hit is compared with the probe because a seek can succeed on other key values.
    if (j.cursor && j.cursor->seek(probe.data(), 1, found).ok() && !found.empty() &&
        sameKeyValues(*j.def, j.fields, found.front().record.data(), probe.data())) {
      out.push_back(std::move(found.front().record));
    } else {
      // A miss still adds a record, so out[i] belongs to join i.
      out.push_back(std::move(probe));
      clearRecord(*j.def, out.back().data());
    }
  }
  return out;
}

bool sameKeyValues(const LabelDef& def, const std::vector<int>& fields, const char* a, const char* b) {
  // Folds A-Z only: "Ab" equals "aB", while accented letters must match byte for byte.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (int fi : fields) {
    const FieldDef& f = def.field(fi);
    if (f.type == FieldType::String) {
      const std::string_view x = fieldText(a, f), y = fieldText(b, f);
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (lower(x[i]) != lower(y[i])) return false;
    } else if (f.type == FieldType::Real) {
      if (fieldReal(a, f) != fieldReal(b, f)) return false;
    } else if (fieldInt(a, f) != fieldInt(b, f)) {
      return false;
    }
  }
  return true;
}

}  // namespace vt
