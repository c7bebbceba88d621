/*
 * Computes the contribution of a declaration line, its split between worker and employer, and the
 * texts and checks that go with its type. computeContribution sets the taxable total first and
 * passes it to contributionOfType, which picks the rate from type, month and concept.
 * splitForPrint later rebuilds the split from the stored line, using the same date limits and the
 * same formula for the worker's half.
 */
#include "data/Contribution.h"

#include "core/Dates.h"

namespace vt {

// makeDate takes day, month, year. The date is worked out once and kept.
int32_t rateChangeFebruary2013() {
  static const int32_t d = *makeDate(1, 2, 2013);
  return d;
}

int32_t rateChangeJanuary2014() {
  static const int32_t d = *makeDate(1, 1, 2014);
  return d;
}

bool ticketsAllowed(int32_t month) { return month >= rateChangeJanuary2014(); }

static bool fivePercent(int32_t month, uint16_t concepto) {
  return concepto == 5 || month >= rateChangeFebruary2013();
}

// From January 2014 the worker's half percent of type 3 is taken on the
// taxable total without meal tickets.
static double workerHalfFrom2014(double totalImponible, double totalTickets) {
  // With a total of 1000 that includes 200 of tickets: 800 * 0.01 / 2 = 4.
  return (totalImponible - totalTickets) * 0.01 / 2;
}

double earningsWithTickets(const DeclaraTra& t) { return t.HABERES + t.OTROSHABERES + t.TOTALTICKETS; }

bool contributionOfType(int32_t month, uint16_t concepto, uint16_t tipoAportacion, double totalImponible,
                        double totalTickets, double& aportacion, ContributionShares& shares) {
  switch (tipoAportacion) {
    case 1:
      aportacion = totalImponible * (fivePercent(month, concepto) ? 0.05 : 0.04);
      shares.L_TRABAJADOR = 0;
      shares.L_EMPRESA = aportacion;
      return true;
    case 2:
      aportacion = totalImponible * 0.005;
      shares.L_TRABAJADOR = 0;
      shares.L_EMPRESA = aportacion;
      return true;
    case 3:
      aportacion = totalImponible * 0.01;
      shares.L_TRABAJADOR = aportacion / 2;
      // Taken as the remainder, and before the worker's half is replaced below. For a total of
      // 1000 with 200 of tickets from January 2014, the employer keeps 5, the worker's 5 becomes 4
      // and the contribution 9.
      shares.L_EMPRESA = aportacion - shares.L_TRABAJADOR;
      if (month >= rateChangeJanuary2014()) {
        // The worker's half percent is taken without meal tickets, the
        // employer's on the total with them.
        shares.L_TRABAJADOR = workerHalfFrom2014(totalImponible, totalTickets);
        aportacion = shares.L_TRABAJADOR + shares.L_EMPRESA;
      }
      return true;
    default:
      return false;
  }
}

void computeContribution(DeclaraTra& t, ContributionShares& shares) {
  if (ticketsAllowed(t.MES)) {
    t.TOTALIMPONIBLE = earningsWithTickets(t);
  } else {
    // Cleared in the line itself, so tickets entered for an earlier month are not kept.
    t.TOTALTICKETS = 0;
    t.TOTALIMPONIBLE = t.HABERES + t.OTROSHABERES;
  }
  contributionOfType(t.MES, t.CONCEPTO, t.TIPOAPORTACION, t.TOTALIMPONIBLE, t.TOTALTICKETS, t.APORTACION, shares);
}

QString typeOneCaption(int32_t month, uint16_t concepto) {
  return fivePercent(month, concepto) ? QStringLiteral("1 - 5 %") : QStringLiteral("1 - 4 %");
}

// The first failing rule wins, so a line that breaks several shows one text.
QString contributionTypeProblem(const DeclaraTra& t) {
  if (t.DECLARA == 1 && t.TIPOAPORTACION == 1)
    return QStringLiteral("El Trabajador permanente no puede tener ese Tipo de Aportación");
  if (t.DECLARA == 2 && t.TIPOAPORTACION != 1)
    return QStringLiteral("El Trabajador No permanente no puede tener ese Tipo de Aportación");
  if (t.TIPOAPORTA == 5 && t.TIPOAPORTACION != 1)
    return QStringLiteral("El Trabajador del Hormigón NO puede tener ese Tipo de Aportación");
  return {};
}

void splitForPrint(const DeclaraTra& t, double& porc4, double& porc5pat, double& porc5obr) {
  porc4 = porc5pat = porc5obr = 0;
  switch (t.TIPOAPORTACION) {
    case 1: porc4 = t.APORTACION; break;
    case 2: porc5pat = t.APORTACION; break;
    case 3:
      // The line stores only the whole contribution, so the worker's half is computed again here.
      // A stored 9 with 1000 total and 200 tickets gives 4 and leaves 5 for the employer; the
      // remainder keeps both columns adding up to the stored amount.
      porc5obr = t.MES >= rateChangeJanuary2014() ? workerHalfFrom2014(t.TOTALIMPONIBLE, t.TOTALTICKETS)
                                                  : t.APORTACION / 2;
      porc5pat = t.APORTACION - porc5obr;
      break;
    default: break;
  }
}

}  // namespace vt
