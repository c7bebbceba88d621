#pragma once

#include <QString>

#include "data/WorkerGaps.h"
#include "data/Workspace.h"

namespace vt::exchange {

struct GenerateResult {
  enum class Outcome {
    NotConfirmed,         // the user did not answer Yes; nothing was written
    Generated,            // "Archivo Generado"
    GeneratedWithErrors,  // "Archivo Generado con Errores": the file is empty
    Refused,              // no usable file name, a record that could not be read,
                          // or the file could not be written: the earlier file
                          // of that name is as it was
  };
  Outcome outcome = Outcome::NotConfirmed;
  QString path;  // the file written (empty when refused before naming it)
  // The workers that lack data, each once, in the order of the lines.
  std::vector<MissingWorker> missing;
  // Why the file is empty or not written, in a few words for a table of
  // outcomes ("faltan datos de 3 trabajadores"); empty when generated.
  QString reason;
  // Why the file, generated, could not be noted in the register of
  // generated files (Generados); empty when it was noted or not generated.
  QString unrecorded;
};

struct GenerateOptions {
  bool confirm = true;    // ask "Desea Generar el archivo ... ?" first
  bool openAfter = true;  // open the file with its application at the end
};

// "Generar Archivo": writes the declaration held in the workspace's
// Declaracion record buffer (as the declarations list loads it) into the
// file BPS-MMYYYY.txt of the data folder, with every message of the action
// through the workspace's desk: the confirmation "Desea Generar el archivo
// ... ?" (unless not `confirm`), every worker with missing data in one
// message (a line each, at most twenty, then how many more), the outcome,
// and, when `openAfter`, the opening of the file with its associated application (a
// failure to open it is told with the desktop code's text). An earlier file
// of the same name is replaced only by a whole new one: the file is written
// under a temporary name, read back with the fund's checks, and renamed over
// the name at the end. A file that fails the checks is left empty with the
// checks' messages and how to mend the declaration ("Archivo Generado con
// Errores"); a read or write failure writes nothing and says so. The data
// files are never changed but the register of generated files (Generados),
// which gets a row for every file put under its name, generated whole or
// with errors; a row that cannot be written is told after the outcome
// (`unrecorded`) and the file stays generated. With no declaration in the buffer (an empty
// list) it tells so and writes nothing.
GenerateResult generateDeclaration(Workspace& ws, const GenerateOptions& options);
inline GenerateResult generateDeclaration(Workspace& ws, bool openAfter = true) {
  return generateDeclaration(ws, GenerateOptions{true, openAfter});
}

// The file the stored data would give for the declaration `d` now, as its
// SHA-256, worked out in memory: nothing is written. A file that would stop
// for missing worker data or a value that does not fit counts as the empty
// file generation leaves (`complete` false).
struct CurrentFile {
  Status read;  // a failure to read the data; no digest then
  bool complete = false;
  QString sha256;
};
CurrentFile currentFile(Workspace& ws, const Declaracion& d);

}  // namespace vt::exchange
