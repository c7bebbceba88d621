#pragma once

// The rows of a payroll file checked and computed as the line form checks
// and computes a line, one at a time, through the loaders' column scheme:
// what each row gives and what its worker lacks for the declaration file.

#include <vector>

#include "data/CsvColumns.h"
#include "data/Layouts.h"
#include "data/RecordStore.h"
#include "data/WorkerGaps.h"
#include "data/Workspace.h"

namespace vt::exchange {

// A line whose worker the generation would find lacking data.
struct LineGap {
  int line = 0;  // in the file; the header is line 1
  MissingWorker worker;
};

class PayrollRows {
 public:
  // Lines for the declaration (bps, bpssub, month); problems go to
  // `problems`. Without `findGaps` what the workers lack is not looked for.
  PayrollRows(Workspace& ws, const Declaracion& key, CsvProblems& problems, bool findGaps = true);

  CsvColumns& columns() { return m_columns; }

  // Checks one row (a record after the header, not blank): the cells by
  // their fields (the values the file can carry, the form's options, the
  // category and cause in their files), the worker (which must exist; the
  // line takes its key as the worker holds it), the three contribution-type
  // rules, the computed taxable total and contribution within what the file
  // carries. A good row's line is kept, with its gaps when its worker lacks
  // data. Fails only when the data could not be read (that is no problem
  // of the row): `failedLabel()` names the file. The workers and links of
  // the rows are looked up a batch of rows at a time, so a row's problems
  // and line may be given by a later call (always in the file's order);
  // finish() gives those of the last rows.
  Status row(const CsvRow& row, QChar separator);
  Status finish();
  // The rows the reader takes at most: when that many have come the batch
  // is looked up at once, so that what the reader tells of a row too many
  // comes after the problems of the rows before it.
  void setMostRows(int rows) { m_mostRows = rows; }

  const std::vector<DeclaraTra>& lines() const { return m_lines; }
  const std::vector<LineGap>& gaps() const { return m_gaps; }
  Label failedLabel() const { return m_failed; }

 private:
  // A row read, waiting for its worker and link: its line, or the
  // problems its cells gave.
  struct Pending {
    int line = 0;
    DeclaraTra t;
    QStringList problems;
    bool good = false;
    // Whether the row's worker can be looked up (its key was read), and
    // which of the checks that follow it can run, though the row may
    // already have problems of its own: each fault of a row is told.
    bool lookable = false;
    bool rulesReadable = false;
    bool amountsReadable = false;
  };
  Status flush();
  // The records of `probes` by the whole of `key`, in one look-up: row id
  // 0 for one not found.
  template <class R>
  Status lookUpEach(Label l, KeyNo key, const std::vector<R>& probes, std::vector<Row>& out) {
    out.clear();
    if (probes.empty()) return {};
    if (Status s = m_ws.open(l); !s) return s;
    std::vector<const char*> records;
    for (const R& r : probes) records.push_back(reinterpret_cast<const char*>(&r));
    return m_ws.store().findEach(labelDef(l).file, key, records, out);
  }

  Workspace& m_ws;
  Declaracion m_key;
  CsvProblems& m_problems;
  CsvColumns m_columns;
  std::vector<DeclaraTra> m_lines;
  std::vector<LineGap> m_gaps;
  std::vector<Pending> m_pending;
  int m_rows = 0;
  int m_mostRows = -1;
  Label m_failed = Label::DeclaraTra;
  bool m_findGaps = true;
};

// The columns a payroll file must and may have.
const QStringList& requiredPayrollColumns();
const QStringList& optionalPayrollColumns();

}  // namespace vt::exchange
