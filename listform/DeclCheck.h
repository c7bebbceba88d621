#pragma once

#include <QStringList>

#include "listform/FormDecl.h"
#include "listform/ListDecl.h"

namespace vt {

// The names a declaration uses that resolve to nothing, one line each
// ("FichaTrabajadores: TRA:PAIS: no field PAISS in Trabajadores"): fields
// of columns, controls, look-ups, reads and ranges, keys, locators,
// pictures, the lists a look-up or a list inside a form opens (checked in
// turn) and the form a list opens. Empty when every name resolves, so a
// typo fails a test instead of unbinding a control.
QStringList declarationFaults(const ListDecl& d);
QStringList declarationFaults(const FormDecl& d);

}  // namespace vt
