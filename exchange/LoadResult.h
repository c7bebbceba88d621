#pragma once

// What the loaders of master data (companies, workers and their links)
// give back: the outcome as values, which the command and the windows show.

#include <QString>
#include <QStringList>
#include <climits>

#include "data/CsvColumns.h"

namespace vt::exchange {

// How many records a load added, changed, and left as they were (a stored
// record whose every value the file repeats).
struct LoadCounts {
  int added = 0;
  int changed = 0;
  int unchanged = 0;
  int total() const { return added + changed + unchanged; }
};

// What a loader of master data did.
struct LoadResult {
  enum class Outcome {
    Stored,      // every row is stored, in one transaction
    BadRows,     // a problem in the header or a row: nothing stored
    Unreadable,  // the file could not be read: nothing stored
    Cancelled,   // the user stopped it: nothing stored
    Failed,      // the lock, a read or a write failed: nothing stored
  };
  Outcome outcome = Outcome::Failed;
  // Why, for Unreadable and Failed, in Spanish.
  QString reason;
  // Every problem, each as "Línea N: ..." (the header is line 1).
  CsvProblems problems;
  bool ok() const { return outcome == Outcome::Stored; }
};

// The text of a load's outcome for a window: `summary` and, below it, at
// most `shown` problems, one per line ("|" between them).
QString loadMessage(const QString& summary, const LoadResult& r, int shown = 25);

// The caption of the loaders' messages.
extern const QString kLoadCaption;

}  // namespace vt::exchange
