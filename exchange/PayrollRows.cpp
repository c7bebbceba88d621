#include "exchange/PayrollRows.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
  // Built at the first call and then shared; the order here is also the order in which the two
  // public lists give the names.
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
  // With `required` true this takes both Required and RequiredColumn, as neither is Optional; with
  // false, Optional alone. Ignored columns are in neither list.
  for (const CsvColumn& c : payrollColumns())
    if ((c.use == ColumnUse::Optional) != required && c.use != ColumnUse::Ignored) out << QLatin1String(c.name);
  return out;
}

QString numberText(double v) { return QString::fromStdString(shortestDecimal(v)); }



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

// Rows waiting for one look-up of their workers and one of their links.
constexpr size_t kBatch = 1024;

Status PayrollRows::row(const CsvRow& row, QChar separator) {
  Pending p;
  p.line = row.line;
  DeclaraTra& t = p.t;
  t.BPS = m_key.BPS;
  t.BPSSUB = m_key.BPSSUB;
  t.MES = m_key.MES;
  // The row's problems wait with it, so that every problem is told in the
  // file's order.
  CsvProblems mine;
  bool good = false;
  std::vector<const char*> faulty;
  const Status read =
      m_columns.readRow(row, separator, [&](Label) { return reinterpret_cast<char*>(&t); }, mine, &good, &faulty);
  if (!read) {
    m_failed = m_columns.failedCodeFile();
    return read;
  }
  // The checks below look only at fields whose cell was read well, so that
  // a row with several faults tells each of them once.
  const auto readWell = [&](std::initializer_list<std::string_view> fields) {
    return std::none_of(faulty.begin(), faulty.end(), [&](const char* f) {
      return std::find(fields.begin(), fields.end(), std::string_view(f)) != fields.end();
    });
  };
  bool optionsAdmitted = true;
  const LabelDef& def = labelDef(Label::DeclaraTra);
  for (const LineOptionField& f : lineOptionFields()) {
    if (!readWell({f.field})) continue;
    const int64_t v = fieldInt(reinterpret_cast<const char*>(&t), def.field(def.fieldIndex(f.field)));
    if (!lineOptionAllowed(f.field, v)) {
      mine.add(row.line, QStringLiteral("%1: %2 no es un valor admitido").arg(QLatin1String(f.field)).arg(v));
      good = false;
      optionsAdmitted = false;
    }
  }
  const bool keyRead = readWell({"PAIS", "TIPO", "DOCUMENTO"});
  if (keyRead && t.DOCUMENTO.isEmpty()) {
    mine.add(row.line, QStringLiteral("Debe Indicar el Trabajador"));
    good = false;
  }
  p.lookable = keyRead && !t.DOCUMENTO.isEmpty();
  p.rulesReadable = optionsAdmitted && readWell({"DECLARA", "TIPOAPORTA", "TIPOAPORTACION"});
  p.amountsReadable = p.rulesReadable && readWell({"CONCEPTO", "HABERES", "OTROSHABERES", "TOTALTICKETS"});
  p.problems = mine.texts();
  p.good = good;  // the checks that need the worker come with the batch
  m_pending.push_back(std::move(p));
  ++m_rows;
  return m_pending.size() >= kBatch || m_rows == m_mostRows ? flush() : Status{};
}

Status PayrollRows::finish() { return flush(); }

Status PayrollRows::flush() {
  std::vector<Pending> pending;
  pending.swap(m_pending);
  // Every worker of the batch in one look-up.
  std::vector<Trabajadores> wanted;
  std::vector<size_t> of;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (!pending[i].lookable) continue;
    wanted.push_back(workerKeyOf(pending[i].t));
    of.push_back(i);
  }
  std::vector<Row> workers;
  if (Status s = lookUpEach(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO, wanted, workers); !s) {
    m_failed = Label::Trabajadores;
    return s;
  }
  std::vector<Trabajadores> holders(pending.size());
  std::vector<const Row*> found(pending.size(), nullptr);
  for (size_t k = 0; k < of.size(); ++k) found[of[k]] = &workers[k];
  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = pending[i];
    DeclaraTra& t = p.t;
    CsvProblems mine;
    if (!p.lookable) {
      // No worker to look for: the row told why.
    } else if (found[i]->rowid == 0) {
      mine.add(p.line, QStringLiteral("no existe el trabajador %1 %2 %3")
                           .arg(t.PAIS)
                           .arg(t.TIPO.toQString(), t.DOCUMENTO.toQString()));
    } else {
      // The line takes the worker's key as the worker holds it ("do" is "DO").
      Trabajadores& w = holders[i];
      std::memcpy(static_cast<void*>(&w), found[i]->record.data(), std::min(sizeof w, found[i]->record.size()));
      t.TIPO = w.TIPO;
      t.DOCUMENTO = w.DOCUMENTO;
    }
    if (const QString rule = contributionTypeProblem(t); p.rulesReadable && !rule.isEmpty()) mine.add(p.line, rule);
    if (p.amountsReadable) {
      ContributionShares shares;
      computeContribution(t, shares);
      for (const char* computed : {"TOTALIMPONIBLE", "APORTACION"}) {
        const double v = computed[0] == 'T' ? t.TOTALIMPONIBLE : t.APORTACION;
        if (!withinFileLimit(Label::DeclaraTra, computed, v))
          mine.add(p.line, QStringLiteral("%1: %2 está fuera de lo que el archivo admite")
                               .arg(QString::fromLatin1(computed), numberText(roundCents(v))));
      }
    }
    p.problems += mine.texts();
    p.good = p.good && mine.empty();
  }
  // What the generation will look for: the worker's data and its link to
  // the declaring company, for the lines that are good.
  std::vector<TrabEmpre> links;
  of.clear();
  for (size_t i = 0; i < pending.size() && m_findGaps; ++i) {
    if (!pending[i].good) continue;
    const DeclaraTra& t = pending[i].t;
    TrabEmpre link;
    link.PAIS = t.PAIS;
    link.TIPO = t.TIPO;
    link.DOCUMENTO = t.DOCUMENTO;
    link.BPS = t.BPS;
    links.push_back(link);
    of.push_back(i);
  }
  std::vector<Row> linked;
  if (Status s = lookUpEach(Label::TrabEmpre, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, links, linked); !s) {
    m_failed = Label::TrabEmpre;
    return s;
  }
  std::vector<bool> hasLink(pending.size());
  for (size_t k = 0; k < of.size(); ++k) hasLink[of[k]] = linked[k].rowid != 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    const Pending& p = pending[i];
    for (const QString& text : p.problems) m_problems.add(0, text);
    if (!p.good) continue;
    const DeclaraTra& t = p.t;
    if (const WorkerGaps gaps = workerGaps(&holders[i], hasLink[i]); m_findGaps && gaps.missing())
      m_gaps.push_back({p.line, MissingWorker{t.PAIS, t.TIPO, t.DOCUMENTO, gaps}});
    m_lines.push_back(t);
  }
  return {};
}

}  // namespace vt::exchange
