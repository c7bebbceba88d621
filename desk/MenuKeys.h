#pragma once

class QMenu;

namespace vt {

// Keeps the entry the keyboard made current in `menu`: the pointer resting
// over an opened menu (the desktop sends it motion events as the menu
// appears under it, or as the hand on the mouse trembles) would otherwise
// take the current entry away, so that Down then starts again at the
// first entry. Motion that does not take the pointer a few pixels from
// where it was when the menu opened or a key was last pressed in it is
// not the mouse choosing.
void keepKeyboardChoice(QMenu* menu);

}  // namespace vt
