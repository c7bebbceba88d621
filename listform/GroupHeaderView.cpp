/*
 * Draws a list's horizontal header, adding a row of group titles above the column titles when the
 * model has groups; the doubled height hint makes room for the two halves that painting splits
 * each section into.
 */
#include "listform/GroupHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include "listform/ListModel.h"

namespace vt {

GroupHeaderView::GroupHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setStretchLastSection(false);
}

const ListModel* GroupHeaderView::listModel() const { return qobject_cast<const ListModel*>(model()); }

QSize GroupHeaderView::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  const ListModel* m = listModel();
  if (m && m->hasGroups()) s.setHeight(s.height() * 2);
  return s;
}

void GroupHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const ListModel* m = listModel();
  if (!m || !m->hasGroups()) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  const int half = rect.height() / 2;
  // The lower row takes the odd pixel: a height of 41 gives 20 above and 21 below, leaving no gap.
  const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
  QHeaderView::paintSection(painter, lower, logicalIndex);

  // The group cell spans the run of adjacent columns with the same group;
  // each section paints its part of it.
  const QString g = m->group(logicalIndex);
  int first = logicalIndex, last = logicalIndex;
  if (!g.isEmpty()) {
    while (first > 0 && m->group(first - 1) == g) --first;
    while (last + 1 < count() && m->group(last + 1) == g) ++last;
  }
  // With widths 50, 60 and 40 in one group starting at 0, each section computes the same span, 0
  // to 150.
  const int x0 = sectionViewportPosition(first);
  const int x1 = sectionViewportPosition(last) + sectionSize(last);
  const QRect span(x0, rect.top(), x1 - x0, half);
  painter->save();
  // Clipping to this section's slice lets the centred title, drawn whole each time, join up across
  // sections.
  painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = span;
  opt.section = first;
  opt.text = g;
  opt.textAlignment = Qt::AlignCenter;
  opt.position = QStyleOptionHeader::Middle;
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  painter->restore();
}

}  // namespace vt
