/*
 * Rebuilds the print work files from the declaration in the Declaracion record buffer: the header
 * is copied whole into AuxDC, then each line DeclarationLines gives passes through printLine and
 * is added to AuxDT. Both files are emptied first inside the same transaction, so either the whole
 * new set is committed or a rollback ends the attempt.
 */
#include "exchange/PrintPreparation.h"

#include <cstring>

#include "data/Contribution.h"
#include "exchange/DeclarationCodec.h"
#include "data/DeclarationLines.h"

namespace vt::exchange {

void splitContribution(const DeclaraTra& t, AuxDT& a) { splitForPrint(t, a.PORC4, a.PORC5PAT, a.PORC5OBR); }

AuxDT printLine(const DeclaraTra& t) {
  AuxDT a;
  // Copy by name through the two layouts' field tables.
  const LabelDef& from = labelDef(Label::DeclaraTra);
  const LabelDef& to = labelDef(Label::AuxDT);
  char* out = reinterpret_cast<char*>(&a);
  const char* in = reinterpret_cast<const char*>(&t);
  for (int i = 0; i < from.fieldCount(); ++i) {
    const FieldDef& f = from.field(i);
    // Fields are matched by name, not position; one without a counterpart in AuxDT is skipped.
    const int j = to.fieldIndex(std::string_view(f.name) == "CODBAJA" ? "CODLBAJA" : f.name);
    if (j < 0) continue;
    const FieldDef& g = to.field(j);
    // The width is the source field's, so a shared name needs the same representation in both
    // layouts and at least as much room in AuxDT.
    std::memcpy(out + g.offset, in + f.offset, f.width);
  }
  // The computed values come after the copy, since TOTALIMPONIBLE would otherwise be overwritten
  // by the line's stored one.
  splitContribution(t, a);
  a.TOTALIMPONIBLE = earningsWithTickets(t);
  return a;
}

Status preparePrint(Workspace& ws) {
  if (noDeclaration(ws)) return makeStatus(err::NoRecord);
  const Declaracion d = ws.rec<Label::Declaracion>();
  Transaction tx(ws, {Label::AuxDC, Label::AuxDT, Label::DeclaraTra}, 1);
  // Rolls back before showing the message, so the transaction is not held open while the user
  // reads it.
  auto failed = [&](const Status& s) {
    tx.rollback();
    ws.message(QStringLiteral("ERROR"), QStringLiteral("No se pudo preparar la impresión|%1 (%2)").arg(s.text).arg(s.code));
    return s;
  };
  if (!tx.ok()) {
    showTransactionCancelled(ws, tx);
    return tx.status();
  }
  if (Status s = ws.empty(Label::AuxDC); !s) return failed(s);
  if (Status s = ws.empty(Label::AuxDT); !s) return failed(s);
  AuxDC& header = ws.rec<Label::AuxDC>();
  static_assert(sizeof(AuxDC) == sizeof(Declaracion));
  // The same nine fields in the same order.
  std::memcpy(reinterpret_cast<char*>(&header), reinterpret_cast<const char*>(&d), sizeof d);
  if (Status s = ws.add(Label::AuxDC); !s) return failed(s);

  DeclarationLines lines(ws, d);
  DeclaraTra t;
  for (;;) {
    const Status s = lines.next(t);
    // NoRecord is the normal end of the lines, so it is tested before the failures.
    if (s.code == err::NoRecord) break;
    if (!s) return failed(s);
    ws.rec<Label::AuxDT>() = printLine(t);
    if (Status a = ws.add(Label::AuxDT); !a) return failed(a);
  }
  if (Status s = tx.commit(); !s) return failed(s);
  return {};
}

}  // namespace vt::exchange
