/*
 * Lays an ExportTable out on pages and paints them one at a time. The constructor fixes the column
 * edges and the rows per page once; pageCount and drawPage both work from these, so the page
 * numbers and the rows on each page agree. Coordinates are thousandths of an inch, and the
 * caller's painter must be scaled to match. The table is held by reference and has to outlive the
 * pages.
 */
#include "export/ExportPages.h"

#include <QPaintDevice>
#include <QPainter>

namespace vt {
namespace {

// Page geometry in thousandths of an inch.
constexpr int kMargin = 500;
constexpr int kPageW = 11690, kPageH = 8270;
constexpr int kTitleH = 350, kRowH = 180, kFooterH = 250;

// A font `height` thousandths of an inch high, whatever the painter's
// device resolution and transform.
QFont fontOf(QPainter& painter, int height, bool bold) {
  QFont f(QStringLiteral("Liberation Sans"));
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 1000;
  // In points the height divides out the device resolution: 110 at 96 dpi gives 82.5 points, which
  // is again 110 units before the painter's transform.
  f.setPointSizeF(height * 72.0 / (dpi > 0 ? dpi : 1000));
  f.setBold(bold);
  return f;
}

}  // namespace

ExportPages::ExportPages(const ExportTable& table) : m_table(table) {
  double sum = 0;
  // The floor of 4 keeps a very narrow or zero-width column visible; the loop below must use the
  // same floor, or the widths would no longer add up to the page.
  for (const ExportColumn& c : table.columns()) sum += std::max(c.longitud, 4);
  const double usable = kPageW - 2 * kMargin;
  int x = kMargin;
  for (const ExportColumn& c : table.columns()) {
    // Rounding down keeps the last edge inside the margin: LONGITUD 10 and 30 share 10690 units as
    // 2672 and 8017, so the columns start at 500 and 3172.
    const int w = int(usable * std::max(c.longitud, 4) / std::max(sum, 1.0));
    m_left.push_back(x);
    m_width.push_back(w);
    x += w;
  }
  const int body = kPageH - 2 * kMargin - kTitleH - kRowH - kFooterH;
  // The body is 6490 units high, which gives 36 rows of 180.
  m_rowsPerPage = std::max(1, body / kRowH);
}

int ExportPages::pageCount() const {
  const int rows = int(m_table.rowCount());
  // Rounds up, so 37 rows take 2 pages; an empty table still gets one page with its title and
  // headers.
  return std::max(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
}

void ExportPages::drawPage(int index, QPainter& painter) const {
  painter.save();
  painter.setFont(fontOf(painter, 160, true));
  painter.drawText(QRect(kMargin, kMargin, kPageW - 2 * kMargin, kTitleH),
                   Qt::AlignLeft | Qt::AlignTop, m_table.title());

  const int pad = 30;
  int y = kMargin + kTitleH;
  // Each call moves y down one row, so the calls must come in the order the rows appear on the
  // page.
  auto drawRow = [&](auto textOf, bool header) {
    for (size_t c = 0; c < m_table.columnCount(); ++c) {
      const QRect box(m_left[c], y, m_width[c], kRowH);
      const bool right = !header && m_table.isValueColumn(c);
      painter.drawText(box.adjusted(pad, 0, -pad, 0),
                       Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft), textOf(c));
    }
    y += kRowH;
  };
  painter.setFont(fontOf(painter, 110, true));
  drawRow([&](size_t c) { return m_table.columns()[c].header; }, true);
  painter.drawLine(kMargin, y, kPageW - kMargin, y);

  painter.setFont(fontOf(painter, 110, false));
  const size_t first = size_t(index) * size_t(m_rowsPerPage);
  // Page index 1 shows rows 36 to 71, or fewer when the table ends sooner.
  const size_t end = std::min(m_table.rowCount(), first + size_t(m_rowsPerPage));
  for (size_t r = first; r < end; ++r) drawRow([&](size_t c) { return m_table.text(r, c); }, false);

  painter.drawText(QRect(kMargin, kPageH - kMargin - kFooterH, kPageW - 2 * kMargin, kFooterH),
                   Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Página %1 de %2").arg(index + 1).arg(pageCount()));
  painter.restore();
}

}  // namespace vt
