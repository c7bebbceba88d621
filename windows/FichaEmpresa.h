#pragma once

#include "listform/FormDecl.h"

namespace vt {

// The company forms: one company through Empresa, or through AliasEmpresa
// (the same window and fields). Neither has checks of its own: the record
// is written by the form machinery, where the unique key refuses a BPS/RUT
// pair that exists.
const FormDecl& fichaEmpresa();
const FormDecl& fichaAliasEmpresa();

}  // namespace vt
