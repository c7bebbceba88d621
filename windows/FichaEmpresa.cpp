/*
 * Builds the two company forms from one description, so that they differ only in their names and
 * in the label through which the record is reached.
 */
#include "windows/FichaEmpresa.h"

#include <utility>

namespace vt {
namespace {

// The company's fields, in window order; their names ("EMP:BPS",
// "ALI:BPS") and pictures are the fields'.
std::vector<ControlDecl> companyControls(Label l) {
  std::vector<ControlDecl> out;
  // One entry names std::pair and the bare braces after it take their type from it; a field added
  // here appears in both forms, in the same position.
  for (const auto& [prompt, field] : {std::pair{"Nro de Empresa en BPS:", "BPS"},
                                      {"RUT:", "RUT"},
                                      {"Nombre:", "NOMBRE"},
                                      {"Direccion:", "DIRECCION"},
                                      {"Departamento:", "DEPARTAMENTO"},
                                      {"Telefono:", "TELEFONO"},
                                      {"Persona Contacto:", "PERSONACONTACTO"},
                                      {"E Mail:", "EMAIL"},
                                      {"PIN:", "PIN"}})
    out.push_back({.kind = ControlKind::Entry, .prompt = prompt, .label = l, .field = field});
  return out;
}

FormDecl companyForm(const char* name, const char* procedure, Label l) {
  return FormDecl{
      .name = name,
      .procedure = procedure,
      .title = "Empresas",
      .label = l,
      .tabs = {{"Datos de la Empresa", companyControls(l)}},
      .width = 330,
      .height = 200,
  };
}

}  // namespace

const FormDecl& fichaEmpresa() {
  // Built on the first call and kept, so callers may hold the reference for the life of the
  // program.
  static const FormDecl d = companyForm("FichaEmpresa", "FichaEmpresa", Label::Empresa);
  return d;
}

const FormDecl& fichaAliasEmpresa() {
  static const FormDecl d = companyForm("FichaAliasEmpresa", "FichaAliasEmpresa", Label::AliasEmpresa);
  return d;
}

}  // namespace vt
