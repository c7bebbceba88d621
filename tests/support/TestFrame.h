#pragma once

// The program's frame as the window tests need it: a main window whose MDI
// area hosts the windows opened in the frame. show() puts it on screen,
// active, with its area the frame's; the end lets the area go and deletes
// what was closed, also when a test stops early.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>

#include "desk/Hosting.h"

namespace vt::test {

struct TestFrame {
  TestFrame(int width, int height) : area(new QMdiArea(&window)) {
    window.setCentralWidget(area);
    window.resize(width, height);
  }
  ~TestFrame() {
    setFrameArea(nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TestFrame(const TestFrame&) = delete;
  TestFrame& operator=(const TestFrame&) = delete;

  // Whether the frame became the active window.
  bool show() {
    setFrameArea(area);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
  }

  QMainWindow window;
  QMdiArea* area;
};

}  // namespace vt::test
