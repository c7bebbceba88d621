/*
 * Walks the stored lines of one declaration in key order and reduces them to a count and two sums
 * for its header. next() hands out one record at a time from a read-ahead buffer that fill()
 * renews through the cursor, and the first row with another key ends the walk. declarationTotals()
 * feeds those lines to TotalsSum, which adds whole cents, and storeHeaderTotals() writes the
 * result into the stored header row. A DeclarationLines keeps a reference to its Workspace, which
 * must outlive it.
 */
#include "data/DeclarationLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/Picture.h"
#include "data/RecordStore.h"

namespace vt {

namespace {

constexpr int kMaxBatch = 2048;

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

// Replaces the buffer with the next batch and puts m_at back to 0. File and cursor are opened on
// the first call, so a failure to open them comes out of next() and not of the constructor.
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
    // m_rows cannot be empty here: an empty batch sets m_ended, and next() then stops before
    // calling fill() again. The old rows stay until the read succeeds, since the last of them is
    // the position to go on from.
    s = m_cursor->forward(&m_rows.back(), m_batch, rows);
  }
  if (!s) return s;
  m_started = true;
  // Batches run 64, 256, 1024 and then 2048 from there on, so a short declaration reads little
  // past its end and a long one needs few reads.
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
  // The cursor runs on into the next declaration, so the key of each row decides the end. m_ended
  // then keeps later calls at NoRecord without another read.
  if (!sameKey(t.BPS, m_key.BPS) || !sameKey(t.BPSSUB, m_key.BPSSUB) || t.MES != m_key.MES) {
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
  m_taxableCents += wholeCents(line.TOTALIMPONIBLE);
  m_contributionCents += wholeCents(line.APORTACION);
}

void TotalsSum::add(const DeclarationTotals& sum) {
  m_count += sum.count;
  // A product such as 0.29 * 100 comes out just under 29, so it is rounded; cutting it off would
  // lose a cent.
  m_taxableCents += std::llround(sum.taxable * 100);
  m_contributionCents += std::llround(sum.contribution * 100);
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

void setHeaderTotals(Declaracion& header, const DeclarationTotals& totals) {
  // 70,000 lines would be stored as 65,535 rather than wrap round to 4,464.
  header.CANT = uint16_t(std::clamp<int64_t>(totals.count, 0, std::numeric_limits<uint16_t>::max()));
  header.TOTALIMPONIBLE = totals.taxable;
  header.TOTALAPORTACION = totals.contribution;
}

Status storeHeaderTotals(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes,
                         DeclarationTotals* out) {
  Declaracion probe;
  probe.BPS = bps;
  probe.BPSSUB = bpssub;
  probe.MES = mes;
  DeclarationTotals totals;
  if (Status s = declarationTotals(ws, probe, totals); !s) return s;
  if (out) *out = totals;
  return storeHeaderTotals(ws, bps, bpssub, mes, totals);
}

Status storeHeaderTotals(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes,
                         const DeclarationTotals& totals) {
  Declaracion probe;
  probe.BPS = bps;
  probe.BPSSUB = bpssub;
  probe.MES = mes;
  if (Status s = ws.open(Label::Declaracion); !s) return s;
  const KeyNo key = Declaracion::CLAVEBPSBPSSUBMES;
  Row row;
  if (Status s = ws.store().find(DiskFile::Declaracion, key, int(labelDef(Label::Declaracion).key(key).components.size()),
                                 reinterpret_cast<const char*>(&probe), row);
      !s)
    return s;
  if (row.record.size() < sizeof(Declaracion)) return makeStatus(err::InvalidFile);
  Declaracion header;
  std::memcpy(reinterpret_cast<char*>(&header), row.record.data(), sizeof header);
  const Declaracion before = header;
  setHeaderTotals(header, totals);
  if (std::memcmp(&before, &header, sizeof header) == 0) return {};
  if (Status s = ws.store().update(DiskFile::Declaracion, row.rowid, reinterpret_cast<const char*>(&header)); !s)
    return s;
  ws.invalidate(DiskFile::Declaracion);
  return {};
}

}  // namespace vt
