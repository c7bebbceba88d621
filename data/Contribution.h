#pragma once

// The fund's contribution rules for one declaration line, declared once:
// the taxable total with the meal-tickets rule, the contribution by
// contribution type with its split between worker and employer, the caption
// of type 1 and the three contribution-type rules. Pure functions: no file
// is read or written.

#include <QString>
#include <cstdint>

#include "data/Layouts.h"

namespace vt {

// The first days of the months from which the rates change: type 1 goes
// from 4 % to 5 % on 1 February 2013; from 1 January 2014 meal tickets are
// part of the taxable total and the worker's half percent of type 3 is taken
// without them.
int32_t rateChangeFebruary2013();
int32_t rateChangeJanuary2014();

// The worker's and the employer's shares of a line's contribution.
struct ContributionShares {
  double L_TRABAJADOR = 0;
  double L_EMPRESA = 0;
};

// The taxable total and the contribution of `line`, in place, in double
// precision and in the order the rules give, unrounded:
// 1. from January 2014 TOTALIMPONIBLE = HABERES + OTROSHABERES +
//    TOTALTICKETS; before it TOTALTICKETS becomes 0 and TOTALIMPONIBLE =
//    HABERES + OTROSHABERES;
// 2. APORTACION and the shares by TIPOAPORTACION (contributionOfType).
// A type outside 1 to 3 keeps APORTACION and `shares` as they were.
void computeContribution(DeclaraTra& line, ContributionShares& shares);

// Step 2 alone, on a given taxable total: type 1 at 5 % (concept 5, or a
// month from February 2013) or 4 %, all the employer's; type 2 at 0.5 %, all
// the employer's; type 3 at 1 %, half each, and from January 2014 the
// worker's half taken on the total without meal tickets and the
// contribution the sum of both halves. Returns false, changing nothing, for
// any other type.
bool contributionOfType(int32_t month, uint16_t concepto, uint16_t tipoAportacion, double totalImponible,
                        double totalTickets, double& aportacion, ContributionShares& shares);

// The caption of contribution type 1: "1 - 5 %" for concept 5 or a month
// from February 2013, "1 - 4 %" otherwise.
QString typeOneCaption(int32_t month, uint16_t concepto);

// The earnings, other earnings and meal tickets of a line summed: the
// taxable total from January 2014, and the one the printed line shows.
double earningsWithTickets(const DeclaraTra& line);

// True when meal tickets count in the month (from January 2014).
bool ticketsAllowed(int32_t month);

// The three contribution-type rules, in order: empty when the line passes
// them, otherwise the text of the first that fails (shown with the caption
// "ATENCION").
QString contributionTypeProblem(const DeclaraTra& line);

// The contribution split of the print work file: type 1 all in porc4;
// type 2 all the employer's (porc5pat); type 3 the worker's half in porc5obr
// (from January 2014 1 % of the taxable total without meal tickets, halved)
// and the rest of the stored contribution in porc5pat; any other type all
// three 0. Unrounded.
void splitForPrint(const DeclaraTra& line, double& porc4, double& porc5pat, double& porc5obr);

}  // namespace vt
