/*
 * Takes a folder of payroll CSV files through one month's declarations, either storing and
 * generating them or only checking them. runMonth maps the stored companies by folded BPS, matches
 * the file names to them, and then handles the matched files one by one: the lines go in, the
 * declaration is read back into the workspace, and the generation works from there. A refusal ends
 * its own file and becomes its row, while the run goes on to the next. The declarations of the
 * preceding month then show which ones have no file this time, and writeMonthReport lays the whole
 * result out as text.
 */
#include "exchange/MonthRun.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "core/Cp1252.h"
#include "core/Dates.h"
#include "core/Picture.h"
#include "data/DeclarationLines.h"
#include "exchange/AddLines.h"
#include "exchange/DeclarationCodec.h"
#include "exchange/DeclarationWriter.h"
#include "exchange/GatheringDesk.h"
#include "exchange/GenerateDeclaration.h"

namespace vt::exchange {
namespace {

// A key text as the files' indexes compare it: A-Z folded, trailing blanks
// ignored.
std::string folded(std::string_view s) { return foldedKey(s); }
// A text that Windows-1252 cannot hold folds to the empty key, the same as an empty text.
std::string folded(const QString& s) {
  const std::optional<std::string> enc = toCp1252(s);
  return enc ? foldedKey(*enc) : std::string();
}

// What the run keeps of a company: the RUT tells apart those that share a BPS, and the name goes
// to the rows and notes.
struct Company {
  Text<14> BPS, RUT;
  QString name;
};

// Every stored company by its folded BPS (several when they share it).
Status readCompanies(Workspace& ws, std::map<std::string, std::vector<Company>>& out) {
  if (Status s = ws.open(Label::Empresa); !s) return s;
  return forEachBatch(*ws.cursor(Label::Empresa, Empresa::CLAVEBPSRUT), 256, [&](const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      const Empresa e = recordOf<Empresa>(r);
      out[folded(e.BPS.view())].push_back(Company{e.BPS, e.RUT, e.NOMBRE.toQString()});
    }
    return Status{};
  });
}

// The declarations of `month` by their folded (BPS, BPSSUB), with the RUT.
Status readDeclarations(Workspace& ws, int32_t month, std::vector<Declaracion>& out) {
  if (Status s = ws.open(Label::Declaracion); !s) return s;
  return forEachBatch(*ws.cursor(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES), 256,
                      [&](const std::vector<Row>& rows) {
                        for (const Row& r : rows) {
                          const Declaracion d = recordOf<Declaracion>(r);
                          // The cursor covers every month, so the month is picked here. MES must
                          // equal `month` exactly, which is why the caller passes the result of
                          // monthStart.
                          if (d.MES == month) out.push_back(d);
                        }
                        return Status{};
                      });
}

QString sharedText(const QString& role, const QString& bps, const std::vector<Company>& cs) {
  QStringList ruts;
  for (const Company& c : cs) ruts << c.RUT.toQString();
  return QStringLiteral("el BPS %1 %2 es de %3 empresas (RUT %4): no se sabe cuál declara")
      .arg(role, bps)
      .arg(cs.size())
      .arg(ruts.join(QStringLiteral(", ")));
}

QString workersText(size_t n) {
  return n == 1 ? QStringLiteral("faltan datos de 1 trabajador") : QStringLiteral("faltan datos de %1 trabajadores").arg(n);
}

// The first problem of the lines, and how many more.
QString problemsText(const AddLinesResult& r, const QStringList& messages) {
  // The rest is reckoned from problemCount, not from the list's length: a count of 4 gives the
  // first problem and "(y 3 problemas más)".
  if (!r.problems.isEmpty()) {
    QString t = r.problems.first();
    if (r.problemCount > 1) t += QStringLiteral(" (y %1 problemas más)").arg(r.problemCount - 1);
    return t;
  }
  // A refusal of another kind: its message, on one line.
  return messages.isEmpty() ? QStringLiteral("no se guardó") : QString(messages.last()).replace(u'|', QStringLiteral(" - "));
}

// How many workers the gaps of the lines are of.
size_t workersOf(const std::vector<LineGap>& gaps) {
  // A worker can stand in several gaps, so each is counted once by country, document type and
  // number: three gaps, two of them of one worker, give 2.
  std::set<std::string> seen;
  for (const LineGap& g : gaps)
    seen.insert(std::to_string(g.worker.PAIS) + '/' + folded(g.worker.TIPO.view()) + '/' +
                folded(g.worker.DOCUMENTO.view()));
  return seen.size();
}

}  // namespace

