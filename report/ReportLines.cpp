#include "report/ReportLines.h"

namespace vt {

void computeLine(ReportLine& line, ReportTotals& t) {
  AuxDT& a = line.aux;
  ContributionShares shares;
  // The taxable total is printed as the work file holds it; only the
  // contribution and its split are taken again by the line form's rule.
  if (!contributionOfType(a.MES, a.CONCEPTO, a.TIPOAPORTACION, a.TOTALIMPONIBLE, a.TOTALTICKETS, a.APORTACION,
                          shares)) {
    line.L_TRABAJADOR = 0;
    line.L_EMPRESA = 0;
    return;  // printed as stored, shares blank, no sum
  }
  line.L_TRABAJADOR = shares.L_TRABAJADOR;
  line.L_EMPRESA = shares.L_EMPRESA;
  switch (a.TIPOAPORTACION) {
    case 1:
      t.L_APORTACION1 += a.APORTACION;
      t.L_PORC4 += line.L_EMPRESA;
      break;
    case 2:
      t.L_APORTACION2 += a.APORTACION;
      t.L_PORC5PAT += line.L_EMPRESA;
      break;
    default:
      t.L_APORTACION3 += a.APORTACION;
      t.L_PORC5OBR += line.L_TRABAJADOR;
      t.L_PORC5PAT += line.L_EMPRESA;
      break;
  }
  t.L_PATRON = t.L_PORC4 + t.L_PORC5PAT;
}

}  // namespace vt
