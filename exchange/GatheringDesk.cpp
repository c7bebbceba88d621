/*
 * Keeps each message in arrival order before it is answered, by the shown desk or by a fixed rule,
 * and passes progress and waiting windows to another desk when one is set.
 */
#include "exchange/GatheringDesk.h"

namespace vt::exchange {
namespace {

class PollingProgress : public Progress {
 public:
  explicit PollingProgress(Progress* outer) : m_outer(outer) {}
  void setText(const QString&, const QString&) override {}
  void setPercent(int) override {}
  // Without an outer progress this never cancels, so the step runs to its end.
  bool poll() override { return m_outer && m_outer->poll(); }

 private:
  Progress* m_outer;
};

}  // namespace

Button GatheringDesk::message(const Message& m) {
  messages.push_back(m);
  if (m_shown) return m_shown->message(m);
  // A question offering Yes | No with default No is still answered Yes.
  if (m.buttons & Yes) return Yes;
  return m.defaultButton;
}

std::unique_ptr<Progress> GatheringDesk::progress(const QString& title, bool cancellable) {
  if (m_shown) return m_shown->progress(title, cancellable);
  return std::make_unique<PollingProgress>(m_outer);
}

std::unique_ptr<Progress> GatheringDesk::waiting(const QString& title, const QString& text) {
  if (m_waitOn) return m_waitOn->waiting(title, text);
  return Desk::waiting(title, text);
}

QStringList GatheringDesk::texts() const {
  QStringList out;
  for (const Message& m : messages) out << m.text;
  return out;
}

}  // namespace vt::exchange
