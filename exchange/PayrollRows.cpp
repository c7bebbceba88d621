#include "exchange/PayrollRows.h"

#include <cstring>

#include "core/Picture.h"
#include "data/Contribution.h"
#include "data/DeclarationLines.h"
#include "data/FileLimits.h"
#include "data/LineFields.h"
#include "data/RecordStore.h"

namespace vt::exchange {
namespace {

// The columns by the line's field names: the worker's key may be given
// blank (then "Debe Indicar el Trabajador"), every other required one needs
// a value; the computed totals may stand but are never read.
const std::vector<CsvColumn>& payrollColumns() {
  static const std::vector<CsvColumn> c = [] {
    std::vector<CsvColumn> out;
    const auto add = [&](const char* name, ColumnUse use) { out.push_back({name, use, Label::DeclaraTra}); };
    for (const char* n : {"PAIS", "TIPO", "DOCUMENTO", "DECLARA", "CONCEPTO", "TIPOREMUNERACION", "TIPOAPORTA",
                          "JORNALES", "HABERES", "OTROSHABERES", "TIPOAPORTACION"})
      add(n, std::string_view(n) == "TIPO" || std::string_view(n) == "DOCUMENTO" ? ColumnUse::RequiredColumn
                                                                                 : ColumnUse::Required);
    for (const char* n : {"TOTALTICKETS", "CODCAT", "FECHABAJA", "CODBAJA", "DESDEDISSE", "HASTADISSE", "DESDEBSE",
                          "HASTABSE", "DESDESEGURO", "HASTASEGURO", "DESDESUSPENSION", "HASTASUSPENSION"})
      add(n, ColumnUse::Optional);
    for (const char* n : {"TOTALIMPONIBLE", "APORTACION"}) add(n, ColumnUse::Ignored);
    return out;
  }();
  return c;
}

QStringList columnsOf(bool required) {
  QStringList out;
  for (const CsvColumn& c : payrollColumns())
    if ((c.use == ColumnUse::Optional) != required && c.use != ColumnUse::Ignored) out << QLatin1String(c.name);
  return out;
}

QString numberText(double v) { return QString::fromStdString(shortestDecimal(v)); }

// Looks a record up by the whole of `key`: ok when found (into `found`),
// err::NotFound when not, any other status when the read failed.
Status find(Workspace& ws, Label l, KeyNo key, const char* record, Row& found) {
  if (Status s = ws.open(l); !s) return s;
  const int n = int(labelDef(l).key(key).components.size());
  return ws.store().find(labelDef(l).file, key, n, record, found);
}

}  // namespace

const QStringList& requiredPayrollColumns() {
  static const QStringList c = columnsOf(true);
  return c;
}

const QStringList& optionalPayrollColumns() {
  static const QStringList c = columnsOf(false);
  return c;
}

PayrollRows::PayrollRows(Workspace& ws, const Declaracion& key, CsvProblems& problems, bool findGaps)
    : m_ws(ws),
      m_key(key),
      m_problems(problems),
      m_columns(payrollColumns(), QStringLiteral("un campo de la línea")),
      m_findGaps(findGaps) {
  m_columns.lookUpCodesIn(&ws);
}

Status PayrollRows::row(const CsvRow& row, QChar separator) {
  DeclaraTra t;
  t.BPS = m_key.BPS;
  t.BPSSUB = m_key.BPSSUB;
  t.MES = m_key.MES;
  bool good = false;
  const Status read = m_columns.readRow(row, separator, [&](Label) { return reinterpret_cast<char*>(&t); },
                                        m_problems, &good);
  if (!read) {
    m_failed = m_columns.failedCodeFile();
    return read;
  }
  if (!good) return {};  // the checks below need every value
  const LabelDef& def = labelDef(Label::DeclaraTra);
  for (const LineOptionField& f : lineOptionFields()) {
    const int64_t v = fieldInt(reinterpret_cast<const char*>(&t), def.field(def.fieldIndex(f.field)));
    if (!lineOptionAllowed(f.field, v)) {
      m_problems.add(row.line, QStringLiteral("%1: %2 no es un valor admitido").arg(QLatin1String(f.field)).arg(v));
      good = false;
    }
  }
  if (!good) return {};
  if (t.DOCUMENTO.isEmpty()) {
    m_problems.add(row.line, QStringLiteral("Debe Indicar el Trabajador"));
    return {};
  }

  const size_t problemsBefore = size_t(m_problems.count());
  Trabajadores w = workerKeyOf(t);
  Row worker;
  const Status foundWorker =
      find(m_ws, Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO, reinterpret_cast<const char*>(&w), worker);
  if (!foundWorker && foundWorker.code != err::NotFound) {
    m_failed = Label::Trabajadores;
    return foundWorker;
  }
  if (!foundWorker) {
    m_problems.add(row.line, QStringLiteral("no existe el trabajador %1 %2 %3")
                                 .arg(t.PAIS)
                                 .arg(t.TIPO.toQString(), t.DOCUMENTO.toQString()));
  } else {
    // The line takes the worker's key as the worker holds it ("do" is "DO").
    std::memcpy(static_cast<void*>(&w), worker.record.data(), std::min(sizeof w, worker.record.size()));
    t.TIPO = w.TIPO;
    t.DOCUMENTO = w.DOCUMENTO;
  }
  if (const QString rule = contributionTypeProblem(t); !rule.isEmpty()) m_problems.add(row.line, rule);

  ContributionShares shares;
  computeContribution(t, shares);
  for (const char* computed : {"TOTALIMPONIBLE", "APORTACION"}) {
    const double v = computed[0] == 'T' ? t.TOTALIMPONIBLE : t.APORTACION;
    if (!withinFileLimit(Label::DeclaraTra, computed, v))
      m_problems.add(row.line, QStringLiteral("%1: %2 está fuera de lo que el archivo admite")
                                   .arg(QString::fromLatin1(computed), numberText(roundCents(v))));
  }
  if (size_t(m_problems.count()) != problemsBefore) return {};
  if (!m_findGaps) {
    m_lines.push_back(t);
    return {};
  }

  // What the generation will look for: the worker's data and its link to
  // the declaring company.
  TrabEmpre link;
  link.PAIS = t.PAIS;
  link.TIPO = t.TIPO;
  link.DOCUMENTO = t.DOCUMENTO;
  link.BPS = t.BPS;
  Row linked;
  const Status foundLink =
      find(m_ws, Label::TrabEmpre, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, reinterpret_cast<const char*>(&link), linked);
  if (!foundLink && foundLink.code != err::NotFound) {
    m_failed = Label::TrabEmpre;
    return foundLink;
  }
  if (const WorkerGaps gaps = workerGaps(&w, foundLink.ok()); gaps.missing())
    m_gaps.push_back({row.line, MissingWorker{t.PAIS, t.TIPO, t.DOCUMENTO, gaps}});
  m_lines.push_back(t);
  return {};
}

}  // namespace vt::exchange
