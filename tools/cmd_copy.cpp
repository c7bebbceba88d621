/*
 * Copies a stored declaration to another month: loadDeclaration fills the workspace's record
 * buffers, and copyDeclaration then works on that same workspace.
 */
#include "exchange/CopyDeclaration.h"
#include "tools/DeclarationArgs.h"

namespace vt::tool {
namespace {

int run(Context& c) {
  const auto a = parseDeclarationArgs(c.args);
  // Stays empty when the arguments did not parse, so a is not dereferenced.
  const auto to = a ? Picture::of("@d14").parseDate(a->toMonth) : std::nullopt;
  if (!a || a->toMonth.isEmpty() || !to)
    return usageError(QStringLiteral("usage: copy BPS MM/YYYY --to MM/YYYY [--bpssub BPS]"));
  Workspace ws(c.folder, c.desk, QStringLiteral("Declaracion"));
  if (!loadDeclaration(ws, *a, c.out)) return 1;
  return exchange::copyDeclaration(ws, *to) == exchange::CopyOutcome::Copied ? 0 : 1;
}

Register r({"copy", "copy BPS MM/YYYY --to MM/YYYY [--bpssub BPS]", run});

}  // namespace
}  // namespace vt::tool
