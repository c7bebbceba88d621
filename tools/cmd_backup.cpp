#include <QLocale>

#include "data/Backup.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

const QString kCaption = QStringLiteral("Copia de Seguridad");

void line(Context& c, const QString& caption, const QString& text) {
  std::fprintf(c.out, "%s\t%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  std::fflush(c.out);
}

// backup [FILE.zip]
//
// A backup of the whole data set (the folder's files or its server schema)
// as one zip archive: every file as the embedded engine stores it, read in
// one read transaction, and a manifest. Without FILE, into the backups
// folder as VANTU-AAAAMMDD-HHMMSS.zip.
int run(Context& c) {
  if (c.args.size() > 1 || (c.args.size() == 1 && c.args[0].startsWith(u'-')))
    return usageError(QStringLiteral("usage: backup [FILE.zip]"));
  const BackupResult r = backUp(c.folder, c.args.value(0), c.desk);
  if (!r.status) {
    line(c, QStringLiteral("ERROR"), QStringLiteral("No se hizo la copia de seguridad: ") + r.status.text);
    return 1;
  }
  int64_t records = 0;
  for (const ArchivedFile& a : r.manifest.files) {
    line(c, QStringLiteral("backup"), QStringLiteral("%1: %2 registros").arg(a.label).arg(a.records));
    records += a.records;
  }
  line(c, kCaption, QStringLiteral("Copia de seguridad guardada en %1 (%2 archivos, %3 registros)")
                        .arg(r.path)
                        .arg(r.manifest.files.size())
                        .arg(records));
  return 0;
}

Register r({"backup", "backup [FILE.zip]", run});

}  // namespace
}  // namespace vt::tool
