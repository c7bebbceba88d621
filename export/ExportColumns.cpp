/*
 * Holds the fixed export definitions of four lists, each built on the first call and returned by
 * reference to the same constant object from then on. A selection and its column definitions run
 * in parallel: the first number in the selection names the row field for the first definition, and
 * so on. The two must therefore be changed together, in count and in order.
 */
#include "export/ExportColumns.h"

namespace vt {

const ExportListDef& exportEmpresas() {
  // The selection takes only the first three fields, so whatever a row holds after them stays out
  // of the export.
  static const ExportListDef d{"Empresas", 6, "1,2,3,",
                               {{"BPS", "@s14", FieldKind::Text},
                                {"RUT", "@s14", FieldKind::Text},
                                {"Nombre", "@s40", FieldKind::Text}}};
  return d;
}

const ExportListDef& exportTrabajadores() {
  // Selection and columns both have thirteen entries in the same order. The country, sex and
  // nationality are numeric codes with a number picture, while the document is text and so keeps
  // any leading zeros.
  static const ExportListDef d{"Trabajadores", 6, "1,2,3,4,5,6,7,8,9,10,11,12,13,",
                               {{"Pais", "@n6", FieldKind::Code},
                                {"Tipo", "@s2", FieldKind::Text},
                                {"Documento", "@s16", FieldKind::Text},
                                {"Apellido 1", "@s30", FieldKind::Text},
                                {"Apellido 2", "@s30", FieldKind::Text},
                                {"Nombre 1", "@s30", FieldKind::Text},
                                {"Nombre 2", "@s30", FieldKind::Text},
                                {"Fecha Nac", "@d6", FieldKind::Date},
                                {"Sexo", "@n6", FieldKind::Code},
                                {"Nacionalidad", "@n6", FieldKind::Code},
                                {"Domicilio", "@s80", FieldKind::Text},
                                {"Departamento", "@s15", FieldKind::Text},
                                {"Telefono", "@s20", FieldKind::Text}}};
  return d;
}

const ExportListDef& exportDeclaraciones() {
  // Seven columns from eight fields: with 6 left out, the sixth definition reads field 7 and the
  // seventh field 8. BPS and RUT thus head two pairs of columns, fields 2 and 3 and then fields 7
  // and 8, and the fifth column has an empty header. Position, not header, tells the columns
  // apart.
  static const ExportListDef d{"Declaracion", 5, "1,2,3,4,5,7,8,",
                               {{"Mes", "@d14", FieldKind::Month},
                                {"BPS", "@s14", FieldKind::Text},
                                {"RUT", "@s14", FieldKind::Text},
                                {"Nombre", "@s40", FieldKind::Text},
                                {"", "@n3", FieldKind::Count},
                                {"BPS", "@s14", FieldKind::Text},
                                {"RUT", "@s14", FieldKind::Text}}};
  return d;
}

const ExportListDef& exportLineasDeclaracion() {
  // "Tipo" heads both column 2, a text, and column 11, a numeric code, so a header alone does not
  // identify a column here either. The minus in "@n-6" and "@n-10.2" is part of the picture; the
  // Excel number format skips it.
  static const ExportListDef d{"FichaDeclaracion", 11, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,",
                               {{"Pais", "@n6", FieldKind::Code},
                                {"Tipo", "@s2", FieldKind::Text},
                                {"Documento", "@s16", FieldKind::Text},
                                {"1er Apellido", "@s30", FieldKind::Text},
                                {"Concepto", "@n6", FieldKind::Code},
                                {"Jornales", "@n-6", FieldKind::Count},
                                {"Haberes", "@n10.2", FieldKind::Amount},
                                {"Otros", "@n10.2", FieldKind::Amount},
                                {"Total Ticket", "@n-10.2", FieldKind::Amount},
                                {"Total", "@n10.2", FieldKind::Amount},
                                {"Tipo", "@n6", FieldKind::Code},
                                {"Aportacion", "@n10.2", FieldKind::Amount},
                                {"Fecha Baja", "@d6", FieldKind::Date},
                                {"Codl Baja", "@n6", FieldKind::Code}}};
  return d;
}

}  // namespace vt
