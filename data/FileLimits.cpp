#include "data/FileLimits.h"

#include <string_view>

namespace vt {

namespace {

struct NamedLimit {
  const char* field;
  FileLimit limit;
};

// Three positions hold a country; two a code; days are three positions with
// the sign in the first; amounts ten positions with two decimals, the sign
// taking one of them.
constexpr FileLimit kCountry{0, 999};
constexpr FileLimit kCode{0, 99};
constexpr FileLimit kDays{-99, 999};
constexpr FileLimit kAmount{-999999.99, 9999999.99};

constexpr NamedLimit kLineLimits[] = {
    {"PAIS", kCountry},          {"TIPOAPORTA", kCode},     {"CONCEPTO", kCode},     {"CODCAT", kCode},
    {"TIPOREMUNERACION", kCode}, {"DECLARA", kCode},        {"TIPOAPORTACION", kCode}, {"CODBAJA", kCode},
    {"JORNALES", kDays},         {"HABERES", kAmount},      {"OTROSHABERES", kAmount}, {"TOTALTICKETS", kAmount},
    {"TOTALIMPONIBLE", kAmount}, {"APORTACION", kAmount},
};
constexpr NamedLimit kWorkerLimits[] = {{"PAIS", kCountry}, {"SEXO", kCode}, {"NACIONALIDAD", kCode}};
constexpr NamedLimit kLinkLimits[] = {{"PAIS", kCountry}};
constexpr NamedLimit kHeaderLimits[] = {{"CANT", {0, 9999}}};

template <size_t N>
std::optional<FileLimit> find(const NamedLimit (&table)[N], std::string_view field) {
  for (const NamedLimit& n : table)
    if (field == n.field) return n.limit;
  return std::nullopt;
}

}  // namespace

std::optional<FileLimit> fileLimit(Label l, const char* field) {
  if (!field) return std::nullopt;
  switch (l) {
    case Label::DeclaraTra:
    case Label::AliasDeclaraTra: return find(kLineLimits, field);
    case Label::Trabajadores: return find(kWorkerLimits, field);
    case Label::TrabEmpre: return find(kLinkLimits, field);
    case Label::Declaracion:
    case Label::AliasDeclaracion: return find(kHeaderLimits, field);
    default: return std::nullopt;
  }
}

bool withinFileLimit(Label l, const char* field, double value) {
  const std::optional<FileLimit> f = fileLimit(l, field);
  return !f || (value >= f->min && value <= f->max);
}

}  // namespace vt
