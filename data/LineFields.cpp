/*
 * Holds the option values of a declaration line in constant tables and answers queries from them.
 * lineOptions finds a field's entry in kFields by exact name, and lineOptionAllowed and
 * lineOptionItems build on what it returns. setNewLineDefaults writes its numbers directly without
 * consulting the tables, so a change to either must keep each default among the listed values.
 */
#include "data/LineFields.h"

#include <algorithm>

namespace vt {
namespace {

constexpr LineOption kDeclara[] = {{1, "1 - Trabajador Permanente"}, {2, "2 - Trabajador No Permanente"}};
constexpr LineOption kConcepto[] = {
    {1, "1 - Imp. mensual"}, {2, "2 - Aguinaldo"}, {3, "3 - Dif. laudo"}, {4, "4 - Licencia"}, {5, "5 - Adicional"}};
// The values are not consecutive (3 is followed by 5), so a value cannot be derived from its
// position in the array.
constexpr LineOption kTipoRemuneracion[] = {
    {1, "1 - Mensual"}, {2, "2 - Jornalero"}, {3, "3 - Destajista"}, {5, "5 - Mixta"}};
// Type 1's caption follows the month and the concept (typeOneCaption);
// this is the one it starts with.
constexpr LineOption kTipoAportacion[] = {{1, "1 - 5 %"}, {2, "2 - 0,5 %"}, {3, "3 - 0,5% y 0,5 %"}};
constexpr LineOption kTipoAporta[] = {{1, "Industria y Comercio"}, {4, "Construccion"}, {5, "Hormigon"}};

constexpr LineOptionField kFields[] = {
    {"DECLARA", kDeclara},
    {"CONCEPTO", kConcepto},
    {"TIPOREMUNERACION", kTipoRemuneracion},
    {"TIPOAPORTACION", kTipoAportacion},
    {"TIPOAPORTA", kTipoAporta},
};

}  // namespace

std::span<const LineOptionField> lineOptionFields() { return kFields; }

std::span<const LineOption> lineOptions(std::string_view field) {
  for (const LineOptionField& f : kFields)
    if (field == f.field) return f.options;
  return {};
}

// TIPOAPORTA with 2 gives false, since its values are 1, 4 and 5. A misspelled name finds no
// options and so accepts any value. The comparison uses the full int64_t, so 65537 is not taken
// for 1.
bool lineOptionAllowed(std::string_view field, int64_t value) {
  const std::span<const LineOption> options = lineOptions(field);
  return options.empty() ||
         std::any_of(options.begin(), options.end(), [&](const LineOption& o) { return o.value == value; });
}

std::vector<std::pair<int, const char*>> lineOptionItems(std::string_view field) {
  std::vector<std::pair<int, const char*>> items;
  for (const LineOption& o : lineOptions(field)) items.emplace_back(o.value, o.caption);
  return items;
}

void setNewLineDefaults(DeclaraTra& line) {
  line.CONCEPTO = 1;
  line.TIPOREMUNERACION = 1;
  line.TIPOAPORTA = 4;
  line.DECLARA = 1;
  line.TIPOAPORTACION = 1;
}

}  // namespace vt
