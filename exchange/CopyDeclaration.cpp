#include "CopyDeclaration.h"

#include "DeclarationCodec.h"
#include "Picture.h"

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

  Transaction tx(ws, {Label::AliasDeclaracion, Label::AliasDeclaraTra, Label::DeclaraTra}, 1);
  if (!tx.ok()) {
    ws.message(QStringLiteral("Transaction cancelled"),
               QStringLiteral("Error: (%1) attempting to frame the transaction on %2.")
                   .arg(tx.status().text, QString::fromLatin1(labelDef(tx.failedLabel()).name)));
    return CopyOutcome::Failed;
  }
  Declaracion& target = ws.rec<Label::AliasDeclaracion>();
  target = source;
  target.MES = month;
  if (ws.duplicateTest(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES)) {
    ws.message(atencion, QStringLiteral("Ya existe Declaracion para esa empresa en ese mes (%1)|No se copia la declaración")
                             .arg(Picture::of("@d14").formatDate(month)));
    return CopyOutcome::Refused;
  }
  auto failed = [&](const Status& s) {
    tx.rollback();
    ws.message(QStringLiteral("ERROR"), QStringLiteral("No se pudo copiar la declaración|%1 (%2)").arg(s.text).arg(s.code));
    return CopyOutcome::Failed;
  };
  if (Status s = ws.add(Label::AliasDeclaracion); !s) return failed(s);

  ws.clear(Label::DeclaraTra);
  DeclaraTra& line = ws.rec<Label::DeclaraTra>();
  line.BPS = source.BPS;
  line.BPSSUB = source.BPSSUB;
  line.MES = source.MES;
  if (Status s = ws.set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC); !s) return failed(s);
  for (;;) {
    const Status s = ws.next(Label::DeclaraTra);
    if (s.code == err::NoRecord) break;
    if (!s) return failed(s);
    if (!sameKey(line.BPS, source.BPS) ||
        !sameKey(line.BPSSUB, source.BPSSUB) || line.MES != source.MES)
      break;
    ws.rec<Label::AliasDeclaraTra>() = line;
    ws.rec<Label::AliasDeclaraTra>().MES = month;
    if (Status a = ws.add(Label::AliasDeclaraTra); !a) return failed(a);
  }
  if (Status s = tx.commit(); !s) return failed(s);
  return CopyOutcome::Copied;
}

}  // namespace vt::exchange
