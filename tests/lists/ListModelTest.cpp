/*
 * Checks ListModel without a window: reading page by page in both directions, positioning on a
 * record, headers and alignment, and the locator. The Empresa tests share 100 companies stored in
 * descending BPS order, so key order and stored order are exact opposites. The last test declares
 * a list of its own over Paises to exercise a numeric key. In each test setTab() comes first, as
 * it loads the rows that the other calls work on.
 */
#include "ListModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include "Companies.h"
#include "MasterLists.h"
#include "TestFolder.h"

namespace vt {
namespace {

class ListModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws = folder.workspace();
    std::vector<test::Company> cs;
    // 100 companies, BPS 000..099 backwards in stored order, names Z..A-ish.
    for (int i = 99; i >= 0; --i) {
      // Padded to three digits so that text order equals number order.
      bps.push_back(QString::asprintf("%03d", i).toStdString());
      // The letter repeats every 26 companies: 0 gives "Aempresa0", 26 "Aempresa26" and 27
      // "Bempresa27".
      names.push_back(std::string(1, char('A' + i % 26)) + "empresa" + std::to_string(i));
    }
    // A separate loop, because pointers taken while the vectors still grow could dangle once they
    // reallocate.
    for (size_t i = 0; i < bps.size(); ++i) cs.push_back({bps[i].c_str(), "1", names[i].c_str()});
    test::addCompanies(*ws, cs);
  }
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  std::vector<std::string> bps, names;
};

TEST_F(ListModelTest, PagesBothWaysUnderTheModelTester) {
  ListModel m(*ws, browseEmpresa());
  // Attached before the first load so that this is checked too; in Fatal mode a broken model rule
  // aborts the run.
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  m.setTab(0);
  EXPECT_EQ(m.rowCount(), ListModel::kPage);
  EXPECT_EQ(m.text(0, 0), "000");
  EXPECT_EQ(m.text(0, 2), "Aempresa0");
  ASSERT_TRUE(m.canFetchForward());
  while (m.canFetchForward()) m.fetchForward();
  EXPECT_EQ(m.rowCount(), 100);
  EXPECT_EQ(m.text(99, 0), "099");

  // Positioned in the middle, the rows before are read on demand.
  Empresa probe;
  probe.BPS = "050";
  probe.RUT = "1";
  // Takes the raw record with the key filled in and returns its row among the rows just loaded.
  // That number holds only until fetchBack() puts rows above it.
  const int at = m.reloadAt(reinterpret_cast<const char*>(&probe), 0);
  EXPECT_EQ(m.text(at, 0), "050");
  EXPECT_TRUE(m.canFetchBack());
  while (m.canFetchBack()) m.fetchBack();
  EXPECT_EQ(m.text(0, 0), "000");
  m.setTab(1);
  EXPECT_EQ(m.text(0, 2), "Aempresa0");
  // Four names begin with A, those of 0, 26, 52 and 78, and they follow each other by name.
  EXPECT_EQ(m.text(1, 2), "Aempresa26");
}

TEST_F(ListModelTest, HeadersAndAlignmentComeFromTheColumns) {
  ListModel m(*ws, browseEmpresa());
  m.setTab(0);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "BPS");
  EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Nombre");
  EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  EXPECT_FALSE(m.hasGroups());
}

TEST_F(ListModelTest, StoredOrderTabListsInTheOrderOfTheFile) {
  ListModel m(*ws, browseAliasEmpresa());
  m.setTab(0);
  EXPECT_EQ(m.text(0, 0), "099");
  EXPECT_EQ(m.text(1, 0), "098");
  // No locator on that tab: typing moves nothing.
  EXPECT_EQ(m.locate(QChar('0'), 5), 5);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A code list declared as data on the same machinery: a numeric locator.
const ListDecl& paises() {
  // Static, so the reference handed out stays valid for every model built on it.
  static const ListDecl d{
      .name = "BrowsePaises",
      .procedure = "Paises",
      .title = "Paises",
      .label = Label::Paises,
      .status = "Browsing the Paises file",
      .columns = {{"Cod Pais", 36, Qt::AlignRight, "CODPAIS", "@n6", Qt::AlignCenter},
                  {"Pais", 80, Qt::AlignLeft, "PAIS", "@s20"}},
      .tabs = {{"Por Cod", Paises::CLAVECODPAIS.index, "CODPAIS"}, {"Por Nombre", Paises::CLAVEPAIS.index, "PAIS"}},
      .buttons = {buttons::SelectOnly, buttons::Close},
  };
  return d;
}

TEST(ListModelCodes, NumericLocatorTakesTheDigitAsTheValue) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  for (auto [code, name] : {std::pair{1, "Uruguay"}, {12, "Brasil"}, {3, "Argentina"}, {25, "Chile"}}) {
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = uint16_t(code);
    ws->rec<Label::Paises>().PAIS = name;
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  ListModel m(*ws, paises());
  m.setTab(0);
  ASSERT_EQ(m.rowCount(), 4);
  EXPECT_EQ(m.text(1, 0), "3");  // by code: 1, 3, 12, 25
  EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  struct Case {
    int current;
    QChar typed;
    const char* expected;
  };
  // Rows 0 to 3 hold 1, 3, 12 and 25. On 12, "1" stays, as 12 already begins with it. From 1, "2"
  // means the value 2 and finds 3, not 25; "9" finds 12. From 3, "1" goes back to 1.
  const Case cases[] = {{2, '1', "12"}, {0, '2', "3"}, {0, '9', "12"}, {1, '1', "1"}};
  for (const Case& c : cases) {
    // Loads the tab afresh, so the starting rows of the cases count from the first code again.
    m.setTab(0);
    const int at = m.locate(c.typed, c.current);
    EXPECT_EQ(m.text(at, 0), c.expected) << c.current << " + " << c.typed.toLatin1();
  }
}

}  // namespace
}  // namespace vt
