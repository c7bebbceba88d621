#pragma once

#include <QString>

#ifndef VANTU_VERSION
#define VANTU_VERSION "0"
#endif

namespace vt {

// The program's version, as the build names it ("3.7").
inline QString programVersion() { return QStringLiteral(VANTU_VERSION); }

}  // namespace vt
