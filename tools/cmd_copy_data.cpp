#include <QDir>
#include <QFile>
#include <cstdio>
#include <vector>

#include "data/Backup.h"
#include "data/DataSource.h"
#include "data/Layouts.h"
#include "data/RecordStore.h"
#include "data/Tally.h"
#include "data/WriterTurn.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

void line(Context& c, const QString& caption, const QString& text) {
  std::fprintf(c.out, "%s\t%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  std::fflush(c.out);
}

int fail(Context& c, const QString& text, const Status& s = Status{}) {
  QString t = text;
  if (!s.ok()) t += QStringLiteral(": ") + s.text + (s.fileText != s.text ? QStringLiteral(" (") + s.fileText + u')' : QString());
  line(c, QStringLiteral("ERROR"), t);
  return 1;
}

bool holdsDataFiles(const QString& folder) {
  if (QFile::exists(QDir(folder).filePath(QStringLiteral("VT.db")))) return true;
  for (int i = 0; i < kDiskFileCount; ++i) {
    if (QFile::exists(QDir(folder).filePath(QString::fromLatin1(fileDef(DiskFile(i)).diskName)))) return true;
  }
  return false;
}

// copy-data --to URI [--replace] | --from URI
//
// Copies every data file of the folder into the server's schema, or every
// table of the schema into the folder, then compares the row count and the
// checksum of each. Into a server the copy is one transaction, and a schema
// that already holds records is refused unless --replace. Into a folder it
// must hold no data file; should the copy fail, the files it made are
// removed, so the folder is left as it was.
int run(Context& c) {
  QString uri;
  bool toServer = false, replace = false, haveDirection = false;
  for (qsizetype i = 0; i < c.args.size(); ++i) {
    const QString& a = c.args[i];
    if ((a == u"--to" || a == u"--from") && i + 1 < c.args.size() && !haveDirection) {
      toServer = a == u"--to";
      uri = c.args[++i];
      haveDirection = true;
    } else if (a == u"--replace") {
      replace = true;
    } else {
      haveDirection = false;
      uri.clear();
      break;
    }
  }
  if (uri.isEmpty() || (replace && !toServer))
    return usageError(QStringLiteral("usage: copy-data --to URI [--replace] | --from URI"));
  QString schemaSetting;
  {
    // The schema named beside the folder's server, when the URI names none.
    const DataSource own = dataSourceOf(c.folder);
    if (own.onServer()) schemaSetting = own.schema;
  }
  const DataSource server = serverSource(uri, schemaSetting);
  if (!server.refusal.isEmpty()) return usageError(server.refusal);

  std::unique_ptr<RecordStore> folderStore, serverStore = makePostgresStore(server);
  if (!toServer && holdsDataFiles(c.folder))
    return fail(c, QStringLiteral("La carpeta %1 ya tiene archivos de datos: la copia se hace en una carpeta vacía").arg(c.folder));
  folderStore = makeSqliteStore(c.folder);
  RecordStore& from = toServer ? *folderStore : *serverStore;
  RecordStore& to = toServer ? *serverStore : *folderStore;
  const QString where = QStringLiteral("%1 (esquema %2)").arg(server.serverName(), server.schema);

  // The files to copy: every one the source holds.
  std::vector<DiskFile> files;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const DiskFile f = DiskFile(i);
    const Status s = from.openFile(f, true);
    if (s.code == err::NoFile) continue;
    if (!s) return fail(c, QStringLiteral("No se puede abrir %1").arg(QLatin1String(fileDef(f).name)), s);
    files.push_back(f);
  }
  if (toServer) {
    bool replacing = false;
    for (DiskFile f : files) {
      const Status s = to.openFile(f, true);
      if (s.code == err::NoFile) continue;
      int64_t n = 0;
      if (s && to.count(f, n) && n == 0) continue;
      if (!replace)
        return fail(c, QStringLiteral("El esquema %1 ya tiene datos (%2): use --replace para reemplazarlos")
                           .arg(where, QLatin1String(fileDef(f).name)));
      replacing = true;
    }
    // What the schema holds is kept first, in an automatic backup; without
    // it nothing is replaced.
    if (replacing) {
      if (Status b = autoBackup(c.folder, server, BackupKind::BeforeCopy, c.desk); !b) return fail(c, b.text);
    }
  }

  std::vector<DiskFile> made;
  Status s;
  // A bulk writer: it waits its turn behind the stations saving meanwhile.
  const int wait = writerWaitSeconds(c.folder);
  if (toServer) s = beginInTurn(to, {}, true, c.desk, wait);
  if (!s) return fail(c, QStringLiteral("No se puede comenzar la copia en %1").arg(where), s);
  for (DiskFile f : files) {
    Tally n;
    // Into a folder each file is its own transaction: the embedded engine
    // holds at most ten files in one.
    s = to.createFile(f);
    if (s && !toServer) s = beginInTurn(to, {f}, true, c.desk, wait);
    if (s) s = copyRecords(from, to, f, n);
    if (s && !toServer) s = to.commit();
    if (!s) {
      to.rollback();
      if (!toServer) {
        made.push_back(f);
        for (DiskFile m : made) to.deleteDiskFile(QString::fromLatin1(fileDef(m).diskName));
        QFile::remove(QDir(c.folder).filePath(QStringLiteral("VT.db")));
      }
      return fail(c, QStringLiteral("No se pudo copiar %1; no se guardó nada").arg(QLatin1String(fileDef(f).name)), s);
    }
    made.push_back(f);
    line(c, QStringLiteral("copy-data"), QStringLiteral("%1: %2 registros").arg(QLatin1String(fileDef(f).name)).arg(n.rows));
  }
  if (toServer) {
    s = to.commit();
    if (!s) return fail(c, QStringLiteral("No se pudo terminar la copia en %1; no se guardó nada").arg(where), s);
  }

  // Both sides counted and summed again, from what each now holds.
  bool same = true;
  for (DiskFile f : files) {
    Tally a, b;
    to.closeFile(f);
    Status o = to.openFile(f, true);
    Status ta = tallyFile(from, f, a), tb = o ? tallyFile(to, f, b) : o;
    if (!ta || !tb) return fail(c, QStringLiteral("No se puede verificar %1").arg(QLatin1String(fileDef(f).name)), ta ? tb : ta);
    const bool ok = a == b;
    same = same && ok;
    line(c, ok ? QStringLiteral("verificado") : QStringLiteral("ERROR"),
         QStringLiteral("%1\t%2\t%3\t%4\t%5")
             .arg(QLatin1String(fileDef(f).name))
             .arg(a.rows)
             .arg(b.rows)
             .arg(QString::fromLatin1(a.sum), QString::fromLatin1(b.sum)));
  }
  if (!same) return fail(c, QStringLiteral("La copia no coincide con el origen"));
  line(c, QStringLiteral("copy-data"),
       QStringLiteral("%1 archivos copiados %2 %3").arg(files.size()).arg(toServer ? QStringLiteral("a") : QStringLiteral("desde"), where));
  return 0;
}

Register r({"copy-data", "copy-data --to URI [--replace] | --from URI", run});

}  // namespace
}  // namespace vt::tool
