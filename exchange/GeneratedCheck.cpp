/*
 * Finds out whether a declaration file was generated from this data set and whether the stored
 * data would still give the same bytes. The file's SHA-256 selects rows of the register, one row
 * is chosen, and its key fields lead to the stored declaration, whose digest is worked out afresh
 * and compared. A step that cannot go on returns at once with its own kind and sentence. The
 * AliasDeclaracion buffer of the workspace is overwritten on the way.
 */
#include "exchange/GeneratedCheck.h"

#include <QFile>
#include <QFileInfo>

#include "core/Picture.h"
#include "core/Sha256.h"
#include "data/GeneratedFiles.h"
#include "exchange/GenerateDeclaration.h"

namespace vt::exchange {
namespace {

QString whenText(const Generados& g) {
  return Picture::of("@d6").formatDate(g.FECHA) + u' ' + g.HORA.toQString().left(5);
}

QString declarationText(const Generados& g) {
  QString t = QStringLiteral("BPS %1").arg(g.BPS.toQString());
  if (!g.BPSSUB.isEmpty()) t += QStringLiteral(", contratista %1").arg(g.BPSSUB.toQString());
  return t + QStringLiteral(", mes ") + Picture::of("@d14").formatDate(g.MES);
}

}  // namespace

GeneratedMatch notGeneratedHere() {
  GeneratedMatch m;
  m.text = QStringLiteral("Este archivo no fue generado con estos datos");
  return m;
}

GeneratedMatch matchGenerated(Workspace& ws, const QString& path) {
  GeneratedMatch m;
  // The file's digest as the writer computed it for the register.
  QFile f(path);
  Sha256 hash;
  bool read = f.open(QIODevice::ReadOnly);
  // An empty block before the end means the read failed, and ends the loop as unreadable. An empty
  // file never enters the loop and still gets a digest, which files generated with errors need.
  while (read && !f.atEnd()) {
    const QByteArray block = f.read(1 << 16);
    read = !block.isEmpty();
    hash.add(std::string_view(block.constData(), size_t(block.size())));
  }
  if (!read) {
    m.kind = GeneratedMatch::Kind::Unreadable;
    m.text = QStringLiteral("No se pudo leer el archivo para buscarlo entre los generados");
    return m;
  }
  std::vector<Generados> rows;
  if (Status s = generatedWithDigest(ws, hash.hex(), rows); !s) {
    m.kind = GeneratedMatch::Kind::Unreadable;
    m.text = QStringLiteral("No se pudo leer el registro de archivos generados: %1").arg(s.said());
    return m;
  }
  if (rows.empty()) return notGeneratedHere();
  const QString name = QFileInfo(path).fileName();
  // All empty files share one digest, so the name has to tell them apart; the last row stands when
  // no name matches.
  m.row = rows.back();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (it->ARCHIVO.toQString().compare(name, Qt::CaseInsensitive) == 0) {
      m.row = *it;
      break;
    }
  }
  const Generados& g = *m.row;
  const QString generated = QStringLiteral("Archivo generado el %1 (%2)").arg(whenText(g), declarationText(g));
  // Returns before the comparison: an empty file whose declaration still lacks data would
  // otherwise pass as Current.
  if (g.RESULTADO != uint8_t(GeneratedOutcome::Generated)) {
    m.kind = GeneratedMatch::Kind::WithErrors;
    m.text = QStringLiteral("Archivo generado con errores el %1 (%2)").arg(whenText(g), declarationText(g));
    return m;
  }

  // The declaration as it is stored now.
  ws.clear(Label::AliasDeclaracion);
  Declaracion& d = ws.rec<Label::AliasDeclaracion>();
  d.BPS = g.BPS;
  d.BPSSUB = g.BPSSUB;
  d.MES = g.MES;
  const Status found = ws.fetch(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES);
  if (found.code == err::NotFound) {
    m.kind = GeneratedMatch::Kind::Gone;
    m.text = generated + QStringLiteral("|la declaración ya no está en los datos");
    return m;
  }
  if (!found) {
    m.kind = GeneratedMatch::Kind::Unreadable;
    m.text = generated + QStringLiteral("|no se pudo leer la declaración: %1").arg(found.said());
    return m;
  }
  // `d` refers to the workspace's own buffer, and currentFile works with that same workspace, so
  // it gets a copy.
  const Declaracion current = d;
  const CurrentFile now = currentFile(ws, current);
  if (!now.read) {
    m.kind = GeneratedMatch::Kind::Unreadable;
    m.text = generated + QStringLiteral("|no se pudieron leer los datos de la declaración: %1").arg(now.read.said());
    return m;
  }
  // Only the register's digest is lowered, so the match relies on currentFile giving lower-case
  // hex.
  const bool same = now.sha256 == g.SHA256.toQString().toLower();
  m.kind = same ? GeneratedMatch::Kind::Current : GeneratedMatch::Kind::Changed;
  m.text = generated + (same ? QStringLiteral("|la declaración no cambió después de generarlo")
                             : QStringLiteral("|la declaración cambió después de generarlo"));
  return m;
}

}  // namespace vt::exchange
