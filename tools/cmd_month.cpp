/*
 * Generates, or with --check only checks, a month's declarations from a folder of company files.
 * The arguments become a MonthRequest, runMonth does the work, and its result is printed as
 * messages, then as a table, and written to a report file if one was named. Rows, totals and notes
 * all come from that one result.
 */
#include <QDir>

#include "core/Picture.h"
#include "exchange/MonthRun.h"
#include "tools/TextTable.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

const char* kUsage = "month MM/YYYY DIR [--check] [--report FILE.csv]";

QByteArray local(const QString& s) { return s.toLocal8Bit(); }

// The picture pads to a fixed width; trimming leaves the column's alignment to the table.
QString amount(double v) { return Picture::of("@n-15.2").format(v).trimmed(); }

int run(Context& c) {
  QStringList plain;
  bool check = false;
  QString report;
  // An option --report with nothing after it falls through to the plain arguments: "03/2024 DIR
  // --report" gives three of them, and the size test below answers with the usage.
  for (int i = 0; i < c.args.size(); ++i) {
    if (c.args[i] == QLatin1String("--check")) check = true;
    else if (c.args[i] == QLatin1String("--report") && i + 1 < c.args.size()) report = c.args[++i];
    else plain << c.args[i];
  }
  if (plain.size() != 2) return usageError(QStringLiteral("usage: ") + QString::fromLatin1(kUsage));
  const auto month = Picture::of("@d14").parseDate(plain[0]);
  // A text that does not parse and one that parses to the zero date are both refused, so runMonth
  // gets a real month.
  if (!month || *month == 0) return usageError(QStringLiteral("month must be MM/YYYY"));

  Workspace ws(c.folder, c.desk, QStringLiteral("DeclararMes"));
  exchange::MonthRequest request;
  request.month = *month;
  // A relative folder is taken from the data folder; an absolute one is kept as it is.
  request.folder = QDir(c.folder).absoluteFilePath(plain[1]);
  request.check = check;
  const exchange::MonthResult r = exchange::runMonth(ws, request);
  if (!r.problem.isEmpty()) {
    std::fprintf(c.out, "ERROR\t%s\n", local(r.problem).constData());
    return 1;
  }
  using Outcome = exchange::MonthRow::Outcome;
  // What went wrong in each declaration, under its file's name.
  for (const exchange::MonthRow& row : r.rows) {
    if (row.outcome == Outcome::Generated || row.outcome == Outcome::Checked) continue;
    for (const QString& m : row.messages) std::fprintf(c.out, "%s\t%s\n", local(row.file).constData(), local(m).constData());
  }
  TextTable t{{"BPS", "Contrata", "Empresa", "Líneas", "Imponible", "Aporte", "Resultado"},
              {false, false, false, true, true, true, false},
              {}};
  for (const exchange::MonthRow& row : r.rows) {
    QString outcome = exchange::monthOutcomeText(row.outcome);
    if (!row.detail.isEmpty()) outcome += QStringLiteral(": ") + row.detail;
    t.rows.push_back({row.bps, row.bpssub, row.name.left(40), QString::number(row.lines), amount(row.taxable),
                      amount(row.contribution), outcome});
  }
  // The total row covers the declarations above it; the notes added afterwards carry no amounts.
  t.rows.push_back({QStringLiteral("Total"), {}, {}, QString::number(r.lines()), amount(r.taxable()),
                    amount(r.contribution()), {}});
  for (const exchange::MonthNote& n : r.withoutFile)
    t.rows.push_back({n.bps, n.bpssub, n.name.left(40), {}, {}, {}, QStringLiteral("sin planilla")});
  for (const exchange::MonthNote& n : r.ignored)
    t.rows.push_back({{}, {}, {}, {}, {}, {}, QStringLiteral("ignorado: %1 (%2)").arg(n.file, n.detail)});
  t.print(c.out);
  if (r.rows.empty()) std::fprintf(c.out, "ATENCION\tNo hay planillas de empresas en la carpeta %s\n", local(request.folder).constData());
  if (!report.isEmpty()) {
    // The report is written even when some declarations failed, and a report that cannot be
    // written makes the command fail even when all were generated.
    if (Status s = exchange::writeMonthReport(r, QDir(c.folder).absoluteFilePath(report)); !s) {
      std::fprintf(c.out, "ERROR\t%s\n", local(s.text).constData());
      return 1;
    }
  }
  return r.allGenerated() ? 0 : 1;
}

Register r({"month", kUsage, run});

}  // namespace
}  // namespace vt::tool
