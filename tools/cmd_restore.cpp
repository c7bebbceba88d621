#include "data/Restore.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

void line(Context& c, const QString& caption, const QString& text) {
  std::fprintf(c.out, "%s\t%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  std::fflush(c.out);
}

// restore FILE.zip [--replace]
//
// Checks the whole archive against its manifest, then puts it into the data
// set (the folder's files or its server schema), which must hold no records
// unless --replace; then a backup of what is there is made first.
int run(Context& c) {
  QStringList args = c.args;
  const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
  if (args.size() != 1 || args[0].startsWith(u'-')) return usageError(QStringLiteral("usage: restore FILE.zip [--replace]"));
  const RestoreResult r = restoreBackup(c.folder, args[0], replace, c.desk);
  if (!r.replacedBackup.isEmpty())
    line(c, QStringLiteral("Restaurar Copia"), QStringLiteral("Copia de seguridad de lo que había: %1").arg(r.replacedBackup));
  if (!r.status) {
    line(c, QStringLiteral("ERROR"), r.status.text);
    return 1;
  }
  for (const ArchivedFile& a : r.manifest.files)
    line(c, QStringLiteral("verificado"), QStringLiteral("%1\t%2\t%3").arg(a.label).arg(a.records).arg(QString::fromLatin1(a.sum)));
  line(c, QStringLiteral("Restaurar Copia"),
       QStringLiteral("Copia del %1 restaurada (%2 archivos)")
           .arg(r.manifest.made.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
           .arg(r.manifest.files.size()));
  return 0;
}

Register r({"restore", "restore FILE.zip [--replace]", run});

}  // namespace
}  // namespace vt::tool
