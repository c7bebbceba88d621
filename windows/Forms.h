#pragma once

#include "windows/ProgramWindows.h"

namespace vt {

// Registers every window of the program (see ProgramWindows.h), so that
// the lists open their forms and the menu its windows. Called once at
// start-up; calling it again does no harm.
inline void registerForms() { registerWindows(); }

}  // namespace vt
