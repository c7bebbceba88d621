/*
 * Checks the code-table entries of the maintenance menu in a running frame: first their texts and
 * order, then the list window that each one opens. The fixture starts the program in SetUp, so the
 * tests go straight to the frame.
 */
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "desk/Fitting.h"
#include "tests/app/FrameTest.h"
#include "listform/ListWindow.h"
#include "app/MainFrame.h"
#include "app/Program.h"
#include "core/ScriptedDesk.h"
#include "data/Startup.h"

namespace vt {
namespace {

class CodeMenuTest : public test::FrameTest<> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    start();
  }
  QMenu* menu(const char* name) { return frame->findChild<QMenu*>(QString::fromLatin1(name)); }
};

TEST_F(CodeMenuTest, theCodeTablesFollowTheMaintenanceEntriesAfterASeparator) {
  QMenu* m = menu("MANTENIMIENTO");
  ASSERT_NE(m, nullptr);
  QStringList entries;
  // Separators turn into "-", so one comparison covers texts, order and grouping. The ampersands
  // count too: a changed mnemonic fails the test.
  for (QAction* a : m->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(entries, QStringList({"&Empresas", "-", "&Trabajadores", "-", "&Paises", "&Categorias", "Causales de &Baja"}));
}

TEST_F(CodeMenuTest, eachEntryOpensItsMaintenanceListOnAWorkspaceOfItsOwn) {
  struct Case {
    const char* action;
    const char* window;
    Label label;
  };
  const Case cases[] = {
      {"MANTPAISES", "MantenimientoPaises", Label::Paises},
      {"MANTCATEGORIAS", "MantenimientoCategorias", Label::Categorias},
      {"MANTCAUSABAJA", "MantenimientoCausaBaja", Label::CausalBaja},
  };
  for (const Case& c : cases) {
    QAction* a = frame->findChild<QAction*>(QString::fromLatin1(c.action));
    ASSERT_NE(a, nullptr) << c.action;
    a->trigger();
    // Subwindows are listed in order of creation, so the last is the one just opened.
    auto* list = qobject_cast<ListWindow*>(heldWindow(frame->area()->subWindowList().last()));
    ASSERT_NE(list, nullptr) << c.action;
    EXPECT_EQ(list->objectName(), QString::fromLatin1(c.window));
    EXPECT_EQ(list->decl().label, c.label);
    EXPECT_FALSE(list->selectMode());
    EXPECT_NE(list->button(ButtonRole::Insert), nullptr);
    // Compares addresses: the list must not share the frame's own workspace object.
    EXPECT_NE(&list->workspace(), &frame->workspace());
  }
  // No window is closed in the loop, so three entries must leave three windows.
  EXPECT_EQ(frame->area()->subWindowList().size(), 3);
  EXPECT_TRUE(desk.messages.empty()) << desk.lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace vt
