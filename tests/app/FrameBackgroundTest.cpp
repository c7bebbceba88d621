// The frame's background picture stays on screen while modal windows are up.
#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/GuiScript.h"
#include "desk/Hosting.h"
#include "app/MainFrame.h"
#include "app/Program.h"
#include "desk/QtDesk.h"
#include "data/Startup.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// What the screen shows at points of the frame's area, far from the modal
// windows (which open in the middle).
QList<QRgb> onScreen(MainFrame& frame) {
  QApplication::processEvents();
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  QList<QRgb> out;
  QWidget* v = frame.area()->viewport();
  for (QPoint p : {QPoint(20, v->height() - 20), QPoint(v->width() - 20, v->height() - 20), QPoint(20, 40)})
    out << screen.pixel(v->mapToGlobal(p));
  return out;
}

TEST(FrameBackground, StaysPaintedWhileAModalWindowIsOpen) {
  registerProgram();
  QTemporaryDir dir;
  QtDesk desk;
  Startup startup(dir.path(), desk);
  {
    MainFrame frame(startup, desk, dir.path());
    frame.move(0, 0);
    frame.resize(760, 560);  // inside the offscreen screen
    frame.open();
    QTest::qWait(50);
    const QList<QRgb> before = onScreen(frame);
    // The picture (light at the top, darker below), not a plain colour.
    ASSERT_EQ(before.size(), 3);
    EXPECT_GT(qGray(before[2]), qGray(before[0]));

    struct Case {
      const char* what;
      std::function<void()> open;  // blocks until the modal window ends
    };
    QList<QRgb> during;
    const Case cases[] = {
        {"message", [&] { desk.tell(QStringLiteral("ATENCION"), QStringLiteral("Hola")); }},
        {"modal window",
         [&] {
           auto* w = new Window;
           w->setDesignedSize(QSize(200, 100));
           runModal(w);
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      during.clear();
      test::whenModal([&](QWidget* modal) {
        during = onScreen(frame);
        // Repainted while the modal window is up, too.
        frame.update();
        frame.area()->viewport()->update();
        QTest::qWait(20);
        during << onScreen(frame);
        modal->close();
      });
      c.open();
      EXPECT_EQ(during, before + before);
    }
    frame.close();
  }
  startup.shutdown();
}

}  // namespace
}  // namespace vt
