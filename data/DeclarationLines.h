#pragma once

// The lines of one declaration and the totals of its header, read once for
// every user: the line form's declaration, the print preparation, the copy,
// the generation and the lines added from a payroll file.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "data/DeclarationFormat.h"
#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// Reads the lines of the declaration (BPS, BPSSUB, MES) in the order of
// DTRA:CLAVEBPSBPSSUBMESPAISTIPODOC (country, document type, document)
// through a cursor of its own: neither the DeclaraTra record buffer nor its
// position is touched, so a caller may write the file between reads.
class DeclarationLines {
 public:
  DeclarationLines(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes);
  DeclarationLines(Workspace& ws, const Declaracion& d);
  ~DeclarationLines();
  DeclarationLines(const DeclarationLines&) = delete;
  DeclarationLines& operator=(const DeclarationLines&) = delete;

  // The next line into `out`; err::NoRecord after the last one. A read that
  // fails gives its failed status (never the end), and so does every call
  // after it.
  Status next(DeclaraTra& out);
  // Every remaining line, appended to `out`.
  Status readAll(std::vector<DeclaraTra>& out);

 private:
  Status fill();

  Workspace& m_ws;
  DeclaraTra m_key;
  std::unique_ptr<Cursor> m_cursor;
  std::vector<Row> m_rows;
  size_t m_at = 0;
  bool m_started = false;
  bool m_ended = false;
  Status m_failed;
  int m_batch = 64;
};

// An amount as the declaration file writes it: rounded to cents, half away
// from zero.
double roundCents(double value);

// The count and sums the header of a declaration holds: the number of lines
// and the sums of their TOTALIMPONIBLE and APORTACION, each line's amount
// rounded to cents before it is summed, so that the header, the printed
// totals and the file's total line agree with the sum of the file's lines.
struct DeclarationTotals {
  int64_t count = 0;
  double taxable = 0;
  double contribution = 0;
};

// Sums lines one by one, exactly in whole cents.
class TotalsSum {
 public:
  void add(const DeclaraTra& line);
  // Totals summed before (whole cents, as totals() gives them).
  void add(const DeclarationTotals& sum);
  DeclarationTotals totals() const;

 private:
  int64_t m_count = 0;
  int64_t m_taxableCents = 0;
  int64_t m_contributionCents = 0;
};

// The totals over every stored line of the declaration `d` (its BPS, BPSSUB
// and MES). A read failure gives its status and leaves `out` as it was.
Status declarationTotals(Workspace& ws, const Declaracion& d, DeclarationTotals& out);

// The most lines a declaration may hold: what the declaration file can
// carry in the header's count (its Tipo2 line's CANT: four positions,
// 9,999).
inline constexpr int64_t kMaxDeclarationLines = [] {
  int64_t most = 0;
  for (const LineField& f : kTipo2Fields) {
    if (std::string_view(f.field) != "CANT") continue;
    most = 1;
    for (int i = 0; i < f.width; ++i) most *= 10;
    --most;
  }
  return most;
}();
static_assert(kMaxDeclarationLines == 9999);

// Puts the count and the sums into the header's CANT (held to what it can
// hold), TOTALIMPONIBLE and TOTALAPORTACION.
void setHeaderTotals(Declaracion& header, const DeclarationTotals& totals);

// Rewrites the stored header of the declaration (bps, bpssub, mes) with
// the count and totals over its stored lines, inside the caller's write
// transaction, which must take in the files of Declaracion and DeclaraTra:
// every write of lines stores its header in the same transaction, so that
// header and lines agree whatever stops the program. No record buffer or
// position of the workspace changes (the rows read ahead of Declaracion
// are dropped). err::NotFound when no header is stored under the key (a
// new declaration's header is stored later, with its own totals), any
// other failure as it came. The totals go to `out` when given.
Status storeHeaderTotals(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes,
                         DeclarationTotals* out = nullptr);
// The same with the totals of the stored lines summed by the caller in
// the same transaction (those it read under the lock and those it wrote),
// so that a long declaration is not read again.
Status storeHeaderTotals(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes,
                         const DeclarationTotals& totals);

}  // namespace vt
