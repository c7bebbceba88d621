#pragma once

#include <QString>
#include <functional>

namespace vt {

// Ends the program with `text`, as when a file it cannot work without
// cannot be opened (the warning has been shown already): every window is
// closed and the program ends with exit status 1 after writing the text to
// standard error. The end comes once the caller is back in the event loop,
// so the window whose action halted is not deleted under its own code.
void haltProgram(const QString& text);

// What haltProgram does instead (tests); null restores the program's own.
using HaltHandler = std::function<void(const QString& text)>;
void setHaltHandler(HaltHandler handler);

// Closes every window of the program: the frame's child windows, newest
// first, then the windows of their own, the frame last.
void closeProgramWindows();

}  // namespace vt
