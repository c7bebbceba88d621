#include <QDir>
#include <QFile>
#include <cstdio>
#include <vector>

#include "data/Backup.h"
#include "data/BackupArchive.h"
#include "data/DataSource.h"
#include "data/Layouts.h"
#include "data/RecordStore.h"
#include "data/Restore.h"
#include "data/Tally.h"
#include "data/WriterTurn.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

constexpr int kLockWaitMs = 2000;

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

// Whether the folder holds a data file. Its catalog alone (VT.db) holds no
// records: a folder left with nothing else is still empty of data.
bool holdsDataFiles(const QString& folder) {
  for (int i = 0; i < kDiskFileCount; ++i) {
    if (QFile::exists(QDir(folder).filePath(QString::fromLatin1(fileDef(DiskFile(i)).diskName)))) return true;
  }
  return false;
}

QString nameOf(DiskFile f) { return QLatin1String(fileDef(f).name); }

// Both sides counted and summed again, from what each now holds, one line
// each. False when a side cannot be read or they differ.
bool verify(Context& c, RecordStore& from, RecordStore& to, const std::vector<DiskFile>& files, int& code) {
  bool same = true;
  for (DiskFile f : files) {
    Tally a, b;
    to.closeFile(f);
    Status o = to.openFile(f, true);
    Status ta = tallyFile(from, f, a), tb = o ? tallyFile(to, f, b) : o;
    if (!ta || !tb) {
      code = fail(c, QStringLiteral("No se puede verificar %1").arg(nameOf(f)), ta ? tb : ta);
      return false;
    }
    const bool ok = a == b;
    same = same && ok;
    line(c, ok ? QStringLiteral("verificado") : QStringLiteral("ERROR"),
         QStringLiteral("%1\t%2\t%3\t%4\t%5")
             .arg(nameOf(f))
             .arg(a.rows)
             .arg(b.rows)
             .arg(QString::fromLatin1(a.sum), QString::fromLatin1(b.sum)));
  }
  if (!same) code = fail(c, QStringLiteral("La copia no coincide con el origen"));
  return same;
}

// Into a server's schema, in one transaction. Only tables that carry the
// program's signature are its data: a schema holding records in them is
// refused unless `replace`, and a table of the same name that does not
// carry it (another program's) is refused, with `replace` too, so that
// nothing of another program is ever dropped.
int copyToServer(Context& c, RecordStore& from, RecordStore& to, const std::vector<DiskFile>& files, bool replace,
                 const DataSource& server, const QString& where) {
  bool replacing = false;
  for (DiskFile f : files) {
    const Status s = to.openFile(f, true);
    if (s.code == err::NoFile) continue;
    bool ours = false;
    const Status g = s.code == err::InvalidFile || s.code == err::BadPassword ? Status{} : to.carriesSignature(f, ours);
    if (!g) return fail(c, QStringLiteral("No se puede leer la tabla %1 de %2").arg(nameOf(f), where), g);
    if (!ours)
      return fail(c, QStringLiteral("El esquema %1 tiene una tabla %2 que no es de este programa: no se copia nada "
                                    "(tampoco con --replace); use otro esquema")
                         .arg(where, nameOf(f)));
    // A table of the program whose keys must be rebuilt is replaced as one
    // that holds records.
    int64_t n = 0;
    if (s.code != err::BadKey) {
      if (!s) return fail(c, QStringLiteral("No se puede abrir la tabla %1 de %2").arg(nameOf(f), where), s);
      if (Status k = to.count(f, n); !k) return fail(c, QStringLiteral("No se puede leer la tabla %1 de %2").arg(nameOf(f), where), k);
      if (n == 0) continue;
    }
    if (!replace)
      return fail(c, QStringLiteral("El esquema %1 ya tiene datos (%2): use --replace para reemplazarlos").arg(where, nameOf(f)));
    replacing = true;
  }
  // What the schema holds is kept first, in an automatic backup; without
  // it nothing is replaced.
  if (replacing) {
    if (Status b = autoBackup(c.folder, server, BackupKind::BeforeCopy, c.desk); !b) return fail(c, b.text);
  }

  // A bulk writer: it waits its turn behind the stations saving meanwhile.
  Status s = beginInTurn(to, {}, true, c.desk, writerWaitSeconds(c.folder));
  if (!s) return fail(c, QStringLiteral("No se puede comenzar la copia en %1").arg(where), s);
  for (DiskFile f : files) {
    Tally n;
    s = to.createFile(f);
    if (s) s = copyRecords(from, to, f, n);
    if (!s) {
      to.rollback();
      return fail(c, QStringLiteral("No se pudo copiar %1; no se guardó nada").arg(nameOf(f)), s);
    }
    line(c, QStringLiteral("copy-data"), QStringLiteral("%1: %2 registros").arg(nameOf(f)).arg(n.rows));
  }
  s = to.commit();
  if (!s) return fail(c, QStringLiteral("No se pudo terminar la copia en %1; no se guardó nada").arg(where), s);
  int code = 0;
  if (!verify(c, from, to, files, code)) return code;
  line(c, QStringLiteral("copy-data"), QStringLiteral("%1 archivos copiados a %2").arg(files.size()).arg(where));
  return 0;
}

