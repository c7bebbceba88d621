// Joined columns, icon columns, a list's own action buttons, loading the
// highlighted row, single windows and the program's halt.
#include <QAbstractItemModelTester>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "export/ExportSource.h"
#include "listform/Halt.h"
#include "desk/Hosting.h"
#include "listform/ListExport.h"
#include "listform/ListIcons.h"
#include "listform/ListWindow.h"
#include "listform/Procedures.h"
#include "listform/RowJoin.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

void addDeclaration(Workspace& ws, const char* bps, const char* rut, int32_t mes, bool contract = false) {
  // Clearing first keeps the BPSSUB, RUTSUB and CONTRATISTA of an earlier contract record out of
  // the next plain one.
  ws.clear(Label::Declaracion);
  Declaracion& d = ws.rec<Label::Declaracion>();
  d.BPS = bps;
  d.RUT = rut;
  d.MES = mes;
  if (contract) {
    d.CONTRATISTA = 1;
    d.BPSSUB = "900";
    d.RUTSUB = "9";
  }
  // A failed ASSERT leaves only this helper; the caller goes on, though its test is marked as
  // failed.
  ASSERT_TRUE(ws.add(Label::Declaracion).ok());
}

// A list of declarations joined to their companies, with a mark column and
// two actions of its own.
struct Fixture {
  // The action lambdas below capture this, so they write to the Fixture they were built in: it has
  // to outlive the window, and a copy's actions would still fill the original's vector.
  std::vector<QString> pressed;  // action, highlighted BPS
  ListDecl decl{
      .name = "TestDeclarations",
      .procedure = "Test",
      .title = "Declaraciones",
      .label = Label::Declaracion,
      .status = "",
      .columns = {{"BPS", 60, Qt::AlignLeft, "BPS", "@s14"},
                  {.header = "Nombre", .width = 100, .align = Qt::AlignLeft, .field = "NOMBRE", .picture = "@s40",
                   .join = 0},
                  {.header = "",
                   .width = 15,
                   .align = Qt::AlignRight,
                   .field = nullptr,
                   .picture = nullptr,
                   .value = [](Workspace&, const char*) { return QString(); },
                   .icon =
                       [](const char* r) {
                         return reinterpret_cast<const Declaracion*>(r)->CONTRATISTA == 1 ? checkMarkIcon() : QIcon();
                       }}},
      .tabs = {{"Por BPS", Declaracion::CLAVEBPSBPSSUBMES.index, "BPS"}},
      .buttons = {buttons::Insert, buttons::Change, buttons::Delete, buttons::Export, buttons::Close},
      .joins = {{Label::Empresa, Empresa::CLAVEBPSRUT.index,
                 [](const char* row, char* probe) {
                   // Fills both parts of the BPS and RUT key the join looks up: a declaration with
                   // BPS 200 and RUT 2 finds Alfa Ltda.
                   const auto& d = *reinterpret_cast<const Declaracion*>(row);
                   auto& e = *reinterpret_cast<Empresa*>(probe);
                   e.BPS = d.BPS;
                   e.RUT = d.RUT;
                 }}},
      .actions = {{"Primera", "First", "Primera accion",
                   [this](ListWindow& l) {
                     // Recorded before the load, so a click on an empty list still leaves First,
                     // with no BPS behind it.
                     pressed.push_back(QStringLiteral("First"));
                     if (l.loadHighlighted().ok())
                       pressed.push_back(l.workspace().rec<Label::Declaracion>().BPS.toQString());
                   }},
                  {"Segunda", "Second", "", [this](ListWindow&) { pressed.push_back(QStringLiteral("Second")); }}},
  };
};

class ListJoinsTest : public ::testing::Test {
 protected:
  // The tests count on rows in BPS order: row 0 is 100, row 1 is 200 with the contract mark, row 2
  // is 300.
  void SetUp() override {
    ws = folder.workspace();
    test::addCompanies(*ws, {{"100", "1", "Mercado Central"}, {"200", "2", "Alfa Ltda"}});
    addDeclaration(*ws, "100", "1", 10);
    addDeclaration(*ws, "200", "2", 10, true);
    addDeclaration(*ws, "300", "3", 10);  // its company is missing
    // What a form would be editing meanwhile.
    ws->clear(Label::Empresa);
    // EDITING is never stored, so a join that read through this shared buffer would overwrite it
    // and be caught by the checks.
    ws->rec<Label::Empresa>().BPS = "EDITING";
  }
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  Fixture f;
};

