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

// Whether a dialog run by runForOpener is waiting for its answer; the frame
// is not closed under one.
bool dialogsWaiting();

}  // namespace vt
