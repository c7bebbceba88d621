/*
 * Finds what a worker's record lacks and words it in Spanish for the user. workerGaps collects the
 * gaps, text() joins them into one phrase, and the last two functions build a line per worker and
 * a message of limited length.
 */
#include "data/WorkerGaps.h"

namespace vt {

QString WorkerGaps::text() const {
  if (!stored) return QStringLiteral("no existe el trabajador");
  QStringList parts;
  // Without sex and link this gives "falta: sexo; no está vinculado a la empresa"; with no gaps
  // the text is empty.
  if (!fields.isEmpty()) parts << QStringLiteral("falta: ") + fields.join(QStringLiteral(", "));
  if (!linked) parts << QStringLiteral("no está vinculado a la empresa");
  return parts.join(QStringLiteral("; "));
}

WorkerGaps workerGaps(const Trabajadores* w, bool linked) {
  WorkerGaps g;
  g.linked = linked;
  if (!w) {
    // The fields stay unlisted, since text() then reports only the absent worker.
    g.stored = false;
    return g;
  }
  if (w->APELLIDO1.isEmpty()) g.fields << QStringLiteral("primer apellido");
  if (w->NOMBRE1.isEmpty()) g.fields << QStringLiteral("primer nombre");
  if (w->FECHANAC == 0) g.fields << QStringLiteral("fecha de nacimiento");
  if (w->SEXO == 0) g.fields << QStringLiteral("sexo");
  if (w->NACIONALIDAD == 0) g.fields << QStringLiteral("nacionalidad");
  if (w->DOMICILIO.isEmpty()) g.fields << QStringLiteral("domicilio");
  if (w->DEPARTAMENTO.isEmpty()) g.fields << QStringLiteral("departamento");
  if (w->TELEFONO.isEmpty()) g.fields << QStringLiteral("teléfono");
  return g;
}

QString missingWorkerLine(const MissingWorker& w) {
  return QStringLiteral("Faltan datos en el trabajador con documento Nro: %1 (%2)")
      .arg(w.DOCUMENTO.toQString(), w.gaps.text());
}

QString missingWorkersMessage(const std::vector<MissingWorker>& workers, int limit) {
  QStringList lines;
  for (size_t i = 0; i < workers.size() && int(i) < limit; ++i) lines << missingWorkerLine(workers[i]);
  // Five workers with a limit of 3 give three lines and "y 2 más".
  if (int(workers.size()) > limit) lines << QStringLiteral("y %1 más").arg(workers.size() - size_t(limit));
  return lines.join(u'|');
}

}  // namespace vt
