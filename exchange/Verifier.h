#pragma once

#include <QString>
#include <cstdint>

#include "DeclarationReader.h"
#include "Desk.h"
#include "Text.h"

namespace vt::exchange {

// What the first pass over a declaration file finds.
struct Verification {
  bool readable = true;
  bool cancelled = false;
  int64_t lines = 0;
  int tipo1 = 0, tipo2 = 0, tipo3 = 0;
  int64_t workers = 0;             // Tipo4 lines
  int64_t statedCount = 0;         // Tipo2, positions 68-71
  double statedTaxable = 0;        // Tipo2, 72-86
  double statedContribution = 0;   // Tipo2, 87-101 without separators
  int32_t month = 0;               // Tipo2, first day of 62-63 / 64-67
  double sumTaxable = 0;           // Tipo4 lines, 186-195
  double sumContribution = 0;      // Tipo4 lines, 196-205
  Text<14> bps, rut;               // the first Tipo1 line
  Text<14> bpssub, rutsub;         // the first Tipo3 line; blank without one
  bool linesBeforeTipo3 = false;   // a Tipo4 line stands before the Tipo3 line
  int errors = 0;                  // failed checks
};

// The first pass: counts and sums over every block of the file, no
// messages. A file that cannot be read comes back with readable false and
// every count 0.
Verification countFile(const QString& path, Progress* progress = nullptr);

// Makes the nine checks of a first pass in their order, showing each failed
// check's message (or pair of messages) through the desk, and sets and
// returns the number of failed checks.
int reportChecks(Desk& desk, Verification& v);

// Both: the whole verification of a file as the fund makes it; stores
// nothing. Returns the verification with its error count.
Verification verifyFile(Desk& desk, const QString& path, Progress* progress = nullptr);

// An amount as the check messages show it: rounded to two decimals, plain
// decimal notation, no trailing zeros ("1000.99", "1234.5", "7").
QString amountText(double value);

}  // namespace vt::exchange
