#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "export/ExportColumns.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt {

// One field of a list row as the list holds it: a text (trailing blanks
// removed), or a number: codes, counts and amounts as their value, dates and
// months as their day number (0: none).
using ExportValue = std::variant<QString, double>;

// One row of a list: its fields in the order the list holds them (the
// column selection of its ExportListDef numbers them from 1).
using ExportRow = std::vector<ExportValue>;

// The value of field `field` of a record of `label`, for filling rows.
ExportValue exportField(const LabelDef& label, int field, const char* record);

// A row of the declarations list as the list holds it: DEC:MES, DEC:BPS,
// DEC:RUT, EMP:NOMBRE, DEC:CONTRATISTA, the contract mark's icon number
// (1 when under contract, else 0), DEC:BPSSUB, DEC:RUTSUB, EMP:BPS, EMP:RUT.
// `company` is the declaration's company (blank when it is missing).
ExportRow declarationsRow(const Declaracion& declaration, const Empresa& company);

// A row of the lines list of FichaDeclaracion: its fourteen shown fields
// in column order, the surname from the line's worker (blank when missing).
ExportRow declarationLinesRow(const DeclaraTra& line, const Trabajadores& worker);

// Reads a list's rows for readAllRows: every record of `cursor` in its
// order, from the first at or after the key values of `from` (from the
// start when null), for as long as `inRange` holds (null: to the end),
// each turned into a row by `toRow` and appended to `rows`; `progress` gets
// the count every 256 rows. Keyset reads in batches, so the cost per record
// stays the same whatever the file's size. Returns the cursor's status; the
// rows read before a failure stay in `rows`.
Status readCursorRows(Cursor& cursor, const char* from,
                      const std::function<bool(const Row&)>& inRange,
                      const std::function<ExportRow(const Row&)>& toRow,
                      std::vector<ExportRow>& rows,
                      const std::function<void(int64_t rowsRead)>& progress);

// What a list that can be exported hands to the export. The list machinery
// implements it for each exporting list.
class ExportSource {
 public:
  virtual ~ExportSource() = default;

  // The list's fixed description: one of ExportColumns.h.
  virtual const ExportListDef& exportDef() const = 0;

  // The title of the window that holds the list, as shown now.
  virtual QString windowTitle() const = 0;

  // The widths of the list control's columns in column order, in dialog
  // units, as the user left them.
  virtual std::vector<int> columnWidths() const = 0;

  // Reads every row of the list, from the beginning of its current sort
  // order and range, into `rows` (appended), calling `progress` with the
  // number of rows read so far every few hundred rows, so that the progress
  // window stays drawn. Returns true when the list held only a page of rows
  // and is now switched to holding all of them; backToPage() undoes that.
  virtual bool readAllRows(std::vector<ExportRow>& rows,
                           const std::function<void(int64_t rowsRead)>& progress) = 0;

  // Switches the list back to holding a page of rows; it may keep the rows
  // it has until its next refill. Called only after readAllRows returned true.
  virtual void backToPage() = 0;
};

// The group EVO of a window that holds an exporting list: cleared when the
// window opens, kept for the window's life, and passed to the export
// component by reference, so that what the component leaves in it (the last
// file name, a page number) comes back at the next export of that window.
struct ExportMemory {
  QString PROCEDURE;     // 100 characters: procedure name + export number
  QString APP;           // 100 characters: "VT"
  int32_t NROPAGE = 0;   // never set by the program
  QString FILENAMENUBE;  // 200 characters: never set by the program

  void clear() { *this = ExportMemory(); }
};

}  // namespace vt
