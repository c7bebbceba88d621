#pragma once

// The rows of a CSV file checked against the fields they fill: the columns
// a loader takes are declared as data (by field name, required or
// optional), and every cell is read and checked by what its field is: its
// type and width, the Windows-1252 text it must fit, the limits of the
// declaration file, the choices the form offers, the code file it must be
// found in. One scheme for every loader, so that a value is refused alike
// wherever it comes in.

#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/Desk.h"
#include "data/FileLimits.h"
#include "data/CsvFile.h"
#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

class Workspace;
struct FieldChoices;
struct Relation;

// A cell quoted in a message: between double quotes, at most kQuotedChars
// characters and then "…", line breaks and other control characters shown
// as spaces, so that a message about any cell stays one short line.
constexpr int kQuotedChars = 40;
QString quoteCell(const QString& cell);

// The problems found in a file, each with its line (the header is line 1):
// the first `keep` texts are kept, the others only counted, so that a file
// of a million bad rows costs no more than a thousand.
class CsvProblems {
 public:
  explicit CsvProblems(int keep = 1000) : m_keep(keep) {}
  // "Línea N: text"; a line of 0 stands for the whole file (no prefix).
  void add(int line, const QString& text);
  int count() const { return m_count; }
  bool empty() const { return m_count == 0; }
  // The kept texts, in the order they were found.
  const QStringList& texts() const { return m_texts; }
  // The first `shown` of them and, when there were more, "(y N problemas
  // más)" as the last line.
  QStringList listed(int shown = INT_MAX) const;

 private:
  int m_keep;
  int m_count = 0;
  QStringList m_texts;
};

enum class ColumnUse {
  Required,        // the column must stand in the file, and each row hold a value
  RequiredColumn,  // the column must stand; a cell may be empty
  Optional,        // may stand; an empty cell is blank, 0 or no date
  Ignored,         // may stand and is read by no field (a computed value)
};

// A column a loader takes: its name in the header (the field's name without
// prefix, in any letter case), the record it fills and the field, when the
// field is not named as the column.
struct CsvColumn {
  const char* name;
  ColumnUse use;
  Label label;
  const char* field = nullptr;
  // Narrower values than the field takes (a code from 1, not 0).
  std::optional<FileLimit> range = std::nullopt;
};

// The columns of one file: its header read against the declared columns,
// then its rows read into records.
class CsvColumns {
 public:
  // `what` says what a column names, for an unknown one ("un campo del
  // trabajador").
  CsvColumns(std::vector<CsvColumn> columns, QString what);

  // Reads the header (the reader's first record, on `line`): each
  // declared name in any letter case, in any order; blank names (a
  // spreadsheet's empty columns) stand for no field. A column declared
  // nowhere, a column twice and a required column missing are problems of
  // the header's line.
  void readHeader(const QStringList& header, int line, CsvProblems& problems);
  // The file has the column (its name as declared).
  bool has(const char* name) const;

  // The code files whose codes the columns refer to (a worker's country),
  // read through `ws` to check each code other than 0. Without a workspace
  // no code is looked up.
  void lookUpCodesIn(Workspace* ws) { m_ws = ws; }

  // Reads the cells of a row into the records of the labels its columns
  // fill (`record(label)` gives each one, cleared or as stored), each cell
  // checked by its field. Every problem goes to `problems` with the row's
  // line; `good` tells whether there was none. The status fails only when
  // a code file could not be read: that is no problem of the row.
  // `faulty`, when given, receives the names of the columns whose cell had
  // a problem (a row's other checks can then still run on the others).
  Status readRow(const CsvRow& row, QChar separator, const std::function<char*(Label)>& record,
                 CsvProblems& problems, bool* good = nullptr, std::vector<const char*>* faulty = nullptr);

  // The code file whose read failed the last readRow.
  Label failedCodeFile() const { return m_failedCodeFile; }

  // Copies onto `to` the fields of `label` whose columns the file has, from
  // `from` (a stored record takes the file's values for those columns and
  // keeps its others).
  void copyPresent(Label label, const char* from, char* to) const;

  // A row with nothing but blanks in its cells (a spreadsheet's empty row).
  static bool blank(const CsvRow& row);

 private:
  // A column of the file, with what its field's checks need, found once.
  struct Bound {
    const CsvColumn* column;
    int field;  // index in the label's fields; -1 when it fills none
    int cell;   // index in the row
    const FieldChoices* choices = nullptr;
    int width = 0;  // what the form takes of a text
    std::optional<FileLimit> limit = std::nullopt;
    const Relation* codeFile = nullptr;  // the code file its codes are in
  };
  // `cut`: the reader kept only the cell's beginning.
  QString readCell(const Bound& b, const QString& cell, bool cut, QChar separator, char* rec, Status& read);

  std::vector<CsvColumn> m_columns;
  QString m_what;
  std::vector<Bound> m_bound;
  int m_width = 0;            // cells of the header
  std::vector<int> m_unnamed;  // cells under a blank name
  Workspace* m_ws = nullptr;
  // Codes found (true) or not (false) in their code file.
  std::map<std::pair<int, int>, bool> m_codes;
  Label m_failedCodeFile = Label::Paises;
};

// How a loader reads its file.
struct CsvPassOptions {
  // Rows the file may hold after its header (0: no limit); past it, the
  // file is refused with `tooMany` as the problem of the first row too many.
  int maxRows = 0;
  QString tooMany;
  // The progress window's title; it shows on a file from `progressFrom`
  // bytes, and its Cancel stops the reading.
  QString title;
  qint64 progressFrom = 256 * 1024;
};

// What reading a file gave: a failed status when the file or a code file
// could not be read (its text says why, in Spanish) or the row handler
// failed; `cancelled` when the user stopped it; the rows handed on; the
// progress window, when one shows, for the loader to go on with.
struct CsvPass {
  Status status;
  // The status is the file's: it could not be read (missing, not CSV, ...).
  bool unreadable = false;
  bool cancelled = false;
  int rows = 0;
  std::unique_ptr<Progress> progress;
  bool ok() const { return status.ok() && !cancelled; }
};

// The reading every loader shares: the file opened and checked (see
// CsvReader), its header read against `columns`, then every row that is
// not blank handed to `row`, in file order, with at most one row in memory.
// A header with problems, a file past its limit and a file without a row
// stop the reading with their problem. Problems go to `problems`; the rows
// are handed on even after a problem, so that every problem of the file is
// found.
CsvPass readCsvRows(Workspace& ws, const QString& path, CsvColumns& columns, CsvProblems& problems,
                    const CsvPassOptions& options, const std::function<Status(const CsvRow& row, QChar separator)>& row);

}  // namespace vt
