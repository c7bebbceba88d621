#pragma once

#include "listform/ListDecl.h"

namespace vt {

// The code lists: countries, worker categories and causes of leaving, each
// with "&Elegir" and "&Salir" only and no form. The forms open them in
// select mode to choose a code; a completed look-up leaves the chosen record
// in the buffer of Paises, Categorias or CausalBaja.
const ListDecl& browsePaises();
const ListDecl& browseCategorias();
const ListDecl& browseCausaBaja();

// The maintenance windows of the same files, from the menu: the same
// columns and tabs with "&Agrega", "&Cambia", "&Borra" and "&Salir", each
// opening its small form (FichaPaises, FichaCategorias, FichaCausaBaja).
// A code in use cannot be deleted: the relations restrict it.
const ListDecl& mantenimientoPaises();
const ListDecl& mantenimientoCategorias();
const ListDecl& mantenimientoCausaBaja();

}  // namespace vt
