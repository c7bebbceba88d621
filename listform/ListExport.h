#pragma once

#include <memory>

#include "listform/RowJoin.h"

#include "export/ExportSource.h"

namespace vt {

class ExportSource;
class ListWindow;

// The hand-over of an exporting list to the export: the list's description
// (its declaration's `exports`), its title, its column widths in dialog
// units and every row of its current order, read through a cursor of its
// own (the list keeps showing its page). Null for a list that does not
// export.
std::unique_ptr<ExportSource> exportSourceFor(ListWindow& list);

// Runs the export of the list through the program's export component; the
// list window keeps what the component remembers between its exports.
// False when the list cannot be exported.
bool runListExport(ListWindow& list);

}  // namespace vt
