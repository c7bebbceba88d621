#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "desk/Fitting.h"
#include "listform/FormWindow.h"
#include "listform/ListWindow.h"
#include "app/MainFrame.h"
#include "app/Program.h"
#include "core/ScriptedDesk.h"
#include "data/Startup.h"

namespace vt {
namespace {

TEST(WorkersMenu, TrabajadoresOpensTheWorkersListWhoseAgregaOpensTheWorkerForm) {
  registerProgram();
  QTemporaryDir dir;
  ScriptedDesk desk;
  auto startup = std::make_unique<Startup>(dir.path(), desk);
  auto frame = std::make_unique<MainFrame>(*startup, desk, dir.path());
  frame->open();
  frame->findChild<QAction*>(QStringLiteral("BROWSETRABAJADORES"))->trigger();
  auto* list = qobject_cast<ListWindow*>(heldWindow(frame->area()->subWindowList().last()));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objectName(), "BrowseTrabajadores");
  EXPECT_EQ(list->decl().label, Label::Trabajadores);
  EXPECT_NE(&list->workspace(), &frame->workspace());
  EXPECT_EQ(list->workspace().procedure(), "Trabajadores");
  list->button(ButtonRole::Insert)->click();
  auto* form = qobject_cast<FormWindow*>(heldWindow(frame->area()->subWindowList().last()));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->objectName(), "FichaTrabajadores");
  EXPECT_EQ(form->windowTitle(), "Trabajadores");
  EXPECT_FALSE(list->isEnabled());  // the list waits for its form
  form->cancel();
  EXPECT_TRUE(desk.messages.empty()) << desk.lines().join(u'\n').toStdString();
  frame->close();
  frame.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  startup->shutdown();
}

}  // namespace
}  // namespace vt
