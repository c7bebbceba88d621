#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "data/CsvColumns.h"
#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

class Workspace;

// The code files the office loads from a spreadsheet: Paises, Categorias
// and CausalBaja, each a code and a name.
bool isCodeLabel(Label l);

struct LoadCodesResult {
  // Not ok when the file could not be read or the store refused; the text
  // says why, in Spanish. Ok with problems means that nothing was stored
  // because of them.
  Status status;
  // Every problem of the file, each with its line ("Línea N: ..."), or of
  // the replacement (a code in use missing from the file).
  CsvProblems problems;
  int added = 0;
  int updated = 0;
  int removed = 0;  // --replace: the records there were before
  bool stored() const { return status.ok() && problems.empty(); }
};

// How many codes a file can hold: one of each, from 1 to 65535.
constexpr int kMaxCodes = 65535;

// Loads a CSV file (see CsvReader) into a code file: a header of the two
// columns "code" and "name" (in any case and order), then per row a code
// that is a whole number from 1 to 65535 (0 stands for "no code" in every
// file that refers to one, so it is not loadable), a name that is not
// blank, holds no line break or other control character, can be written
// in Windows-1252 and fits its field once surrounding blanks are dropped,
// and no code given twice. Empty trailing fields (a spreadsheet's empty
// columns) and rows of empty fields only (its empty rows) are ignored; a
// file with no code at all is refused. Every row is checked
// first, and only when all of them pass are they stored, in one bulk
// transaction (lock wait 1 second): a code already in the file gets the new
// name, a new one is added. With `replace` the file is emptied first, in the
// same transaction; a code that a worker (Paises) or a declaration line
// (Categorias, CausalBaja) uses must then be in the new file, since the
// delete of a code in use is restricted; otherwise nothing is stored. A
// failure stores nothing.
LoadCodesResult loadCodes(Workspace& ws, Label l, const QString& path, bool replace);

}  // namespace vt
