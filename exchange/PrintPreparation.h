#pragma once

#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt::exchange {

// The contribution split of one declaration line by its contribution type:
// type 1 all in PORC4; type 2 all the employer's (PORC5PAT); type 3 half the
// worker's (PORC5OBR) and the rest the employer's, the worker's half being
// 1 % of the taxable total without meal tickets from January 2014; any other
// type nothing. Sets PORC4, PORC5PAT and PORC5OBR of `aux`, unrounded.
void splitContribution(const DeclaraTra& line, AuxDT& aux);

// The print work line of a declaration line: every field copied, CODBAJA
// into CODLBAJA, the split, and TOTALIMPONIBLE recomputed as earnings plus
// other earnings plus meal tickets.
AuxDT printLine(const DeclaraTra& line);

// "Imprimir", before the report: replaces the whole contents of AuxDC with
// the header in the Declaracion record buffer and of AuxDT with its lines
// (in key order, each through printLine), in one transaction over both work
// files with a lock wait of 1 second, so a report never sees half a
// declaration. A failure is shown through the desk and leaves the work
// files as they were; an empty buffer (nothing highlighted) is told and
// gives err::NoRecord.
Status preparePrint(Workspace& ws);

}  // namespace vt::exchange