// A run without rows does not count as a success, and one row with another outcome, or not
// recorded, is enough for false. Ignored files and declarations without a file do not alter the
// answer.
bool MonthResult::allGenerated() const {
  if (rows.empty() || cancelled || !problem.isEmpty()) return false;
  const MonthRow::Outcome good = check ? MonthRow::Outcome::Checked : MonthRow::Outcome::Generated;
  return std::all_of(rows.begin(), rows.end(), [good](const MonthRow& r) { return r.outcome == good && r.recorded; });
}

int MonthResult::count(MonthRow::Outcome o) const {
  return int(std::count_if(rows.begin(), rows.end(), [o](const MonthRow& r) { return r.outcome == o; }));
}

int64_t MonthResult::lines() const {
  int64_t n = 0;
  for (const MonthRow& r : rows) n += r.lines;
  return n;
}

// The sum is rounded once at the end, so the small binary remainders of adding doubles do not show
// in the total.
double MonthResult::taxable() const {
  double s = 0;
  for (const MonthRow& r : rows) s += r.taxable;
  return roundCents(s);
}

double MonthResult::contribution() const {
  double s = 0;
  for (const MonthRow& r : rows) s += r.contribution;
  return roundCents(s);
}

MonthResult runMonth(Workspace& ws, const MonthRequest& request, Progress* progress) {
  MonthResult result;
  result.month = request.month;
  result.check = request.check;
  const QFileInfo dir(request.folder);
  if (!dir.isDir()) {
    result.problem = QStringLiteral("No existe la carpeta de planillas %1").arg(request.folder);
    return result;
  }
  // Sorted by name, so which of two files is handled first, and so claims a shared generated name,
  // does not depend on the order the disk gives.
  const QFileInfoList files = QDir(request.folder).entryInfoList(QDir::Files, QDir::Name);
  std::map<std::string, std::vector<Company>> companies;
  if (Status s = readCompanies(ws, companies); !s) {
    result.problem = QStringLiteral("No se pudieron leer las empresas: %1").arg(s.text);
    return result;
  }
  // The length test keeps out names that do not fit the Text<14> fields filled later. The pointers
  // stay valid for the whole run because the map is not changed after readCompanies.
  auto companyOf = [&](const QString& bps) -> const std::vector<Company>* {
    const auto it = companies.find(folded(bps));
    return it == companies.end() || bps.size() > 14 ? nullptr : &it->second;
  };

  // The payroll files, each with its declaration's companies.
  struct Planned {
    QFileInfo file;
    QString bps, bpssub;
  };
  std::vector<Planned> planned;
  for (const QFileInfo& f : files) {
    const QString name = f.fileName();
    // Names beginning with a dot are passed over without a note among the ignored files.
    if (name.startsWith(u'.')) continue;
    if (!name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
      result.ignored.push_back({name, {}, {}, {}, QStringLiteral("no es una planilla .csv")});
      continue;
    }
    const QString stem = name.left(name.size() - 4);
    // The whole name is tried before any split, so a registered BPS that itself contains a dash is
    // taken as one company.
    if (companyOf(stem)) {
      planned.push_back({f, stem, {}});
      continue;
    }
    // BPS-BPSSUB: the declaring company before a dash, the contracting one
    // after it.
    QString reason = QStringLiteral("%1 no es el BPS de una empresa registrada").arg(stem);
    bool found = false;
    // Every dash is tried from the left until both parts are registered: "A-1-B" is tried as "A"
    // with "1-B", then as "A-1" with "B". A name that begins with a dash is not split at all.
    for (qsizetype i = stem.indexOf(u'-'); i > 0 && !found; i = stem.indexOf(u'-', i + 1)) {
      const QString bps = stem.left(i), sub = stem.mid(i + 1);
      if (!companyOf(bps) || sub.isEmpty()) continue;
      if (!companyOf(sub)) {
        // Once the part before a dash is a known company, the note names the contracting part
        // instead of the whole name. A later dash may still give a match.
        reason = QStringLiteral("el BPS contratista %1 no es el de una empresa registrada").arg(sub);
        continue;
      }
      planned.push_back({f, bps, sub});
      found = true;
    }
    if (!found) result.ignored.push_back({name, {}, {}, {}, reason});
  }

  std::map<std::string, QString> claimed;  // generated file names of the run, by the file that claimed them
  std::set<std::pair<std::string, std::string>> declared;
  for (size_t i = 0; i < planned.size(); ++i) {
    const Planned& p = planned[i];
    if (progress) {
      progress->setText(QStringLiteral("Declaración %1 de %2").arg(i + 1).arg(planned.size()), p.file.fileName());
      progress->setPercent(int(i * 100 / planned.size()));
      // Stopping here leaves no row for the file about to start, whereas a cancellation while its
      // lines are being read leaves a Cancelled row.
      if (progress->poll()) {
        result.cancelled = true;
        break;
      }
    }
    // Noted before anything can be refused: a declaration whose file fails still has a file, and
    // must not be listed as lacking one.
    declared.insert({folded(p.bps), folded(p.bpssub)});
    MonthRow row;
    row.file = p.file.fileName();
    row.bps = p.bps;
    row.bpssub = p.bpssub;
    // The lookup cannot give null here, since a file is planned only after companyOf found its
    // BPS, and its contracting BPS when it has one.
    const std::vector<Company>& declaring = *companyOf(p.bps);
    row.name = declaring.front().name;
    // With a shared BPS the file name does not say which company declares, so nothing is read from
    // the file. The empty contracting BPS is tested first because companyOf may give null for it.
    if (declaring.size() > 1 || (!p.bpssub.isEmpty() && companyOf(p.bpssub)->size() > 1)) {
      row.name.clear();
      row.outcome = MonthRow::Outcome::NotStored;
      row.detail = declaring.size() > 1 ? sharedText(QStringLiteral("de la empresa"), p.bps, declaring)
                                        : sharedText(QStringLiteral("contratista"), p.bpssub, *companyOf(p.bpssub));
      result.rows.push_back(row);
      continue;
    }
    Text<14> bps, bpssub;
    bps.setText(p.bps);
    bpssub.setText(p.bpssub);

    GatheringDesk gathered(progress, nullptr, &ws.desk());
    // Declared after `gathered`, so it is destroyed before the desk it refers to. Both last for
    // one file, which keeps each row's messages apart.
    DeskInUse use(ws, gathered);
    AddLinesOptions options;
    options.create = true;
    options.existing = ExistingLines::Replace;
    options.store = !request.check;
    // Generating, the generation names the workers that lack data itself.
    options.findGaps = request.check;
    options.messageLimit = 20;
    const AddLinesResult added = addLinesFromFile(ws, bps, bpssub, request.month, p.file.filePath(), options);
    row.messages = gathered.texts();
    // Tested apart from the other failures because it ends the whole run, while they end only this
    // file.
    if (added.outcome == AddLinesResult::Outcome::Cancelled) {
      row.outcome = MonthRow::Outcome::Cancelled;
      result.rows.push_back(row);
      result.cancelled = true;
      break;
    }
    if (!added.ok()) {
      row.outcome = MonthRow::Outcome::NotStored;
      row.detail = problemsText(added, row.messages);
      result.rows.push_back(row);
      continue;
    }
    // Set before the checks that follow, so a row that ends as NotGenerated still adds its lines
    // and amounts to the run's totals.
    row.lines = added.totals.count;
    row.taxable = added.totals.taxable;
    row.contribution = added.totals.contribution;

    // A company's own declaration and one under contract write the same
    // file: the second one of the run is not written over the first.
    Declaracion d;
    d.BPS = bps;
    d.BPSSUB = bpssub;
    d.MES = request.month;
    const QString fileName = declarationFileName(d);
    const std::string key = folded(fileName);
    // Comes after the lines are dealt with: in a storing run the second file's lines are already
    // stored, and only its generation is skipped. A check goes through here too, so it reports the
    // same clash.
    if (const auto it = claimed.find(key); !fileName.isEmpty() && it != claimed.end()) {
      row.outcome = MonthRow::Outcome::NotGenerated;
      row.detail = QStringLiteral("su archivo %1 es el de la planilla %2: no se genera").arg(fileName, it->second);
      result.rows.push_back(row);
      continue;
    }
    // The name is claimed before generating, so it stays taken even if this file's generation is
    // then refused.
    if (!fileName.isEmpty()) claimed[key] = row.file;

    if (request.check) {
      const size_t missing = workersOf(added.gaps);
      row.outcome = missing ? MonthRow::Outcome::CheckedWithErrors : MonthRow::Outcome::Checked;
      row.detail = missing ? workersText(missing) : fileName;
      // The warning's part before the first "|" is dropped; the row's detail already gives the
      // number of workers.
      if (missing) row.messages << missingDataWarning(added.gaps).section(u'|', 1);
      result.rows.push_back(row);
      continue;
    }

    // Only the key fields are set for the lookup; the fetch brings in the stored header. The two
    // calls after it receive no declaration, just the workspace, so they must follow a successful
    // fetch.
    ws.clear(Label::Declaracion);
    ws.rec<Label::Declaracion>() = d;
    if (Status s = ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES); !s) {
      row.messages = gathered.texts();
      row.outcome = MonthRow::Outcome::NotGenerated;
      row.detail = QStringLiteral("no se pudo leer la declaración (%1)").arg(s.text);
      result.rows.push_back(row);
      continue;
    }
    loadDeclarationCompany(ws);
    const GenerateResult g = generateDeclaration(ws, GenerateOptions{false, false});
    // Read again, because the desk has gathered the generation's messages since the lines were
    // added.
    row.messages = gathered.texts();
    row.recorded = g.unrecorded.isEmpty();
    switch (g.outcome) {
      case GenerateResult::Outcome::Generated:
        row.outcome = MonthRow::Outcome::Generated;
        row.detail = QFileInfo(g.path).fileName();
        break;
      case GenerateResult::Outcome::GeneratedWithErrors:
        row.outcome = MonthRow::Outcome::GeneratedWithErrors;
        row.detail = g.reason;
        break;
      case GenerateResult::Outcome::NotConfirmed:
      case GenerateResult::Outcome::Refused:
        row.outcome = MonthRow::Outcome::NotGenerated;
        row.detail = g.reason;
        break;
    }
    // Added whatever the outcome, so a generated file that could not be recorded keeps its
    // Generated outcome, yet allGenerated gives false.
    if (!row.recorded) row.detail += QStringLiteral(" (no anotado en el registro de archivos generados)");
    result.rows.push_back(row);
  }
  if (progress) progress->setPercent(100);

  // The declarations of the month before whose payroll file is missing.
  std::vector<Declaracion> before;
  // request.month must be the first day of its month: one less is then the last day of the month
  // before, and monthStart goes back to its first. For 1 March that gives 1 February. A failure
  // here keeps the rows already made.
  if (Status s = readDeclarations(ws, monthStart(request.month - 1), before); !s) {
    result.problem = QStringLiteral("No se pudieron leer las declaraciones del mes anterior: %1").arg(s.text);
    return result;
  }
  // After a cancellation the files not reached are missing from `declared`, and their declarations
  // would be listed wrongly as without a file.
  if (!result.cancelled) {
    for (const Declaracion& d : before) {
      if (declared.count({folded(d.BPS.view()), folded(d.BPSSUB.view())})) continue;
      MonthNote n;
      n.bps = d.BPS.toQString();
      n.bpssub = d.BPSSUB.toQString();
      // The RUT picks the name among companies sharing the BPS; the name stays empty when no
      // stored company matches.
      if (const auto* cs = companyOf(n.bps)) {
        for (const Company& c : *cs)
          if (folded(c.RUT.view()) == folded(d.RUT.view())) n.name = c.name;
      }
      result.withoutFile.push_back(n);
    }
  }
  return result;
}

