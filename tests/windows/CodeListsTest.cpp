/*
 * Checks the lists used to look up a code: their captions and buttons, the order of rows on each
 * tab, locating by typed characters, and what a choice or a cancel leaves in the record buffer.
 * Tests fill a file with addCodes and then either open a window directly and inspect it, or call
 * lookUp, which runs the window modally. In the modal case the script given to whenModal must be
 * set up first, since lookUp does not return until the window has closed.
 */
#include "windows/CodeLists.h"

#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

struct Code {
  uint16_t code;
  const char* name;
};

// Stores codes into a code file (code first, name second), in the order given.
void addCodes(Workspace& ws, Label l, const std::vector<Code>& codes) {
  // Relies on code and name being fields 0 and 1 of each code file, which lets one helper fill all
  // three.
  const LabelDef& d = labelDef(l);
  for (const Code& c : codes) {
    ws.clear(l);
    setFieldInt(ws.buffer(l), d.field(0), c.code);
    setFieldText(ws.buffer(l), d.field(1), c.name);
    // Leaves this helper at the first record refused, a duplicate for instance, while the calling
    // test carries on.
    ASSERT_TRUE(ws.add(l)) << c.code;
  }
}

class CodeListsTest : public ::testing::Test {
 protected:
  void SetUp() override { ws = folder.workspace(); }
  // Request::None opens the list as the menu does, for looking. Request::Select opens it for
  // choosing a record.
  std::unique_ptr<ListWindow> open(const ListDecl& d, Request r = Request::None) {
    auto w = std::make_unique<ListWindow>(*ws, d, r);
    w->show();
    return w;
  }
  // Takes the texts in row order as the window shows them, so a column's picture applies: 40000
  // comes out as "40,000".
  static QStringList column(ListWindow& w, int col) {
    QStringList out;
    for (int i = 0; i < w.model().rowCount(); ++i) out << w.model().text(i, col);
    return out;
  }

  // Outlives ws, being declared first, so the files are released before their folder goes.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

// The window each declaration builds: title, status text, tabs, headers,
// and only "&Elegir" and "&Salir" among the buttons.
TEST_F(CodeListsTest, eachListShowsItsOwnTitleTabsHeadersAndOnlyChooseAndClose) {
  struct Case {
    const ListDecl& decl;
    const char* title;
    const char* status;
    QStringList tabs;
    QStringList headers;
  };
  const Case cases[] = {
      {browsePaises(), "Paises", "Browsing the Paises file", {"Por Cod", "Por Nombre"}, {"Cod Pais", "Pais"}},
      {browseCategorias(), "Categorias", "Browsing the Categorias file", {"Por Cod", "Por Nombre"},
       {"Cod Cat", "Categoria"}},
      {browseCausaBaja(), "Causales de Baja", "Browsing the CausalBaja file", {"Por Cod", "Por Motivo de Baja"},
       {"Cod Baja", "Motivo Baja"}},
  };
  for (const Case& c : cases) {
    addCodes(*ws, c.decl.label, {{1, "Uno"}});
    auto w = open(c.decl, Request::Select);
    EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.title));
    EXPECT_EQ(w->view()->statusTip(), QString::fromLatin1(c.status));
    QStringList tabs;
    for (int i = 0; i < w->tabs()->count(); ++i) tabs << w->tabs()->tabText(i);
    EXPECT_EQ(tabs, c.tabs);
    QStringList headers;
    for (int i = 0; i < w->model().columnCount(); ++i)
      headers << w->model().headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, c.headers);
    // Update and export buttons are not created at all here, which differs from one that is
    // created and hidden.
    for (ButtonRole r : {ButtonRole::Insert, ButtonRole::Change, ButtonRole::Delete, ButtonRole::Export})
      EXPECT_EQ(w->button(r), nullptr) << c.title << " " << roleName(r);
    ASSERT_NE(w->button(ButtonRole::Select), nullptr);
    EXPECT_EQ(w->button(ButtonRole::Select)->text(), "&Elegir");
    EXPECT_EQ(w->button(ButtonRole::Select)->toolTip(), "Selecciona un Registro");
    EXPECT_EQ(w->button(ButtonRole::Close)->text(), "&Salir");
    QStringList menu;
    for (QAction* a : w->contextMenu()->actions()) menu << a->text();
    EXPECT_EQ(menu, QStringList{"&Elegir"});
    // The procedure name for messages is the list's while it is open.
    EXPECT_EQ(ws->procedure(), QString::fromLatin1(c.decl.procedure));
  }
}