TEST_F(ListJoinsTest, JoinedColumnReadsTheRelatedRecordAndLeavesItsBufferAlone) {
  // Buffer and position are both compared afterwards, since a lookup could restore the one and
  // still move the other.
  const int64_t position = ws->position(Label::Empresa);
  ListModel m(*ws, f.decl);
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  m.setTab(0);
  ASSERT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.text(0, 1), "Mercado Central");
  EXPECT_EQ(m.text(1, 1), "Alfa Ltda");
  EXPECT_EQ(m.text(2, 1), "");  // no company: blank
  ASSERT_NE(m.joined(1, 0), nullptr);
  EXPECT_EQ(reinterpret_cast<const Empresa*>(m.joined(1, 0))->RUT.toQString(), "2");
  // The declaration has one join, number 0, and the list three rows, so join 1 and row 7 are both
  // out of range and give null.
  EXPECT_EQ(m.joined(1, 1), nullptr);
  EXPECT_EQ(m.joined(7, 0), nullptr);
  EXPECT_EQ(ws->rec<Label::Empresa>().BPS.toQString(), "EDITING");
  EXPECT_EQ(ws->position(Label::Empresa), position);
}

TEST_F(ListJoinsTest, JoinedRecordIsKeptWithTheRowUntilTheListIsRefilled) {
  ListModel m(*ws, f.decl);
  m.setTab(0);
  EXPECT_EQ(m.text(0, 1), "Mercado Central");
  // Another window renames the company.
  auto other = folder.workspace();
  // Both key parts are set before the fetch, which fills the rest of the record, so the put
  // changes the name and keeps the other fields.
  other->rec<Label::Empresa>().BPS = "100";
  other->rec<Label::Empresa>().RUT = "1";
  ASSERT_TRUE(other->fetch(Label::Empresa, Empresa::CLAVEBPSRUT).ok());
  other->rec<Label::Empresa>().NOMBRE = "Mercado Nuevo";
  ASSERT_TRUE(other->put(Label::Empresa).ok());
  EXPECT_EQ(m.text(0, 1), "Mercado Central");  // a repaint reads nothing
  m.reload();
  EXPECT_EQ(m.text(0, 1), "Mercado Nuevo");
}

TEST_F(ListJoinsTest, IconColumnShowsTheMarkOnlyWhereItsHookGivesOne) {
  ListModel m(*ws, f.decl);
  m.setTab(0);
  for (int r = 0; r < 3; ++r) {
    const QVariant icon = m.data(m.index(r, 2), Qt::DecorationRole);
    // Only row 1, BPS 200, was added as a contract. For the others the hook's null QIcon must come
    // out as an invalid variant, not as an empty icon.
    EXPECT_EQ(icon.isValid(), r == 1) << r;
    EXPECT_EQ(m.data(m.index(r, 2), Qt::DisplayRole).toString(), "") << r;
    EXPECT_FALSE(m.data(m.index(r, 0), Qt::DecorationRole).isValid());
  }
  const QIcon mark = qvariant_cast<QIcon>(m.data(m.index(1, 2), Qt::DecorationRole));
  EXPECT_FALSE(mark.pixmap(16, 16).isNull());
}

