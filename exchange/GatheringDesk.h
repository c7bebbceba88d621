#pragma once

// Runs over many files (a month's payroll files, an office's history of
// declaration files) do each file on its own and end with one table: the
// messages of each file's steps are gathered as values for its row instead
// of being shown one by one.

#include <QStringList>
#include <memory>
#include <vector>

#include "core/Desk.h"
#include "data/Workspace.h"

namespace vt::exchange {

// A desk that keeps every message and answers a question Yes (or with its
// default button when Yes is not offered), as the command line does. Its
// progress windows show nothing of their own: each poll lets `outer` (the
// run's own progress, when given) handle its events and hands on its
// cancel, so the run stays drawn and can be stopped inside a long step.
// With `shown`, every message is also shown there, which answers it, and
// progress windows are that desk's: a run of one file keeps its messages
// for its row and shows them as they come. A write that waits for another
// station says so on `waitOn` (the run's own desk), where the user sees
// why the run stands still and may stop the wait.
class GatheringDesk : public Desk {
 public:
  explicit GatheringDesk(Progress* outer = nullptr, Desk* shown = nullptr, Desk* waitOn = nullptr)
      : m_outer(outer), m_shown(shown), m_waitOn(waitOn ? waitOn : shown) {}
  Button message(const Message& m) override;
  std::unique_ptr<Progress> progress(const QString& title, bool cancellable) override;
  std::unique_ptr<Progress> waiting(const QString& title, const QString& text) override;

  std::vector<Message> messages;
  // The texts of the messages, in order.
  QStringList texts() const;

 private:
  Progress* m_outer;
  Desk* m_shown;
  Desk* m_waitOn;
};

// Sends a workspace's messages to another desk while it lives.
class DeskInUse {
 public:
  DeskInUse(Workspace& ws, Desk& desk) : m_ws(ws), m_before(ws.useDesk(desk)) {}
  ~DeskInUse() { m_ws.useDesk(m_before); }
  DeskInUse(const DeskInUse&) = delete;
  DeskInUse& operator=(const DeskInUse&) = delete;

 private:
  Workspace& m_ws;
  Desk& m_before;
};

}  // namespace vt::exchange
