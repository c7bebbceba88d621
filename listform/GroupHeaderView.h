#pragma once

#include <QHeaderView>

namespace vt {

class ListModel;

// The column headers of a list; when columns carry group headers, a second
// row above them shows each group once over its adjacent columns.
class GroupHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  explicit GroupHeaderView(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  const ListModel* listModel() const;
};

}  // namespace vt
