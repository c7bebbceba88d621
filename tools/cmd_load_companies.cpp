#include <QDir>

#include "exchange/LoadCompanies.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

const char* kUsage = "load-companies FILE.csv";

// Loads companies from a CSV file: every problem is printed on a line of
// its own with its line in the file, then the outcome.
int run(Context& c) {
  if (c.args.size() != 1 || c.args[0].startsWith(u'-'))
    return usageError(QStringLiteral("usage: ") + QString::fromLatin1(kUsage));
  Workspace ws(c.folder, c.desk, QStringLiteral("ImportarEmpresas"));
  const exchange::LoadCompaniesResult r =
      exchange::loadCompanies(ws, QDir(c.folder).absoluteFilePath(c.args[0]));
  for (const QString& p : r.problems.listed()) ws.message(exchange::kLoadCaption, p);
  ws.message(exchange::kLoadCaption, exchange::companiesSummary(r), r.ok() ? Icon::None : Icon::Exclamation);
  return r.ok() ? 0 : 1;
}

Register r({"load-companies", kUsage, run});

}  // namespace
}  // namespace vt::tool
