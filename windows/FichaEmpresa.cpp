#include "windows/FichaEmpresa.h"

#include <deque>
#include <string>

namespace vt {
namespace {

std::vector<ControlDecl> companyControls(Label l, const char* prefix) {
  struct F {
    const char* prompt;
    const char* field;
    const char* picture;
  };
  static const F fields[] = {
      {"Nro de Empresa en BPS:", "BPS", "@s14"},
      {"RUT:", "RUT", "@s14"},
      {"Nombre:", "NOMBRE", "@s40"},
      {"Direccion:", "DIRECCION", "@s80"},
      {"Departamento:", "DEPARTAMENTO", "@s20"},
      {"Telefono:", "TELEFONO", "@s15"},
      {"Persona Contacto:", "PERSONACONTACTO", "@s35"},
      {"E Mail:", "EMAIL", "@s50"},
      {"PIN:", "PIN", "@s10"},
  };
  // Object names are the control labels, "EMP:BPS"; kept alive for the
  // declarations that point at them.
  static std::deque<std::string> names;
  std::vector<ControlDecl> out;
  for (const F& f : fields) {
    names.push_back(std::string(prefix) + ":" + f.field);
    out.push_back({ControlKind::Entry, f.prompt, nullptr, l, f.field, f.picture});
  }
  const size_t first = names.size() - std::size(fields);
  for (size_t i = 0; i < out.size(); ++i) out[i].name = names[first + i].c_str();
  return out;
}

FormDecl companyForm(const char* name, const char* procedure, Label l, const char* prefix) {
  return FormDecl{
      .name = name,
      .procedure = procedure,
      .title = "Empresas",
      .label = l,
      .tabs = {{"Datos de la Empresa", companyControls(l, prefix)}},
      .width = 330,
      .height = 200,
  };
}

}  // namespace

const FormDecl& fichaEmpresa() {
  static const FormDecl d = companyForm("FichaEmpresa", "FichaEmpresa", Label::Empresa, "EMP");
  return d;
}

const FormDecl& fichaAliasEmpresa() {
  static const FormDecl d = companyForm("FichaAliasEmpresa", "FichaAliasEmpresa", Label::AliasEmpresa, "ALI");
  return d;
}

}  // namespace vt
