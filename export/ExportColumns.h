#pragma once

#include <vector>

#include "data/Layouts.h"

namespace vt {

// One column definition of an exporting list (an entry of QP2): the header
// text for the export, the display picture, and what the value means (the
// export writes amounts and whole numbers as numbers, dates as dates, text
// as text). The total flag is 0 in every list of the program.
struct ExportColumnDef {
  const char* header;   // F2N, UTF-8; may be empty
  const char* picture;  // F2P
  FieldKind kind;
};

// What an exporting list hands to the export besides its rows: the
// procedure name it gives the error manager, its export number (the two make
// EVO's PROCEDURE), the column selection (parameter entry 1: field numbers
// within a row, 1-based, each followed by a comma) and its column
// definitions in column order.
struct ExportListDef {
  const char* procedure;
  int exportNumber;
  const char* selection;
  std::vector<ExportColumnDef> columns;
};

// The companies list, BrowseEmpresa. A row holds EMP:BPS, EMP:RUT,
// EMP:NOMBRE (then whatever bookkeeping the list keeps).
const ExportListDef& exportEmpresas();

// The workers list, BrowseTrabajadores. A row holds the thirteen
// Trabajadores fields in file order.
const ExportListDef& exportTrabajadores();

// The declarations list, BrowseDeclaracion. A row holds DEC:MES, DEC:BPS,
// DEC:RUT, EMP:NOMBRE, DEC:CONTRATISTA, the number of the contract mark
// icon, DEC:BPSSUB, DEC:RUTSUB (then EMP:BPS, EMP:RUT); the selection leaves
// out field 6, so the fifth exported column is the contract flag 0 or 1.
const ExportListDef& exportDeclaraciones();

// The lines list of FichaDeclaracion. A row holds its fourteen shown fields
// in column order: PAIS, TIPO, DOCUMENTO, the worker's first surname,
// CONCEPTO, JORNALES, HABERES, OTROSHABERES, TOTALTICKETS, TOTALIMPONIBLE,
// TIPOAPORTACION, APORTACION, FECHABAJA, CODBAJA.
const ExportListDef& exportLineasDeclaracion();

}  // namespace vt
