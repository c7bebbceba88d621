#include "tools/DeclarationArgs.h"
#include "exchange/GenerateDeclaration.h"

namespace vt::tool {
namespace {

int run(Context& c) {
  const auto a = parseDeclarationArgs(c.args);
  if (!a) return usageError(QStringLiteral("usage: generate BPS MM/YYYY [--bpssub BPS] [--open]"));
  Workspace ws(c.folder, c.desk, QStringLiteral("Declaracion"));
  if (!loadDeclaration(ws, *a, c.out)) return 1;
  const auto r = exchange::generateDeclaration(ws, a->open);
  // A file generated but not noted in the register is not a success.
  return r.outcome == exchange::GenerateResult::Outcome::Generated && r.unrecorded.isEmpty() ? 0 : 1;
}

Register r({"generate", "generate BPS MM/YYYY [--bpssub BPS] [--open]", run});

}  // namespace
}  // namespace vt::tool
