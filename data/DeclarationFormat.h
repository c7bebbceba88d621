#pragma once

// The layout of the declaration text file, declared once and read by both
// the writer (DeclarationWriter) and the reader (DeclarationReader, Verifier,
// Importer). Every line type is a table of fields: where the field stands,
// how wide it is, how it is encoded and which record field it carries.
// Nothing else in the program knows a position of the file.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/Layouts.h"

namespace vt {

inline constexpr std::string_view kStartMarker = "<VANTUINI>";
inline constexpr std::string_view kEndMarker = "<VANTUFIN>";
inline constexpr const char* kExtension = ".txt";

// How a field is written and read back.
enum class Enc : uint8_t {
  Text,       // the stored text, left-aligned, blank-padded
  KeyText,    // as Text; read back with leading and trailing blanks removed
  Zero2,      // @n02: exactly 2 digits, leading zeros
  Num2,       // @n_2: right-aligned, leading blanks
  Num3,       // @n_3
  Num4,       // @n_4
  Amount10,   // @n_10.2: two decimals, no grouping
  Amount15,   // @n_15.2
  Grouped15,  // @n15.2: two decimals, "," between groups of three digits
  Date,       // DDMMYYYY of a day number; "00000000" when not set
  Period,     // as Date; read back only when its month positions are not blank
  MonthOf,    // @n02: the month of a month field
  YearOf,     // @n04: the year of a month field
};

// Where the writer takes a field from. The reader stores a field into any
// record whose layout has a field of the same name.
enum class Src : uint8_t {
  Company,      // Empresa (with the declaration's BPS and RUT)
  Declaration,  // Declaracion
  Worker,       // Trabajadores
  Line,         // DeclaraTra
  Link,         // TrabEmpre
};

struct LineField {
  uint8_t pos;    // 1-based first position
  uint8_t width;
  Enc enc;
  Src src;
  const char* field;  // field name without prefix
  bool key;           // part of the record's key: PAIS, TIPO, DOCUMENTO, BPS, RUT
};

struct LineLayout {
  char type;   // the digit in position 1
  uint8_t length;
  std::span<const LineField> fields;
};

// Declaring company (type 1) and contracting company (type 3).
inline constexpr LineField kCompanyFields[] = {
    {2, 14, Enc::KeyText, Src::Company, "BPS", true},
    {16, 14, Enc::KeyText, Src::Company, "RUT", true},
    {30, 40, Enc::Text, Src::Company, "NOMBRE", false},
    {70, 80, Enc::Text, Src::Company, "DIRECCION", false},
    {150, 20, Enc::Text, Src::Company, "DEPARTAMENTO", false},
    {170, 15, Enc::Text, Src::Company, "TELEFONO", false},
    {185, 35, Enc::Text, Src::Company, "PERSONACONTACTO", false},
};

// Contact data, month and totals of the header as stored.
inline constexpr LineField kTipo2Fields[] = {
    {2, 50, Enc::Text, Src::Company, "EMAIL", false},
    {52, 10, Enc::Text, Src::Company, "PIN", false},
    {62, 2, Enc::MonthOf, Src::Declaration, "MES", false},
    {64, 4, Enc::YearOf, Src::Declaration, "MES", false},
    {68, 4, Enc::Num4, Src::Declaration, "CANT", false},
    {72, 15, Enc::Amount15, Src::Declaration, "TOTALIMPONIBLE", false},
    {87, 15, Enc::Grouped15, Src::Declaration, "TOTALAPORTACION", false},
};

// The worker and the earnings of one declaration line. The meal tickets come
// last although the record holds them before the taxable total.
inline constexpr LineField kTipo4Fields[] = {
    {2, 3, Enc::Num3, Src::Line, "PAIS", true},
    {5, 2, Enc::Text, Src::Line, "TIPO", true},
    {7, 16, Enc::KeyText, Src::Line, "DOCUMENTO", true},
    {23, 30, Enc::Text, Src::Worker, "APELLIDO1", false},
    {53, 30, Enc::Text, Src::Worker, "APELLIDO2", false},
    {83, 30, Enc::Text, Src::Worker, "NOMBRE1", false},
    {113, 30, Enc::Text, Src::Worker, "NOMBRE2", false},
    {143, 8, Enc::Date, Src::Worker, "FECHANAC", false},
    {151, 2, Enc::Num2, Src::Worker, "SEXO", false},
    {153, 2, Enc::Num2, Src::Worker, "NACIONALIDAD", false},
    {155, 2, Enc::Num2, Src::Line, "TIPOAPORTA", false},
    {157, 2, Enc::Num2, Src::Line, "CONCEPTO", false},
    {159, 2, Enc::Num2, Src::Line, "CODCAT", false},
    {161, 2, Enc::Num2, Src::Line, "TIPOREMUNERACION", false},
    {163, 3, Enc::Num3, Src::Line, "JORNALES", false},
    {166, 10, Enc::Amount10, Src::Line, "HABERES", false},
    {176, 10, Enc::Amount10, Src::Line, "OTROSHABERES", false},
    {186, 10, Enc::Amount10, Src::Line, "TOTALIMPONIBLE", false},
    {196, 10, Enc::Amount10, Src::Line, "APORTACION", false},
    {206, 2, Enc::Num2, Src::Line, "DECLARA", false},
    {208, 2, Enc::Num2, Src::Line, "TIPOAPORTACION", false},
    {210, 10, Enc::Amount10, Src::Line, "TOTALTICKETS", false},
};

// Periods and leaving; the cause stands before the leaving date.
inline constexpr LineField kTipo5Fields[] = {
    {2, 3, Enc::Num3, Src::Line, "PAIS", true},
    {5, 2, Enc::Text, Src::Line, "TIPO", true},
    {7, 16, Enc::KeyText, Src::Line, "DOCUMENTO", true},
    {23, 8, Enc::Period, Src::Line, "DESDEDISSE", false},
    {31, 8, Enc::Period, Src::Line, "HASTADISSE", false},
    {39, 8, Enc::Period, Src::Line, "DESDEBSE", false},
    {47, 8, Enc::Period, Src::Line, "HASTABSE", false},
    {55, 8, Enc::Period, Src::Line, "DESDESEGURO", false},
    {63, 8, Enc::Period, Src::Line, "HASTASEGURO", false},
    {71, 8, Enc::Period, Src::Line, "DESDESUSPENSION", false},
    {79, 8, Enc::Period, Src::Line, "HASTASUSPENSION", false},
    {87, 2, Enc::Num2, Src::Line, "CODBAJA", false},
    {89, 8, Enc::Period, Src::Line, "FECHABAJA", false},
};

// The worker's address and the hiring date of the link to the declaring
// company.
inline constexpr LineField kTipo6Fields[] = {
    {2, 3, Enc::Num3, Src::Line, "PAIS", true},
    {5, 2, Enc::Text, Src::Line, "TIPO", true},
    {7, 16, Enc::KeyText, Src::Line, "DOCUMENTO", true},
    {23, 80, Enc::Text, Src::Worker, "DOMICILIO", false},
    {103, 15, Enc::Text, Src::Worker, "DEPARTAMENTO", false},
    {118, 30, Enc::Text, Src::Worker, "TELEFONO", false},
    {148, 8, Enc::Date, Src::Link, "INGRESO", false},
};

inline constexpr LineLayout kTipo1{'1', 219, kCompanyFields};
inline constexpr LineLayout kTipo2{'2', 101, kTipo2Fields};
inline constexpr LineLayout kTipo3{'3', 219, kCompanyFields};
inline constexpr LineLayout kTipo4{'4', 219, kTipo4Fields};
inline constexpr LineLayout kTipo5{'5', 96, kTipo5Fields};
inline constexpr LineLayout kTipo6{'6', 155, kTipo6Fields};

inline constexpr std::array<const LineLayout*, 6> kLayouts = {&kTipo1, &kTipo2, &kTipo3,
                                                              &kTipo4, &kTipo5, &kTipo6};

// A layout's fields follow one another from position 2 to its length.
constexpr bool contiguous(const LineLayout& l) {
  int next = 2;
  for (const LineField& f : l.fields) {
    if (f.pos != next || f.width == 0) return false;
    next += f.width;
  }
  return next == l.length + 1;
}
static_assert(contiguous(kTipo1) && contiguous(kTipo2) && contiguous(kTipo3));
static_assert(contiguous(kTipo4) && contiguous(kTipo5) && contiguous(kTipo6));
static_assert(sizeof(ArchivoTXT) >= 219);

// The layout of a line type digit; null for anything but '1' to '6'.
inline const LineLayout* layoutOf(char type) {
  return type >= '1' && type <= '6' ? kLayouts[size_t(type - '1')] : nullptr;
}

// The label whose layout a source names.
constexpr Label labelOf(Src s) {
  switch (s) {
    case Src::Company: return Label::Empresa;
    case Src::Declaration: return Label::Declaracion;
    case Src::Worker: return Label::Trabajadores;
    case Src::Line: return Label::DeclaraTra;
    case Src::Link: return Label::TrabEmpre;
  }
  return Label::Empresa;
}

}  // namespace vt
