/*
 * Opens a data file and turns each kind of failure into a warning, a repair attempt or a halt
 * text. openWithRepair lets the status of the latest open choose the branch: a missing file may be
 * created, bad keys may be rebuilt, and both are followed by another open. Success returns an
 * empty outcome, while failures go through halt, except a refused rebuild, whose question has
 * already informed the user.
 */
#include "data/OpenRepair.h"

namespace vt {
namespace {

QString diskName(Label l) { return QString::fromLatin1(labelDef(l).diskName); }

// A warning that ends the program: shown, then the halt text handed back.
OpenOutcome halt(Workspace& ws, const Status& s, const QString& caption, const QString& text,
                 const QString& haltText) {
  // The caller must receive a non-empty haltText, because OpenOutcome::ok() looks only at that
  // text and not at the status.
  ws.message(caption, text, Icon::Exclamation, Ok, Ok);
  return OpenOutcome{s, haltText};
}

const QString kEnd = QStringLiteral(".  Press OK to end this application.");

}  // namespace

QString repairErrorText(const Status& s) { return QStringLiteral("%1 (%2)").arg(s.text).arg(s.code); }

OpenOutcome openWithRepair(Workspace& ws, Label l, bool mayCreate, OpenMode mode) {
  const bool readOnly = mode == OpenMode::ReadOnly;
  const QString name = diskName(l);
  Status s = ws.openQuiet(l, readOnly);
  // The engine recovers a stale lock by itself; one more try is the
  // lock-recovery setting at work.
  if (s.code == err::IsLocked) s = ws.openQuiet(l, readOnly);
  // The branches below judge the status of the latest attempt. A file still locked after the
  // second try matches none of them and ends in the last warning, with "Disk Error".
  if (s) return {};

  if (s.code == err::NoFile) {
    // A missing file that may not be created gets the same caption and halt text as a failed
    // creation, but its status remains NoFile.
    if (!mayCreate) {
      return halt(ws, s, QStringLiteral("File Creation Error"),
                  QStringLiteral("Error: (") + repairErrorText(s) + QStringLiteral(") creating ") + name + kEnd,
                  QStringLiteral("File Creation Error!"));
    }
    Status c = ws.create(l);
    if (!c) {
      return halt(ws, c, QStringLiteral("File Creation Error"),
                  QStringLiteral("Error: (") + repairErrorText(c) + QStringLiteral(") creating ") + name + kEnd,
                  QStringLiteral("File Creation Error!"));
    }
    // Creation is followed by an open in the mode the caller asked for. If this fails, the status
    // handed back is that of this open, not the earlier NoFile.
    s = ws.openQuiet(l, readOnly);
    if (!s) {
      return halt(ws, s, QStringLiteral("File Creation Error"),
                  QStringLiteral("Error: (") + repairErrorText(s) + QStringLiteral(") opening created file:") +
                      name + kEnd,
                  QStringLiteral("File Creation Error!"));
    }
    return {};
  }

  // A file of another structure is left as it is: neither create nor rebuildKeys is tried, even
  // when mayCreate is true.
  if (s.code == err::InvalidFile) {
    return halt(ws, s, QStringLiteral("Invalid File"),
                QStringLiteral("Error: (") + repairErrorText(s) + QStringLiteral(") accessing ") + name + kEnd,
                QStringLiteral("Invalid File!"));
  }

  if (s.code == err::BadKey) {
    const Button b = ws.message(QStringLiteral("Invalid Key"),
                                name + QStringLiteral(" key file is invalid.  Do you want to rebuild the key?"),
                                Icon::Question, Yes | No, Yes);
    // Anything but Yes leaves the keys alone and returns BadKey with its halt text, without a
    // second message.
    if (b != Yes) return OpenOutcome{s, QStringLiteral("Invalid Key!")};
    Status r = ws.rebuildKeys(l);
    if (!r) {
      return halt(ws, r, QStringLiteral("Key Rebuild Error"),
                  QStringLiteral("Error: (") + repairErrorText(r) + QStringLiteral(") repairing key for ") + name +
                      kEnd,
                  QStringLiteral("Error Rebuilding Key!"));
    }
    // The rebuild is offered only once. If this open fails, even with BadKey again, control falls
    // through to the general warning below.
    s = ws.openQuiet(l, readOnly);
    if (s) return {};
  }

  return halt(ws, s, QStringLiteral("File Access Error"),
              QStringLiteral("File (") + name + QStringLiteral(") could not be opened.  Error: ") +
                  repairErrorText(s) + u'.',
              QStringLiteral("Disk Error"));
}

// Shows the label's own name, whereas the opening warnings show the disk name. It returns nothing,
// so going back to the previous window is left to the caller.
void warnRecordRetrieval(Workspace& ws, Label l, const Status& s) {
  ws.message(QStringLiteral("Record Retrieval Error"),
             QStringLiteral("Error: (") + repairErrorText(s) + QStringLiteral(") attempting to access a record from the ") +
                 QString::fromLatin1(labelDef(l).name) + QStringLiteral(" file.  Returning to previous window."),
             Icon::Exclamation, Ok, Ok);
}

// Only tells the user; carrying on without the filter and range limits is the caller's part.
void warnViewOpen(Workspace& ws, const Status& s) {
  ws.message(QStringLiteral("View Open Error"),
             QStringLiteral("Error: (") + repairErrorText(s) +
                 QStringLiteral(") attempting to open the current VIEW. Filter and Range Limits ignored."),
             Icon::Exclamation, Ok, Ok);
}

}  // namespace vt
