/*
 * Loads companies in two halves. The reading half checks the rows one by one, notes each problem
 * it finds and gathers the good records in memory; the storing half runs only when the whole pass
 * ended with no problem. It then opens one transaction and adds or updates the records in file
 * order, so a failure or a cancel on the way leaves the store as it was. The summary turns the
 * outcome and counts into the user's line.
 */
#include "exchange/LoadCompanies.h"

#include <cstring>
#include <map>
#include <string>

#include "exchange/DeclarationWriter.h"
#include "exchange/LoadStore.h"

namespace vt::exchange {

namespace {

constexpr Label E = Label::Empresa;

const std::vector<CsvColumn>& companyColumns() {
  static const std::vector<CsvColumn> c = {
      {"BPS", ColumnUse::Required, E},         {"RUT", ColumnUse::Required, E},
      {"NOMBRE", ColumnUse::Required, E},      {"DIRECCION", ColumnUse::Optional, E},
      {"DEPARTAMENTO", ColumnUse::Optional, E}, {"TELEFONO", ColumnUse::Optional, E},
      {"PERSONACONTACTO", ColumnUse::Optional, E}, {"EMAIL", ColumnUse::Optional, E},
      {"PIN", ColumnUse::Optional, E},
  };
  return c;
}

// A BPS the generation could not name a file after: it would refuse every
// declaration of the company.
bool namesAFile(const Text<14>& bps) {
  // Only the BPS is filled in, so the answer depends on it and not on a month or other header
  // field.
  Declaracion d;
  d.BPS = bps;
  return !declarationFileName(d).isEmpty();
}

}  // namespace

LoadCompaniesResult loadCompanies(Workspace& ws, const QString& path) {
  LoadCompaniesResult r;
  CsvColumns columns(companyColumns(), QStringLiteral("un campo de la empresa"));
  std::vector<Empresa> rows;
  std::map<std::string, int> seen;  // the company's key as the store compares it, the line

  CsvPassOptions options;
  options.maxRows = kMaxCompanyRows;
  options.tooMany = QStringLiteral("un archivo tiene a lo sumo %1 empresas").arg(kMaxCompanyRows);
  options.title = QStringLiteral("Importar Empresas");
  // A row with a problem still returns the good status of its reading, so the pass goes on and
  // later rows are checked too. Only a failing status is handed back as an error.
  CsvPass pass = readCsvRows(ws, path, columns, r.problems, options, [&](const CsvRow& row, QChar sep) {
    Empresa e;
    bool good = false;
    // The label is ignored because the column table gives each column to Empresa: one record takes
    // the whole row.
    const Status s =
        columns.readRow(row, sep, [&](Label) { return reinterpret_cast<char*>(&e); }, r.problems, &good);
    if (!s || !good) return s;
    if (!namesAFile(e.BPS)) {
      r.problems.add(row.line, QStringLiteral("BPS: %1 no sirve como nombre del archivo de sus declaraciones")
                                   .arg(quoteCell(e.BPS.toQString())));
      return s;
    }
    const auto [at, fresh] = seen.emplace(storedKey(E, Empresa::CLAVEBPSRUT, reinterpret_cast<const char*>(&e)), row.line);
    if (!fresh) {
      r.problems.add(row.line, QStringLiteral("la empresa %1 %2 ya está en la línea %3")
                                   .arg(e.BPS.toQString(), e.RUT.toQString())
                                   .arg(at->second));
      return s;
    }
    rows.push_back(e);
    return s;
  });
  if (!finishedReading(pass, r)) return r;

  LoadStore store(ws, {E}, pass.progress.get(), QStringLiteral("Guardando las empresas"));
  if (!store.begin(r)) return r;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!store.step(i, rows.size(), r)) return r;
    // Used for a company already stored: without a TELEFONO column, its stored telephone stays. A
    // new company is added from the whole record instead.
    const auto take = [&](const char* from, char* to) { columns.copyPresent(E, from, to); };
    if (!store.upsert(E, Empresa::CLAVEBPSRUT, reinterpret_cast<const char*>(&rows[i]), take, r.companies, r))
      return r;
  }
  // The result needs no test here, since commit writes the outcome and the reason into `r` either
  // way.
  store.commit(r);
  return r;
}

QString companiesSummary(const LoadCompaniesResult& r) {
  const LoadCounts& c = r.companies;
  switch (r.outcome) {
    case LoadResult::Outcome::Stored:
      if (c.added == 0 && c.changed == 0)
        return QStringLiteral("No cambió nada: %1 ya estaban guardadas así")
            .arg(c.unchanged == 1 ? QStringLiteral("la empresa del archivo")
                                  : QStringLiteral("las %1 empresas del archivo").arg(c.unchanged));
      return QStringLiteral("Empresas: %1 agregadas, %2 cambiadas, %3 sin cambios")
          .arg(c.added)
          .arg(c.changed)
          .arg(c.unchanged);
    case LoadResult::Outcome::BadRows:
      return QStringLiteral("No se guardó ninguna empresa: %1 %2 en el archivo")
          .arg(r.problems.count())
          .arg(r.problems.count() == 1 ? QStringLiteral("problema") : QStringLiteral("problemas"));
    case LoadResult::Outcome::Cancelled: return QStringLiteral("Cancelado: no se guardó ninguna empresa");
    // Unreadable and Failed come here, the two outcomes that carry a reason.
    default: return QStringLiteral("No se guardó ninguna empresa: %1").arg(r.reason);
  }
}

}  // namespace vt::exchange
