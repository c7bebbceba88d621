#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "core/Desk.h"

namespace vt {

// A desk for tests: records every message and answers from a script.
// Without a scripted answer a message gets its default button.
class ScriptedDesk : public Desk {
 public:
  Button message(const Message& m) override;
  std::unique_ptr<Progress> progress(const QString& title, bool cancellable) override;
  std::optional<QString> chooseFile(const FileRequest& request) override;
  // One answer of fileAnswers, several files separated by line ends.
  std::optional<QStringList> chooseFiles(const FileRequest& request) override;
  int openDocument(const QString& path) override;
  bool preview(const PageSet& pages, const QString& title) override;
  void setBusy(bool busy) override;

  // Answers for the next messages, in order.
  void answer(Button b) { answers.push_back(b); }

  // "caption / text" of each message so far, for compact assertions.
  QStringList lines() const;
  // Texts of the messages so far.
  QStringList texts() const;

  std::vector<Message> messages;
  std::deque<Button> answers;

  std::deque<QString> fileAnswers;  // chooseFile answers; a null QString cancels
  std::vector<FileRequest> fileRequests;

  int openResult = 33;           // code openDocument returns
  QStringList opened;            // documents opened

  int cancelAtPoll = -1;         // progress poll (0-based, over all) that cancels
  bool cancelWithEsc = false;    // ... with Esc rather than the Cancel button
  int polls = 0;
  QStringList progressTitles;
  QStringList progressTexts;     // last text lines set, joined by "|"

  bool previewAnswer = false;    // what preview() returns
  int previews = 0;
  int previewPages = 0;

  int busyDepth = 0;
  int busyCalls = 0;
};

}  // namespace vt
