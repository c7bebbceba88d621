#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "data/Contribution.h"
#include "data/Layouts.h"

namespace vt {

// The running sums of the declaration report. All start at 0 for every run.
struct ReportTotals {
  double L_APORTACION1 = 0;  // contributions of type 1 lines
  double L_APORTACION2 = 0;  // contributions of type 2 lines
  double L_APORTACION3 = 0;  // contributions of type 3 lines
  double L_PORC4 = 0;        // employer's shares of type 1 lines
  double L_PORC5PAT = 0;     // employer's shares of type 2 and 3 lines
  double L_PORC5OBR = 0;     // worker's shares of type 3 lines
  double L_PATRON = 0;       // L_PORC4 + L_PORC5PAT
};

// One printed line: the work-file line with its contribution recomputed (in
// memory only; the file keeps what it holds), the worker's names when the
// worker exists, and the split of the contribution.
struct ReportLine {
  AuxDT aux;
  Text<30> APELLIDO1;  // blank when the worker is missing
  Text<30> NOMBRE1;
  double L_TRABAJADOR = 0;
  double L_EMPRESA = 0;
};

// What every page and the declaration block print: the work-file header,
// the company's name (blank when the company is missing) and the moment
// the run started.
struct ReportHeader {
  AuxDC dc;
  Text<40> NOMBRE;
  QDateTime runAt;
};

// Recomputes the contribution of `line.aux` by its contribution type with the
// rule of the line form, sets the worker's and employer's shares and adds
// them to `totals`, in double precision and in the order the rule gives.
// A line of another type keeps its stored contribution, gets shares of 0
// and changes no sum.
void computeLine(ReportLine& line, ReportTotals& totals);

}  // namespace vt
