#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

#include "tests/support/GuiScript.h"
#include "tests/support/TestFrame.h"
#include "desk/Hosting.h"

namespace vt {
namespace {

// A window as forms are built: a tab sheet whose first page starts with a
// disabled entry, then an entry and a button; a second page with an entry.
struct Sample {
  Window* w = new Window;
  QLineEdit* off = nullptr;
  QLineEdit* first = nullptr;
  QPushButton* press = nullptr;
  QLineEdit* other = nullptr;
  int pressed = 0;

  Sample() {
    auto* tabs = new QTabWidget(w);
    auto* page = new QWidget(tabs);
    off = new QLineEdit(page);
    off->setEnabled(false);
    first = new QLineEdit(page);
    first->move(0, 30);
    press = new QPushButton(QStringLiteral("Buscar"), page);
    press->move(0, 60);
    press->setAutoDefault(false);
    QObject::connect(press, &QPushButton::clicked, [this] { ++pressed; });
    tabs->addTab(page, QStringLiteral("Uno"));
    auto* page2 = new QWidget(tabs);
    other = new QLineEdit(page2);
    tabs->addTab(page2, QStringLiteral("Dos"));
    w->setDesignedSize(QSize(300, 200));
  }
};

// Where typed keys go: the control with the focus, as for a user.
QWidget* focus() { return nullptr; }

enum class Host { Frame, Alone, Modal };

// Opens the sample as `host` says, runs `steps` while it is open and
// returns the response it ended with.
std::optional<Response> drive(Host host, Sample& s, const std::function<void()>& steps) {
  std::optional<Response> heard;
  if (host == Host::Modal) {
    test::whenModal([&](QWidget*) { steps(); });
    heard = runModal(s.w);
    return heard;
  }
  test::TestFrame frame(600, 400);
  if (host == Host::Frame) EXPECT_TRUE(frame.show());
  openChild(s.w, nullptr, [&](Response r) { heard = r; });
  if (host == Host::Alone) {
    s.w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.w));
  }
  QApplication::processEvents();
  steps();
  return heard;
}

TEST(WindowKeys, OpensOnItsFirstEnabledControlAndTypingReachesIt) {
  for (Host host : {Host::Frame, Host::Alone, Host::Modal}) {
    SCOPED_TRACE(int(host));
    Sample s;
    QWidget* focused = nullptr;
    QWidget* afterTab = nullptr;
    QString typed;
    const auto r = drive(host, s, [&] {
      focused = QApplication::focusWidget();
      QTest::keyClicks(focus(), "abc");
      typed = s.first->text();
      QTest::keyClick(focus(), Qt::Key_Tab);
      afterTab = QApplication::focusWidget();
      s.w->finish(Response::Completed);
    });
    EXPECT_EQ(focused, s.first);
    EXPECT_EQ(typed, "abc");
    EXPECT_EQ(afterTab, s.press);
    EXPECT_EQ(r, Response::Completed);
  }
}

TEST(WindowKeys, EnterPressesTheFocusedButtonAndEscEndsCancelled) {
  for (Host host : {Host::Frame, Host::Alone, Host::Modal}) {
    SCOPED_TRACE(int(host));
    Sample s;
    int afterEnterOnEntry = -1, afterEnterOnButton = -1;
    const auto r = drive(host, s, [&] {
      s.first->setFocus();
      QTest::keyClick(focus(), Qt::Key_Return);
      afterEnterOnEntry = s.pressed;
      s.press->setFocus();
      QTest::keyClick(focus(), Qt::Key_Return);
      QTest::keyClick(focus(), Qt::Key_Enter, Qt::KeypadModifier);
      afterEnterOnButton = s.pressed;
      EXPECT_FALSE(s.w->hasFinished());
      QTest::keyClick(focus(), Qt::Key_Escape);
      EXPECT_TRUE(s.w->hasFinished());
    });
    EXPECT_EQ(afterEnterOnEntry, 0);
    EXPECT_EQ(afterEnterOnButton, 2);
    EXPECT_EQ(r, Response::Cancelled);
  }
}

TEST(WindowKeys, EscInsideAnInnerWindowEndsTheOuterOne) {
  Sample s;
  auto* inner = new Window(s.w->findChild<QTabWidget*>()->widget(0));
  auto* entry = new QLineEdit(inner);
  inner->move(0, 100);
  const auto r = drive(Host::Alone, s, [&] {
    entry->setFocus();
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(inner->hasFinished());
  });
  EXPECT_EQ(r, Response::Cancelled);
}


TEST(WindowKeys, TheControlThatHadTheFocusHasItBackAfterAModalWindow) {
  for (Host host : {Host::Frame, Host::Alone, Host::Modal}) {
    SCOPED_TRACE(int(host));
    Sample s;
    QWidget* after = nullptr;
    drive(host, s, [&] {
      s.press->setFocus();
      auto* lookUp = new Window;
      auto* entry = new QLineEdit(lookUp);
      // While it is up, the window behind forgets its focus, as it does on
      // a desktop that activates no window when a dialog closes.
      QTimer::singleShot(50, lookUp, [lookUp, entry, &s] {
        s.press->clearFocus();
        entry->setFocus();
        lookUp->finish(Response::Cancelled);
      });
      runModal(lookUp);
      after = QApplication::focusWidget();
      s.w->finish(Response::Completed);
    });
    EXPECT_EQ(after, s.press);
  }
}

TEST(WindowKeys, OpensOnTheFirstEntryThatTakesTypingPastReadOnlyOnes) {
  for (const bool allReadOnly : {false, true}) {
    SCOPED_TRACE(allReadOnly);
    Sample s;
    s.first->setReadOnly(true);
    s.press->setEnabled(false);
    // An entry that takes typing after the read-only one, on the first page.
    auto* editable = new QLineEdit(s.first->parentWidget());
    editable->move(0, 90);
    editable->setReadOnly(allReadOnly);
    QWidget* focused = nullptr;
    drive(Host::Alone, s, [&] {
      focused = QApplication::focusWidget();
      s.w->finish(Response::Completed);
    });
    // Without any entry to type in, the first control has the focus.
    EXPECT_EQ(focused, allReadOnly ? s.first : editable);
  }
}

TEST(WindowKeys, OpensOnItsFirstEntryNotOnTheScrollArrowsOfATooNarrowTabHeader) {
  Sample s;
  auto* tabs = s.w->findChild<QTabWidget*>();
  for (int i = 0; i < 12; ++i) tabs->addTab(new QWidget(tabs), QStringLiteral("Hoja numero %1").arg(i));
  QWidget* focused = nullptr;
  bool arrowsShown = false;
  drive(Host::Alone, s, [&] {
    for (QWidget* b : tabs->tabBar()->findChildren<QWidget*>()) arrowsShown = arrowsShown || b->isVisible();
    focused = QApplication::focusWidget();
    s.w->finish(Response::Completed);
  });
  ASSERT_TRUE(arrowsShown);
  EXPECT_EQ(focused, s.first);
}

}  // namespace
}  // namespace vt