// Into a folder that holds no data file. The files are made whole in a
// staging folder beside the data, from one snapshot of the schema,
// checked against it, and then put in place together: a copy killed at
// any moment leaves the folder without data files or with all of them
// (the next use of the folder finishes putting them in place), and a copy
// run again after a kill begins anew.
int copyToFolder(Context& c, RecordStore& from, const std::vector<DiskFile>& files, const QString& where) {
  StagingFolder stage(c.folder, QString::fromLatin1(kCopyStagingPrefix));
  if (!stage.status()) return fail(c, stage.status().text);
  const QString made = stage.file(QStringLiteral("nuevo"));
  if (!QDir().mkdir(made)) return fail(c, QStringLiteral("No se puede escribir en %1").arg(stage.path()));
  QStringList names;
  {
    auto to = makeSqliteStore(made, Durability::WorkFiles);
    for (DiskFile f : files) {
      Tally n;
      // Each file is its own transaction: the embedded engine holds at
      // most ten files in one.
      Status s = to->createFile(f);
      if (s) s = to->begin({f}, kLockWaitMs, true);
      if (s) s = copyRecords(from, *to, f, n);
      if (s) s = to->commit();
      if (!s) {
        to->rollback();
        return fail(c, QStringLiteral("No se pudo copiar %1; no se guardó nada").arg(nameOf(f)), s);
      }
      to->closeFile(f);
      names.append(QString::fromLatin1(fileDef(f).diskName));
      line(c, QStringLiteral("copy-data"), QStringLiteral("%1: %2 registros").arg(nameOf(f)).arg(n.rows));
    }
    int code = 0;
    if (!verify(c, from, *to, files, code)) return code;
  }
  from.endRead();
  if (Status s = placeTogether(c.folder, made, names); !s)
    return fail(c, QStringLiteral("No se pudieron poner los archivos en %1; no se guardó nada").arg(c.folder), s);
  line(c, QStringLiteral("copy-data"), QStringLiteral("%1 archivos copiados desde %2").arg(files.size()).arg(where));
  return 0;
}

// copy-data --to URI [--replace] | --from URI
//
// Copies every data file of the folder into the server's schema, or every
// table of the schema into the folder, then compares the row count and the
// checksum of each.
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
  const QString where = QStringLiteral("%1 (esquema %2)").arg(server.serverName(), server.schema);

  std::unique_ptr<RecordStore> serverStore = makePostgresStore(server);
  if (!toServer) {
    // A copy killed while it put its files in place is finished first,
    // and what one killed earlier left beside the data goes.
    finishInterruptedRestore(c.folder);
    if (holdsDataFiles(c.folder))
      return fail(c, QStringLiteral("La carpeta %1 ya tiene archivos de datos: la copia se hace en una carpeta vacía").arg(c.folder));
  }
  std::unique_ptr<RecordStore> folderStore = toServer ? makeSqliteStore(c.folder) : nullptr;
  RecordStore& from = toServer ? *folderStore : *serverStore;

  // The files to copy: every one the source holds.
  std::vector<DiskFile> files;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const DiskFile f = DiskFile(i);
    const Status s = from.openFile(f, true);
    if (s.code == err::NoFile) continue;
    if (!s) return fail(c, QStringLiteral("No se puede abrir %1").arg(nameOf(f)), s);
    files.push_back(f);
  }
  if (toServer) return copyToServer(c, from, *serverStore, files, replace, server, where);
  // The schema read as it stands at one moment, whatever other stations
  // save meanwhile.
  if (Status s = from.beginRead(files); !s) return fail(c, QStringLiteral("No se puede leer %1").arg(where), s);
  const int code = copyToFolder(c, from, files, where);
  from.endRead();
  return code;
}

Register r({"copy-data", "copy-data --to URI [--replace] | --from URI", run});

}  // namespace
}  // namespace vt::tool
