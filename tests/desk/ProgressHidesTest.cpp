// A message shown during a run with a progress window: the progress window
// is out of sight while the message is up, and back when the run goes on.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/GuiScript.h"
#include "desk/QtDesk.h"

namespace vt {
namespace {

using test::shownProgress;

// Cancel buttons in progress windows, on screen now.
int shownCancel() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("Progress"))
      for (auto* b : w->findChildren<QPushButton*>())
        if (b->isVisible()) ++n;
  return n;
}

TEST(ProgressHides, WhileAMessageIsUpAndComesBackWhenTheRunGoesOn) {
  struct Case {
    bool cancellable;
    const char* goOn;  // what the run does after the message
  };
  for (const Case& c : {Case{true, "text"}, Case{true, "percent"}, Case{false, "poll"}}) {
    SCOPED_TRACE(c.goOn);
    QtDesk desk;
    auto p = desk.progress(QStringLiteral("Importar"), c.cancellable);
    p->setText(QStringLiteral("Leyendo"), QString());
    ASSERT_EQ(shownProgress(), 1);
    EXPECT_EQ(shownCancel(), c.cancellable ? 1 : 0);
    int progressDuring = -1, cancelDuring = -1;
    test::whenModal([&](QWidget* w) {
      progressDuring = shownProgress();
      cancelDuring = shownCancel();
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      box->button(QMessageBox::Ok)->click();
    });
    desk.tell(QString(), QStringLiteral("Importacion Completada"));
    EXPECT_EQ(progressDuring, 0);
    EXPECT_EQ(cancelDuring, 0);
    if (QLatin1String(c.goOn) == QLatin1String("text")) p->setText(QStringLiteral("Guardando"), QString());
    else if (QLatin1String(c.goOn) == QLatin1String("percent")) p->setPercent(60);
    else p->poll();
    EXPECT_EQ(shownProgress(), 1);
    p.reset();
    EXPECT_EQ(shownProgress(), 0);
  }
}

}  // namespace
}  // namespace vt
