#pragma once

#include <QSizeF>
#include <span>

namespace vt::report {

// The page layout of the declaration report, declared as data: bands of
// items, each at its place inside its band in thousandths of an inch, with
// its font, its picture and its alignment. One renderer draws them all.

enum class FontRole : unsigned char {
  Page,     // Arial 10: page header and footer
  Title,    // Arial 10 bold: the document's title
  Body,     // Arial 8: declaration block, line rows, totals block
  Heading,  // Arial 8 bold: column headings and block captions
};

enum class ItemKind : unsigned char {
  Label,     // fixed text
  Field,     // a value formatted with its picture
  Rule,      // a horizontal line `width` long
  Image,     // a picture from the program's resources, scaled to its box
  CheckBox,  // a box ticked by its field's value, with its text to the right
};

enum class Align : unsigned char { Left, Right };

// Values a field item shows.
enum class Field : unsigned char {
  None,
  RunDate, RunTime, PageNo,
  ADC_MES, ADC_BPS, ADC_RUT, EMP_NOMBRE, ADC_CONTRATISTA, ADC_BPSSUB, ADC_RUTSUB,
  ADC_CANT, ADC_TOTALIMPONIBLE, ADC_TOTALAPORTACION,
  AUX_PAIS, AUX_TIPO, AUX_DOCUMENTO, TRA_APELLIDO1, TRA_NOMBRE1, AUX_DECLARA, AUX_JORNALES,
  AUX_TOTALIMPONIBLE, AUX_TIPOAPORTACION, AUX_APORTACION, L_TRABAJADOR, L_EMPRESA,
  AUX_FECHABAJA, AUX_CODLBAJA,
  L_PORC4, L_PORC5PAT, L_PATRON, L_PORC5OBR, L_APORTACION1, L_APORTACION2, L_APORTACION3,
};

struct Item {
  ItemKind kind;
  int x, y;           // inside the band
  int width, height;  // the box a text is aligned in; a rule's length
  FontRole font;
  const char* text;   // UTF-8 label, check box text, or image resource
  Field field;
  const char* picture;  // display picture of a field ("@n-13.2b"); null for texts
  Align align;
};

struct Band {
  const char* name;
  int left, top;  // on the page; a body band's top is where it is printed
  int width, height;
  std::span<const Item> items;
};

// Bands fixed on every page.
const Band& pageHeader();
const Band& pageFooter();
// Body bands, printed one after the other from the top of the body.
const Band& declarationBlock();  // once, before the first line
const Band& lineRow();           // once per line
const Band& totalsBlock();       // once, after the last line

// The body area of every page and the paper: letter, landscape.
constexpr int kBodyLeft = 500;
constexpr int kBodyTop = 1500;
constexpr int kBodyHeight = 6250;
constexpr double kPageWidthInches = 11.0;
constexpr double kPageHeightInches = 8.5;

// Resource path of the fund's logo shipped with the program.
inline constexpr const char* kLogoResource = ":/report/VantuLogo.png";

}  // namespace vt::report
