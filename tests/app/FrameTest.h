#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/MainFrame.h"
#include "app/Program.h"
#include "core/ScriptedDesk.h"
#include "data/Startup.h"

namespace vt::test {

// A test of the program's frame on a fresh data folder: `start` opens the
// frame as the program does; after the test the frame is closed and the
// folder's start-up shut down.
template <class D = ScriptedDesk>
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { registerProgram(); }
  void TearDown() override {
    if (frame) frame->close();
    frame.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (startup) startup->shutdown();
  }
  void start() {
    startup = std::make_unique<Startup>(dir.path(), desk);
    frame = std::make_unique<MainFrame>(*startup, desk, dir.path());
    frame->open();
  }

  QTemporaryDir dir;
  D desk;
  std::unique_ptr<Startup> startup;
  std::unique_ptr<MainFrame> frame;
};

}  // namespace vt::test
