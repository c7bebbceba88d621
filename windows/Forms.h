#pragma once

namespace vt {

// Registers every update form under its name, so that the lists open them
// (see FormRegistry.h). Called once at start-up; calling it again does no
// harm.
void registerForms();

}  // namespace vt