TEST_F(ListJoinsTest, ExportRowsUseTheJoinsToo) {
  // exports and exportRow are set after the window is built, and the exportSourceFor calls must
  // see them: the window has to work from this declaration, not from a copy.
  ListWindow list(*ws, f.decl, Request::None);
  // The default rows: the columns' fields, joined ones included.
  f.decl.exports = exportEmpresas;
  auto source = exportSourceFor(list);
  ASSERT_NE(source, nullptr);
  std::vector<ExportRow> rows;
  source->readAllRows(rows, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::get<QString>(rows[0][1]), "Mercado Central");
  EXPECT_EQ(std::get<QString>(rows[2][1]), "");
  // A row function of its own gets the joined records.
  f.decl.exports = exportDeclaraciones;
  f.decl.exportRow = [](const Row& r, const JoinedRecords& j) {
    return declarationsRow(*reinterpret_cast<const Declaracion*>(r.record.data()),
                           *reinterpret_cast<const Empresa*>(j.at(0).data()));
  };
  // Emptied so that the count of 3 speaks for the second read alone.
  rows.clear();
  exportSourceFor(list)->readAllRows(rows, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::get<QString>(rows[1][3]), "Alfa Ltda");
  EXPECT_EQ(std::get<double>(rows[1][5]), 1.0);
  EXPECT_EQ(std::get<QString>(rows[1][8]), "200");
  EXPECT_EQ(ws->rec<Label::Empresa>().BPS.toQString(), "EDITING");
}

// Object names of the buttons of a list, in their row's order.
QStringList buttonOrder(ListWindow& w) {
  QStringList out;
  // The walk starts at the layout of First's parent widget, so the list must have an action of
  // that name.
  auto* row = w.findChild<QPushButton*>("First")->parentWidget()->layout();
  // A std::function, because the lambda calls itself for nested layouts; going into each where it
  // stands keeps the order of the row. Items without a widget, such as spacers, are passed over.
  std::function<void(QLayout*)> walk = [&](QLayout* l) {
    for (int i = 0; i < l->count(); ++i) {
      if (QWidget* x = l->itemAt(i)->widget(); qobject_cast<QPushButton*>(x)) out << x->objectName();
      if (QLayout* sub = l->itemAt(i)->layout()) walk(sub);
    }
  };
  walk(row);
  return out;
}

TEST_F(ListJoinsTest, ActionsStandAfterTheUpdateButtonsAndActOnTheHighlightedRow) {
  ListWindow w(*ws, f.decl, Request::None);
  w.show();
  EXPECT_EQ(buttonOrder(w), (QStringList{"Insert", "Change", "Delete", "First", "Second", "Export", "Close"}));
  EXPECT_EQ(w.action("First")->text(), "Primera");
  EXPECT_EQ(w.action("First")->toolTip(), "Primera accion");
  EXPECT_EQ(w.action("First")->statusTip(), "Primera accion");
  EXPECT_EQ(w.action("Nothing"), nullptr);
  // Row 1 is BPS 200. First loads it and records two entries, Second only its name, which makes
  // the three expected.
  w.setCurrent(1);
  QTest::mouseClick(w.action("First"), Qt::LeftButton);
  QTest::mouseClick(w.action("Second"), Qt::LeftButton);
  EXPECT_EQ(f.pressed, (std::vector<QString>{"First", "200", "Second"}));
}

// Without the ListJoinsTest fixture the folder holds no declarations. Change and Export are
// disabled then, while the list's own actions stay clickable and have to cope with a failed load.
TEST(ListActions, StayEnabledOnAnEmptyListWhereNothingLoads) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  Fixture f;
  ListWindow w(*ws, f.decl, Request::None);
  w.show();
  EXPECT_FALSE(w.button(ButtonRole::Change)->isEnabled());
  EXPECT_FALSE(w.button(ButtonRole::Export)->isEnabled());
  EXPECT_TRUE(w.action("First")->isEnabled());
  EXPECT_TRUE(w.action("Second")->isEnabled());
  EXPECT_EQ(w.loadHighlighted().code, err::NoRecord);
  QTest::mouseClick(w.action("First"), Qt::LeftButton);
  EXPECT_EQ(f.pressed, std::vector<QString>{"First"});
}

