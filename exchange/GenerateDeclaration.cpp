#include "GenerateDeclaration.h"

#include <QDir>

#include "DeclarationCodec.h"
#include "DeclarationWriter.h"
#include "TextLineFile.h"

namespace vt::exchange {

GenerateResult generateDeclaration(Workspace& ws, bool openAfter) {
  GenerateResult r;
  if (noDeclaration(ws)) {
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  }
  const Declaracion d = ws.rec<Label::Declaracion>();
  const QString atencion = QStringLiteral("ATENCION");
  const QString name = declarationFileName(d);
  if (name.isEmpty()) {
    ws.message(atencion, QStringLiteral("El BPS de la empresa no sirve como nombre de archivo: %1|No se genera el archivo")
                             .arg(d.BPS.toQString()));
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  }
  const QString base = name.left(name.size() - 4);
  if (ws.message(QStringLiteral("Generacion de Archivo VANTU"),
                 QStringLiteral("Desea Generar el archivo %1 ?").arg(base), Icon::Question, Yes | No,
                 No) != Yes)
    return r;

  r.path = QDir(ws.folder()).filePath(name);
  TextLineFile file(r.path);
  if (Status s = file.create(); !s) {
    ws.message(atencion, QStringLiteral("No se puede crear el archivo %1|%2").arg(name, s.text));
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  }
  const DeclarationWriter::Outcome w = DeclarationWriter(ws).write(file, d);
  if (!w.problem.isEmpty()) ws.message(atencion, w.problem);
  Status io = w.io;
  if (Status s = file.close(); io && !s) io = s;
  if (!io) {
    ws.message(atencion, QStringLiteral("No se puede escribir el archivo %1|%2").arg(name, io.text));
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  }
  r.outcome = w.complete ? GenerateResult::Outcome::Generated : GenerateResult::Outcome::GeneratedWithErrors;
  ws.message(atencion, w.complete ? QStringLiteral("Archivo Generado") : QStringLiteral("Archivo Generado con Errores"));
  if (openAfter) openDocumentOrTell(ws.desk(), r.path);
  return r;
}

}  // namespace vt::exchange
