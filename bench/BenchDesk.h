#pragma once

// What the benchmarks answer and store with, the same for every one of them:
// a desk that says Yes to every question and opens no document, and the
// store of one record through a workspace.

#include <cstring>

#include "core/Desk.h"
#include "data/Workspace.h"

namespace vt::bench {

class YesDesk : public Desk {
 public:
  Button message(const Message& m) override { return (m.buttons & Yes) ? Yes : m.defaultButton; }
  int openDocument(const QString&) override { return 33; }
};

template <class R>
inline void put(Workspace& ws, Label l, const R& r) {
  std::memcpy(ws.buffer(l), reinterpret_cast<const char*>(&r), sizeof r);
  ws.add(l);
}

}  // namespace vt::bench
