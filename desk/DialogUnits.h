#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace vt {

// Dialog units of a window font: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height,
// the way window designs give sizes and positions.
struct DialogUnits {
  double x = 1;  // pixels per horizontal unit
  double y = 1;  // pixels per vertical unit

  static DialogUnits of(const QFont& font);
  int px(int unitsX) const { return int(unitsX * x + 0.5); }
  int py(int unitsY) const { return int(unitsY * y + 0.5); }
  QSize size(int w, int h) const { return QSize(px(w), py(h)); }
  QRect rect(int left, int top, int w, int h) const { return QRect(px(left), py(top), px(w), py(h)); }
};

}  // namespace vt
