#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "data/CsvFile.h"
#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

class Workspace;

// The code files the office loads from a spreadsheet: Paises, Categorias
// and CausalBaja, each a code and a name.
bool isCodeLabel(Label l);

// One code as it will be stored: the line of the file it came from, the
// code and the name in Windows-1252.
struct CodeRow {
  int line = 0;
  uint16_t code = 0;
  std::string name;
};

// A row that cannot be stored: its line in the file (0 when the problem is
// not one line's) and what is wrong, in Spanish.
struct CodeProblem {
  int line = 0;
  QString text;
};

// Checks a table read from a file against a code file: a header of the two
// columns "code" and "name" (in any case), then per row a code that is a
// whole number from 1 to 65535 (0 stands for "no code" in every file that
// refers to one, so it is not loadable), a name that is not blank, holds no
// line break or other control character, can be written in Windows-1252
// and fits its field once surrounding blanks are dropped, and no code given
// twice. Empty trailing fields (a spreadsheet's empty columns) and rows of
// empty fields only (its empty rows) are ignored.
// Returns every problem, in line order; `rows` gets the good rows.
std::vector<CodeProblem> checkCodes(Label l, const CsvTable& table, std::vector<CodeRow>& rows);

struct LoadCodesResult {
  // Not ok when the file could not be read or the store refused; the text
  // says why, in Spanish. Ok with problems means that nothing was stored
  // because of them.
  Status status;
  std::vector<CodeProblem> problems;
  int added = 0;
  int updated = 0;
  int removed = 0;  // --replace: the records there were before
  bool stored() const { return status.ok() && problems.empty(); }
};

// Loads a CSV file (see readCsv) into a code file: every row is checked
// first, and only when all of them pass are they stored, in one bulk
// transaction (lock wait 1 second): a code already in the file gets the new
// name, a new one is added. With `replace` the file is emptied first, in the
// same transaction; a code that a worker (Paises) or a declaration line
// (Categorias, CausalBaja) uses must then be in the new file, since the
// delete of a code in use is restricted; otherwise nothing is stored. A
// failure stores nothing.
LoadCodesResult loadCodes(Workspace& ws, Label l, const QString& path, bool replace);

}  // namespace vt
