#pragma once

#include <QScrollArea>
#include <QSize>
#include <functional>

#include "desk/Window.h"

class QMdiSubWindow;

namespace vt {

// The frame a desktop draws round the top-level window `w` (title bar,
// borders), as the size it adds: its own once the desktop has framed it;
// until then (the desktop tells it only after the window is shown) that of
// another framed window of the program, `w`'s parent's first; none without
// a desktop that frames windows.
QSize desktopFrame(const QWidget* w);

// Where a top-level window opened over `near` may stand: the working area
// (less the desktop's panels) of `near`'s screen, or of the primary screen.
QRect workingArea(const QWidget* near);

// Where a top-level window of `wanted` size (its inside, without the
// desktop's frame) stands in `area` when the desktop adds `frame`: the
// returned rectangle's top-left is that of the frame (as move() takes it),
// its size the inside's (as resize() takes it), no larger than the area
// less the frame; centred across the area, at its top or centred down it.
enum class Down { Top, Centred };
QRect placeInside(QRect area, QSize frame, QSize wanted, Down down);

// Calls `fit` again each time the desktop's frame round the top-level
// `w` turns out other than it was (a window manager frames a window only
// after it is shown, and tells its frame later still), so that a window
// fitted to the working area with a frame guessed before stays inside it
// with its own.
void refitWhenFramed(QWidget* w, std::function<void()> fit);

// A window too large for the room its host gives it, held in a scroll area
// that fits the room: the window keeps its designed layout and size, its
// top-left part shows first, and the area scrolls so that the control that
// takes the focus (by Tab, by a letter, by the program) shows with its
// focus mark. The scroll area takes no focus of its own.
class FitScroll : public QScrollArea {
  Q_OBJECT
 public:
  explicit FitScroll(Window* w);
  Window* held() const;
  // Brings `control` (inside the window) into view with room for its mark.
  void reveal(QWidget* control);
  // The size of a host with `frame` round the scroll area in `room`: the
  // window's, with scroll bars where it does not fit, bounded by the room.
  QSize fittedSize(QSize frame, QSize room) const;

 protected:
  // Keys the window left alone go on to the host as they did before: the
  // area scrolls only with the focus.
  void keyPressEvent(QKeyEvent* e) override;
};

// What a host (a child window of the frame, a dialog) is to hold for `w`
// given `room`, the most its contents may take: `w` itself when its
// designed size fits, else a FitScroll holding it.
QWidget* fitted(Window* w, QSize room);

// The window a host holds, directly or through a FitScroll; null when it
// holds none.
Window* heldWindow(QWidget* held);
Window* heldWindow(const QMdiSubWindow* sub);

}  // namespace vt
