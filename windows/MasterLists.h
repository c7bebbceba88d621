#pragma once

#include "listform/ListDecl.h"

namespace vt {

// The companies list: from the menu, and the look-up of a company.
const ListDecl& browseEmpresa();
// The companies list through the alias label: the look-up of a second
// company (the contracting company) that leaves Empresa's buffer alone.
const ListDecl& browseAliasEmpresa();
// The workers list: from the menu, and the look-up of a worker.
const ListDecl& browseTrabajadores();

}  // namespace vt
