#include "exchange/AddLines.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "core/Dates.h"
#include "core/Picture.h"
#include "data/Contribution.h"
#include "data/DeclarationLines.h"
#include "data/FileLimits.h"
#include "data/LineFields.h"
#include "data/OpenRepair.h"
#include "data/RecordStore.h"
#include "exchange/DeclarationCodec.h"

namespace vt::exchange {

namespace {

const QString kAtencion = QStringLiteral("ATENCION");

// A read of the data that failed: it stops the check of the rows, is told
// once as what it is, and nothing is stored.
struct ReadFailure {
  Label label = Label::Empresa;
  Status status;
  bool told = false;  // the open that failed has shown its message already
  bool failed() const { return !status.ok(); }
};

QString problem(int line, const QString& text) { return QStringLiteral("Línea %1: %2").arg(line).arg(text); }

QString numberText(double v) { return QString::fromStdString(shortestDecimal(v)); }

// A whole number, optionally signed.
std::optional<int64_t> parseWhole(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,12}$"));
  if (!re.match(s).hasMatch()) return std::nullopt;
  return s.toLongLong();
}

// An amount without thousands separators and at most two decimals: "."
// as the decimal point, and "," too when the file is separated by ";".
std::optional<double> parseAmount(QString s, QChar separator) {
  if (separator == u';') s.replace(u',', u'.');
  static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]{1,12}(\\.[0-9]{0,2})?|\\.[0-9]{1,2})$"));
  if (!re.match(s).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// dd/mm/yyyy (one or two digits for day and month); 0 for an empty cell.
std::optional<int32_t> parseDate(const QString& s) {
  if (s.isEmpty()) return 0;
  static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
  const QRegularExpressionMatch m = re.match(s);
  if (!m.hasMatch()) return std::nullopt;
  return makeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Looks a record up by the whole of `key`: ok when found (into `found`
// when given), err::NotFound when not, any other status when the read
// failed.
Status find(Workspace& ws, Label l, KeyNo key, const char* record, Row* found = nullptr) {
  if (Status s = ws.open(l); !s) return s;
  Row row;
  const int n = int(labelDef(l).key(key).components.size());
  Status s = ws.store().find(labelDef(l).file, key, n, record, row);
  if (s && found) *found = std::move(row);
  return s;
}

// True when `s` says "found"; false for "not found"; a failed read goes to
// `failure` (the first one only) and counts as neither.
bool found(Workspace& ws, const Status& s, Label l, ReadFailure& failure) {
  if (s) return true;
  if (s.code != err::NotFound && !failure.failed()) failure = {l, s, !ws.isOpen(l)};
  return false;
}

// The columns of the header: field index in DeclaraTra per column, -1 for
// a column that is read by no field (the computed totals).
struct Columns {
  std::vector<int> field;  // per column
  std::map<QString, int> byName;
};

Columns readHeader(const CsvTable& t, QStringList& problems) {
  Columns c;
  const LabelDef& def = labelDef(Label::DeclaraTra);
  const QStringList& required = requiredPayrollColumns();
  const QStringList& optional = optionalPayrollColumns();
  for (int i = 0; i < t.header.size(); ++i) {
    QString name = t.header[i].trimmed().toUpper();
    if (name.startsWith(QChar(0xFEFF))) name.remove(0, 1);
    int field = -1;
    if (required.contains(name) || optional.contains(name)) {
      field = def.fieldIndex(name.toLatin1().constData());
    } else if (name != QLatin1String("TOTALIMPONIBLE") && name != QLatin1String("APORTACION")) {
      problems << problem(1, QStringLiteral("la columna \"%1\" no es un campo de la línea").arg(t.header[i].trimmed()));
    }
    if (!name.isEmpty() && c.byName.count(name)) {
      problems << problem(1, QStringLiteral("la columna %1 está repetida").arg(name));
      field = -1;
    }
    c.byName[name] = i;
    c.field.push_back(field);
  }
  for (const QString& r : required)
    if (!c.byName.count(r)) problems << problem(1, QStringLiteral("falta la columna %1").arg(r));
  return c;
}

// One row into `t`; its problems appended. A read of the data that fails
// goes to `failure` and ends the row.
void readRow(Workspace& ws, const CsvTable& table, const Columns& cols, const CsvRow& row, DeclaraTra& t,
             QStringList& problems, ReadFailure& failure) {
  const LabelDef& def = labelDef(Label::DeclaraTra);
  const QStringList& required = requiredPayrollColumns();
  char* rec = reinterpret_cast<char*>(&t);
  const qsizetype before = problems.size();
  // More cells than columns: the values no longer stand under their names.
  if (row.fields.size() > table.header.size()) {
    problems << problem(row.line, QStringLiteral("tiene %1 campos y la cabecera %2").arg(row.fields.size()).arg(table.header.size()));
    return;
  }
  for (size_t i = 0; i < cols.field.size(); ++i) {
    if (cols.field[i] < 0) continue;
    const FieldDef& f = def.field(cols.field[i]);
    const QString name = QString::fromLatin1(f.name);
    const QString cell = qsizetype(i) < row.fields.size() ? row.fields[qsizetype(i)].trimmed() : QString();
    auto bad = [&](const QString& text) { problems << problem(row.line, name + QStringLiteral(": ") + text); };
    if (cell.isEmpty()) {
      if (required.contains(name) && f.type != FieldType::String) bad(QStringLiteral("falta el valor"));
      continue;  // zero, blank or no date
    }
    if (f.type == FieldType::String) {
      Text<16> probe;
      if (cell.size() > qsizetype(f.width)) {
        bad(QStringLiteral("\"%1\" tiene más de %2 caracteres").arg(cell).arg(f.width));
      } else if (!probe.setText(cell)) {
        bad(QStringLiteral("\"%1\" tiene caracteres que el archivo no admite").arg(cell));
      } else {
        setFieldText(rec, f, probe.trimmed());
      }
      continue;
    }
    if (f.kind == FieldKind::Date) {
      const std::optional<int32_t> d = parseDate(cell);
      if (!d) bad(QStringLiteral("\"%1\" no es una fecha dd/mm/aaaa").arg(cell));
      else setFieldInt(rec, f, *d);
      continue;
    }
    double value = 0;
    if (f.type == FieldType::Real) {
      const std::optional<double> v = parseAmount(cell, table.separator);
      if (!v) {
        bad(QStringLiteral("\"%1\" no es un importe (sin separador de miles, dos decimales a lo sumo)").arg(cell));
        continue;
      }
      value = *v;
    } else {
      const std::optional<int64_t> v = parseWhole(cell);
      if (!v) {
        bad(QStringLiteral("\"%1\" no es un número entero").arg(cell));
        continue;
      }
      value = double(*v);
    }
    if (const std::optional<FileLimit> lim = fileLimit(Label::DeclaraTra, f.name);
        lim && (value < lim->min || value > lim->max)) {
      bad(QStringLiteral("%1 está fuera de lo que el archivo admite (%2 a %3)")
              .arg(numberText(value), numberText(lim->min), numberText(lim->max)));
      continue;
    }
    if (!lineOptionAllowed(f.name, int64_t(value))) {
      bad(QStringLiteral("%1 no es un valor admitido").arg(numberText(value)));
      continue;
    }
    if (f.type == FieldType::Real) setFieldReal(rec, f, value);
    else setFieldInt(rec, f, int64_t(value));
  }
  if (problems.size() != before) return;  // the checks below need every value

  if (t.DOCUMENTO.isEmpty()) {
    problems << problem(row.line, QStringLiteral("Debe Indicar el Trabajador"));
    return;
  }
  Trabajadores w = workerKeyOf(t);
  Row worker;
  const Status looked = find(ws, Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO,
                              reinterpret_cast<const char*>(&w), &worker);
  if (!found(ws, looked, Label::Trabajadores, failure)) {
    if (failure.failed()) return;
    problems << problem(row.line, QStringLiteral("no existe el trabajador %1 %2 %3")
                                      .arg(t.PAIS)
                                      .arg(t.TIPO.toQString(), t.DOCUMENTO.toQString()));
  } else if (worker.record.size() >= sizeof(Trabajadores)) {
    // The line takes the worker's key as the worker holds it ("do" is "DO").
    std::memcpy(reinterpret_cast<char*>(&w), worker.record.data(), sizeof w);
    t.TIPO = w.TIPO;
    t.DOCUMENTO = w.DOCUMENTO;
  }
  if (t.CODCAT != 0) {
    Categorias c;
    c.CODCAT = t.CODCAT;
    if (!found(ws, find(ws, Label::Categorias, Categorias::CLAVECODCAT, reinterpret_cast<const char*>(&c)),
               Label::Categorias, failure)) {
      if (failure.failed()) return;
      problems << problem(row.line, QStringLiteral("CODCAT: no existe la categoría %1").arg(t.CODCAT));
    }
  }
  if (t.CODBAJA != 0) {
    CausalBaja b;
    b.CODBAJA = t.CODBAJA;
    if (!found(ws, find(ws, Label::CausalBaja, CausalBaja::CLAVECODBAJA, reinterpret_cast<const char*>(&b)),
               Label::CausalBaja, failure)) {
      if (failure.failed()) return;
      problems << problem(row.line, QStringLiteral("CODBAJA: no existe la causa %1").arg(t.CODBAJA));
    }
  }
  if (const QString rule = contributionTypeProblem(t); !rule.isEmpty()) problems << problem(row.line, rule);

  ContributionShares shares;
  computeContribution(t, shares);
  for (const char* computed : {"TOTALIMPONIBLE", "APORTACION"}) {
    const double v = computed[0] == 'T' ? t.TOTALIMPONIBLE : t.APORTACION;
    if (!withinFileLimit(Label::DeclaraTra, computed, v))
      problems << problem(row.line, QStringLiteral("%1: %2 está fuera de lo que el archivo admite")
                                        .arg(QString::fromLatin1(computed), numberText(roundCents(v))));
  }
}

// Tells the user that the declaration the lines are for is not stored.
void noDeclarationMessage(Workspace& ws, const Text<14>& bps, int32_t month) {
  ws.message(kAtencion, QStringLiteral("No existe la declaración de %1 para el mes %2|No se agrega ninguna línea")
                            .arg(bps.toQString(), monthText(month)));
}

// Reads the declaration into the AliasDeclaracion record (the window's
// Declaracion record stays as it is): Added when it is stored; otherwise
// the outcome, the user told why (not stored, or the read failed).
AddLinesResult::Outcome findDeclaration(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month) {
  ws.clear(Label::AliasDeclaracion);
  Declaracion& d = ws.rec<Label::AliasDeclaracion>();
  d.BPS = bps;
  d.BPSSUB = bpssub;
  d.MES = month;
  const Status s = month == 0 ? makeStatus(err::NotFound) : ws.fetch(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES);
  if (s) return AddLinesResult::Outcome::Added;
  if (s.code != err::NotFound) {
    if (ws.isOpen(Label::AliasDeclaracion)) warnRecordRetrieval(ws, Label::Declaracion, s);
    return AddLinesResult::Outcome::Failed;
  }
  noDeclarationMessage(ws, bps, month);
  return AddLinesResult::Outcome::NoDeclaration;
}

bool blankRow(const CsvRow& r) {
  return std::all_of(r.fields.begin(), r.fields.end(), [](const QString& c) { return c.trimmed().isEmpty(); });
}

}  // namespace

const QStringList& requiredPayrollColumns() {
  static const QStringList c = {"PAIS",     "TIPO",    "DOCUMENTO", "DECLARA",      "CONCEPTO",      "TIPOREMUNERACION",
                                "TIPOAPORTA", "JORNALES", "HABERES",  "OTROSHABERES", "TIPOAPORTACION"};
  return c;
}

const QStringList& optionalPayrollColumns() {
  static const QStringList c = {"TOTALTICKETS", "CODCAT",      "FECHABAJA",   "CODBAJA",
                                "DESDEDISSE",   "HASTADISSE",  "DESDEBSE",    "HASTABSE",
                                "DESDESEGURO",  "HASTASEGURO", "DESDESUSPENSION", "HASTASUSPENSION"};
  return c;
}

AddLinesResult addLines(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                        const CsvTable& table, const AddLinesOptions& options) {
  AddLinesResult r;
  if (const auto o = findDeclaration(ws, bps, bpssub, month); o != AddLinesResult::Outcome::Added) {
    r.outcome = o;
    return r;
  }
  const Declaracion key = ws.rec<Label::AliasDeclaracion>();

  std::unique_ptr<Progress> progress;
  if (int(table.rows.size()) >= options.progressFrom) progress = ws.desk().progress(QStringLiteral("Importar Planilla"), true);
  auto cancelled = [&] {
    if (progress && progress->poll()) {
      r.outcome = AddLinesResult::Outcome::Cancelled;
      return true;
    }
    return false;
  };

  const Columns cols = readHeader(table, r.problems);
  ReadFailure failure;
  std::vector<DeclaraTra> lines;
  if (r.problems.isEmpty()) {
    if (progress) progress->setText(QStringLiteral("Revisando las líneas"));
    lines.reserve(table.rows.size());
    for (size_t i = 0; i < table.rows.size(); ++i) {
      const CsvRow& row = table.rows[i];
      if (progress && i % 64 == 0) {
        progress->setPercent(int(i * 100 / table.rows.size()));
        if (cancelled()) return r;
      }
      if (blankRow(row)) continue;
      DeclaraTra t;
      t.BPS = key.BPS;
      t.BPSSUB = key.BPSSUB;
      t.MES = key.MES;
      readRow(ws, table, cols, row, t, r.problems, failure);
      if (failure.failed()) {
        progress.reset();
        if (!failure.told) warnRecordRetrieval(ws, failure.label, failure.status);
        r.outcome = AddLinesResult::Outcome::Failed;
        return r;
      }
      lines.push_back(t);
    }
  }
  if (r.problems.isEmpty() && lines.empty()) r.problems << problem(1, QStringLiteral("el archivo no tiene líneas"));
  if (!r.problems.isEmpty()) {
    progress.reset();
    QStringList shown = r.problems.mid(0, options.messageLimit);
    if (r.problems.size() > shown.size())
      shown << QStringLiteral("(y %1 problemas más)").arg(r.problems.size() - shown.size());
    ws.message(kAtencion, QStringLiteral("No se agregó ninguna línea|") + shown.join(u'|'));
    r.outcome = AddLinesResult::Outcome::BadRows;
    return r;
  }

  if (progress) progress->setText(QStringLiteral("Guardando las líneas"));
  Transaction tx(ws, {Label::AliasDeclaracion, Label::DeclaraTra}, kWaitTurn, true);
  if (!tx.ok()) {
    progress.reset();
    showTransactionCancelled(ws, tx);
    r.outcome = AddLinesResult::Outcome::Failed;
    return r;
  }
  auto failed = [&](const Status& s) {
    tx.rollback();
    progress.reset();
    ws.message(QStringLiteral("ERROR"), QStringLiteral("No se pudieron agregar las líneas|%1 (%2)").arg(s.text).arg(s.code));
    r.outcome = AddLinesResult::Outcome::Failed;
    return r;
  };
  // Under the lock: the declaration as it now stands.
  ws.rec<Label::AliasDeclaracion>() = key;
  if (Status s = ws.fetch(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES); !s) {
    if (s.code != err::NotFound) return failed(s);
    tx.rollback();
    progress.reset();
    noDeclarationMessage(ws, bps, month);
    r.outcome = AddLinesResult::Outcome::NoDeclaration;
    return r;
  }
  DeclarationTotals stored;
  if (Status s = declarationTotals(ws, key, stored); !s) return failed(s);
  if (stored.count + int64_t(lines.size()) > kMaxDeclarationLines) {
    tx.rollback();
    progress.reset();
    ws.message(kAtencion, QStringLiteral("La declaración tiene %1 líneas y el archivo %2|Una declaración no puede "
                                         "tener más de %3 líneas: no se agregó ninguna")
                              .arg(stored.count)
                              .arg(lines.size())
                              .arg(kMaxDeclarationLines));
    r.outcome = AddLinesResult::Outcome::TooManyLines;
    return r;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (progress && i % 256 == 0) {
      progress->setPercent(int(i * 100 / lines.size()));
      if (cancelled()) {
        tx.rollback();
        return r;
      }
    }
    ws.rec<Label::DeclaraTra>() = lines[i];
    if (Status s = ws.add(Label::DeclaraTra); !s) return failed(s);
  }
  DeclarationTotals totals;
  if (Status s = storeHeaderTotals(ws, key.BPS, key.BPSSUB, key.MES, &totals); !s) return failed(s);
  if (Status s = tx.commit(); !s) return failed(s);
  progress.reset();
  r.added = int(lines.size());
  ws.message(QString(), QStringLiteral("Se agregaron %1 líneas a la declaración|Total de Declaraciones: %2")
                            .arg(lines.size())
                            .arg(totals.count), Icon::None);
  r.outcome = AddLinesResult::Outcome::Added;
  return r;
}

}  // namespace vt::exchange

namespace vt::exchange {

AddLinesResult addLinesFromFile(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                                const QString& path, const AddLinesOptions& options) {
  CsvTable table;
  if (Status s = readCsv(path, table); !s) {
    // A missing declaration is told first, as for a readable file.
    AddLinesResult r;
    if (const auto o = findDeclaration(ws, bps, bpssub, month); o != AddLinesResult::Outcome::Added) {
      r.outcome = o;
      return r;
    }
    ws.message(kAtencion, QStringLiteral("No se puede leer el archivo %1|%2").arg(path, s.text));
    r.outcome = AddLinesResult::Outcome::Unreadable;
    return r;
  }
  return addLines(ws, bps, bpssub, month, table, options);
}

}  // namespace vt::exchange
