#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/Desk.h"
#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

class RecordStore;

// A bulk writer (import, add-lines, the loaders, copy, month, copy-data,
// restore) waits its turn behind the other writers of the data set, since
// one such write may hold the data set's writer lock for seconds: up to
// [Datos] EsperaEscritura seconds of the folder's VT.INI (default 60). The
// forms keep their own short waits.
constexpr int kDefaultWriterWaitSeconds = 60;

// The folder's EsperaEscritura in seconds: the default when VT.INI does not
// say or says something that is no whole number of seconds from 0 up.
int writerWaitSeconds(const QString& folder);

// Begins a write transaction over `files` of `store` as a bulk writer: when
// another writer holds the lock, says "Esperando a que otra estación
// termine de guardar..." through `desk` (a window with "Cancelar" on the
// desktop, a line on the command's error output) and waits for the lock up
// to `waitSeconds`, asking the lock in short steps so that "Cancelar" stops
// the wait at once. err::IsLocked when the wait ran out (nothing begun);
// the same code with "Espera cancelada" when the user stopped it; any
// other failure of the begin as the store gives it.
Status beginInTurn(RecordStore& store, const std::vector<DiskFile>& files, bool bulk, Desk& desk, int waitSeconds);

// The same wait for a transaction begun before its turn
// (RecordStore::beginBeforeTurn): asks the store's writer lock for it.
// When the wait runs out or is cancelled the transaction is left as it
// was, for the caller to roll back.
Status takeTurnInTime(RecordStore& store, Desk& desk, int waitSeconds);

// The text a bulk writer shows while it waits.
QString waitingText();

// Whether `s` is a wait the user stopped: a run over many files stops
// there rather than wait again for the next.
bool waitCancelled(const Status& s);

}  // namespace vt
