#include "exchange/Importer.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

int run(Context& c) {
  if (c.args.size() != 1) return usageError(QStringLiteral("usage: import FILE"));
  Workspace ws(c.folder, c.desk, QStringLiteral("Importar"));
  return exchange::importFile(ws, c.args[0]).ok() ? 0 : 1;
}

Register r({"import", "import FILE", run});

}  // namespace
}  // namespace vt::tool
