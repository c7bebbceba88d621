#include "data/WriterTurn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <memory>

#include "data/RecordStore.h"

namespace vt {
namespace {

// Each ask for the lock waits at most this long, so that the window's
// "Cancelar" is answered within it; a writer that finishes meanwhile hands
// the lock over at once to the one asking.
constexpr int kStepMs = 200;

const QString kCancelledText = QStringLiteral("Espera cancelada");

}  // namespace

QString waitingText() { return QStringLiteral("Esperando a que otra estación termine de guardar..."); }

bool waitCancelled(const Status& s) { return s.code == err::IsLocked && s.text == kCancelledText; }

int writerWaitSeconds(const QString& folder) {
  const QString ini = QDir(folder).filePath(QStringLiteral("VT.INI"));
  if (!QFileInfo::exists(ini)) return kDefaultWriterWaitSeconds;
  const QSettings settings(ini, QSettings::IniFormat);
  bool ok = false;
  const int s = settings.value(QStringLiteral("Datos/EsperaEscritura")).toString().trimmed().toInt(&ok);
  // "90" gives 90 and "0" is kept as no waiting; "-5", "1.5" or an empty value gives 60.
  return ok && s >= 0 ? s : kDefaultWriterWaitSeconds;
}

namespace {

// Asks the lock through `ask(ms)` until it is had, the wait runs out or the
// user stops it.
Status waitTurn(Desk& desk, int waitSeconds, const std::function<Status(int)>& ask) {
  const qint64 totalMs = qint64(std::max(waitSeconds, 0)) * 1000;
  QElapsedTimer clock;
  clock.start();
  Status s = ask(int(std::min<qint64>(kStepMs, std::max<qint64>(totalMs, 1))));
  if (s.code != err::IsLocked) return s;
  std::unique_ptr<Progress> shown = desk.waiting(QStringLiteral("Guardar"), waitingText());
  for (;;) {
    const qint64 waited = clock.elapsed();
    if (waited >= totalMs) break;
    shown->setText(waitingText(), QStringLiteral("Se espera hasta %1 segundos; van %2.").arg(waitSeconds).arg(waited / 1000));
    shown->setPercent(int(waited * 100 / std::max<qint64>(totalMs, 1)));
    if (shown->poll()) {
      Status c = makeStatus(err::IsLocked, kCancelledText);
      c.text = kCancelledText;
      return c;
    }
    s = ask(int(std::min<qint64>(kStepMs, totalMs - waited)));
    if (s.code != err::IsLocked) return s;
  }
  s.fileText = QStringLiteral("otra estación siguió guardando más de %1 segundos (EsperaEscritura)").arg(waitSeconds);
  return s;
}

}  // namespace

Status beginInTurn(RecordStore& store, const std::vector<DiskFile>& files, bool bulk, Desk& desk, int waitSeconds) {
  return waitTurn(desk, waitSeconds, [&](int ms) { return store.begin(files, ms, bulk); });
}

Status takeTurnInTime(RecordStore& store, Desk& desk, int waitSeconds) {
  if (store.hasTurn()) return {};
  return waitTurn(desk, waitSeconds, [&](int ms) { return store.takeTurn(ms); });
}

}  // namespace vt
