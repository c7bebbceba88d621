#pragma once

// An office's history in one step: the import of many declaration files,
// each on its own as "Importar" does one, ending with one table.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/Desk.h"
#include "data/Workspace.h"

namespace vt::exchange {

// One file of the run and what became of it.
struct ImportRow {
  enum class Outcome {
    Stored,         // "Importado": every check passed and everything is stored
    Refused,        // a check failed (or the reader refused a line); nothing stored
    AlreadyStored,  // its declaration was stored already; nothing stored
    Failed,         // a lock, a read or a write failed; nothing stored
    Cancelled,      // the user stopped the run on this file; nothing stored
  };
  QString path;
  QString declaration;  // "2143256 05/2014", under contract "2143256 (contrata 555) 05/2014"
  int64_t lines = 0;    // the file's Tipo4 lines
  Outcome outcome = Outcome::Failed;
  // Refused: the first check's message and how many more failed; Failed:
  // the message that says why. Empty otherwise.
  QString detail;
  QStringList messages;  // every message of the file's import, in order
};

struct ImportFilesResult {
  std::vector<ImportRow> rows;
  // A path that is neither a readable file nor a folder, or a folder
  // without declaration files: nothing was imported then.
  QString problem;
  bool cancelled = false;
  int count(ImportRow::Outcome o) const;
};

// The declaration files of `paths`: a file as given, a folder by every
// file of it named *.txt (any letter case), ordered oldest month first
// (the month of each file's Tipo2 line; a file whose month cannot be read
// comes last, to be refused by its checks), by name within one month. A
// path that does not exist, or a folder that holds no *.txt file, is said
// in `problem` and nothing is listed.
QStringList declarationFilesOf(const QStringList& paths, QString& problem);

// Imports one file as importFile does, its messages kept in the row; with
// `show` they are also shown through the workspace's desk as they come
// (the import of one file as it always was). `progress` as importFile's.
ImportRow importOneFile(Workspace& ws, const QString& path, Progress* progress, bool show);

// Imports every file of declarationFilesOf(paths) in that order, each as
// importFile does it (its checks, then one transaction), one file's refusal
// never stopping the next. The messages of each file are kept in its row,
// not shown; `progress` (when given) tells which file is being read and
// may cancel the run between files or inside one, which then stores
// nothing of that file.
ImportFilesResult importFiles(Workspace& ws, const QStringList& paths, Progress* progress = nullptr);

// The outcome as the table shows it: "Importado", "Rechazado: ... (y 2
// más)", "Ya estaba guardada", "No importado: ...", "Cancelado".
QString importOutcomeText(const ImportRow& row);

}  // namespace vt::exchange
