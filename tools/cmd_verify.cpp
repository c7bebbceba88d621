#include <QDir>

#include "data/GeneratedFiles.h"
#include "exchange/GeneratedCheck.h"
#include "exchange/Verifier.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

// The fund's side: checks a file a company handed in, storing nothing.
// Then says whether this data set generated it, from its register of
// generated files; a data set without a register is not touched at all.
int run(Context& c) {
  if (c.args.size() != 1) return usageError(QStringLiteral("usage: verify FILE"));
  const exchange::Verification v = exchange::verifyFile(c.desk, c.args[0]);
  const QString caption = QStringLiteral("Archivos Generados");
  if (v.readable) {
    exchange::GeneratedMatch m;
    if (hasRegister(c.folder)) {
      Workspace ws(c.folder, c.desk, QStringLiteral("Generados"));
      m = exchange::matchGenerated(ws, QDir(c.folder).absoluteFilePath(c.args[0]));
    } else {
      m = exchange::notGeneratedHere();
    }
    c.desk.message(Message{caption, m.text, Icon::Exclamation, Ok, Ok});
  }
  // The exit status is the fund's checks' alone.
  return v.errors == 0 ? 0 : 1;
}

Register r({"verify", "verify FILE", run});

}  // namespace
}  // namespace vt::tool
