/*
 * Finds the declarations whose header disagrees with the sum of their lines, words them for the
 * user and rewrites headers. findTotalsMismatches() reads both files in one read transaction, sums
 * the lines by folded key and pairs them with the headers through a map; its list is what
 * reportTotalsMismatches() takes. repairHeaderTotals() needs no such list: it recomputes headers
 * through storeHeaderTotals() in one write transaction and tells which ones changed. Both compare
 * amounts as whole cents.
 */
#include "data/HeaderTotals.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/Dates.h"
#include "core/Picture.h"

namespace vt {
namespace {

constexpr int kBatch = 2048;

// The zero bytes keep the parts apart: without them "12" with "3" and "1" with "23" would give one
// key. Headers and lines must both get their keys here, or they would not meet in the map.
std::string keyOf(const Text<14>& bps, const Text<14>& bpssub, int32_t mes) {
  return foldedKey(bps.view()) + '\0' + foldedKey(bpssub.view()) + '\0' + std::to_string(mes);
}

// A NaN is unequal even to itself and has no whole cents, so anything not finite becomes one fixed
// value: two such amounts agree, and one beside an ordinary sum is a mismatch.
int64_t cents(double v) { return std::isfinite(v) ? wholeCents(v) : INT64_MIN; }

bool agree(const DeclarationTotals& a, const DeclarationTotals& b) {
  return a.count == b.count && cents(a.taxable) == cents(b.taxable) &&
         cents(a.contribution) == cents(b.contribution);
}

DeclarationTotals heldBy(const Declaracion& d) { return {d.CANT, d.TOTALIMPONIBLE, d.TOTALAPORTACION}; }


// Every stored header, in key order.
Status readHeaders(Workspace& ws, std::vector<Declaracion>& out) {
  auto cursor = ws.cursor(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES);
  if (!cursor) return makeStatus(err::NoFile);
  return forEachBatch(*cursor, kBatch, [&](const std::vector<Row>& rows) {
    for (const Row& r : rows) out.push_back(recordOf<Declaracion>(r));
    return Status{};
  });
}

QString amount(double v) { return QString::number(roundCents(v), 'f', 2); }


// Opens a label without creating its file: `there` false when the file is
// not in the folder (it holds nothing then).
Status openExisting(Workspace& ws, Label l, bool& there) {
  there = true;
  if (ws.isOpen(l)) return {};
  Status s = ws.openQuiet(l);
  // A file that refuses writing is tried again read-only, which is enough for finding mismatches.
  if (s.code == err::NoAccess) s = ws.openQuiet(l, true);
  if (s.code == err::NoFile) {
    there = false;
    return {};
  }
  return s;
}

}  // namespace

Status findTotalsMismatches(Workspace& ws, std::vector<TotalsMismatch>& out) {
  bool withHeaders = false, withLines = false;
  if (Status s = openExisting(ws, Label::Declaracion, withHeaders); !s) return s;
  if (Status s = openExisting(ws, Label::DeclaraTra, withLines); !s) return s;
  // With one file missing the check goes on: headers alone are held against zero lines, and lines
  // alone are told as lacking their header.
  if (!withHeaders && !withLines) return {};
  // One state of both files, while others write.
  std::optional<ReadTransaction> read;
  if (withHeaders && withLines) read.emplace(ws, std::initializer_list<Label>{Label::Declaracion, Label::DeclaraTra});
  else read.emplace(ws, std::initializer_list<Label>{withHeaders ? Label::Declaracion : Label::DeclaraTra});
  if (!read->ok()) return read->status();
  std::vector<Declaracion> headers;
  if (withHeaders) {
    if (Status s = readHeaders(ws, headers); !s) return s;
  }

  // The lines in key order: those of one declaration stand together.
  struct Group {
    TotalsMismatch m;
    TotalsSum sum;
    bool matched = false;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, size_t> byKey;
  std::unique_ptr<Cursor> cursor;
  if (withLines) cursor = ws.cursor(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC);
  if (withLines && !cursor) return makeStatus(err::NoFile);
  std::string current;
  size_t at = 0;  // the group of the key `current`
  if (cursor) {
    Status lines = forEachBatch(*cursor, kBatch, [&](const std::vector<Row>& rows) {
      for (const Row& r : rows) {
        const DeclaraTra t = recordOf<DeclaraTra>(r);
        std::string k = keyOf(t.BPS, t.BPSSUB, t.MES);
        if (groups.empty() || k != current) {
          current = k;
          // groups.size() is the index the new group is about to take; indexes are kept, not
          // pointers, because the vector moves its elements as it grows. A key that comes back
          // after another one finds its earlier group and adds to it.
          auto [it, fresh] = byKey.emplace(std::move(k), groups.size());
          if (fresh) {
            Group g;
            g.m.bps = t.BPS;
            g.m.bpssub = t.BPSSUB;
            g.m.mes = t.MES;
            groups.push_back(g);
          }
          at = it->second;
        }
        groups[at].sum.add(t);
      }
      return Status{};
    });
    if (!lines) return lines;
  }

  for (const Declaracion& d : headers) {
    TotalsMismatch m;
    m.bps = d.BPS;
    m.bpssub = d.BPSSUB;
    m.mes = d.MES;
    m.header = heldBy(d);
    const auto it = byKey.find(keyOf(d.BPS, d.BPSSUB, d.MES));
    if (it != byKey.end()) {
      groups[it->second].matched = true;
      m.lines = groups[it->second].sum.totals();
    }
    // A header without lines is compared with empty totals, so a CANT of 3 with no lines is told
    // and a header of zeros is not.
    if (!agree(m.header, m.lines)) out.push_back(m);
  }
  for (Group& g : groups) {
    // Lines without a company and a month name no declaration (as the
    // upgrade of an old file may bring them): none is missing its header.
    if (g.matched || (g.m.bps.isEmpty() && g.m.mes == 0)) continue;
    g.m.hasHeader = false;
    g.m.lines = g.sum.totals();
    out.push_back(g.m);
  }
  return {};
}

QString totalsText(const DeclarationTotals& t) {
  return QStringLiteral("%1 %2, total %3, aportación %4")
      .arg(t.count)
      .arg(t.count == 1 ? QStringLiteral("línea") : QStringLiteral("líneas"), amount(t.taxable), amount(t.contribution));
}

QString declarationName(const Text<14>& bps, const Text<14>& bpssub, int32_t mes) {
  const QString month = Picture::of("@d14").formatDate(mes);
  if (bpssub.isEmpty()) return QStringLiteral("%1 %2").arg(bps.toQString(), month);
  return QStringLiteral("%1 (contratista %2) %3").arg(bps.toQString(), bpssub.toQString(), month);
}

QString describeMismatch(const TotalsMismatch& m) {
  const QString name = declarationName(m.bps, m.bpssub, m.mes);
  if (!m.hasHeader)
    return QStringLiteral("Declaración %1: %2 sin su cabecera").arg(name, totalsText(m.lines));
  return QStringLiteral("Declaración %1: la cabecera dice %2; sus líneas suman %3")
      .arg(name, totalsText(m.header), totalsText(m.lines));
}

void reportTotalsMismatches(Workspace& ws, const std::vector<TotalsMismatch>& found, int limit) {
  if (found.empty()) return;
  QStringList items;
  bool withHeader = false;
  for (const TotalsMismatch& m : found) {
    // Looks at every mismatch, those past the limit too, since the repair hint depends on it:
    // repairHeaderTotals() starts from stored headers and cannot make a missing one.
    withHeader = withHeader || m.hasHeader;
    if (items.size() < limit) items << describeMismatch(m);
  }
  // With 12 found and a limit of 10, the last item reads "(y 2 más)".
  if (qsizetype(found.size()) > items.size()) items << QStringLiteral("(y %1 más)").arg(found.size() - items.size());
  QString text = QStringLiteral("Hay declaraciones cuyas cabeceras no coinciden con sus líneas|") + items.join(u'|');
  if (withHeader)
    text += QStringLiteral("|Para recalcular las cabeceras desde sus líneas: vantu-tool repair-totals");
  ws.message(QStringLiteral("ATENCION"), text);
}

Status repairHeaderTotals(Workspace& ws, const Declaracion* only, std::vector<TotalsMismatch>& changed) {
  Transaction tx(ws, {Label::Declaracion, Label::DeclaraTra}, 1, true);
  if (!tx.ok()) return tx.status();
  std::vector<Declaracion> headers;
  if (only) {
    // The alias's record buffer is borrowed for the fetch. Its content is put back before the
    // status is acted on, so a failed fetch restores it too.
    Declaracion& probe = ws.rec<Label::AliasDeclaracion>();
    const Declaracion kept = probe;
    probe = *only;
    const Status s = ws.fetch(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES);
    if (s) headers.push_back(probe);
    probe = kept;
    if (!s) return s;
  } else if (Status s = readHeaders(ws, headers); !s) {
    return s;
  }
  std::vector<TotalsMismatch> done;
  for (const Declaracion& d : headers) {
    DeclarationTotals now;
    // `d` is the copy read before this rewrite, so heldBy(d) below still gives the old totals. A
    // failure here returns before the commit.
    if (Status s = storeHeaderTotals(ws, d.BPS, d.BPSSUB, d.MES, &now); !s) return s;
    if (agree(heldBy(d), now)) continue;  // rewritten exactly, if at all, but nothing to tell
    TotalsMismatch m;
    m.bps = d.BPS;
    m.bpssub = d.BPSSUB;
    m.mes = d.MES;
    m.header = heldBy(d);
    m.lines = now;
    done.push_back(m);
  }
  if (Status s = tx.commit(); !s) return s;
  // The caller's list grows only after the commit, so it names no repair that failed to be stored.
  changed.insert(changed.end(), done.begin(), done.end());
  return {};
}

}  // namespace vt
