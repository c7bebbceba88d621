/*
 * Fills a read-only grid from export rows and lends the same rows to the exporter, so screen and
 * file share one source. setRows stores the rows and builds an item for each declared column
 * through cellText. exportSource wraps the table in a TableSource, which reads those stored rows
 * and the current column widths when it is asked for them. Double click and Enter both end in
 * onOpen with the row's index, which is also its index in rows().
 */
#include "windows/OutcomeTable.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "core/Picture.h"
#include "desk/DialogUnits.h"

namespace vt {
namespace {

// Text goes through unchanged; a number is shown by the column's picture. Date pictures take a
// whole day number, so the double is cut to int32_t first.
QString cellText(const ExportColumnDef& c, const ExportValue& v) {
  if (const QString* s = std::get_if<QString>(&v)) return *s;
  const double d = std::get<double>(v);
  const Picture p = Picture::of(c.picture);
  if (p.kind() == Picture::Kind::Date) return p.formatDate(int32_t(d));
  return p.format(d).trimmed();
}

// Holds references to the table and its definition, so both must outlive it.
class TableSource : public ExportSource {
 public:
  TableSource(const OutcomeTable& table, const ExportListDef& def, QString title)
      : m_table(table), m_def(def), m_title(std::move(title)) {}
  const ExportListDef& exportDef() const override { return m_def; }
  QString windowTitle() const override { return m_title; }
  std::vector<int> columnWidths() const override {
    const DialogUnits du = DialogUnits::of(m_table.font());
    std::vector<int> out;
    // Pixels back to dialog units, rounded to the nearest: 100 px at 1.5 px a unit is 66.67, plus
    // 0.5 and cut gives 67.
    for (int i = 0; i < m_table.columnCount(); ++i) out.push_back(int(m_table.columnWidth(i) / du.x + 0.5));
    return out;
  }
  bool readAllRows(std::vector<ExportRow>& rows, const std::function<void(int64_t)>&) override {
    rows.insert(rows.end(), m_table.rows().begin(), m_table.rows().end());
    return false;
  }
  void backToPage() override {}

 private:
  const OutcomeTable& m_table;
  const ExportListDef& m_def;
  QString m_title;
};

}  // namespace

OutcomeTable::OutcomeTable(const ExportListDef& def, std::vector<int> widths, QWidget* parent)
    : QTableWidget(parent), m_def(def) {
  setObjectName(QStringLiteral("Resultados"));
  setColumnCount(int(def.columns.size()));
  QStringList headers;
  for (const ExportColumnDef& c : def.columns) headers << QString::fromUtf8(c.header);
  setHorizontalHeaderLabels(headers);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  setWordWrap(false);
  verticalHeader()->hide();
  // A row a line of text high, as the program's lists show them.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  const DialogUnits du = DialogUnits::of(font());
  for (size_t i = 0; i < widths.size() && i < def.columns.size(); ++i) setColumnWidth(int(i), du.px(widths[i]));
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (onOpen) onOpen(row);
  });
}

void OutcomeTable::setRows(std::vector<ExportRow> rows) {
  m_rows = std::move(rows);
  clearContents();
  setRowCount(int(m_rows.size()));
  for (size_t r = 0; r < m_rows.size(); ++r) {
    for (size_t c = 0; c < m_def.columns.size(); ++c) {
      // A row shorter than the column list gets empty cells at its end. Static, so that v can
      // refer to it without a copy.
      static const ExportValue none = QString();
      const ExportValue& v = c < m_rows[r].size() ? m_rows[r][c] : none;
      auto* item = new QTableWidgetItem(cellText(m_def.columns[c], v));
      if (std::holds_alternative<double>(v)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      setItem(int(r), int(c), item);
    }
  }
  // With a current row from the start, Enter works without a first click.
  if (!m_rows.empty()) setCurrentCell(0, 0);
}

std::unique_ptr<ExportSource> OutcomeTable::exportSource(const QString& title) const {
  return std::make_unique<TableSource>(*this, m_def, title);
}

void OutcomeTable::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentRow() >= 0 && onOpen) {
    onOpen(currentRow());
    e->accept();
    return;
  }
  QTableWidget::keyPressEvent(e);
}

}  // namespace vt
