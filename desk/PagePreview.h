#pragma once

#include <QString>

#include "core/Desk.h"

class QWidget;

namespace vt {

// The page previewer: a modal window that shows the pages to look through,
// zoom and page through. Returns true when the user asked to print them.
bool showPagePreview(const PageSet& pages, const QString& title, QWidget* parent);

}  // namespace vt
