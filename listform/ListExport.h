#pragma once

#include <functional>
#include <memory>

#include "listform/RowJoin.h"

#include "export/ExportSource.h"

namespace vt {

class ExportSource;
class ListWindow;

// The hand-over of an exporting list to the export: the list's description
// (by the list's name), its title, its column widths in dialog units and
// every row of its current order, read through a cursor of its own (the
// list keeps showing its page). Null for a list that does not export, or
// when the program is built without the export.
std::unique_ptr<ExportSource> exportSourceFor(ListWindow& list);

// Makes the list of that name exportable with `def`; `row` turns a record
// of the list into its row (default: the fields of the list's columns in
// column order, computed columns as shown). The companies and workers lists
// are registered already.
void registerListExport(const char* listName, const ExportListDef& def,
                        std::function<ExportRow(Workspace&, const Row&)> row = {});

// As registerListExport, for a list with joins: `row` gets the record and
// the records the list's joins read for it (through the export's own
// cursors, as the list reads them for its rows).
using JoinedExportRow = std::function<ExportRow(const Row&, const JoinedRecords&)>;
void registerJoinedListExport(const char* listName, const ExportListDef& def, JoinedExportRow row);

// Runs the export of the list through the program's export component; the
// list window keeps what the component remembers between its exports.
// False when the list cannot be exported.
bool runListExport(ListWindow& list);

}  // namespace vt
