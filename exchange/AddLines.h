#pragma once

// Lines of a declaration from a payroll file: the rows of a CSV file whose
// header names line fields (without prefix, in any order and letter case)
// are checked and computed as the line form checks and computes a line, and
// stored in one transaction with the declaration's header.

#include <QString>
#include <QStringList>
#include <climits>
#include <vector>

#include "data/CsvFile.h"
#include "data/DeclarationLines.h"
#include "data/Layouts.h"
#include "data/Workspace.h"
#include "exchange/PayrollRows.h"

namespace vt::exchange {

struct AddLinesResult {
  enum class Outcome {
    Added,          // every row is stored and the header's totals follow
    Checked,        // checking only: every row is good; nothing stored
    NoDeclaration,  // the declaration does not exist (and is not to be created)
    NoCompany,      // creating it: its BPS (or the contracting BPS) is no company, or two share it
    HasLines,       // the declaration holds lines already, and neither replace nor append was asked
    Unreadable,     // the file could not be read
    BadRows,        // a problem in the header or a row; nothing stored
    TooManyLines,   // the declaration would pass what the file can carry
    Cancelled,      // the user stopped it; nothing stored
    Failed,         // the lock, a read or a write of the data failed; nothing stored
  };
  Outcome outcome = Outcome::Failed;
  int added = 0;
  int64_t existing = 0;  // the lines the declaration held before (0 for a new one)
  bool created = false;  // the declaration was created with its lines
  // The header's count and totals after storing; checking, what they would be.
  DeclarationTotals totals;
  // "Línea N: ..." for the problems found, in file order (the first
  // thousand; problemCount counts them all).
  QStringList problems;
  int problemCount = 0;
  // The lines whose worker lacks data for the declaration file.
  std::vector<LineGap> gaps;
  bool ok() const { return outcome == Outcome::Added || outcome == Outcome::Checked; }
};

// What becomes of the lines a declaration holds already.
enum class ExistingLines {
  Refuse,   // the file is refused, naming how many there are
  Replace,  // they are removed, in the same transaction
  Append,   // the file's lines are added to them
};

struct AddLinesOptions {
  // How many problems the message lists before "(y N problemas más)".
  int messageLimit = 25;
  // Rows of a table from which a progress window shows (a file shows one
  // from a size of its own).
  int progressFrom = 500;
  // A missing declaration is created with the lines, in the same
  // transaction: the RUT of the stored company of its BPS, and under
  // contract "Por Contrato" and the contracting company's RUT.
  bool create = false;
  ExistingLines existing = ExistingLines::Refuse;
  // Check every row (and the declaration, and what its workers lack) and
  // store nothing; the outcome is Checked when all is good.
  bool store = true;
  // Find the lines whose worker lacks data for the file (gaps) and, after
  // storing, warn of them. Off where the generation that follows tells
  // them anyway (the month's run): each line's link is then not read.
  bool findGaps = true;
};

// Adds the rows of `table` (a payroll file as read: its header and its rows
// with their line numbers; with the separator ';' an amount may also use ','
// as its decimal point) to the declaration (bps, bpssub, month). Each
// row is taken as the line form takes a line: TOTALIMPONIBLE and
// APORTACION computed (never read), meal tickets of a month before January
// 2014 made 0, the three contribution-type rules, the values the file can
// carry, the codes of the line form's options, the worker, category and
// cause looked up. Every problem is listed in one message (caption
// "ATENCION") before anything is stored. Then one transaction (waiting its turn
// behind other writers, data/WriterTurn.h) creates the header when asked, removes the lines it held when
// asked, adds every line and stores the header's count and totals over all
// the declaration's lines, each amount rounded to cents. After storing, the
// lines whose worker the generation would find lacking data are told in one
// warning, each with what its worker lacks.
AddLinesResult addLines(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                        const CsvTable& table, const AddLinesOptions& options = {});

// The same from a CSV file (separator ';' or ',', UTF-8 or Windows-1252,
// quoted fields as spreadsheets write them), read one record at a time: the
// memory taken stays bounded whatever the file, and a file of more records
// than the declaration may still take is refused before any row is checked.
AddLinesResult addLinesFromFile(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                                const QString& path, const AddLinesOptions& options = {});

// The warning of the lines whose worker lacks data for the file: a line
// each ("Línea 7: Faltan datos en el trabajador con documento Nro: N
// (falta: teléfono)"), at most twenty, then how many more.
QString missingDataWarning(const std::vector<LineGap>& gaps);

// A declaration as the import of a payroll file finds it before asking
// what to do: whether it is stored and how many lines it holds. `read`
// fails when it could not be read (the user told).
struct DeclarationState {
  bool stored = false;
  int64_t lines = 0;
  Status read;
};
DeclarationState declarationState(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month);

}  // namespace vt::exchange
