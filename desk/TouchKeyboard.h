#pragma once

#include <QString>

class QWidget;

namespace vt {

// What the program knows at start about the on-screen keyboard.
struct KeyboardSituation {
  bool touchScreen = false;     // the machine reports a touch screen
  QString chosenModule;         // QT_IM_MODULE as the user's session set it
  bool desktopKeyboard = false; // a Wayland session: its compositor offers one
  bool qtKeyboardInstalled = false;
};

// The input method to choose for the program: "qtvirtualkeyboard" on a
// touch screen whose session chose none and leaves the keyboard to the
// program, where Qt's keyboard is installed; empty otherwise (no touch, an
// input method already chosen, or the desktop's own keyboard).
QString onScreenKeyboardModule(const KeyboardSituation& s);

// Whether the kernel reports a touch screen among the input devices under
// `inputRoot` (/sys/class/input): a device that points directly on the
// screen (INPUT_PROP_DIRECT) with touch (BTN_TOUCH) and absolute positions.
// A touchpad, a mouse or a keyboard is none.
bool touchScreenPresent(const QString& inputRoot = QStringLiteral("/sys/class/input"));

// Run before the QApplication is made: looks at the machine and the
// session, sets QT_IM_MODULE when the program is to offer Qt's keyboard,
// and remembers whether entries offer an on-screen keyboard on focus.
void chooseOnScreenKeyboard();

// Whether an entry that gets the focus asks for the on-screen keyboard:
// on a touch screen, whichever keyboard the session uses.
bool offersOnScreenKeyboard();
void setOffersOnScreenKeyboard(bool on);

// Run once the QApplication exists: a touch screen that Qt reports among
// its input devices (QInputDevice::devices()) makes entries offer the
// keyboard too, the one of the session's input method.
void noteReportedTouchScreens();

// Asks the input method for its on-screen keyboard for `control` (an
// entry that took the focus), when the program offers one.
void offerOnScreenKeyboard(QWidget* control);

}  // namespace vt