QString monthOutcomeText(MonthRow::Outcome o) {
  switch (o) {
    case MonthRow::Outcome::Generated: return QStringLiteral("Generado");
    case MonthRow::Outcome::GeneratedWithErrors: return QStringLiteral("Generado con Errores");
    case MonthRow::Outcome::NotStored: return QStringLiteral("No guardado");
    case MonthRow::Outcome::NotGenerated: return QStringLiteral("No generado");
    case MonthRow::Outcome::Checked: return QStringLiteral("Correcto");
    case MonthRow::Outcome::CheckedWithErrors: return QStringLiteral("Con Errores");
    case MonthRow::Outcome::Cancelled: return QStringLiteral("Cancelado");
  }
  // Reached only by a value outside the enumeration.
  return QString();
}

Status writeMonthReport(const MonthResult& r, const QString& path) {
  auto cell = [](QString s) {
    // A text holding the separator, a quote or a line break goes between quotes with its own
    // quotes doubled: a;b"c becomes "a;b""c".
    if (s.contains(u';') || s.contains(u'"') || s.contains(u'\n')) s = u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return s;
  };
  // Amounts with a decimal comma, as a spreadsheet set to Spanish reads them
  // beside the ';' separator.
  auto amount = [](double v) { return Picture::of("@n-_14.2").format(v).trimmed().replace(u'.', u','); };
  // Each kind of line below fills the same nine columns, with empty cells where it has nothing to
  // say, so a new column must be added to all of them.
  QStringList lines;
  lines << QStringLiteral("BPS;Contrata;Empresa;Planilla;Líneas;Imponible;Aporte;Resultado;Detalle");
  for (const MonthRow& row : r.rows)
    lines << QStringList{cell(row.bps), cell(row.bpssub), cell(row.name), cell(row.file), QString::number(row.lines),
                         amount(row.taxable), amount(row.contribution), monthOutcomeText(row.outcome), cell(row.detail)}
                 .join(u';');
  lines << QStringList{QStringLiteral("Total"), {}, {}, {}, QString::number(r.lines()), amount(r.taxable()),
                       amount(r.contribution()), {}, {}}
               .join(u';');
  for (const MonthNote& n : r.withoutFile)
    lines << QStringList{cell(n.bps), cell(n.bpssub), cell(n.name), {}, {}, {}, {}, QStringLiteral("sin planilla"), {}}
                 .join(u';');
  for (const MonthNote& n : r.ignored)
    lines << QStringList{{}, {}, {}, cell(n.file), {}, {}, {}, QStringLiteral("ignorado"), cell(n.detail)}.join(u';');

  // QSaveFile writes aside and replaces `path` only in commit, so a failed write leaves an earlier
  // report as it was. Write errors also come out at commit, which is why the writes are not tested
  // one by one.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return failureSaying(err::NoAccess, QStringLiteral("No se puede escribir el informe %1: %2").arg(path, f.errorString()));
  // The UTF-8 byte order mark, by which spreadsheets recognise the encoding and show accented
  // letters properly.
  f.write("\xEF\xBB\xBF");
  f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  if (!f.commit())
    return failureSaying(err::NoAccess, QStringLiteral("No se puede escribir el informe %1: %2").arg(path, f.errorString()));
  return {};
}

}  // namespace vt::exchange
