/*
 * Builds the loaders' message text: the summary first, then the listed problems, joined by "|".
 */
#include "exchange/LoadResult.h"

namespace vt::exchange {

const QString kLoadCaption = QStringLiteral("ATENCION");

QString loadMessage(const QString& summary, const LoadResult& r, int shown) {
  QStringList lines{summary};
  lines << r.problems.listed(shown);
  return lines.join(u'|');
}

}  // namespace vt::exchange
