#include "data/DeclarationLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/Picture.h"

namespace vt {

namespace {

constexpr int kMaxBatch = 2048;

char folded(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Key texts compare as the indexes compare them: A-Z without regard to
// case, trailing blanks ignored.
template <size_t N>
bool sameKeyText(const Text<N>& a, const Text<N>& b) {
  const std::string_view x = a.trimmed(), y = b.trimmed();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (folded(x[i]) != folded(y[i])) return false;
  return true;
}

int64_t cents(double v) { return std::isfinite(v) ? std::llround(roundCents(v) * 100) : 0; }

}  // namespace

DeclarationLines::DeclarationLines(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes)
    : m_ws(ws) {
  m_key.BPS = bps;
  m_key.BPSSUB = bpssub;
  m_key.MES = mes;
}

DeclarationLines::DeclarationLines(Workspace& ws, const Declaracion& d)
    : DeclarationLines(ws, d.BPS, d.BPSSUB, d.MES) {}

DeclarationLines::~DeclarationLines() = default;

Status DeclarationLines::fill() {
  if (!m_cursor) {
    if (Status s = m_ws.open(Label::DeclaraTra); !s) return s;
    m_cursor = m_ws.cursor(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC);
    if (!m_cursor) return makeStatus(err::NoFile);
  }
  std::vector<Row> rows;
  Status s;
  if (!m_started) {
    s = m_cursor->seek(reinterpret_cast<const char*>(&m_key), m_batch, rows);
  } else {
    s = m_cursor->forward(&m_rows.back(), m_batch, rows);
  }
  if (!s) return s;
  m_started = true;
  m_batch = std::min(m_batch * 4, kMaxBatch);
  if (rows.empty()) {
    m_ended = true;
    return {};
  }
  m_rows = std::move(rows);
  m_at = 0;
  return {};
}

Status DeclarationLines::next(DeclaraTra& out) {
  if (!m_failed) return m_failed;
  if (m_ended) return makeStatus(err::NoRecord);
  if (m_at >= m_rows.size()) {
    if (Status s = fill(); !s) {
      m_failed = s;
      return s;
    }
    if (m_ended) return makeStatus(err::NoRecord);
  }
  const Row& r = m_rows[m_at];
  if (r.record.size() < sizeof(DeclaraTra)) {
    m_failed = makeStatus(err::InvalidFile);
    return m_failed;
  }
  DeclaraTra t;
  std::memcpy(reinterpret_cast<char*>(&t), r.record.data(), sizeof t);
  if (!sameKeyText(t.BPS, m_key.BPS) || !sameKeyText(t.BPSSUB, m_key.BPSSUB) || t.MES != m_key.MES) {
    m_ended = true;
    return makeStatus(err::NoRecord);
  }
  ++m_at;
  out = t;
  return {};
}

Status DeclarationLines::readAll(std::vector<DeclaraTra>& out) {
  DeclaraTra t;
  for (;;) {
    const Status s = next(t);
    if (s.code == err::NoRecord) return {};
    if (!s) return s;
    out.push_back(t);
  }
}

double roundCents(double value) { return roundTo(value, 2); }

void TotalsSum::add(const DeclaraTra& line) {
  ++m_count;
  m_taxableCents += cents(line.TOTALIMPONIBLE);
  m_contributionCents += cents(line.APORTACION);
}

DeclarationTotals TotalsSum::totals() const {
  DeclarationTotals t;
  t.count = m_count;
  t.taxable = double(m_taxableCents) / 100;
  t.contribution = double(m_contributionCents) / 100;
  return t;
}

Status declarationTotals(Workspace& ws, const Declaracion& d, DeclarationTotals& out) {
  DeclarationLines lines(ws, d);
  TotalsSum sum;
  DeclaraTra t;
  for (;;) {
    const Status s = lines.next(t);
    if (s.code == err::NoRecord) break;
    if (!s) return s;
    sum.add(t);
  }
  out = sum.totals();
  return {};
}

}  // namespace vt
