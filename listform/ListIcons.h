#pragma once

#include <QIcon>

namespace vt {

// The check mark of the lists' mark columns (a declaration under contract),
// an image of our own shipped with the program.
QIcon checkMarkIcon();

}  // namespace vt
