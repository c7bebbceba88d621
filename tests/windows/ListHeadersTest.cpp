// Every column header of every list of the program shows its whole text
// ("CodlBaja", the last of the declaration's lines, among them).
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>

#include "listform/ListWindow.h"
#include "tests/support/TestFolder.h"
#include "windows/Forms.h"
#include "windows/ProgramWindows.h"

namespace vt {
namespace {

TEST(ListHeaders, EveryHeaderShowsItsWholeText) {
  registerForms();
  test::TestFolder folder;
  auto ws = folder.workspace();
  int checked = 0;
  for (const ProgramWindow& w : programWindows()) {
    if (!w.list) continue;
    ListWindow l(*ws, w.list(), Request::None);
    QHeaderView* h = l.view()->horizontalHeader();
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 0; c < h->count(); ++c) {
      const QString text = l.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(text) + margin)
          << w.list().name << " " << text.toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace vt
