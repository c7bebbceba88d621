#include "PagePreview.h"

namespace vt {

// Stands in while the page previewer is not part of the build: nothing is
// shown and nothing is printed.
bool showPagePreview(const PageSet&, const QString&, QWidget*) { return false; }

}  // namespace vt
