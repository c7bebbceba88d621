/*
 * Fills one of three code files from a CSV file and tells the outcome in messages. The label is
 * matched and its file opened before loadCodes is called. Its result then leads to one of three
 * endings: a failed status, a list of row problems with their total, or the counts of codes added
 * and changed. Only the last of these returns 0.
 */
#include "data/LoadCodes.h"
#include "tools/Tool.h"
#include "data/Workspace.h"

namespace vt::tool {
namespace {

const QString kCaption = QStringLiteral("ATENCION");

// Loads a code file from a CSV file: every bad row is printed with its line
// and nothing is stored; otherwise every row is stored in one transaction.
int run(Context& c) {
  QStringList args = c.args;
  // The flag may stand anywhere on the command line. It is taken out first so that the two
  // remaining arguments can be read by position.
  const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
  if (args.size() != 2) return usageError(QStringLiteral("usage: load-codes LABEL FILE.csv [--replace]"));
  const LabelDef* d = nullptr;
  // Case does not matter, so "paises" finds Paises. Another label, even one that labelDef knows,
  // leaves d null and is refused.
  for (Label l : {Label::Paises, Label::Categorias, Label::CausalBaja})
    if (args[0].compare(QLatin1String(labelDef(l).name), Qt::CaseInsensitive) == 0) d = &labelDef(l);
  if (!d)
    return usageError(
        QStringLiteral("load-codes: %1 is not a code file label (Paises, Categorias, CausalBaja)").arg(args[0]));
  Workspace ws(c.folder, c.desk, QStringLiteral("load-codes"));
  if (!ws.open(d->label)) return 1;
  const LoadCodesResult r = loadCodes(ws, d->label, args[1], replace);
  if (!r.status) {
    ws.message(kCaption, r.status.text);
    return 1;
  }
  for (const QString& p : r.problems.listed()) ws.message(kCaption, p);
  if (!r.problems.empty()) {
    const int n = r.problems.count();
    ws.message(kCaption, QStringLiteral("No se cargó ningún código en %1: %2 %3")
                             .arg(QLatin1String(d->name))
                             .arg(n)
                             .arg(n == 1 ? QStringLiteral("error") : QStringLiteral("errores")));
    return 1;
  }
  QString done = QStringLiteral("Códigos cargados en %1: %2 agregados, %3 cambiados")
                     .arg(QLatin1String(d->name))
                     .arg(r.added)
                     .arg(r.updated);
  if (replace) done += QStringLiteral(", %1 borrados antes").arg(r.removed);
  ws.message(QStringLiteral("Atencion"), done);
  return 0;
}

Register r({"load-codes", "load-codes Paises|Categorias|CausalBaja FILE.csv [--replace]", run});

}  // namespace
}  // namespace vt::tool
