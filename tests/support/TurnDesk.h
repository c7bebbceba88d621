#pragma once

// A scripted desk that tells another thread when a write began to wait for
// its turn behind another station's save.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/ScriptedDesk.h"

namespace vt::test {

struct TurnDesk : ScriptedDesk {
  std::atomic<bool> waited{false};
  std::unique_ptr<Progress> waiting(const QString& title, const QString& text) override {
    waited = true;
    return ScriptedDesk::waiting(title, text);
  }
  // Whether a write waited within `seconds`, asked from another thread.
  bool waitsWithin(int seconds) const {
    for (int i = 0; i < seconds * 100 && !waited; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return waited;
  }
};

}  // namespace vt::test
