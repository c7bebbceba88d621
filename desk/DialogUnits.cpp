#include "desk/DialogUnits.h"

#include <QFontMetricsF>

namespace vt {

DialogUnits DialogUnits::of(const QFont& font) {
  const QFontMetricsF fm(font);
  // The average width over the 52 letters, as the window system measures it.
  const double avg =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  DialogUnits u;
  u.x = avg / 4.0;
  u.y = fm.height() / 8.0;
  return u;
}

}  // namespace vt
