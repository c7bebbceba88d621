/*
 * Brings declaration headers back into agreement with their lines, for one key or for the whole
 * file. repairHeaderTotals does the work and hands back what it changed, which is reported through
 * the workspace. A run over every header then searches once more for mismatches, to name those
 * that the repair could not settle.
 */
#include "data/HeaderTotals.h"
#include "data/OpenRepair.h"
#include "tools/DeclarationArgs.h"

namespace vt::tool {
namespace {

constexpr const char* kUsage = "repair-totals [BPS MM/YYYY [--bpssub BPS]]";

// Turns the wording of a found mismatch into that of a corrected one. It depends on the exact
// phrases describeMismatch writes: if they change there, replace finds nothing and the message
// silently keeps the old tense.
QString changedText(const TotalsMismatch& m) {
  return describeMismatch(m)
      .replace(QStringLiteral("la cabecera dice"), QStringLiteral("la cabecera decía"))
      .replace(QStringLiteral("sus líneas suman"), QStringLiteral("ahora dice"));
}

// Recomputes the count and totals of one declaration's header, or of every
// header, from the lines stored under its key, saying what it changed.
int run(Context& c) {
  std::optional<DeclarationArgs> a;
  if (!c.args.isEmpty()) {
    a = parseDeclarationArgs(c.args);
    // parseDeclarationArgs also accepts a second month and the open flag, which other commands
    // use; they mean nothing here and are refused rather than ignored.
    if (!a || !a->rest.isEmpty() || !a->toMonth.isEmpty() || a->open)
      return usageError(QStringLiteral("usage: %1").arg(QLatin1String(kUsage)));
  }
  Workspace ws(c.folder, c.desk, QStringLiteral("Declaracion"));
  Declaracion key;
  // setText fails on characters the record's code page cannot hold, and such a key could match no
  // stored header.
  if (a && (!key.BPS.setText(a->bps) || !key.BPSSUB.setText(a->bpssub)))
    return usageError(QStringLiteral("BPS must be written in Windows-1252"));
  if (a) key.MES = a->month;

  std::vector<TotalsMismatch> changed;
  // A null key asks for every header; otherwise only the one built above is recomputed.
  if (const Status s = repairHeaderTotals(ws, a ? &key : nullptr, changed); !s) {
    if (s.code == err::NotFound) {
      std::fprintf(c.out, "ERROR\tNo existe la declaración de %s para el mes %s\n", a->bps.toLocal8Bit().constData(),
                   exchange::monthText(a->month).toLocal8Bit().constData());
    } else if (s.code == err::IsLocked) {
      showTransactionCancelled(ws, Label::Declaracion, s);
    } else if (ws.isOpen(Label::Declaracion) && ws.isOpen(Label::DeclaraTra)) {
      warnRecordRetrieval(ws, Label::Declaracion, s);
    }
    return 1;
  }
  for (const TotalsMismatch& m : changed) ws.message(QString(), changedText(m), Icon::None);
  // With one key the command ends here, and an empty list means the header was already right,
  // which is a success.
  if (a) {
    if (changed.empty())
      ws.message(QString(), QStringLiteral("La cabecera de %1 ya coincide con sus líneas")
                                .arg(declarationName(key.BPS, key.BPSSUB, key.MES)), Icon::None);
    return 0;
  }
  ws.message(QString(),
             changed.empty()       ? QStringLiteral("Todas las cabeceras coinciden con sus líneas")
             : changed.size() == 1 ? QStringLiteral("Se recalculó 1 cabecera")
                                   : QStringLiteral("Se recalcularon %1 cabeceras").arg(changed.size()),
             Icon::None);
  // Lines whose key no header holds have nothing to be recomputed into.
  std::vector<TotalsMismatch> left;
  // This search must follow the repair, or it would name headers that are about to be corrected.
  if (const Status s = findTotalsMismatches(ws, left); !s) {
    warnRecordRetrieval(ws, Label::DeclaraTra, s);
    return 1;
  }
  // What is left is only told; the exit status stays 0.
  for (const TotalsMismatch& m : left)
    ws.message(QStringLiteral("ATENCION"), describeMismatch(m) + QStringLiteral("; no se corrigen"));
  return 0;
}

Register r({"repair-totals", kUsage, run});

}  // namespace
}  // namespace vt::tool
