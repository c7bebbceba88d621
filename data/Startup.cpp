#include "data/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "data/Backup.h"

namespace vt {
namespace {

// Fills a record of one layout from a record of another: every field takes
// the value of the field of the same name, a field the source lacks is
// blank or zero.
void copyByName(Workspace& ws, Label from, Label to) {
  const LabelDef& src = labelDef(from);
  const LabelDef& dst = labelDef(to);
  ws.clear(to);
  for (const FieldDef& f : *dst.fields) {
    const int i = src.fieldIndex(f.name);
    if (i < 0) continue;
    const FieldDef& s = src.field(i);
    if (s.type != f.type || s.width != f.width) continue;
    std::memcpy(ws.buffer(to) + f.offset, ws.buffer(from) + s.offset, f.width);
  }
}

// Whether a label holds any record: one keyset read of at most one row,
// whatever the file's size. A file that cannot be opened or read gives its
// status (an open's message is shown).
Status holdsRecords(Workspace& ws, Label l, bool& any) {
  any = false;
  if (Status s = ws.open(l); !s) return s;
  std::vector<Row> first;
  if (Status s = ws.cursor(l, KeyNo{-1})->forward(nullptr, 1, first); !s) return s;
  any = !first.empty();
  return {};
}

// True when `target` is empty and `source` holds records. A file that cannot
// be opened (its message shown) gives `failed`.
bool due(Workspace& ws, Label target, Label source, bool& failed) {
  bool any = false;
  if (Status s = holdsRecords(ws, target, any); !s) {
    failed = true;
    return false;
  }
  if (any) return false;
  if (Status s = holdsRecords(ws, source, any); !s) {
    failed = true;
    return false;
  }
  return any;
}

// Copies every record of `from`, in stored order, into `to` inside one bulk
// transaction; a record that cannot be added is skipped.
Upgrade copyAll(Workspace& ws, Label from, Label to) {
  Transaction t(ws, {to}, 1, true);
  if (!t.ok()) {
    showTransactionCancelled(ws, to, t.status());
    return Upgrade::Failed;
  }
  ws.clear(from);
  if (Status s = ws.set(from); !s) {
    showTransactionCancelled(ws, to, s);
    return Upgrade::Failed;
  }
  while (ws.next(from)) {
    copyByName(ws, from, to);
    ws.add(to);  // a failed add is skipped
  }
  if (Status s = t.commit(); !s) {
    showTransactionCancelled(ws, to, s);
    return Upgrade::Failed;
  }
  return Upgrade::Done;
}

// The automatic backup before an upgrade that is due; false (its message
// shown) when it could not be made.
bool backedUp(Workspace& ws, UpgradeBackup* shared) {
  UpgradeBackup own;
  UpgradeBackup& b = shared ? *shared : own;
  if (b.failed) return false;
  if (!b.wanted || b.made) return true;
  if (Status s = autoBackup(ws, BackupKind::BeforeUpgrade); !s) {
    b.failed = true;
    ws.message(QStringLiteral("ATENCION"), s.text);
    return false;
  }
  b.made = true;
  return true;
}

void finished(Workspace& ws) {
  ws.message(QStringLiteral("Atencion"), QStringLiteral("Proceso finalizado"), Icon::Exclamation, Ok, Ok);
}

}  // namespace

bool openMainFiles(Workspace& ws) {
  bool ok = true;
  for (Label l : {Label::DeclaraTra, Label::DeclaraTraAnt, Label::Trabajant, Label::Trabajadores, Label::Generados}) {
    if (!ws.open(l)) ok = false;
  }
  return ok;
}

Upgrade upgradeWorkers(Workspace& ws, UpgradeBackup* backup) {
  bool failed = false;
  if (!due(ws, Label::Trabajadores, Label::Trabajant, failed)) return failed ? Upgrade::Failed : Upgrade::NotDue;
  if (!backedUp(ws, backup)) return Upgrade::Failed;
  ws.message(QStringLiteral("ATENCION"),
             QStringLiteral("Atencion!! se van a actualizar los trabajadores a la version 2"), Icon::Exclamation,
             Ok, Ok);
  const Upgrade u = copyAll(ws, Label::Trabajant, Label::Trabajadores);
  if (u == Upgrade::Done) finished(ws);
  return u;
}

Upgrade upgradeDeclarations(Workspace& ws, UpgradeBackup* backup) {
  bool failed = false;
  if (!due(ws, Label::DeclaraTra, Label::DeclaraTraAnt, failed)) return failed ? Upgrade::Failed : Upgrade::NotDue;
  if (!backedUp(ws, backup)) return Upgrade::Failed;
  // The print work file of the previous version goes; a missing file or
  // one that cannot be deleted does not stop the upgrade.
  ws.removeFile(QString::fromLatin1(labelDef(Label::AuxDT).diskName));
  ws.message(QStringLiteral("ATENCION"),
             QStringLiteral("Atencion!! se van a actualizar las declaraciones a la version 3.5"),
             Icon::Exclamation, Ok, Ok);
  const Upgrade u = copyAll(ws, Label::DeclaraTraAnt, Label::DeclaraTra);
  if (u == Upgrade::Done) finished(ws);
  return u;
}

bool unusablePrintWorkFile(DiskFile f, const Status& why) {
  const Label l = fileDef(f).label;
  return !why.ok() && (l == Label::AuxDC || l == Label::AuxDT) && why.code != err::NoFile &&
         why.code != err::NoAccess && why.code != err::IsLocked && why.code != err::BadCatalog;
}

namespace {

// A print work file that cannot be opened for what it holds is made anew,
// empty, with a note, rather than stopping the start. One that cannot be
// written or is locked is told as any file.
bool remadeWhenUnusable(Workspace& ws, const LabelDef& d, const Status& why) {
  if (!unusablePrintWorkFile(d.file, why)) return false;
  ws.close(d.label);
  const Status made = ws.create(d.label);
  if (!made) return false;
  ws.message(QStringLiteral("ATENCION"),
             QStringLiteral("El archivo de trabajo de la impresión %1 no se podía abrir (%2) y se hizo de nuevo, "
                            "vacío: solo guardaba la última impresión.")
                 .arg(QString::fromLatin1(d.diskName), why.text),
             Icon::Exclamation, Ok, Ok);
  return true;
}

}  // namespace

bool repairDamagedKeys(Workspace& ws) {
  bool ok = true;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const LabelDef& d = fileDef(DiskFile(i));
    // A file that is not there has no keys to check (on a server the folder
    // holds no data file: the store says whether the file exists).
    const Status quiet = ws.openQuiet(d.label);
    if (quiet.code == err::NoFile) continue;
    if (!quiet && quiet.code != err::BadKey && remadeWhenUnusable(ws, d, quiet)) continue;
    if (Status o = ws.open(d.label); !o) {
      if (!remadeWhenUnusable(ws, d, o)) ok = false;
      continue;
    }
    const Status s = ws.checkKeys(d.label);
    if (s.code != err::BadKey) {
      if (!s && !remadeWhenUnusable(ws, d, s)) ok = false;
      continue;
    }
    const QString file = QString::fromLatin1(d.name);
    ws.message(QStringLiteral("Invalid Key"), QStringLiteral("%1 key file is invalid. Key must be rebuilt.").arg(file));
    ws.close(d.label);
    if (Status r = ws.rebuildKeys(d.label); !r || !ws.checkKeys(d.label)) {
      if (remadeWhenUnusable(ws, d, r ? makeStatus(err::BadKey) : r)) continue;
      ws.message(QStringLiteral("Key was not built"),
                 QStringLiteral("Error: (%1) repairing key for %2.").arg(r ? errorText(err::BadKey) : r.text, file));
      ok = false;
    }
  }
  return ok;
}

bool runUpgrades(Workspace& ws, bool backupFirst) {
  UpgradeBackup backup{backupFirst};
  const bool workers = upgradeWorkers(ws, &backup) != Upgrade::Failed;
  const bool lines = upgradeDeclarations(ws, &backup) != Upgrade::Failed;
  return workers && lines;
}

Startup::Startup(const QString& folder, Desk& desk)
    : m_settings(std::make_unique<Settings>(folder)),
      m_ws(std::make_unique<Workspace>(folder, desk, QStringLiteral("Main"))) {}

Startup::~Startup() { shutdown(); }

void Startup::shutdown() {
  if (m_done) return;
  m_done = true;
  m_ws->closeAll();
  m_settings->writeBack();
}

}  // namespace vt