TEST_F(ListJoinsTest, LoadingARowDeletedElsewhereFailsAndLeavesTheBuffer) {
  ListWindow w(*ws, f.decl, Request::None);
  w.setCurrent(0);
  // This load puts 100 in the buffer, so the failed one later can be seen to leave it there.
  ASSERT_TRUE(w.loadHighlighted().ok());
  EXPECT_EQ(ws->rec<Label::Declaracion>().BPS.toQString(), "100");
  // The model was filled before the other workspace erases 300, so row 2 can still be highlighted;
  // loadHighlighted has to go back to the file to notice.
  w.setCurrent(2);
  auto other = folder.workspace();
  other->rec<Label::Declaracion>().BPS = "300";
  other->rec<Label::Declaracion>().MES = 10;
  ASSERT_TRUE(other->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES).ok());
  ASSERT_TRUE(other->erase(Label::Declaracion).ok());
  EXPECT_FALSE(w.loadHighlighted().ok());
  EXPECT_EQ(ws->rec<Label::Declaracion>().BPS.toQString(), "100");
}

// A window of the frame named as a procedure's.
class Named : public Window {
 public:
  explicit Named(const char* name) { setObjectName(QString::fromLatin1(name)); }
};

TEST(SingleWindow, StartingAgainBringsTheOpenWindowBackInsteadOfASecond) {
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  // The frame area is shared state pointing to a local object, so it is set back to null before
  // the area is destroyed.
  setFrameArea(&area);
  test::TestFolder folder;
  int opened = 0;
  registerProcedure("TestSingle", singleWindow("TestSingle", [&opened](std::unique_ptr<Workspace>) {
                      ++opened;
                      openChild(new Named("TestSingle"), nullptr);
                    }));
  registerProcedure("TestOther", [](std::unique_ptr<Workspace>) { openChild(new Named("TestOther"), nullptr); });
  ASSERT_TRUE(startProcedure("TestSingle", folder.workspace()));
  ASSERT_TRUE(startProcedure("TestOther", folder.workspace()));
  ASSERT_EQ(area.subWindowList().size(), 2);
  QMdiSubWindow* single = area.subWindowList()[0];
  // Minimized and behind another window, the single one needs both restoring and activating; each
  // is checked after the second start.
  single->showMinimized();
  area.setActiveSubWindow(area.subWindowList()[1]);
  ASSERT_TRUE(single->isMinimized());

  ASSERT_TRUE(startProcedure("TestSingle", folder.workspace()));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(area.subWindowList().size(), 2);
  EXPECT_FALSE(single->isMinimized());
  EXPECT_EQ(area.activeSubWindow(), single);
  EXPECT_FALSE(bringToFront(QStringLiteral("Nobody")));

  // Once closed, the next start opens a new one.
  single->widget()->close();
  QCoreApplication::processEvents();
  // Deferred deletions need not be carried out by processEvents here, so they are sent by hand.
  // Otherwise the old window could still be found, and opened would stay at 1.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(startProcedure("TestSingle", folder.workspace()));
  EXPECT_EQ(opened, 2);
  closeProgramWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  setFrameArea(nullptr);
}

TEST(Halt, ClosingTheProgramsWindowsClosesChildAndOwnWindows) {
  QMdiArea area;
  area.show();
  setFrameArea(&area);
  // QPointer turns null when its window is destroyed, so deletion can be checked without touching
  // a dead object.
  QPointer<Window> child = new Named("Child");
  openChild(child, nullptr);
  QPointer<Window> own = new Named("Own");
  // This window stands outside the area, hence the single subwindow counted below; without the
  // attribute, closing would hide it but not delete it.
  own->setAttribute(Qt::WA_DeleteOnClose);
  own->show();
  ASSERT_EQ(area.subWindowList().size(), 1);
  closeProgramWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area.subWindowList().isEmpty());
  EXPECT_TRUE(child.isNull());
  EXPECT_TRUE(own.isNull());
  setFrameArea(nullptr);
}

TEST(Halt, AHandlerHearsTheText) {
  QStringList heard;
  // The handler captures the local list by reference, so an empty one replaces it before the test
  // ends. The checks also need haltProgram to return once a handler is set.
  setHaltHandler([&heard](const QString& t) { heard << t; });
  haltProgram(QStringLiteral("No se puede abrir AuxDC"));
  setHaltHandler({});
  EXPECT_EQ(heard, QStringList{"No se puede abrir AuxDC"});
}

}  // namespace
}  // namespace vt
