#pragma once

// What the declaration file can carry: the values a numeric field of a
// record can take so that the file holds it in its positions, derived from
// the file's layout (DeclarationFormat.h), its one source.

#include <optional>

#include "data/Layouts.h"

namespace vt {

struct FileLimit {
  double min;
  double max;
};

// The limit of a field (named without prefix) of a line (DeclaraTra), a
// worker (Trabajadores: PAIS, SEXO, NACIONALIDAD), a link (TrabEmpre: PAIS)
// or a declaration header (Declaracion: CANT); the alias labels share their
// file's limits. Nothing for a field the file does not carry as a number.
std::optional<FileLimit> fileLimit(Label l, const char* field);

// True when `value` is within the limit of the field, or the field has none.
bool withinFileLimit(Label l, const char* field, double value);

}  // namespace vt
