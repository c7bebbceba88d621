/*
 * The whole printed page is held here as constant tables, with no drawing or arithmetic at run
 * time. Each table lists the items of one band at offsets from that band's corner, and a Band adds
 * the corner, the size and a view of its table. Callers reach the bands through the five functions
 * at the end and combine both offsets: the logo at 7865 in a band at 500 starts 8365 from the
 * paper's left edge.
 */
#include "report/ReportLayout.h"

namespace vt::report {
namespace {

using K = ItemKind;
using F = FontRole;
using A = Align;
using V = Field;

constexpr int kFull = 9802;  // a full-width rule of the body

// Texts and fields of one line are 177 high at most; a text box of this
// height holds an Arial 8 line.
constexpr int kT8 = 167;
// Both heights are one and a half times the type size: 10 points are 139 thousandths, giving 208,
// and 8 points are 111, giving 167.
constexpr int kT10 = 208;

// Items are filled by position, so the order here must follow the members of Item.
constexpr Item label(int x, int y, const char* text, F font = F::Body, int width = 1000) {
  return Item{K::Label, x, y, width, font == F::Page || font == F::Title ? kT10 : kT8, font,
              text, V::None, nullptr, A::Left};
}
constexpr Item field(int x, int y, V v, const char* picture, int width, A align = A::Left,
                     F font = F::Body) {
  return Item{K::Field, x, y, width, font == F::Page ? kT10 : kT8, font, nullptr, v, picture,
              align};
}
// The length travels in `width`; height and font have no meaning for a rule.
constexpr Item rule(int x, int y, int length) {
  return Item{K::Rule, x, y, length, 0, F::Body, nullptr, V::None, nullptr, A::Left};
}

constexpr Item kHeaderItems[] = {
    label(104, 52, "Hecho :", F::Page),
    field(625, 52, V::RunDate, "@d6", 750, A::Left, F::Page),
    field(1406, 52, V::RunTime, nullptr, 500, A::Left, F::Page),
    label(292, 292, "Pag:", F::Page),
    field(625, 313, V::PageNo, "@n4", 400, A::Left, F::Page),
    label(4063, 104, "Declaración Jurada", F::Title, 2500),
    Item{K::Image, 7865, 52, 1198, 469, F::Page, kLogoResource, V::None, nullptr, A::Left},
};

// The band starts at 7750, where the body ends (1500 + 6250), so its rule at 0 closes the body.
constexpr Item kFooterItems[] = {
    rule(0, 0, 10000),
    label(104, 0, "Version 3.6", F::Page),
    label(8229, 0, "VANTU", F::Page),
};

// The column headings belong to this block, so they print only once, above the first line. Their
// places are set apart from those in kLineItems; moving a column means changing both. The check
// box is written out in full because it needs a text and a field together.
constexpr Item kDeclarationItems[] = {
    label(365, 0, "MES:", F::Heading, 350),
    field(729, 0, V::ADC_MES, "@d14", 700),
    label(1719, 0, "BPS:", F::Heading, 400),
    field(2156, 0, V::ADC_BPS, "@s14", 1250),
    label(3438, 0, "RUT:", F::Heading, 380),
    field(3833, 0, V::ADC_RUT, "@s14", 1100),
    field(4948, 0, V::EMP_NOMBRE, "@s40", 2604),
    Item{K::CheckBox, 573, 260, 1100, kT8, F::Body, "por Contrato", V::ADC_CONTRATISTA, nullptr,
         A::Left},
    label(1719, 260, "BPS:", F::Heading, 400),
    field(2156, 260, V::ADC_BPSSUB, "@s14", 1250),
    label(3438, 260, "RUT:", F::Heading, 380),
    field(3833, 260, V::ADC_RUTSUB, "@s14", 1100),
    rule(0, 469, kFull),
    label(52, 500, "País", F::Heading, 300),
    label(365, 500, "Tipo", F::Heading, 300),
    label(677, 500, "Documento", F::Heading, 900),
    label(1667, 500, "Apellido", F::Heading, 1300),
    label(3052, 500, "Nombre", F::Heading, 1200),
    label(4313, 500, "Declaración", F::Heading, 700),
    label(5063, 500, "Jornales", F::Heading, 550),
    label(5656, 500, "Imponible", F::Heading, 600),
    label(6281, 500, "Tipo Aporte", F::Heading, 650),
    label(7083, 500, "Aporte", F::Heading, 450),
    label(7542, 500, "Trabajador", F::Heading, 650),
    label(8219, 500, "Empresa", F::Heading, 550),
    label(8792, 500, "Fecha Baja", F::Heading, 650),
    label(9469, 500, "Causa", F::Heading, 330),
    rule(0, 677, kFull),
};

// Numbers of the line rows stand right-aligned in boxes that end before the
// next column; codes and texts start at their place.
constexpr Item kLineItems[] = {
    field(0, 0, V::AUX_PAIS, "@n6", 365),
    field(417, 0, V::AUX_TIPO, "@s2", 200),
    field(625, 0, V::AUX_DOCUMENTO, "@s16", 1000),
    field(1667, 0, V::TRA_APELLIDO1, "@s30", 1350),
    field(3052, 0, V::TRA_NOMBRE1, "@s30", 1250),
    field(4448, 0, V::AUX_DECLARA, "@n3", 300),
    field(5125, 0, V::AUX_JORNALES, "@n-7", 350, A::Right),
    field(5615, 0, V::AUX_TOTALIMPONIBLE, "@n-13.2", 625, A::Right),
    field(6417, 0, V::AUX_TIPOAPORTACION, "@n3", 300),
    field(6865, 0, V::AUX_APORTACION, "@n-13.2", 625, A::Right),
    field(7552, 0, V::L_TRABAJADOR, "@n-13.2b", 625, A::Right),
    field(8240, 0, V::L_EMPRESA, "@n-13.2b", 575, A::Right),
    field(8854, 0, V::AUX_FECHABAJA, "@d5", 600),
    field(9531, 0, V::AUX_CODLBAJA, "@n3", 270),
};

// The amounts on the left share the right edge 3117, so L_PATRON stands under the two figures it
// adds: employer shares of 50 from type 1 and 5 from type 2 show as 50, 5 and 55.
constexpr Item kTotalsItems[] = {
    rule(0, 0, kFull),
    label(104, 52, "Total de Declaraciones :", F::Heading, 1400),
    field(1510, 52, V::ADC_CANT, "@n6", 500),
    label(4708, 52, "Totales :", F::Heading, 550),
    field(5302, 52, V::ADC_TOTALIMPONIBLE, "@n16.2", 938, A::Right),
    field(6542, 52, V::ADC_TOTALAPORTACION, "@n16.2", 938, A::Right),
    rule(0, 260, kFull),
    rule(0, 281, kFull),
    label(104, 365, "Detalle Patronal :", F::Heading, 1200),
    label(1354, 354, "No Permanentes"),
    field(2427, 354, V::L_PORC4, "@n10.2", 690, A::Right),
    label(3177, 354, "Detalle Obrero :", F::Heading, 1050),
    label(4271, 354, "al 0.5 %", F::Body, 600),
    field(4896, 354, V::L_PORC5OBR, "@n10.2", 750, A::Right),
    label(5938, 354, "Detalle por Aportacion :", F::Heading, 1450),
    label(7406, 354, "1 - 5 %"),
    field(8563, 354, V::L_APORTACION1, "@n12.2", 900, A::Right),
    label(1521, 563, "Permanentes"),
    field(2427, 563, V::L_PORC5PAT, "@n10.2", 690, A::Right),
    label(7406, 563, "2 - 0,5 %"),
    field(8563, 563, V::L_APORTACION2, "@n12.2", 900, A::Right),
    rule(2135, 781, 1042),
    label(7406, 781, "3 - 0,5% y 0,5 %"),
    field(8563, 781, V::L_APORTACION3, "@n12.2", 900, A::Right),
    label(1875, 823, "Total :", F::Heading, 360),
    field(2240, 823, V::L_PATRON, "@n10.2", 877, A::Right),
    rule(2135, 990, 1042),
    rule(2135, 1042, 1042),
    rule(0, 1094, kFull),
};

const Band kPageHeaderBand{"page header", 500, 500, 9802, 677, kHeaderItems};
const Band kPageFooterBand{"page footer", 500, 7750, 10000, 250, kFooterItems};
// Body bands all carry the top of the body; resolveBand receives the actual top separately.
const Band kDeclarationBand{"declaration", kBodyLeft, kBodyTop, 9802, 750, kDeclarationItems};
// Rows are 177 apart with texts 167 high. A full body takes 35 rows (6195), or 31 (5487) under the
// declaration block.
const Band kLineBand{"line", kBodyLeft, kBodyTop, 9802, 177, kLineItems};
// The block needs 1198 free: on the first page it fits under 24 lines, but 25 push it to a new
// page.
const Band kTotalsBand{"totals", kBodyLeft, kBodyTop, 9802, 1198, kTotalsItems};

}  // namespace

// The references stay valid for the whole run, since bands and tables are static constants.
const Band& pageHeader() { return kPageHeaderBand; }
const Band& pageFooter() { return kPageFooterBand; }
const Band& declarationBlock() { return kDeclarationBand; }
const Band& lineRow() { return kLineBand; }
const Band& totalsBlock() { return kTotalsBand; }

}  // namespace vt::report
