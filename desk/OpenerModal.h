#pragma once

class QDialog;
class QWidget;

namespace vt {

// The window that waits while a dialog opened from `from` is up: the
// frame's child window holding it, or else its own top-level window (a
// dialog, or the frame itself when nothing inside it has the focus).
// Null without one.
QWidget* openerWindow(QWidget* from);

// Runs `dialog` in an event loop of its own until it finishes and returns
// its result, as QDialog::exec does, but blocks only its opener (the window
// holding `from`, by default the control with the focus): the frame's other
// windows stay usable while it waits, as each list window of the program is
// a task of its own. The opener takes no input until the dialog is done and
// the code that opened it goes on. Dialogs opened so nest: one opened later
// from another window ends first, whatever order they are closed in.
int runForOpener(QDialog& dialog, QWidget* from = nullptr);

// The dialog shown last that is still waiting for its answer: an
// application-modal one (the file dialog, a progress window) when one is
// up, else the latest run by runForOpener. Null when none is.
QWidget* topDialog();

// The control that has the keyboard: the focus widget or, while the
// desktop has not yet activated the window a dialog gave the focus back to
// (the activation comes later, as an event), that control. Null when none.
QWidget* focusedControl();

// Gives the focus back to `control` when a dialog has closed: activates its
// window and focuses it, if it is still shown and enabled; a desktop that
// activates no window by itself would leave the keyboard nowhere. Until
// the activation arrives, focusedControl() answers `control`.
void giveFocusBack(QWidget* control);

// Whether a dialog run by runForOpener is waiting for its answer; the frame
// is not closed under one.
bool dialogsWaiting();

}  // namespace vt
