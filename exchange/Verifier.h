#pragma once

#include <QString>
#include <memory>
#include <string_view>
#include <cstdint>
#include <vector>

#include "exchange/DeclarationReader.h"
#include "core/Desk.h"
#include "core/Text.h"

namespace vt::exchange {

// What the first pass over a declaration file finds.
struct Verification {
  bool readable = true;
  bool cancelled = false;
  int64_t lines = 0;
  int tipo1 = 0, tipo2 = 0, tipo3 = 0;
  int64_t workers = 0;             // Tipo4 lines
  int64_t statedCount = 0;         // Tipo2, positions 68-71
  // The amounts as written in the file, in whole cents, added exactly.
  int64_t statedTaxableCents = 0;       // Tipo2, 72-86
  int64_t statedContributionCents = 0;  // Tipo2, 87-101 without separators
  int64_t sumTaxableCents = 0;          // Tipo4 lines, 186-195
  int64_t sumContributionCents = 0;     // Tipo4 lines, 196-205
  // The same in units, for showing.
  double statedTaxable = 0;
  double statedContribution = 0;
  double sumTaxable = 0;
  double sumContribution = 0;
  int32_t month = 0;               // Tipo2, first day of 62-63 / 64-67
  Text<14> bps, rut;               // the first Tipo1 line
  Text<14> bpssub, rutsub;         // the first Tipo3 line; blank without one
  bool linesBeforeTipo3 = false;   // a Tipo4 line stands before the Tipo3 line
  int errors = 0;                  // failed checks
  // What the reader refuses before the checks: a line that cannot be read
  // as its layout says, a line out of the block's order, a file that is not
  // in Windows-1252. Each is a message of its own ("Línea 7: ...") and a
  // failed check; the import stores nothing then.
  struct Problem {
    int64_t line = 0;
    QString text;
  };
  std::vector<Problem> problems;
  int64_t firstMultibyteLine = 0;  // first line with a valid UTF-8 sequence
  bool cp1252Only = false;         // a byte that only Windows-1252 gives
  // BLAKE2b digest of the bytes this pass read (see ScanResult::digest).
  QByteArray digest;
};

// The first pass: counts and sums over every block of the file, no
// messages. A file that cannot be read comes back with readable false and
// every count 0.
// With `digest`, the verification carries the digest of the bytes read.
Verification countFile(const QString& path, Progress* progress = nullptr, bool digest = false);

// The checks of countFile() made on a file's lines as they are written,
// in memory: the same counts and refusals for the same bytes, without
// reading the file again.
class FileCheck {
 public:
  FileCheck();
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;
  // The file's next line, without its CR LF.
  void add(std::string_view line);
  // Forgets every line: the file was emptied.
  void reset();
  // What countFile() gives for a file of the lines added.
  Verification result();

 private:
  struct State;
  std::unique_ptr<State> m;
};

// Shows what the reader refused (at most the first twenty lines, then how
// many more), then makes the nine checks of a first pass in their order,
// showing each failed check's message (or pair of messages) through the
// desk, and sets and returns the number of failed checks and refusals.
int reportChecks(Desk& desk, Verification& v);

// Both: the whole verification of a file as the fund makes it; stores
// nothing. Returns the verification with its error count.
Verification verifyFile(Desk& desk, const QString& path, Progress* progress = nullptr);

// An amount as the check messages show it: rounded to two decimals, plain
// decimal notation, no trailing zeros ("1000.99", "1234.5", "7").
QString amountText(double value);
// The same of an amount in whole cents: 14834700 is "148347".
QString centsText(int64_t cents);

}  // namespace vt::exchange
