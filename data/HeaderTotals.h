#pragma once

// Headers that agree with their lines: finding a declaration whose stored
// header says another count or other totals than its stored lines (written
// by another client, say), or lines stored under a key no header holds,
// and recomputing the headers from their lines.

#include <QString>
#include <QStringList>
#include <vector>

#include "data/DeclarationLines.h"
#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// One declaration whose header and lines disagree.
struct TotalsMismatch {
  Text<14> bps, bpssub;
  int32_t mes = 0;
  bool hasHeader = true;      // false: lines without a header
  DeclarationTotals header;   // what the header holds (count = CANT)
  DeclarationTotals lines;    // what its lines sum to
};

// Every declaration whose header differs from its lines in its count or in
// either total (compared in cents, as the file writes them), in the order
// of the headers' key, then every key of lines that no header holds, in
// the order of the lines' key (lines with neither company nor month name
// no declaration and are left out). Read in one read transaction; a read
// that fails gives its status.
Status findTotalsMismatches(Workspace& ws, std::vector<TotalsMismatch>& out);

// "2143256 01/2014" or "2143256 (contratista 5000) 01/2014".
QString declarationName(const Text<14>& bps, const Text<14>& bpssub, int32_t mes);
// "3 líneas, total 1200.50, aportación 5.00": a count and its totals.
QString totalsText(const DeclarationTotals& t);

// One line of a report: what the header says and what its lines sum to, or
// how many lines lack their header.
QString describeMismatch(const TotalsMismatch& m);

// The report init makes: one message (caption "ATENCION") listing the
// first `limit` mismatches, "(y N más)", and how to mend them; nothing when
// there are none.
void reportTotalsMismatches(Workspace& ws, const std::vector<TotalsMismatch>& found, int limit = 25);

// Rewrites headers with the count and totals of their lines, all in one
// transaction (lock wait 1 second): the one of (bps, bpssub, mes) when
// `only` is given (err::NotFound when it is not stored), otherwise every
// stored header. `changed` gets each header that did not agree, with what
// it held and what it holds now.
Status repairHeaderTotals(Workspace& ws, const Declaracion* only, std::vector<TotalsMismatch>& changed);

}  // namespace vt
