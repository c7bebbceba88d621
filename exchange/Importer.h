#pragma once

#include <QString>

#include "core/Desk.h"
#include "data/Status.h"
#include "exchange/Verifier.h"
#include "data/Workspace.h"

namespace vt::exchange {

struct ImportResult {
  enum class Outcome {
    Completed,      // "Importacion Completada": everything stored
    ChecksFailed,   // the first pass failed a check; nothing stored
    AlreadyStored,  // the declaration is already stored; nothing stored
    Cancelled,      // the user cancelled, or the locks could not be had
    FileChanged,    // the file changed after its checks; nothing stored
    Failed,         // a file error; everything rolled back
  };
  Outcome outcome = Outcome::Failed;
  Verification verification;  // what the first pass found
  Status status;
  bool ok() const { return outcome == Outcome::Completed; }
};

// "Importar": reads the declaration file at `path`, makes the checks of the
// first pass (showing each failure), and only when all pass stores the
// companies, workers with their addresses, links, header and lines the file
// carries, in one transaction over Empresa, Trabajadores, Declaracion,
// DeclaraTra and TrabEmpre with a lock wait of 1 second, then shows
// "Importacion Completada". Adds meeting a stored unique key are skipped.
// A declaration already stored under the file's BPS, contracting BPS and
// month is refused with a message before anything is written. Any failure
// rolls every file back, also when the process dies on the way. The file
// is read twice (checks, then storing); when the bytes of the second read
// are not those that were checked, nothing is stored.
//
// `progress`, when given, hears the lines read in each pass and may cancel.
ImportResult importFile(Workspace& ws, const QString& path, Progress* progress = nullptr);

}  // namespace vt::exchange
