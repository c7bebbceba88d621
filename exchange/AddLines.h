#pragma once

// Lines of a declaration from a payroll file: the rows of a CSV file whose
// header names line fields (without prefix, in any order and letter case)
// are checked and computed as the line form checks and computes a line, and
// added to an existing declaration in one transaction.

#include <QString>
#include <QStringList>
#include <climits>
#include <vector>

#include "data/CsvFile.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::exchange {

// The columns a payroll file must and may have.
const QStringList& requiredPayrollColumns();
const QStringList& optionalPayrollColumns();

struct AddLinesResult {
  enum class Outcome {
    Added,          // every row is stored and the header's totals follow
    NoDeclaration,  // the declaration does not exist
    Unreadable,     // the file could not be read
    BadRows,        // a problem in the header or a row; nothing stored
    TooManyLines,   // the declaration would pass what the file can carry
    Cancelled,      // the user stopped it; nothing stored
    Failed,         // the lock, a read or a write of the data failed; nothing stored
  };
  Outcome outcome = Outcome::Failed;
  int added = 0;
  // "Línea N: ..." for every problem found, in file order.
  QStringList problems;
  bool ok() const { return outcome == Outcome::Added; }
};

struct AddLinesOptions {
  // How many problems the message lists before "(y N más)".
  int messageLimit = 25;
  // Rows from which a progress window shows.
  int progressFrom = 500;
};

// Adds the rows of `table` (a payroll file as read: its header and its rows
// with their line numbers; with the separator ';' an amount may also use ','
// as its decimal point) to the declaration (bps, bpssub, month). Each
// row is taken as the line form takes a line: TOTALIMPONIBLE and
// APORTACION computed (never read), meal tickets of a month before January
// 2014 made 0, the three contribution-type rules, the values the file can
// carry, the codes of the line form's options, the worker, category and
// cause looked up. Every problem is listed in one message (caption
// "ATENCION") before anything is stored. Then one transaction (waiting its
// turn behind other writers, data/WriterTurn.h) adds every line and recomputes the header's count and totals over
// all the declaration's lines, each amount rounded to cents.
AddLinesResult addLines(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                        const CsvTable& table, const AddLinesOptions& options = {});

// The same from a CSV file (separator ';' or ',', UTF-8 or Windows-1252,
// quoted fields as spreadsheets write them).
AddLinesResult addLinesFromFile(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                                const QString& path, const AddLinesOptions& options = {});

}  // namespace vt::exchange
