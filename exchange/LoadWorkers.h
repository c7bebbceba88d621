#pragma once

// Workers and their links to companies from a file: the rows of a CSV
// file whose header names Trabajadores' fields, and the link's BPS, RUT and
// INGRESO, are checked as the worker and link forms check them, and stored
// in one transaction.

#include <QString>

#include "data/Workspace.h"
#include "exchange/LoadResult.h"

namespace vt::exchange {

struct LoadWorkersResult : LoadResult {
  LoadCounts workers;
  LoadCounts links;
};

// The most rows a file of workers may hold.
constexpr int kMaxWorkerRows = 100000;

// Loads the workers of a CSV file (see CsvReader). Columns by Trabajadores'
// field names, in any order and letter case: PAIS, TIPO, DOCUMENTO,
// APELLIDO1 and NOMBRE1 required; APELLIDO2, NOMBRE2, FECHANAC, SEXO,
// NACIONALIDAD, DOMICILIO, DEPARTAMENTO and TELEFONO optional; and the
// link's BPS, RUT and INGRESO (the hire date); any other column is refused.
// Each value is checked as the worker and link forms check it: TIPO "DO"
// or "PA", SEXO 1 or 2, NACIONALIDAD 1 to 3, PAIS 0 or a stored country,
// DEPARTAMENTO one of the form's departments (in any letter case, stored
// as the form stores it), the widths the forms take, Windows-1252; dates
// dd/mm/yyyy or yyyy-mm-dd. A row with a BPS links the worker to that
// stored company; the RUT is needed only when two stored companies share
// the BPS. A worker in several companies stands on several rows, which
// must agree on the worker's values; a worker is linked to a BPS once.
// Every problem is listed before anything is stored. Then one transaction
// (lock wait 1 second): new workers and links are added; stored ones take
// the file's values for its columns and keep their others. Nothing is
// shown but the progress on a large file: the caller shows the outcome.
LoadWorkersResult loadWorkers(Workspace& ws, const QString& path);

// The outcome as the user reads it, in one line (the problems themselves
// are in `r.problems`).
QString workersSummary(const LoadWorkersResult& r);

}  // namespace vt::exchange
