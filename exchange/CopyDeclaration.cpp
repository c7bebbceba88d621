#include "exchange/CopyDeclaration.h"

#include <vector>

#include "data/Contribution.h"
#include "exchange/DeclarationCodec.h"
#include "data/DeclarationLines.h"

namespace vt::exchange {

CopyOutcome copyDeclaration(Workspace& ws, int32_t month) {
  if (noDeclaration(ws)) return CopyOutcome::Refused;
  const Declaracion source = ws.rec<Label::Declaracion>();
  const QString atencion = QStringLiteral("ATENCION");
  if (ws.message(atencion, QStringLiteral("Desea Copiar la Declaración ?"), Icon::Question, Yes | No, No) != Yes)
    return CopyOutcome::NotConfirmed;
  if (month == 0) {
    ws.message(atencion, QStringLiteral("No se indicó el Mes a Crear|No se copia la declaración"));
    return CopyOutcome::Refused;
  }

  // A bulk transaction: the pages stay in memory until the commit, so
  // readers of the folder wait only for the commit itself.
  Transaction tx(ws, {Label::AliasDeclaracion, Label::AliasDeclaraTra, Label::DeclaraTra}, kWaitTurn, true);
  if (!tx.ok()) {
    showTransactionCancelled(ws, tx);
    return CopyOutcome::Failed;
  }
  Declaracion& target = ws.rec<Label::AliasDeclaracion>();
  target = source;
  target.MES = month;
  Status readError;
  const bool exists = ws.duplicateTest(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES, &readError);
  if (!readError.ok()) {
    tx.rollback();
    ws.message(QStringLiteral("ERROR"),
               QStringLiteral("No se pudo copiar la declaración|%1 (%2)").arg(readError.text).arg(readError.code));
    return CopyOutcome::Failed;
  }
  if (exists) {
    ws.message(atencion, QStringLiteral("Ya existe Declaracion para esa empresa en ese mes (%1)|No se copia la declaración")
                             .arg(monthText(month)));
    return CopyOutcome::Refused;
  }
  auto failed = [&](const Status& s) {
    tx.rollback();
    ws.message(QStringLiteral("ERROR"), QStringLiteral("No se pudo copiar la declaración|%1 (%2)").arg(s.text).arg(s.code));
    return CopyOutcome::Failed;
  };

  // Every line is read before the first is added: adding to the lines'
  // file would drop what has been read ahead of it.
  std::vector<DeclaraTra> lines;
  if (Status s = DeclarationLines(ws, source).readAll(lines); !s) return failed(s);
  if (int64_t(lines.size()) > kMaxDeclarationLines) {
    ws.message(atencion,
               QStringLiteral("La declaración tiene más de %1 líneas|No se copia la declaración").arg(kMaxDeclarationLines));
    return CopyOutcome::Refused;
  }

  // The copied lines follow the rules of the month they now belong to, and
  // the header's count and totals follow the lines stored under its key.
  for (DeclaraTra& t : lines) {
    t.MES = month;
    ContributionShares shares;
    computeContribution(t, shares);
  }
  // The header is stored with the count and totals of every line under its
  // key: those the key holds already (left by an earlier program, most
  // often none) and the copied ones, summed here without reading them back.
  DeclarationTotals already;
  if (Status s = declarationTotals(ws, target, already); !s) return failed(s);
  TotalsSum sum;
  sum.add(already);
  for (const DeclaraTra& t : lines) sum.add(t);
  const DeclarationTotals totals = sum.totals();
  setHeaderTotals(target, totals);
  if (Status s = ws.add(Label::AliasDeclaracion); !s) return failed(s);
  std::vector<const char*> records;
  for (const DeclaraTra& t : lines) records.push_back(reinterpret_cast<const char*>(&t));
  if (Status a = ws.addMany(Label::AliasDeclaraTra, records); !a) return failed(a);
  if (Status s = tx.commit(); !s) return failed(s);
  return CopyOutcome::Copied;
}

}  // namespace vt::exchange
