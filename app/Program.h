#pragma once

namespace vt {

// Registers the forms and the menu procedures the program has, so that the
// frame's menu and the lists find them by name. Called once at start-up.
void registerProgram();

}  // namespace vt
