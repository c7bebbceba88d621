#pragma once

#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "export/ExportColumns.h"
#include "export/ExportSource.h"

namespace vt {

// The table of outcomes a run over many files ends with (the month's
// declarations, the import of many declaration files): a read-only list of
// rows whose columns are declared as an export list's are (header, picture,
// kind), so the rows shown are the rows the export writes. Enter or a
// double click on a row asks `onOpen` for it (the row's messages).
class OutcomeTable : public QTableWidget {
  Q_OBJECT
 public:
  // `widths`: each column's width in dialog units.
  OutcomeTable(const ExportListDef& def, std::vector<int> widths, QWidget* parent = nullptr);

  // Shows `rows` (their fields in column order) in place of what was shown.
  void setRows(std::vector<ExportRow> rows);
  const std::vector<ExportRow>& rows() const { return m_rows; }

  // What the export of the table reads: its definition, the given title,
  // the widths as the user left them and every row.
  std::unique_ptr<ExportSource> exportSource(const QString& title) const;

  std::function<void(int row)> onOpen;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  const ExportListDef& m_def;
  std::vector<ExportRow> m_rows;
};

}  // namespace vt
