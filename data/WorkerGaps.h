#pragma once

// What the fund's declaration file needs of a line's worker, said once for
// the generation (which leaves the file empty while any worker lacks it),
// the lines added from a payroll file (which warn of it after storing) and
// the month's run (which counts the workers that lack it).

#include <QString>
#include <QStringList>
#include <vector>

#include "data/Layouts.h"

namespace vt {

// What a worker lacks for the file: the worker is not stored, personal
// fields are blank (the second surname and second name may be), or the
// worker has no link to the declaring company.
struct WorkerGaps {
  bool stored = true;
  bool linked = true;
  // The blank fields as a clerk names them ("domicilio", "teléfono"), in
  // the order of the worker's record.
  QStringList fields;

  bool missing() const { return !stored || !linked || !fields.isEmpty(); }
  // "falta: domicilio, teléfono; no está vinculado a la empresa"; "no
  // existe el trabajador" for one not stored. Empty when nothing is missing.
  QString text() const;
};

// The gaps of `worker` (null when no worker is stored under the line's
// key), `linked` telling whether a TrabEmpre record joins it to the
// declaring company (DTRA:BPS, also under contract).
WorkerGaps workerGaps(const Trabajadores* worker, bool linked);

// One worker that lacks data, as the generation found it.
struct MissingWorker {
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  WorkerGaps gaps;
};

// "Faltan datos en el trabajador con documento Nro: N (falta: ...)".
QString missingWorkerLine(const MissingWorker& w);

// The one message of a declaration whose workers lack data: a line per
// worker, at most `limit` of them, then "y N más"; lines joined with "|".
QString missingWorkersMessage(const std::vector<MissingWorker>& workers, int limit = 20);

}  // namespace vt
