#pragma once

#include "listform/ListDecl.h"

namespace vt {

class ListWindow;
class Workspace;

// "Declaraciones": every stored declaration header, by company,
// contracting company and month, with its company's name (read through the
// list's own cursor), the contract mark and the contracting company; its
// update form is FichaDeclaracion. Beside the update buttons it has
// "Imprimir", "Generar Archivo" and "Copiar Declaración", which act on the
// highlighted declaration.
const ListDecl& browseDeclaracion();


// The actions, as their buttons run them. Each first loads the highlighted
// declaration into the Declaracion record buffer and its company into
// Empresa's (cleared when it is missing). With nothing highlighted it
// clears both, so the action says that no declaration is chosen and acts on
// nothing; a row that another window deleted meanwhile refreshes the list
// and nothing else happens.
//
// "Imprimir": the print work files, then the report; when the report asks
// the program to halt, the program halts with its text.
void imprimirDeclaracion(ListWindow& list);
// "Generar Archivo": the declaration file, opened afterwards.
void generarArchivo(ListWindow& list);
// "Copiar Declaración": the month prompt, then the copy to G_MES; after a
// copy the list is refilled with the new declaration highlighted.
void copiarDeclaracion(ListWindow& list);

}  // namespace vt
