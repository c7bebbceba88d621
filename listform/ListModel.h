#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "listform/ListDecl.h"
#include "core/Picture.h"
#include "listform/RowJoin.h"
#include "data/Workspace.h"

namespace vt {

// The rows of a list: a window of records read through a cursor of the
// list's own, in the order of the current tab. It holds the rows read so far
// around the place the list was opened or positioned at, and reads more,
// a page at a time, as the view scrolls either way; nothing ever counts or
// loads the whole file, so every operation costs the same on any size of
// file. The row count is the number of rows held, which the scroll bar
// takes as its range.
class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kPage = 32;

  ListModel(Workspace& ws, const ListDecl& decl, QObject* parent = nullptr);
  ~ListModel() override;

  const ListDecl& decl() const { return m_decl; }
  const LabelDef& labelDef() const { return m_def; }

  // Switches to a tab's order and reads its first page.
  void setTab(int tab);
  int tab() const { return m_tab; }

  // Refills the list in the current order around `record` (a record of the
  // listed label), its row first or, when it is gone, the next one.
  // Returns the row to highlight, -1 when the list is empty.
  int reloadAt(const char* record, int64_t rowid);
  // Refills from the start of the current order.
  void reload();

  // The step locator: the typed character `c` on a highlighted row (or -1).
  // Returns the row to highlight: `current` when nothing moves, -1 when the
  // list is empty.
  int locate(QChar c, int current);

  // True when rows after the last held one may exist.
  bool canFetchForward() const { return !m_atEnd && m_cursor; }
  // Reads one more page after the last row held; returns how many rows were
  // added at the bottom. (The view asks for it as it scrolls; Qt's own
  // fetchMore is not used, so that nothing reads ahead of the view.)
  int fetchForward();
  // True when rows before the first held one may exist.
  bool canFetchBack() const { return !m_atStart; }
  // Reads one more page before the first row held; returns how many rows
  // were added at the top.
  int fetchBack();

  // The record of a row and its place in the file; null outside the rows.
  const Row* row(int i) const;
  // The shown text of a cell.
  QString text(int row, int column) const;
  // The record join `join` of the list reads for a row (a cleared record
  // when the related record is missing); null outside the rows or joins.
  // Read once per row through the list's own cursor and kept with the row
  // until the next refill, so repainting reads nothing.
  const char* joined(int row, int join) const;

  bool isEmpty() const { return m_rows.empty(); }

  // True when the record lies in the list's range (always without one).
  bool inRange(const char* record) const;
  // The range's values in a cleared record of the label; null without a
  // range. Set when the tab is chosen or the list refilled.
  const char* rangeProbe() const { return m_probe.empty() ? nullptr : m_probe.data(); }
  const Status& lastStatus() const { return m_status; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  // Group header of a column (empty when none).
  QString group(int column) const;
  bool hasGroups() const;

  // The ends of the order (inside the range): the first page, or the last
  // page read backward from the end. Return the row of the first or the last
  // record, -1 when the list is empty.
  int first();
  int last();
  // True when the rows held are every row of the order (of the range).
  bool holdsAll() const { return m_atStart && m_atEnd; }
  // Where a held row lies in the order, from 0 (the first record) to 1 (the
  // last): 0 and 1 only for the records at the ends; exact while every row
  // is held; otherwise estimated from the row's key between the keys of the
  // first and the last record, never decreasing along the order.
  double position(int row);
  // Refills around the record at about `fraction` of the order, the inverse
  // of the estimate; 0 and 1 are the ends. Returns the row to highlight.
  int seekPosition(double fraction);

 private:
  struct Column {
    int field = -1;
    const LabelDef* def = nullptr;  // the listed label's, or the join's
    std::optional<Picture> picture;
  };
  void fill(std::vector<Row>&& rows, bool atStart, bool atEnd);
  void makeProbe();
  // Drops the rows outside the range from the far end; true when some were.
  bool clip(std::vector<Row>& rows) const;
  int locatorField() const;
  KeyNo key() const;
  // The range's values with the key's other components at their highest,
  // after every record of the range.
  std::vector<char> rangeEnd() const;
  // The first and the last record of the order, read once after each fill.
  void readBounds();
  double keyFraction(const Row& r) const;

  Workspace& m_ws;
  const ListDecl& m_decl;
  const LabelDef& m_def;
  std::vector<Column> m_columns;
  std::unique_ptr<Cursor> m_cursor;
  std::vector<char> m_probe;  // the range's values
  std::vector<int> m_rangeFields;
  std::deque<Row> m_rows;
  std::unique_ptr<RowJoiner> m_joiner;
  mutable std::unordered_map<int64_t, JoinedRecords> m_joined;  // by row id
  // The kept values of the columns that keep them, by row id and column.
  mutable std::map<std::pair<int64_t, int>, QString> m_kept;
  int m_tab = 0;
  bool m_atStart = true;
  bool m_atEnd = true;
  Status m_status;
  bool m_bounds = false;
  std::optional<Row> m_first, m_last;
};

}  // namespace vt
