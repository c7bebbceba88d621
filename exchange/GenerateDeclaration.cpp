#include "exchange/GenerateDeclaration.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "exchange/DeclarationCodec.h"
#include "exchange/DeclarationWriter.h"
#include "core/FileModes.h"
#include "data/GeneratedFiles.h"
#include "data/TextLineFile.h"
#include "exchange/Verifier.h"

namespace vt::exchange {

namespace {

QString workersText(size_t n) {
  return n == 1 ? QStringLiteral("faltan datos de 1 trabajador") : QStringLiteral("faltan datos de %1 trabajadores").arg(n);
}

// The register's row of a file just put under its name.
Generados registerRow(const Declaracion& d, const QString& name, const FileOutput& sink, bool complete,
                      const QString& declarationDigest) {
  Generados g;
  g.BPS = d.BPS;
  g.BPSSUB = d.BPSSUB;
  g.MES = d.MES;
  const QDateTime now = QDateTime::currentDateTime();
  g.FECHA = int32_t(now.date().toJulianDay());
  g.HORA = now.time().toString(QStringLiteral("hh:mm:ss")).toLatin1().toStdString();
  g.ARCHIVO.setText(name);
  g.TAMANO = int32_t(sink.size());
  g.SHA256 = sink.sha256().toLatin1().toStdString();
  if (complete) {
    g.CANT = d.CANT;
    g.TOTALIMPONIBLE = d.TOTALIMPONIBLE;
    g.TOTALAPORTACION = d.TOTALAPORTACION;
  }
  g.RESULTADO = uint8_t(complete ? GeneratedOutcome::Generated : GeneratedOutcome::WithErrors);
  g.HUELLA = declarationDigest.toLatin1().toStdString();
  return g;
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
  FileOutput sink(&file);
  FileCheck check;
  sink.check(&check);
  DeclarationWriter::Outcome w = DeclarationWriter(ws).write(sink, d);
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
    // The file's lines went through the fund's checks as they were written
    // (the bytes the file holds, as a read of it gives them back), and it
    // holds them all; one the fund would refuse is left empty, as one with
    // missing worker data is.
    if (Status s = file.flush(); !s) return notWritten(s);
    if (QFileInfo(file.temporaryName()).size() != sink.size())
      return notWritten(makeStatus(err::FileSystem, QStringLiteral("el archivo no tiene todo lo escrito")));
    Verification v = check.result();
    if (reportChecks(ws.desk(), v) > 0) {
      ws.message(atencion,
                 QStringLiteral("El archivo no pasa los controles del fondo y se deja vacío.|"
                                "Si los totales de la declaración no coinciden con sus líneas: abra la declaración "
                                "con \"Cambia\" y acéptela, así se recalculan; luego genere el archivo otra vez."));
      if (Status s = sink.empty(); !s) return notWritten(s);
      w.complete = false;
      r.reason = QStringLiteral("el archivo no pasa los controles del fondo");
    }
  }
  if (Status s = file.commit(); !s) return notWritten(s);
  r.outcome = w.complete ? GenerateResult::Outcome::Generated : GenerateResult::Outcome::GeneratedWithErrors;
  // The file stands under its name: it goes into the register of generated
  // files. A row that cannot be written leaves the file as it is, and says so.
  const Status noted = recordGenerated(ws, registerRow(d, name, sink, w.complete, w.declarationDigest));
  ws.message(atencion, w.complete ? QStringLiteral("Archivo Generado") : QStringLiteral("Archivo Generado con Errores"));
  if (!noted) {
    r.unrecorded = noted.said();
    ws.message(atencion, QStringLiteral("El archivo %1 quedó generado, pero no se pudo anotar en el registro de "
                                        "archivos generados: %2")
                             .arg(name, r.unrecorded));
  }
  if (options.openAfter) openDocumentOrTell(ws.desk(), r.path);
  return r;
}

CurrentFile currentFile(Workspace& ws, const Declaracion& d) {
  CurrentFile c;
  FileOutput sink;
  const DeclarationWriter::Outcome w = DeclarationWriter(ws).write(sink, d);
  if (!w.read) {
    c.read = w.read;
    return c;
  }
  // A file that stops for missing data or a value that does not fit is
  // left empty, as generation leaves it.
  c.complete = w.complete;
  if (!w.complete) sink.empty();
  c.sha256 = sink.sha256();
  return c;
}

}  // namespace vt::exchange
