#pragma once

// The lines of one declaration with the worker each names and that worker's
// link to the declaring company, as the generation reads them.

#include <vector>

#include "data/DeclarationLines.h"
#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

struct LineAndWorker {
  DeclaraTra line;
  Trabajadores worker;  // blank when hasWorker is false
  TrabEmpre link;       // blank when hasLink is false
  bool hasWorker = false;
  bool hasLink = false;
};

// Reads the lines in key order through DeclarationLines, a batch at a time,
// and looks up the workers (by country, type and document) and the links
// (by the same and the line's BPS) of a whole batch at once
// (RecordStore::findEach): on a server a declaration of 9,999 lines costs a
// few dozen round trips, however its workers lie among the others. What is
// found is what a fetch by the same key would read. The record buffers and
// positions of the labels are not touched.
class LinesAndWorkers {
 public:
  LinesAndWorkers(Workspace& ws, const Declaracion& d);

  // The next batch of lines, each with its worker and link, in place of
  // what `out` held (its buffer filled again); err::NoRecord after the
  // last. A read that fails gives its status (and so does every later
  // call), and failedLabel() names the file it failed on.
  Status nextBatch(std::vector<LineAndWorker>& out);
  Label failedLabel() const { return m_failedLabel; }
  // Whether every line has been handed out.
  bool atEnd() const { return m_ended; }

 private:
  Status fill(std::vector<LineAndWorker>& batch);

  Workspace& m_ws;
  DeclarationLines m_lines;
  // What the look-ups found, their buffers kept for the next batch.
  std::vector<Row> m_workerRows, m_linkRows;
  size_t m_size = 64;  // lines of the next batch, growing
  bool m_ended = false;
  Status m_failed;
  Label m_failedLabel = Label::DeclaraTra;
};

}  // namespace vt
