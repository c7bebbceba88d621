/*
 * Drives a list model without a window, over folders filled with known records, and checks which
 * rows it holds. setTab picks the order and reads the first page, the fetch calls lengthen the
 * rows at either end, and reloadAt and locate move to a place and return its row. Two declarations
 * made here add a numeric locator and a range taken from another record's buffer. A row number
 * counts from the first row held, not from the start of the file, so the tests read through the
 * returned index.
 */
#include "listform/ListModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

class ListModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws = folder.workspace();
    std::vector<test::Company> cs;
    // 100 companies, BPS 000..099 backwards in stored order, names Z..A-ish.
    for (int i = 99; i >= 0; --i) {
      bps.push_back(QString::asprintf("%03d", i).toStdString());
      // The letter repeats every 26: 0, 26, 52 and 78 all start with A, and 99 gives Vempresa99.
      names.push_back(std::string(1, char('A' + i % 26)) + "empresa" + std::to_string(i));
    }
    // A loop of its own, since the pointers are taken once the vectors have stopped growing and
    // their strings no longer move.
    for (size_t i = 0; i < bps.size(); ++i) cs.push_back({bps[i].c_str(), "1", names[i].c_str()});
    test::addCompanies(*ws, cs);
  }
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  std::vector<std::string> bps, names;
};

TEST_F(ListModelTest, PagesBothWaysUnderTheModelTester) {
  ListModel m(*ws, browseEmpresa());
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
  // The probe carries only the key values to look for. Rows before 050 are not read yet, so the
  // index returned need not be 50.
  const int at = m.reloadAt(reinterpret_cast<const char*>(&probe), 0);
  EXPECT_EQ(m.text(at, 0), "050");
  EXPECT_TRUE(m.canFetchBack());
  while (m.canFetchBack()) m.fetchBack();
  EXPECT_EQ(m.text(0, 0), "000");
  m.setTab(1);
  EXPECT_EQ(m.text(0, 2), "Aempresa0");
  // Names compare as text, so of the four that start with A, 26 comes right after 0.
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
  // SetUp adds 99 first, so stored order runs against BPS order and the two can't be mistaken for
  // each other.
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
  // The header has its own alignment, the column's last value: centred here, though the cells are
  // right-aligned.
  EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  struct Case {
    int current;
    QChar typed;
    const char* expected;
  };
  // The rows are 1, 3, 12, 25. Typing 2 finds no such code and lands on 3, the next one up; 9
  // lands on 12. Typing 1 on row 2 stays on 12, while from row 1 it goes back to code 1.
  const Case cases[] = {{2, '1', "12"}, {0, '2', "3"}, {0, '9', "12"}, {1, '1', "1"}};
  for (const Case& c : cases) {
    // Set again for each case, because current is a row number in the first page and locate may
    // change the rows held.
    m.setTab(0);
    const int at = m.locate(c.typed, c.current);
    EXPECT_EQ(m.text(at, 0), c.expected) << c.current << " + " << c.typed.toLatin1();
  }
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The lines of one declaration, as a form embeds them: a range on the first
// three components of the lines' key, taken from the declaration's buffer.
const ListDecl& lines() {
  static const ListDecl d{
      .name = "Lineas",
      .procedure = "FichaDeclaracion",
      .title = "Lineas",
      .label = Label::DeclaraTra,
      .status = "Browsing the DeclaraTra file",
      .columns = {{"Pais", 28, Qt::AlignRight, "PAIS", "@n6"}, {"Documento", 68, Qt::AlignLeft, "DOCUMENTO", "@s16"}},
      .tabs = {{"Lineas", DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC.index, "PAIS"}},
      .buttons = {buttons::Close},
      .rangeComponents = 3,
      .range =
          [](Workspace& ws, char* record) {
            // Fills as many leading key parts as rangeComponents says; country, type and document
            // vary inside the range. The values come from the workspace's buffer, so that has to
            // be filled before the model reads.
            auto& line = *reinterpret_cast<DeclaraTra*>(record);
            const Declaracion& dec = ws.rec<Label::Declaracion>();
            line.BPS = dec.BPS.view();
            line.BPSSUB = dec.BPSSUB.view();
            line.MES = dec.MES;
          },
  };
  return d;
}

TEST(ListModelRange, ShowsOnlyTheRecordsOfTheRange) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  // 40 lines of each of three declarations: more than a page in range.
  for (const char* bps : {"100", "200", "300"}) {
    for (int i = 0; i < 40; ++i) {
      ws->clear(Label::DeclaraTra);
      DeclaraTra& l = ws->rec<Label::DeclaraTra>();
      l.BPS = bps;
      l.MES = 2460000;
      l.PAIS = uint16_t(1 + i / 10);
      l.TIPO = "DO";
      l.DOCUMENTO = std::to_string(1000 + i);
      ASSERT_TRUE(ws->add(Label::DeclaraTra));
    }
  }
  ws->clear(Label::Declaracion);
  // The middle declaration, with another's lines on both sides in key order, so a leak at either
  // end would show. Its record is only in the buffer, never added.
  ws->rec<Label::Declaracion>().BPS = "200";
  ws->rec<Label::Declaracion>().MES = 2460000;
  ListModel m(*ws, lines());
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  m.setTab(0);
  while (m.canFetchForward()) m.fetchForward();
  ASSERT_EQ(m.rowCount(), 40);
  for (int i = 0; i < m.rowCount(); ++i)
    ASSERT_EQ(reinterpret_cast<const DeclaraTra*>(m.row(i)->record.data())->BPS, "200");
  // The locator stays inside the range: country 3 of this declaration.
  const int at = m.locate(QChar('3'), 0);
  EXPECT_EQ(reinterpret_cast<const DeclaraTra*>(m.row(at)->record.data())->BPS, "200");
  EXPECT_EQ(m.text(at, 0), "3");
  // Countries change every ten lines, so country 3 begins at i = 20, document 1020.
  EXPECT_EQ(m.text(at, 1), "1020");
  while (m.canFetchBack()) m.fetchBack();
  while (m.canFetchForward()) m.fetchForward();
  // After the jump, reading on both ways must give the same 40 rows again, none twice and none
  // from 100 or 300.
  EXPECT_EQ(m.rowCount(), 40);
  // Past the range's end: its last rows.
  const int last = m.locate(QChar('9'), 0);
  // The countries end at 4, so typing 9 stops at i = 39 and doesn't run on into declaration 300.
  EXPECT_EQ(m.text(last, 1), "1039");
  EXPECT_EQ(reinterpret_cast<const DeclaraTra*>(m.row(0)->record.data())->BPS, "200");
}

}  // namespace
}  // namespace vt
