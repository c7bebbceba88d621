/*
 * Fills the print work files for one stored declaration and stops there, with no report drawn. The
 * declaration must be loaded first, because preparePrint takes it from the workspace.
 */
#include "tools/DeclarationArgs.h"
#include "exchange/PrintPreparation.h"

namespace vt::tool {
namespace {

int run(Context& c) {
  const auto a = parseDeclarationArgs(c.args);
  if (!a) return usageError(QStringLiteral("usage: prepare-print BPS MM/YYYY [--bpssub BPS]"));
  Workspace ws(c.folder, c.desk, QStringLiteral("Declaracion"));
  if (!loadDeclaration(ws, *a, c.out)) return 1;
  return exchange::preparePrint(ws) ? 0 : 1;
}

Register r({"prepare-print", "prepare-print BPS MM/YYYY [--bpssub BPS]", run});

}  // namespace
}  // namespace vt::tool
