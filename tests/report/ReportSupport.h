#pragma once

#include <QString>
#include <vector>

#include "report/DeclarationReport.h"
#include "core/Dates.h"

namespace vt::test {

inline int32_t month(int m, int y) { return *makeMonth(m, y); }

// A work-file line with the values the report reads.
inline AuxDT auxLine(uint16_t tipo, int32_t mes, double imponible, double tickets = 0,
                     double stored = 0, uint16_t concepto = 1, const char* doc = "1234567") {
  AuxDT a;
  a.BPS = "BPS1";
  a.MES = mes;
  a.PAIS = 1;
  a.TIPO = "DO";
  a.DOCUMENTO = doc;
  a.CONCEPTO = concepto;
  a.DECLARA = tipo == 1 ? 2 : 1;
  a.TIPOAPORTACION = tipo;
  a.TOTALIMPONIBLE = imponible;
  a.TOTALTICKETS = tickets;
  a.APORTACION = stored;
  a.JORNALES = 30;
  return a;
}

// Text of the drawn item whose box starts at (x, y) on the page, or
// "<none>" when nothing is drawn there.
inline QString textAt(const std::vector<DrawItem>& items, double x, double y) {
  for (const DrawItem& d : items)
    if (d.kind == DrawItem::Kind::Text && d.rect.left() == x && d.rect.top() == y) return d.text;
  return QStringLiteral("<none>");
}

}  // namespace vt::test
