#pragma once

#include <utility>
#include <vector>

#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// Codes of the refusals these rules report themselves.
namespace err {
constexpr int Referenced = 120;  // a restrict relation refused the delete
constexpr int NotValid = 121;    // a field check refused the write
constexpr int Cancelled = 122;   // the transaction could not be begun
constexpr int NotAdded = 123;    // an add refused for a duplicate key
constexpr int NotUpdated = 124;  // a rewrite refused
}  // namespace err

// What a change or delete of a parent record does to its children.
enum class RelAction : uint8_t { None, Cascade, Restrict };

// One relation between a parent and a child label: the child records of a
// parent are those whose linking fields hold the parent's values, found
// through `childKey`, whose leading components are the linking fields.
struct Relation {
  Label parent;
  Label child;
  KeyNo childKey;
  std::vector<std::pair<int, int>> links;  // parent field index, child field index
  RelAction onChange;
  RelAction onDelete;
};

// Every relation of the system, in the order its rules are applied.
const std::vector<Relation>& relations();

// True when the rules below have already shown the user a message for this
// failure ("Transaction cancelled", "Referential Integrity Delete Error",
// "Field contents error", "Duplicate Key Error", "Record was not updated");
// any other failed status is the caller's to report (Record Delete Error,
// Record Update Error). A reported status keeps the engine's text, and its
// code in fileCode.
bool reported(const Status& s);

// The labels reachable from `l` through relations in either direction,
// `l` included: the files a delete or change of `l` opens together.
std::vector<Label> relatedLabels(Label l);

// Deletes the record last read of `l` with its dependants, in one
// transaction over every related file with a lock wait of 2 seconds:
// cascades delete children recursively, a restrict refuses the whole delete.
// Shows "Transaction cancelled" or "Referential Integrity Delete Error" when
// it refuses. A refused or failed delete changes no file. A related file
// that can only be read and that the delete never writes stays out of the
// transaction, so a read-only code file does not block it.
// The children are found through the values stored for the record, not
// through what the buffer may hold since it was read; the buffer keeps the
// deleted values. Fails with err::NoRecord when nothing was read.
Status deleteWithDependants(Workspace& ws, Label l);

// Deletes the stored records of `l` at `rowids` with their dependants, all
// in one transaction as deleteWithDependants does (the records a form added
// and then gave up, say). A record already gone is skipped; any refusal or
// error rolls every file back. Shows the same messages.
Status deleteRecordsWithDependants(Workspace& ws, Label l, const std::vector<int64_t>& rowids);

// Rewrites the record last read of `l` with its current record; when its
// linking fields differ from `before` (the record as it was read), cascades
// the new values to the children, recursively, in one transaction with a
// lock wait of 2 seconds. Any error rolls every file back. A null `before`
// stands for the record as it is stored. A failure inside the transaction
// leaves the label of the file it happened in in `failed`, when given.
// Only "Transaction cancelled" is shown here.
Status changeWithDependants(Workspace& ws, Label l, const char* before, Label* failed = nullptr);

// Validates the current record of `l` field by field (only
// DTRA:DOCUMENTO has a check): ok when it passes, otherwise the status of
// the first check that failed; with `report` that failure is shown.
Status validateRecord(Workspace& ws, Label l, bool report);

// The check of DTRA:DOCUMENTO: blank passes; otherwise the worker must be
// stored under the line's country, type and document. The workspace's
// Trabajadores record is left as it was. Ok when it passes; err::NotValid
// when no such worker is stored (the reporting form shows "Field contents
// error"). A read that fails is no answer: the quiet form returns its
// status; the reporting form shows it ("Record Retrieval Error", or the
// open's own message) and returns err::NotValid with the engine's code in
// fileCode.
Status validateDocumento(Workspace& ws, bool report);

// An add through the form rules: validation, then the add; a duplicate key
// is reported with "Duplicate Key Error" naming the key's description.
Status addWithRules(Workspace& ws, Label l);

// A rewrite through the form rules: validation, then the change with its
// cascades; a duplicate key or another error of the rewrite is reported
// with "Record was not updated", naming the file it happened in. A lock
// that could not be had at the commit (err::IsLocked) is left unreported,
// for the caller's "Record Update Error" question.
Status putWithRules(Workspace& ws, Label l, const char* before);

}  // namespace vt
