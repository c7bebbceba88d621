#pragma once

#include <QString>

namespace vt {

// The program's version, as the build names it (the project's version in
// the top CMakeLists.txt): the frame's title, About, `--version` and the
// backups' manifest all read it here.
inline QString programVersion() { return QStringLiteral(VT_VERSION); }

}  // namespace vt
