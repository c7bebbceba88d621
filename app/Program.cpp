/*
 * Lets main() register the program's windows without including windows/ProgramWindows.h itself.
 */
#include "app/Program.h"

#include "windows/ProgramWindows.h"

namespace vt {

void registerProgram() { registerWindows(); }

}  // namespace vt
