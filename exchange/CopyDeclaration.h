#pragma once

#include <cstdint>

#include "data/Workspace.h"

namespace vt::exchange {

enum class CopyOutcome {
  Copied,        // the new declaration and its lines are stored
  NotConfirmed,  // the user did not answer Yes
  Refused,       // no month, or the target declaration exists; nothing added
  Failed,        // the locks or a write failed; nothing added
};

// "Copiar Declaración", after the month prompt: asks "Desea Copiar la
// Declaración ?" and copies the declaration held in the Declaracion record
// buffer, header and lines, to `month` (a month's day number, G_MES), in one
// bulk transaction over AliasDeclaracion and AliasDeclaraTra with a lock
// wait of 1 second. Every field of a line but the month is copied, then its
// taxable total, meal tickets and contribution are computed again under the
// rules of the new month; the header keeps company, contracting company and
// contract flag and takes the count and totals of the copied lines (each
// amount rounded to cents). Between months on the same side of the rate
// changes a line stored by the rules comes out unchanged. A month of 0, one
// where the company and contracting company already have a declaration, or
// a declaration of more lines than the file can carry is refused with a
// message and adds nothing; so is an empty buffer (nothing highlighted).
// The Declaracion buffer is left as it was.
CopyOutcome copyDeclaration(Workspace& ws, int32_t month);

}  // namespace vt::exchange
