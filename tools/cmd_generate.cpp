/*
 * Writes one stored declaration out as its file: the parsed arguments pick the declaration,
 * loadDeclaration puts it in the workspace, and generateDeclaration works from there, opening the
 * result when asked.
 */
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
  // Every outcome but Generated exits with 1.
  return r.outcome == exchange::GenerateResult::Outcome::Generated ? 0 : 1;
}

Register r({"generate", "generate BPS MM/YYYY [--bpssub BPS] [--open]", run});

}  // namespace
}  // namespace vt::tool
