/*
 * Adds the lines of a CSV file to the declaration of one BPS and month. The command takes out its
 * own switches first, because parseDeclarationArgs would keep them as plain arguments, and passes
 * what it gathered to addLinesFromFile, whose result decides the exit code.
 */
#include "exchange/AddLines.h"
#include "tools/DeclarationArgs.h"

#include <QDir>

namespace vt::tool {
namespace {

const char* kUsage = "add-lines BPS MM/YYYY [--bpssub BPS] [--create] [--replace | --append] FILE.csv";

int run(Context& c) {
  QStringList args;
  exchange::AddLinesOptions options;
  options.messageLimit = INT_MAX;  // every problem on the one line
  // Counts both mode switches, so --replace with --append is refused, and so is either one given
  // twice.
  int modes = 0;
  for (const QString& s : c.args) {
    if (s == QLatin1String("--create")) {
      options.create = true;
    } else if (s == QLatin1String("--replace")) {
      options.existing = exchange::ExistingLines::Replace;
      ++modes;
    } else if (s == QLatin1String("--append")) {
      options.existing = exchange::ExistingLines::Append;
      ++modes;
    } else {
      args << s;
    }
  }
  const auto a = parseDeclarationArgs(args);
  // The shared parser accepts --to and --open, which mean nothing here, and leaves unknown
  // switches in rest.
  if (!a || a->rest.size() != 1 || !a->toMonth.isEmpty() || a->open || modes > 1 || a->rest.first().startsWith(u'-'))
    return usageError(QStringLiteral("usage: ") + QString::fromLatin1(kUsage));
  Text<14> bps, bpssub;
  if (!bps.setText(a->bps) || !bpssub.setText(a->bpssub) || a->bps.size() > 14 || a->bpssub.size() > 14)
    return usageError(QStringLiteral("BPS must be at most 14 characters"));
  Workspace ws(c.folder, c.desk, QStringLiteral("ImportarPlanilla"));
  const QString path = QDir(c.folder).absoluteFilePath(a->rest.first());
  return exchange::addLinesFromFile(ws, bps, bpssub, a->month, path, options).ok() ? 0 : 1;
}

Register r({"add-lines", kUsage, run});

}  // namespace
}  // namespace vt::tool
