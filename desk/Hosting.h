#pragma once

#include <functional>

#include "desk/Window.h"

class QMdiArea;

namespace vt {

// The frame's area for child windows; without one (tests, the command line)
// child windows are shown as windows of their own.
void setFrameArea(QMdiArea* area);
QMdiArea* frameArea();

// Shows `w` as a child window of the frame and returns at once. While it is
// open its `opener` (if any) is disabled; when it ends the opener is enabled
// again and `done` hears the response. Every other window stays usable. The
// host owns `w` and deletes it after `done` ran.
void openChild(Window* w, QWidget* opener, std::function<void(Response)> done = {});

// Shows `w` as a dialog modal to its opener (the window holding the
// control with the focus), which takes no input until it ends, and returns
// its response; the frame's other windows stay usable. `w` is deleted
// before returning.
Response runModal(Window* w);

// Opens `w` from `opener` the way the window runtime does it: modal when
// the opener is itself modal (or `modal` asks for it), a child window with
// the opener disabled otherwise. `done` hears the response in both cases;
// for a modal window before this call returns.
void openFrom(Window* opener, Window* w, bool modal, std::function<void(Response)> done);

}  // namespace vt
