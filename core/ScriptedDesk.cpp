/*
 * Plays the user's part in tests: each call is recorded in the desk's public lists, then answered
 * from a queue or a preset field. Progress objects write back into the desk that made them, so
 * that desk must outlive them.
 */
#include "core/ScriptedDesk.h"

namespace vt {
namespace {

class ScriptedProgress : public Progress {
 public:
  explicit ScriptedProgress(ScriptedDesk& d) : m_desk(d) {}
  void setText(const QString& a, const QString& b) override {
    m_desk.progressTexts.push_back(b.isEmpty() ? a : a + u'|' + b);
  }
  void setPercent(int) override {}
  // The poll count lives in the desk and runs on across its progress objects. With cancelAtPoll 2,
  // the third poll returns true and later ones false again; -1 never matches.
  bool poll() override { return m_desk.polls++ == m_desk.cancelAtPoll; }
  bool escaped() const override { return m_desk.cancelWithEsc; }

 private:
  ScriptedDesk& m_desk;
};

}  // namespace

Button ScriptedDesk::message(const Message& m) {
  messages.push_back(m);
  if (answers.empty()) return m.defaultButton;
  const Button b = answers.front();
  answers.pop_front();
  return b;
}

std::unique_ptr<Progress> ScriptedDesk::progress(const QString& title, bool) {
  progressTitles.push_back(title);
  return std::make_unique<ScriptedProgress>(*this);
}

std::optional<QString> ScriptedDesk::chooseFile(const FileRequest& request) {
  fileRequests.push_back(request);
  if (fileAnswers.empty()) return std::nullopt;
  const QString a = fileAnswers.front();
  fileAnswers.pop_front();
  // A null answer uses up its place in the queue and cancels; an empty but non-null one is
  // returned as a chosen name.
  if (a.isNull()) return std::nullopt;
  return a;
}

std::optional<QStringList> ScriptedDesk::chooseFiles(const FileRequest& request) {
  if (const std::optional<QString> a = chooseFile(request)) return a->split(u'\n');
  return std::nullopt;
}

int ScriptedDesk::openDocument(const QString& path) {
  opened.push_back(path);
  return openResult;
}

bool ScriptedDesk::preview(const PageSet& pages, const QString&) {
  ++previews;
  previewPages = pages.pageCount();
  return previewAnswer;
}

void ScriptedDesk::setBusy(bool busy) {
  ++busyCalls;
  busyDepth += busy ? 1 : -1;
}

QStringList ScriptedDesk::lines() const {
  QStringList out;
  for (const Message& m : messages) out.push_back(m.caption + QStringLiteral(" / ") + m.text);
  return out;
}

QStringList ScriptedDesk::texts() const {
  QStringList out;
  for (const Message& m : messages) out.push_back(m.text);
  return out;
}

}  // namespace vt
