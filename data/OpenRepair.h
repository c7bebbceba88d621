#pragma once

#include <QString>

#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// How a file is opened by the open with repair.
enum class OpenMode { Shared, ReadOnly };

// The end of an open with repair. When `halt` is not empty the open failed
// on a serious error and the warning has been shown: the caller ends the
// program (or, where it cannot, its own run) with that text: "Invalid
// File!", "Invalid Key!", "Error Rebuilding Key!", "File Creation Error!"
// or "Disk Error". Library code never ends the process itself.
struct OpenOutcome {
  Status status;
  QString halt;
  bool ok() const { return halt.isEmpty(); }
};

// Opens a label for the report, handling failures with the report's own
// warnings: a locked file is tried once more; a missing one is created when
// `mayCreate` (else warning 4); a file of another structure gives warning 1;
// keys to rebuild ask (warning 2) and are rebuilt on Yes; whatever error
// still stands gives warning 30. Messages go through the workspace.
OpenOutcome openWithRepair(Workspace& ws, Label l, bool mayCreate, OpenMode mode = OpenMode::Shared);

// The engine's error text followed by its code in parentheses, as the
// report's warnings show an error: "File Not Found (2)".
QString repairErrorText(const Status& s);

// Warning 35: a record of `l` could not be read; the report goes back to
// the previous window.
void warnRecordRetrieval(Workspace& ws, Label l, const Status& s);
// Warning 36: the report's view could not be opened; its filter and range
// limits are ignored and the report goes on.
void warnViewOpen(Workspace& ws, const Status& s);

}  // namespace vt
