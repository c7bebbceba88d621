#pragma once

#include "core/Desk.h"
#include "export/ExportTable.h"

namespace vt {

// The table as printed pages for PRT: landscape A4, the title and the page
// number on every page, the header row repeated, column widths in
// proportion to LONGITUD and fitted to the page.
class ExportPages : public PageSet {
 public:
  explicit ExportPages(const ExportTable& table);

  int pageCount() const override;
  QSizeF pageSizeInches() const override { return QSizeF(11.69, 8.27); }
  void drawPage(int index, QPainter& painter) const override;

  int rowsPerPage() const { return m_rowsPerPage; }

 private:
  const ExportTable& m_table;
  std::vector<int> m_left;   // left edge of each column, thousandths of an inch
  std::vector<int> m_width;
  int m_rowsPerPage = 1;
};

}  // namespace vt
