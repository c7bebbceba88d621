// "Edición" -> "Cortar", "Copiar", "Pegar" from the keyboard and the mouse,
// on the entry of a form that had the focus before the menu opened.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "desk/Fitting.h"
#include "listform/FormWindow.h"
#include "tests/app/FrameTest.h"
#include "listform/ListWindow.h"
#include "app/MainFrame.h"
#include "app/Program.h"
#include "data/Startup.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

QWidget* focus() { return nullptr; }  // keys go to the focused control

class EditMenuTest : public test::FrameTest<> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    start();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->findChild<QAction*>("BROWSEEMPRESA")->trigger();
    auto* list = qobject_cast<ListWindow*>(heldWindow(frame->area()->subWindowList()[0]));
    ASSERT_NE(list, nullptr);
    list->insert();
    form = qobject_cast<FormWindow*>(heldWindow(frame->area()->activeSubWindow()));
    ASSERT_NE(form, nullptr);
  }
  // Chooses the `index`th item of "&Edición", opened from the keyboard
  // (Alt+E) or with the mouse on the menu bar, with the arrows and Enter.
  void choose(int index, bool keyboard) {
    QMenu* edit = frame->findChild<QMenu*>("EDITMENU");
    if (keyboard) {
      QTest::keyClick(focus(), Qt::Key_E, Qt::AltModifier);
    } else {
      QMenuBar* bar = frame->menuBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
    }
    ASSERT_EQ(QApplication::activePopupWidget(), edit);
    if (!keyboard) QTest::keyClick(edit, Qt::Key_Down);  // opened by the mouse, nothing is highlighted
    for (int i = 0; i < index; ++i) QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }

  FormWindow* form = nullptr;
};

struct Case {
  int item;           // 0 Cortar, 1 Copiar, 2 Pegar
  int start, length;  // selection; length 0: the caret at start
  const char* clipboardBefore;
  const char* text;   // the entry after the action
  const char* clipboard;
};
const Case kCases[] = {
    {0, 5, 5, "", "Hola ", "Mundo"},
    {1, 0, 4, "", "Hola Mundo", "Hola"},
    {2, 4, 0, "XY", "HolaXY Mundo", "XY"},
    {2, 5, 5, "Gente", "Hola Gente", "Gente"},
};

// Each case on a frame of its own: opened from the keyboard or the mouse.
class EditMenuCase : public EditMenuTest, public testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(EditMenuCase, ClipboardItemsActOnTheEntryThatHadTheFocus) {
  const auto [keyboard, index] = GetParam();
  const Case& c = kCases[index];
  auto* entry = qobject_cast<QLineEdit*>(form->control("EMP:NOMBRE"));
  ASSERT_NE(entry, nullptr);
  // What the entry holds right after the item acted (the offscreen platform
  // may take the activation from the frame afterwards).
  QString text, clipboard;
  QWidget* focused = nullptr;
  for (QAction* a : frame->findChild<QMenu*>("EDITMENU")->actions()) {
    QObject::connect(a, &QAction::triggered, entry, [&] {
      text = entry->text();
      clipboard = QApplication::clipboard()->text();
      focused = QApplication::focusWidget();
    });
  }
  QApplication::clipboard()->setText(QString::fromLatin1(c.clipboardBefore));
  entry->setFocus();
  entry->setText("Hola Mundo");
  if (c.length > 0) entry->setSelection(c.start, c.length);
  else entry->setCursorPosition(c.start);
  choose(c.item, keyboard);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(clipboard, c.clipboard);
  EXPECT_EQ(focused, entry);
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, EditMenuCase,
                         testing::Combine(testing::Bool(), testing::Range(0, int(std::size(kCases)))));

}  // namespace
}  // namespace vt
