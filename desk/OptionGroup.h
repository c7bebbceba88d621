#pragma once

class QButtonGroup;

namespace vt {

// Makes a group of radio buttons an option group as desktop programs have
// them: the arrow keys move to the next (Down, Right) or previous (Up,
// Left) enabled button of the group, wrapping round, and check it with a
// click (so the group's clicked signals are heard, as for the mouse); Tab
// and Shift+Tab enter the group on its checked button, or on its first
// when none is checked, and leave it at once. The group must hold its
// buttons already; the tab stop follows every change of the checked button.
void makeOptionGroup(QButtonGroup* group);

}  // namespace vt
