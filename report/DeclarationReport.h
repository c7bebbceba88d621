#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

#include "core/Desk.h"
#include "report/ReportLayout.h"
#include "report/ReportLines.h"

namespace vt {

// Where the body bands of a report of `lines` lines fall: the declaration
// block heads the first page, lines follow while a whole line fits in the
// body, and the totals block (when printed) follows the last line, on a new
// page when it does not fit under it. Pure arithmetic, so a page is found
// without walking the ones before it.
class Pagination {
 public:
  Pagination(int lines, bool totals);
  int pageCount() const;
  // The page of line `i` and the top of its row on the page.
  int pageOfLine(int i) const;
  int topOfLine(int i) const;
  // First line of page `p` and the number of lines on it.
  int firstLine(int p) const;
  int linesOn(int p) const;
  // Page and top of the totals block; page -1 when there is none.
  int totalsPage() const;
  int totalsTop() const;

  static int firstPageLines();  // lines under the declaration block
  static int pageLines();       // lines of a following page

 private:
  int m_lines;
  bool m_totals;
};

// One thing to paint, with its place on the page in thousandths of an inch.
struct DrawItem {
  enum class Kind : unsigned char { Text, Rule, Image, CheckBox };
  Kind kind;
  QRectF rect;
  QString text;
  report::FontRole font;
  int flags;     // Qt alignment flags of a text
  bool checked;  // a check box's state
};

// The declaration report made of its computed rows: the header, the lines
// in order and the totals. It draws any page on demand from those rows, so
// paper, PDF and preview draw the same pages and no page is kept as a
// picture. Lines are added as the run computes them; until finish() the
// report has no totals block, which is how a partial preview looks.
class DeclarationReport : public PageSet {
 public:
  explicit DeclarationReport(const ReportHeader& header);

  // Computes `line` (contribution and shares, adding to the totals) and
  // appends it.
  void addLine(ReportLine line);
  // The last line has been added: the totals block follows it.
  void finish() { m_finished = true; }
  bool finished() const { return m_finished; }

  const ReportHeader& header() const { return m_header; }
  const std::vector<ReportLine>& lines() const { return m_lines; }
  const ReportTotals& totals() const { return m_totals; }
  Pagination pagination() const { return Pagination(int(m_lines.size()), m_finished); }
  // Pages whose last line has been passed: the ones a partial run has made.
  int pagesMade() const;

  int pageCount() const override;
  QSizeF pageSizeInches() const override;
  void drawPage(int index, QPainter& painter) const override;

  // The items of page `index` with their texts formatted: what drawPage
  // paints.
  void resolvePage(int index, std::vector<DrawItem>& out) const;

  // Paints resolved items. Fonts are sized for the painter's device so that
  // a point is 1000/72 of the painter's units.
  static void paint(QPainter& painter, const std::vector<DrawItem>& items);
  // The font of a role for a device of `dpi` dots per inch.
  static QFont font(report::FontRole role, double dpi);
  static const QImage& logo();

 private:
  void resolveBand(const report::Band& band, int top, const ReportLine* line, int page,
                   std::vector<DrawItem>& out) const;

  ReportHeader m_header;
  std::vector<ReportLine> m_lines;
  ReportTotals m_totals;
  bool m_finished = false;
};

}  // namespace vt
