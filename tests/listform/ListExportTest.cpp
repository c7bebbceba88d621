/*
 * Checks what a list window hands to an export: its rows, column widths and lengths, and title.
 * Fifty companies are stored, a ListWindow shows them, exportSourceFor gives a source for that
 * window, and exportList passes the source's data to a fake library that keeps it for the
 * assertions. A list that doesn't export is expected to give a null source and no Export button.
 */
#include "listform/ListExport.h"

#include <QTabBar>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "export/ExportList.h"
#include "export/ExportSource.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// Takes what the list hands over.
class FakeLibrary : public ExportLibrary {
 public:
  void Exportar(const std::vector<QHLEntry>& QHL, const std::vector<ExportRow>& all, const QStringList&, int16_t,
                const QString& windowTitle, ExportMemory&) override {
    qhl = QHL;
    rows = all;
    title = windowTitle;
  }
  std::vector<QHLEntry> qhl;
  std::vector<ExportRow> rows;
  QString title;
};

TEST(ListExport, CompaniesListHandsOverEveryRowInItsOrder) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  std::vector<std::string> bps, names;
  // Names count down while BPS counts up: i = 0 gives 1000 and Empresa 99, i = 49 gives 1049 and
  // Empresa 50, so an export in BPS order would start with the wrong row.
  for (int i = 0; i < 50; ++i) {
    bps.push_back(std::to_string(1000 + i));
    names.push_back("Empresa " + std::to_string(99 - i));
  }
  std::vector<test::Company> cs;
  for (int i = 0; i < 50; ++i) cs.push_back({bps[size_t(i)].c_str(), "1", names[size_t(i)].c_str()});
  test::addCompanies(*ws, cs);

  ListWindow list(*ws, browseEmpresa(), Request::None);
  list.tabs()->setCurrentIndex(1);  // by name
  // With fewer rows held than stored, the 50 exported rows can't come from the model's first page
  // alone.
  ASSERT_LT(list.model().rowCount(), 50);  // the list holds a page
  auto source = exportSourceFor(list);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->columnWidths(), (std::vector<int>{60, 60, 168}));
  FakeLibrary lib;
  ExportMemory evo;
  exportList(*source, evo, folder.desk, lib);
  ASSERT_EQ(lib.rows.size(), 50u);
  EXPECT_EQ(std::get<QString>(lib.rows[0][2]), "Empresa 50");
  EXPECT_EQ(std::get<QString>(lib.rows[0][0]), "1049");
  EXPECT_EQ(std::get<QString>(lib.rows[49][2]), "Empresa 99");
  EXPECT_EQ(lib.title, "Empresas");
  ASSERT_EQ(lib.qhl.size(), 3u);
  // The third column is 168 wide, and its LONGITUD is expected to be half that.
  EXPECT_EQ(lib.qhl[2].LONGITUD, 84);
}

TEST(ListExport, AliasListDoesNotExport) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  ListWindow list(*ws, browseAliasEmpresa(), Request::None);
  EXPECT_EQ(exportSourceFor(list), nullptr);
  EXPECT_EQ(list.button(ButtonRole::Export), nullptr);
}

}  // namespace
}  // namespace vt
