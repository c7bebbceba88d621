#pragma once

#include <cstdint>

#include "Workspace.h"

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
// transaction over AliasDeclaracion and AliasDeclaraTra with a lock wait of
// 1 second. Every field but the month is copied unchanged. A month of 0, or
// one where the company and contracting company already have a
// declaration, is refused with a message and adds nothing; so is an empty
// buffer (nothing highlighted). The Declaracion buffer is left as it was.
CopyOutcome copyDeclaration(Workspace& ws, int32_t month);

}  // namespace vt::exchange
