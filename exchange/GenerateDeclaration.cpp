#include "exchange/GenerateDeclaration.h"

#include <QDir>

#include "exchange/DeclarationCodec.h"
#include "exchange/DeclarationWriter.h"
#include "core/FileModes.h"
#include "data/TextLineFile.h"
#include "exchange/Verifier.h"

namespace vt::exchange {

namespace {

QString workersText(size_t n) {
  return n == 1 ? QStringLiteral("faltan datos de 1 trabajador") : QStringLiteral("faltan datos de %1 trabajadores").arg(n);
}

}  // namespace

GenerateResult generateDeclaration(Workspace& ws, const GenerateOptions& options) {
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
    r.reason = QStringLiteral("el BPS no sirve como nombre de archivo");
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  }
  const QString base = name.left(name.size() - 4);
  if (options.confirm &&
      ws.message(QStringLiteral("Generacion de Archivo VANTU"), QStringLiteral("Desea Generar el archivo %1 ?").arg(base),
                 Icon::Question, Yes | No, No) != Yes)
    return r;

  r.path = QDir(ws.folder()).filePath(name);
  // The file is written whole under a temporary name and renamed over the
  // declaration's name only when complete and checked: an earlier file
  // stays as it was until then, and whatever stops the writing (a full
  // disk, a kill) never leaves a fragment under the name.
  TextLineFile file(r.path);
  file.setMode(createdMode(ws.folder()));
  auto notWritten = [&](const Status& s) {
    file.abandon();
    ws.message(atencion, QStringLiteral("No se pudo escribir el archivo %1|%2|El archivo anterior queda como estaba")
                             .arg(name, s.fileText));
    r.reason = QStringLiteral("no se pudo escribir el archivo: %1").arg(s.fileText);
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  };
  if (Status s = file.createReplacing(); !s) return notWritten(s);
  DeclarationWriter::Outcome w = DeclarationWriter(ws).write(file, d);
  if (!w.read) {
    file.abandon();
    ws.message(atencion, QStringLiteral("No se pudieron leer los datos de %1 (%2)|No se genera el archivo %3")
                             .arg(QString::fromLatin1(labelDef(w.unread).name), w.read.fileText, name));
    r.reason = QStringLiteral("no se pudieron leer los datos de %1 (%2)")
                   .arg(QString::fromLatin1(labelDef(w.unread).name), w.read.fileText);
    r.outcome = GenerateResult::Outcome::Refused;
    return r;
  }
  if (!w.problem.isEmpty()) {
    ws.message(atencion, w.problem);
    r.missing = w.missing;
    QStringList reasons;
    if (const QString first = w.problem.section(u'|', 0, 0); !first.startsWith(QStringLiteral("Faltan datos")))
      reasons << first;  // a value that does not fit
    if (!w.missing.empty()) reasons << workersText(w.missing.size());
    r.reason = reasons.join(QStringLiteral("; "));
  }
  if (!w.io) return notWritten(w.io);
  if (w.complete) {
    // The file is read back with the fund's checks before it is called
    // generated; one the fund would refuse is left empty, as one with
    // missing worker data is.
    if (Status s = file.flush(); !s) return notWritten(s);
    Verification v = countFile(file.temporaryName());
    if (!v.readable) return notWritten(makeStatus(err::FileSystem, QStringLiteral("no se puede leer lo escrito")));
    if (reportChecks(ws.desk(), v) > 0) {
      ws.message(atencion,
                 QStringLiteral("El archivo no pasa los controles del fondo y se deja vacío.|"
                                "Si los totales de la declaración no coinciden con sus líneas: abra la declaración "
                                "con \"Cambia\" y acéptela, así se recalculan; luego genere el archivo otra vez."));
      if (Status s = file.empty(); !s) return notWritten(s);
      w.complete = false;
      r.reason = QStringLiteral("el archivo no pasa los controles del fondo");
    }
  }
  if (Status s = file.commit(); !s) return notWritten(s);
  r.outcome = w.complete ? GenerateResult::Outcome::Generated : GenerateResult::Outcome::GeneratedWithErrors;
  ws.message(atencion, w.complete ? QStringLiteral("Archivo Generado") : QStringLiteral("Archivo Generado con Errores"));
  if (options.openAfter) openDocumentOrTell(ws.desk(), r.path);
  return r;
}

}  // namespace vt::exchange
