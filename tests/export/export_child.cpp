// Writes a small list in one format under a path, in a process of its own,
// so that a test can run it as a user who may not write there. Prints the
// error text, if any, and exits 1 when the write failed.
#include <QCoreApplication>
#include <cstdio>

#include "export/ExportTable.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const std::vector<vt::ExportFormat> f = vt::parseFormats(QString::fromLocal8Bit(argv[1]) + u'|');
  if (f.empty()) return 2;
  const std::vector<vt::QHLEntry> qhl{{1, "Documento", 32, "@s16", 0}};
  const std::vector<vt::ExportRow> rows{{QStringLiteral("0012345")}};
  const vt::ExportTable table(qhl, rows, {"1,", ";"}, QStringLiteral("Lista"));
  const vt::ExportOutcome out = vt::writeExport(f.front(), table, QString::fromLocal8Bit(argv[2]));
  std::fputs(out.error.toUtf8().constData(), stdout);
  return out.ok() ? 0 : 1;
}
