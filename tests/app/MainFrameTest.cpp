/*
 * Drives the main frame through its named menu actions and checks the child windows, messages and
 * window state that result. A scripted desk takes the place of the user: answers are queued before
 * an action is triggered, and messages are read back afterwards. Tests call start() first, except
 * where the data folder must be filled or a message hook set beforehand, because start() builds
 * the start-up and the frame and opens it in one go. Windows are counted in the frame's MDI area
 * after pending deletions are flushed, so a count reflects what is really left.
 */
#include "desk/Fitting.h"
#include "app/MainFrame.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "listform/FormWindow.h"
#include "tests/app/FrameTest.h"
#include "listform/ListWindow.h"
#include "listform/Procedures.h"
#include "app/Program.h"
#include "data/Startup.h"
#include "tests/support/TestFolder.h"
#include "windows/MasterLists.h"
#include "tests/support/GuiScript.h"

namespace vt {
namespace {

// A scripted desk that lets a test look at the program while a message is up.
class WatchingDesk : public ScriptedDesk {
 public:
  // The hook runs before the scripted desk handles the message, so it sees the program as it
  // stands while the message is up. An unset hook is skipped, since calling an empty std::function
  // throws.
  Button message(const Message& m) override {
    if (onMessage) onMessage(m);
    return ScriptedDesk::message(m);
  }
  // Must be set before start() to catch messages raised during start-up.
  std::function<void(const Message&)> onMessage;
};

class MainFrameTest : public test::FrameTest<WatchingDesk> {
 protected:
  QAction* action(const char* name) { return frame->findChild<QAction*>(QString::fromLatin1(name)); }
  int windows() {
    // A widget released with deleteLater stays in the sub-window list until its DeferredDelete
    // event is delivered, and processEvents alone may not deliver it. The null receiver flushes
    // these events for all objects, so a form just cancelled no longer counts.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(frame->area()->subWindowList().size());
  }
};

TEST_F(MainFrameTest, FrameCarriesTitleAndEveryMenuEntry) {
  start();
  EXPECT_EQ(frame->windowTitle(), "Declaraciones Juradas - VANTU - Version 3.7 - " + QDir::toNativeSeparators(dir.path()));
  EXPECT_FALSE(frame->windowIcon().isNull());
  QStringList menus;
  for (QAction* a : frame->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&Archivo", "&Edición", "&Declaraciones", "&Mantenimiento", "&Utiles", "&Window", "A&yuda"}));
  struct Entry {
    const char* name;
    const char* label;
    const char* help;
  };
  const Entry entries[] = {
      {"PRINTSETUP", "&Configurar Impresora", "Setup printer"},
      {"EXIT", "&Salir", "Exit this application"},
      {"CUT", "Cor&tar", "Cut Selection To Clipboard"},
      {"COPY", "&Copiar", "Copy Selection To Clipboard"},
      {"PASTE", "&Pegar", "Paste From Clipboard"},
      {"BROWSEDECLARACION", "&Declaraciones mensuales", "Browse Declaraciones mensuales"},
      {"BROWSEEMPRESA", "&Empresas", "Browse Regsitro de la Empresa"},
      {"BROWSETRABAJADORES", "&Trabajadores", "Browse Tabla de Trabajadores"},
      {"UTILESIMPORTAR", "&Importar", ""},
      {"UTILESIMPORTARPLANILLA", "Importar &Planilla", ""},
      {"UTILESCARPETA", "Carpeta de &Datos...", "Abrir otra carpeta de datos"},
      {"TILE", "T&ile", "Arrange multiple opened windows"},
      {"CASCADE", "&Cascade", "Arrange multiple opened windows"},
      {"ARRANGE", "&Arrange Icons", "Arrange the icons for minimized windows"},
      {"AYUDAACERCADE", "&Acerca de ..", ""},
  };
  for (const Entry& e : entries) {
    QAction* a = action(e.name);
    // Stops the test here on a missing entry, as the next lines dereference the pointer.
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_EQ(a->text(), QString::fromUtf8(e.label)) << e.name;
    EXPECT_EQ(a->statusTip(), QString::fromUtf8(e.help)) << e.name;
  }
  EXPECT_TRUE(action("SEPARATOR1")->isSeparator());
  EXPECT_TRUE(action("SEPARATOR2")->isSeparator());
}

// "Carpeta de Datos..." closes every window and the frame and hands the
// chosen folder to the process, which opens it in a new frame; cancelling
// the folder dialog leaves everything as it was.
TEST_F(MainFrameTest, AnotherDataFolderClosesEveryWindowFirst) {
  start();
  action("BROWSEEMPRESA")->trigger();
  ASSERT_EQ(windows(), 1);
  // An empty answer plays the cancelled dialog. It is queued before the trigger because the action
  // asks for the folder while it runs.
  desk.fileAnswers.push_back(QString());
  action("UTILESCARPETA")->trigger();
  EXPECT_TRUE(desk.fileRequests.back().folder);
  EXPECT_EQ(windows(), 1);
  EXPECT_FALSE(frame->takeReopen());

  desk.fileAnswers.push_back(QStringLiteral("/otra/carpeta"));
  action("UTILESCARPETA")->trigger();
  EXPECT_EQ(windows(), 0);
  // The frame is closed but not destroyed: the fixture still owns it, so it can be asked for the
  // folder below.
  EXPECT_FALSE(frame->isVisible());
  // Taking the request also clears it, so the result is kept in a local for both checks.
  const auto reopen = frame->takeReopen();
  ASSERT_TRUE(reopen);
  EXPECT_EQ(reopen->folder, "/otra/carpeta");
  EXPECT_FALSE(frame->takeReopen()) << "taken once";
}

TEST_F(MainFrameTest, TheFrameOpensOnTheScreensWholeWorkingArea) {
  start();
  QApplication::processEvents();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_FALSE(area.isEmpty());
  // Together with the equal size below, this pins the position too: a frame as large as the area
  // fits inside it in one place only. frameGeometry counts the title bar and borders, which
  // geometry would leave out.
  EXPECT_TRUE(area.contains(frame->frameGeometry())) << "off the screen";
  EXPECT_EQ(frame->frameGeometry().size(), area.size());
}

TEST_F(MainFrameTest, OnlyTheMenusOwnFiveEntriesStartWindows) {
  start();
  struct Case {
    const char* name;
    const char* procedure;  // null: a standard action
  };
  const Case cases[] = {
      {"CUT", nullptr},          {"COPY", nullptr},
      {"PASTE", nullptr},        {"TILE", nullptr},
      {"CASCADE", nullptr},      {"ARRANGE", nullptr},
      {"BROWSEEMPRESA", "BrowseEmpresa"},   {"UTILESIMPORTAR", "Importar"},
      {"AYUDAACERCADE", "AcercaDe"},        {"BROWSEDECLARACION", "BrowseDeclaracion"},
      {"BROWSETRABAJADORES", "BrowseTrabajadores"},
      {"UTILESIMPORTARPLANILLA", "ImportarPlanilla"},
  };
  for (const Case& c : cases) {
    // Windows pile up from case to case, so each case is measured against the count just before
    // it.
    const int before = windows();
    desk.messages.clear();
    action(c.name)->trigger();
    // The null test comes first, so a standard action never reaches hasProcedure. The expectation
    // follows the registered procedures, with AcercaDe accepted by name. For CUT the count must
    // stay as it was; for an available BROWSEEMPRESA it goes from 0 to 1.
    const bool available = c.procedure && (hasProcedure(c.procedure) || QString(c.procedure) == "AcercaDe");
    EXPECT_EQ(windows(), before + (available ? 1 : 0)) << c.name;
    if (c.procedure && !available) {
      // A window of a later version says so plainly.
      ASSERT_EQ(desk.messages.size(), 1u) << c.name;
      EXPECT_TRUE(desk.messages[0].text.contains("no está disponible")) << c.name;
    } else {
      EXPECT_TRUE(desk.messages.empty()) << c.name;
    }
  }
}

TEST_F(MainFrameTest, EachAboutChoiceOpensOneMoreWindow) {
  start();
  action("AYUDAACERCADE")->trigger();
  action("AYUDAACERCADE")->trigger();
  int about = 0;
  for (QMdiSubWindow* s : frame->area()->subWindowList())
    if (heldWindow(s)->objectName() == "AcercaDe") ++about;
  EXPECT_EQ(about, 2);
}

TEST_F(MainFrameTest, UpgradesRunOverTheOpenFrameBeforeAnyInput) {
  {
    // Only the desk of this extra folder is used; the workspace opens the fixture's own folder.
    // The block ends before start(), so the workspace is gone when the program opens the same
    // data, and it goes before the desk it refers to.
    test::TestFolder seed;
    Workspace ws(dir.path(), seed.desk);
    ASSERT_TRUE(ws.open(Label::Trabajant));
    ws.clear(Label::Trabajant);
    ws.rec<Label::Trabajant>().PAIS = 1;
    ws.rec<Label::Trabajant>().TIPO = "DO";
    ws.rec<Label::Trabajant>().DOCUMENTO = "1234567";
    ASSERT_TRUE(ws.add(Label::Trabajant));
  }
  std::vector<std::pair<bool, bool>> seen;  // frame shown, menu usable
  desk.onMessage = [&](const Message&) {
    // start() assigns the frame before opening it, so a message raised while the start-up or the
    // frame is being constructed would be recorded as false, false. Both messages are expected as
    // true, false: frame visible, menu bar disabled.
    seen.emplace_back(frame && frame->isVisible(), frame && frame->menuBar()->isEnabled());
  };
  start();
  EXPECT_EQ(desk.lines(), QStringList({"ATENCION / Atencion!! se van a actualizar los trabajadores a la version 2",
                                       "Atencion / Proceso finalizado"}));
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [shown, usable] : seen) {
    EXPECT_TRUE(shown);
    EXPECT_FALSE(usable);
  }
  EXPECT_TRUE(frame->menuBar()->isEnabled());
}

TEST_F(MainFrameTest, MenuListsGetWorkspacesOfTheirOwnAndFormsAreChildWindows) {
  start();
  action("BROWSEEMPRESA")->trigger();
  action("BROWSEEMPRESA")->trigger();
  auto subs = frame->area()->subWindowList();
  ASSERT_EQ(subs.size(), 2);
  auto* a = qobject_cast<ListWindow*>(heldWindow(subs[0]));
  auto* b = qobject_cast<ListWindow*>(heldWindow(subs[1]));
  ASSERT_TRUE(a && b);
  // Compared by address: two lists of the same file must not share a workspace with each other or
  // with the frame, while the form below must use that of the list that opened it.
  EXPECT_NE(&a->workspace(), &b->workspace());
  EXPECT_NE(&a->workspace(), &frame->workspace());

  a->insert();
  ASSERT_EQ(windows(), 3);
  // The list is in creation order by default, so its last element is the form just opened.
  auto* form = qobject_cast<FormWindow*>(heldWindow(frame->area()->subWindowList().last()));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isModalHosted());
  EXPECT_EQ(&form->workspace(), &a->workspace());
  // The opener waits disabled; every other window stays usable.
  EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(frame->menuBar()->isEnabled());
  form->cancel();
  EXPECT_EQ(windows(), 2);
  EXPECT_TRUE(a->isEnabled());
  // The close box of the form's window ends it cancelled too.
  a->insert();
  ASSERT_EQ(windows(), 3);
  frame->area()->subWindowList().last()->close();
  EXPECT_EQ(windows(), 2);
  EXPECT_TRUE(a->isEnabled());
}

TEST_F(MainFrameTest, TheFocusedListShowsItsStatusText) {
  start();
  frame->activateWindow();
  action("BROWSEEMPRESA")->trigger();
  auto* list = qobject_cast<ListWindow*>(heldWindow(frame->area()->subWindowList()[0]));
  // The status text follows the focus, so the frame is activated first and the events are
  // processed before the text is read.
  list->view()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(frame->statusBar()->currentMessage(), "Browsing the Empresa file");
}

TEST_F(MainFrameTest, ClosingTheFrameClosesEveryWindow) {
  start();
  action("BROWSEEMPRESA")->trigger();
  action("UTILESIMPORTAR")->trigger();
  // Index 0 is the company list, the first window created. With its form open, the three windows
  // include a disabled list waiting for that form, and closing the frame must end them all.
  qobject_cast<ListWindow*>(heldWindow(frame->area()->subWindowList()[0]))->insert();
  ASSERT_EQ(windows(), 3);
  frame->close();
  EXPECT_EQ(windows(), 0);
}

// A window waiting for a look-up it opened keeps the frame open: closing it
// then would end the window under the code that waits; once the look-up
// has answered the frame closes.
TEST_F(MainFrameTest, TheFrameStaysWhileALookUpWaitsForItsAnswer) {
  start();
  action("BROWSEEMPRESA")->trigger();
  auto* list = qobject_cast<ListWindow*>(heldWindow(frame->area()->subWindowList()[0]));
  ASSERT_NE(list, nullptr);
  list->view()->setFocus();
  // Both start at values the checks below reject, so the test fails if the callback never runs.
  bool closedWhileWaiting = true;
  int windowsWhileWaiting = 0;
  // Registered before lookUp, which does not return until the look-up has been answered. The
  // callback tries to close the frame during that wait and then answers.
  test::whenModal([&](QWidget* dialog) {
    closedWhileWaiting = frame->close();
    // Counted directly rather than with windows(), which would deliver deferred deletions in the
    // middle of the wait. The look-up's list sits in the dialog, not in the area, hence 1.
    windowsWhileWaiting = int(frame->area()->subWindowList().size());
    dialog->findChild<ListWindow*>()->finish(Response::Cancelled);
  });
  EXPECT_EQ(lookUp(list->workspace(), browseEmpresa()), Response::Cancelled);
  EXPECT_FALSE(closedWhileWaiting);
  EXPECT_EQ(windowsWhileWaiting, 1);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->close());
}

}  // namespace
}  // namespace vt
