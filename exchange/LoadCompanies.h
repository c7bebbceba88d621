#pragma once

// Companies from a file: the rows of a CSV file whose header names
// Empresa's fields are checked as the company form and the generation
// check them, and stored in one transaction.

#include <QString>
#include <QStringList>

#include "data/Workspace.h"
#include "exchange/LoadResult.h"

namespace vt::exchange {

struct LoadCompaniesResult : LoadResult {
  LoadCounts companies;
};

// The most companies a file may hold.
constexpr int kMaxCompanyRows = 20000;

// Loads the companies of a CSV file (see CsvReader): the columns are
// Empresa's fields by name, in any order and letter case: BPS, RUT and
// NOMBRE required; DIRECCION, DEPARTAMENTO, TELEFONO, PERSONACONTACTO,
// EMAIL and PIN optional; any other column is refused. Each value is
// checked as the company form takes it (its width, Windows-1252, one
// line), a BPS that cannot name a declaration's file is refused as the
// generation refuses it, and a company (BPS, RUT) may stand on one row
// only. Every problem is listed before anything is stored. Then one
// transaction (lock wait 1 second): a company not stored is added; a stored
// one takes the values of the columns the file has and keeps the others
// (and its BPS and RUT as stored). Nothing is shown but the progress on
// a large file: the caller shows the outcome.
LoadCompaniesResult loadCompanies(Workspace& ws, const QString& path);

// The outcome as the user reads it, in one line: the counts, or why
// nothing was stored (the problems themselves are in `r.problems`).
QString companiesSummary(const LoadCompaniesResult& r);

}  // namespace vt::exchange
