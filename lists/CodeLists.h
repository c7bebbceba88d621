#pragma once

#include "ListDecl.h"

namespace vt {

// The code lists: countries, worker categories and causes of leaving, each
// with "&Elegir" and "&Salir" only and no form. The forms open them in
// select mode to choose a code; a completed look-up leaves the chosen record
// in the buffer of Paises, Categorias or CausalBaja.
const ListDecl& browsePaises();
const ListDecl& browseCategorias();
const ListDecl& browseCausaBaja();

}  // namespace vt
