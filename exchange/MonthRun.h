#pragma once

// An office's month in one step: every declaration of a month from its
// payroll files. In a folder, a file BPS.csv holds the lines of that
// company's declaration and BPS-BPSSUB.csv those of its declaration under
// contract for the contracting company BPSSUB. Each file is taken on its
// own, in the order of the names: its lines replace those of its
// declaration (created when missing), then the declaration's file is
// generated with its checks. The run ends with one row per declaration.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/Desk.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt::exchange {

struct MonthRequest {
  int32_t month = 0;  // the first day of the month
  QString folder;     // the payroll files
  // Every file checked, the table shown, nothing stored or generated.
  bool check = false;
};

// One declaration of the month and what became of it.
struct MonthRow {
  enum class Outcome {
    Generated,            // "Generado": stored and its file written
    GeneratedWithErrors,  // "Generado con Errores": stored, its file left empty
    NotStored,            // "No guardado": the file's problems; nothing changed
    NotGenerated,         // "No generado": stored, but no file could be written
    Checked,              // "Correcto" (checking): would be generated
    CheckedWithErrors,    // "Con Errores" (checking): would be generated empty
    Cancelled,            // "Cancelado": the user stopped the run here; nothing changed
  };
  QString file;    // the payroll file's name
  QString bps;     // the declaring company
  QString bpssub;  // the contracting company; empty when not under contract
  QString name;    // the declaring company's name
  int64_t lines = 0;
  double taxable = 0;       // the declaration's taxable total (the header's)
  double contribution = 0;  // and its contribution total
  Outcome outcome = Outcome::NotStored;
  // Generated: the file's name; otherwise why ("faltan datos de 3
  // trabajadores", "Línea 7: ... (y 2 problemas más)").
  QString detail;
  QStringList messages;  // every message of its steps, in order
  // False when its file was generated but could not be noted in the
  // register of generated files (the detail says so).
  bool recorded = true;
};

// A company of the previous month without a payroll file now ("sin
// planilla"), or a file of the folder that names no stored company
// ("ignorado").
struct MonthNote {
  QString file;    // the file ("ignorado"); empty for "sin planilla"
  QString bps;     // the declaration of the month before ("sin planilla")
  QString bpssub;
  QString name;
  QString detail;  // why a file is ignored
};

struct MonthResult {
  int32_t month = 0;
  bool check = false;
  std::vector<MonthRow> rows;
  std::vector<MonthNote> withoutFile;  // "sin planilla"
  std::vector<MonthNote> ignored;      // "ignorado"
  // The folder or the companies could not be read; nothing was done.
  QString problem;
  bool cancelled = false;
  // Every declaration generated without errors (checked without errors
  // when checking), each noted in the register of generated files, and at
  // least one.
  bool allGenerated() const;
  int count(MonthRow::Outcome o) const;
  // The sums of the rows' lines and totals.
  int64_t lines() const;
  double taxable() const;
  double contribution() const;
};

// Runs the month `request` names on the data set of `ws`. Every message of
// a declaration's steps is kept in its row, none shown; `progress` (when
// given) tells which declaration is being done and may stop the run
// between declarations or inside one, which then changes nothing of that
// declaration. Two declarations whose files would have the same name (a
// company's own and one under contract, BPS-MMYYYY.txt both) are not
// generated over each other: the second is stored but not generated.
MonthResult runMonth(Workspace& ws, const MonthRequest& request, Progress* progress = nullptr);

// The outcome as the table shows it: "Generado", "Generado con Errores",
// "No guardado", "No generado", "Correcto", "Con Errores", "Cancelado".
QString monthOutcomeText(MonthRow::Outcome o);

// The table as CSV (separator ';', UTF-8 with its mark, as spreadsheets
// read it): a row per declaration, one of totals, then the notes. Written
// whole or not at all.
Status writeMonthReport(const MonthResult& result, const QString& path);

}  // namespace vt::exchange
