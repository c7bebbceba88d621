#pragma once

class QMdiArea;

namespace vt {

// Lets the letters of the window the user works in win over the frame's
// menu bar: the windows hosted in `area` share the frame's top-level
// window, so Alt with the letter underlined on a window's button ("&Agrega",
// "&Aceptar") would otherwise also match a menu of the same letter
// ("&Archivo"), and the menu would open instead of the button being pressed.
// Alt with a letter that the active window shows on a button, a label with
// a buddy or a group box acts there (a button is pressed, a label's buddy
// or a group's checked or first button takes the focus; with several of
// the letter, the next one after the focus takes it); a letter the window
// does not show still opens its menu, and Alt alone or F10 still enters the
// menu bar.
void preferWindowLetters(QMdiArea* area);

}  // namespace vt
