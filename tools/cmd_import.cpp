/*
 * Imports declaration files named on the command line. A single argument that is not a folder goes
 * straight to importFile; several arguments, or one folder, go through importFiles, whose rows are
 * turned into message lines, a table and a closing count. Both paths share one workspace and end
 * in an exit status.
 */
#include <QFileInfo>

#include "exchange/ImportFiles.h"
#include "exchange/Importer.h"
#include "tools/TextTable.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

const char* kUsage = "import FILE... | import DIR";

// Several files or a folder: each file on its own, then one table.
int importMany(Context& c, Workspace& ws) {
  const exchange::ImportFilesResult r = exchange::importFiles(ws, c.args);
  if (!r.problem.isEmpty()) {
    std::fprintf(c.out, "ERROR\t%s\n", r.problem.toLocal8Bit().constData());
    return 1;
  }
  using Outcome = exchange::ImportRow::Outcome;
  // The messages of the files that were not stored, each under its file.
  for (const exchange::ImportRow& row : r.rows) {
    // Rows already stored pass this test too, so their messages are printed although they do not
    // make the run fail.
    if (row.outcome == Outcome::Stored) continue;
    const QString name = QFileInfo(row.path).fileName();
    for (const QString& m : row.messages) std::fprintf(c.out, "%s\t%s\n", name.toLocal8Bit().constData(), m.toLocal8Bit().constData());
  }
  TextTable t{{"Archivo", "Declaración", "Líneas", "Resultado"}, {false, false, true, false}, {}};
  for (const exchange::ImportRow& row : r.rows)
    t.rows.push_back({QFileInfo(row.path).fileName(), row.declaration, QString::number(row.lines),
                      exchange::importOutcomeText(row)});
  t.print(c.out);
  // Three outcomes share one figure: of 5 files with 3 stored, 1 already stored and 1 cancelled,
  // the line gives 5, 3, 1 and 1, and the exit status is 1.
  const int refused = r.count(Outcome::Refused) + r.count(Outcome::Failed) + r.count(Outcome::Cancelled);
  std::fprintf(c.out, "%s\n",
               QStringLiteral("%1 archivos: %2 importados, %3 ya estaban guardados, %4 no importados")
                   .arg(r.rows.size())
                   .arg(r.count(Outcome::Stored))
                   .arg(r.count(Outcome::AlreadyStored))
                   .arg(refused)
                   .toLocal8Bit()
                   .constData());
  // A cancelled run fails even when no row counts as refused.
  return refused == 0 && !r.cancelled ? 0 : 1;
}

int run(Context& c) {
  if (c.args.isEmpty()) return usageError(QStringLiteral("usage: ") + QString::fromLatin1(kUsage));
  Workspace ws(c.folder, c.desk, QStringLiteral("Importar"));
  // One file is imported as always, its messages as they come.
  if (c.args.size() == 1 && !QFileInfo(c.args[0]).isDir()) return exchange::importFile(ws, c.args[0]).ok() ? 0 : 1;
  return importMany(c, ws);
}

Register r({"import", kUsage, run});

}  // namespace
}  // namespace vt::tool
