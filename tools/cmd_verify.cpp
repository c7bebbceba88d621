#include "tools/Tool.h"
#include "exchange/Verifier.h"

namespace vt::tool {
namespace {

// The fund's side: checks a file a company handed in without a data folder
// being touched.
int run(Context& c) {
  if (c.args.size() != 1) return usageError(QStringLiteral("usage: verify FILE"));
  const exchange::Verification v = exchange::verifyFile(c.desk, c.args[0]);
  return v.errors == 0 ? 0 : 1;
}

Register r({"verify", "verify FILE", run});

}  // namespace
}  // namespace vt::tool
