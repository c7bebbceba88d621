#include "ReportLines.h"

#include "Dates.h"

namespace vt {

int32_t rateChangeFebruary2013() {
  static const int32_t d = *makeDate(1, 2, 2013);
  return d;
}

int32_t rateChangeJanuary2014() {
  static const int32_t d = *makeDate(1, 1, 2014);
  return d;
}

void computeLine(ReportLine& line, ReportTotals& t) {
  AuxDT& a = line.aux;
  line.L_TRABAJADOR = 0;
  line.L_EMPRESA = 0;
  switch (a.TIPOAPORTACION) {
    case 1: {
      const double rate = (a.CONCEPTO == 5 || a.MES >= rateChangeFebruary2013()) ? 0.05 : 0.04;
      a.APORTACION = a.TOTALIMPONIBLE * rate;
      line.L_TRABAJADOR = 0;
      line.L_EMPRESA = a.APORTACION;
      t.L_APORTACION1 += a.APORTACION;
      t.L_PORC4 += line.L_EMPRESA;
      break;
    }
    case 2:
      a.APORTACION = a.TOTALIMPONIBLE * 0.005;
      line.L_TRABAJADOR = 0;
      line.L_EMPRESA = a.APORTACION;
      t.L_APORTACION2 += a.APORTACION;
      t.L_PORC5PAT += line.L_EMPRESA;
      break;
    case 3:
      a.APORTACION = a.TOTALIMPONIBLE * 0.01;
      line.L_TRABAJADOR = a.APORTACION / 2;
      line.L_EMPRESA = a.APORTACION - line.L_TRABAJADOR;
      if (a.MES >= rateChangeJanuary2014()) {
        // From 2014 the worker's half percent is taken without meal tickets.
        line.L_TRABAJADOR = (a.TOTALIMPONIBLE - a.TOTALTICKETS) * 0.01 / 2;
        a.APORTACION = line.L_TRABAJADOR + line.L_EMPRESA;
      }
      t.L_APORTACION3 += a.APORTACION;
      t.L_PORC5OBR += line.L_TRABAJADOR;
      t.L_PORC5PAT += line.L_EMPRESA;
      break;
    default:
      return;  // printed as stored, shares blank, no sum
  }
  t.L_PATRON = t.L_PORC4 + t.L_PORC5PAT;
}

}  // namespace vt