TEST_F(CodeListsTest, enterChoosesTheHighlightedCountryIntoTheBuffer) {
  // Stored out of code order. The list opens by code, so one step down from Uruguay (1) reaches
  // Argentina (2).
  addCodes(*ws, Label::Paises, {{2, "Argentina"}, {1, "Uruguay"}, {3, "Brasil"}});
  ws->clear(Label::Paises);
  bool driven = false;
  test::whenModal([&](QWidget* list) {
    auto* view = list->findChild<QTableView*>("List");
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    // A failed assertion above leaves just this function, so the flag tells whether the script ran
    // to its end.
    driven = true;
  });
  EXPECT_EQ(lookUp(*ws, browsePaises()), Response::Completed);
  EXPECT_TRUE(driven);
  EXPECT_EQ(ws->rec<Label::Paises>().CODPAIS, 2);
  EXPECT_EQ(ws->rec<Label::Paises>().PAIS, "Argentina");
  // The chosen record is also the one last read, for a change that follows.
  EXPECT_NE(ws->position(Label::Paises), 0);
}

TEST_F(CodeListsTest, salirReturnsCancelledAndLeavesTheBufferAlone) {
  addCodes(*ws, Label::Paises, {{1, "Uruguay"}, {2, "Argentina"}});
  ws->clear(Label::Paises);
  // A code that is not in the file, so any record copied into the buffer would overwrite it
  // visibly.
  ws->rec<Label::Paises>().CODPAIS = 77;
  test::whenModal([&](QWidget* list) {
    auto* view = list->findChild<QTableView*>("List");
    view->setFocus();
    // The highlight moves first, to show that browsing alone does not fill the buffer.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::mouseClick(list->findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  EXPECT_EQ(lookUp(*ws, browsePaises()), Response::Cancelled);
  EXPECT_EQ(ws->rec<Label::Paises>().CODPAIS, 77);
  EXPECT_EQ(ws->rec<Label::Paises>().PAIS, "");
}

TEST_F(CodeListsTest, causeOneWhoseTextSortsAfterCauseTwo) {
  // Names in the opposite order to their codes, so the two tabs cannot show the same sequence.
  addCodes(*ws, Label::CausalBaja, {{1, "Renuncia"}, {2, "Despido"}});
  auto w = open(browseCausaBaja());
  EXPECT_EQ(column(*w, 0), QStringList({"1", "2"}));
  w->tabs()->setCurrentIndex(1);
  EXPECT_EQ(column(*w, 0), QStringList({"2", "1"}));
  EXPECT_EQ(column(*w, 1), QStringList({"Despido", "Renuncia"}));
}

TEST_F(CodeListsTest, codesRunFromZeroToTheLargestAndTheDigitLocates) {
  for (const ListDecl* d : {&browsePaises(), &browseCategorias(), &browseCausaBaja()}) {
    // Codes above 32767 would come out negative, and sort first, if read as signed sixteen-bit
    // numbers. Zero is listed too, although the country form refuses it.
    addCodes(*ws, d->label, {{300, "C"}, {65535, "E"}, {0, "A"}, {7, "B"}, {40000, "D"}});
    auto w = open(*d);
    // Shown through the column's picture "@n6", with its thousands mark.
    EXPECT_EQ(column(*w, 0), QStringList({"0", "7", "300", "40,000", "65,535"})) << d->name;
    w->view()->setFocus();
    QTest::keyClicks(w->view(), "5");  // the first code of 5 or more
    EXPECT_EQ(w->model().text(w->current(), 0), "7") << d->name;
    // The search goes by number: as text, "300" would sort before "9" and be passed over.
    QTest::keyClicks(w->view(), "9");  // the first code of 9 or more
    EXPECT_EQ(w->model().text(w->current(), 0), "300") << d->name;
  }
}

TEST_F(CodeListsTest, theNameTabLocatesWithoutRegardToCase) {
  addCodes(*ws, Label::Categorias, {{1, "Peon"}, {2, "Administrativo"}, {3, "Chofer"}});
  auto w = open(browseCategorias());
  w->tabs()->setCurrentIndex(1);
  w->view()->setFocus();
  // By name the order is Administrativo, Chofer, Peon, so a small c has to move the highlight off
  // the first row.
  QTest::keyClicks(w->view(), "c");
  EXPECT_EQ(w->model().text(w->current(), 1), "Chofer");
}

TEST_F(CodeListsTest, fromTheMenuThereIsNothingToChooseAndNoForm) {
  addCodes(*ws, Label::Paises, {{1, "Uruguay"}});
  auto w = open(browsePaises());
  // The button exists in this mode but stays hidden, hence the test on visibility and not on null.
  EXPECT_FALSE(w->button(ButtonRole::Select)->isVisible());
  w->view()->setFocus();
  QTest::keyClick(w->view(), Qt::Key_Return);
  QTest::keyClick(w->view(), Qt::Key_Insert);
  QTest::keyClick(w->view(), Qt::Key_Delete);
  // Enter did not close the window as a choice would, and the keys for insert and delete raised no
  // question and removed nothing.
  EXPECT_FALSE(w->hasFinished());
  EXPECT_TRUE(folder.desk.messages.empty());
  EXPECT_EQ(w->model().rowCount(), 1);
}

}  // namespace
}  // namespace vt
