#include "windows/FichaTrabajadores.h"

#include "windows/CodeLists.h"
#include "windows/FichaTrabEmpre.h"

namespace vt {

const std::vector<std::pair<const char*, const char*>>& departamentos() {
  static const std::vector<std::pair<const char*, const char*>> d = [] {
    std::vector<std::pair<const char*, const char*>> v;
    for (const char* n : {"ARTIGAS", "CANELONES", "CERRO LARGO", "COLONIA", "DURAZNO", "FLORES", "FLORIDA",
                          "LAVALLEJA", "MALDONADO", "MONTEVIDEO", "PAYSANDU", "RIO NEGRO", "RIVERA", "ROCHA",
                          "SALTO", "SAN JOSE", "SORIANO", "TACUAREMBO", "TREINTA Y TRES"})
      v.emplace_back(n, n);
    return v;
  }();
  return d;
}

const ListDecl& browseTrabEmpre() {
  static const ListDecl d{
      .name = "BrowseTrabEmpre",
      .procedure = "Trabajadores",
      .title = "Empresas en las que Trabaja",
      .label = Label::TrabEmpre,
      .status = "Browsing Records",
      .columns = {{"BPS", 65, Qt::AlignLeft, "BPS", "@s14"}, {"Ingreso", 40, Qt::AlignRight, "INGRESO", "@d6"}},
      .tabs = {{"", TrabEmpre::CLAVEPAISTIPODOCUMENTO.index, nullptr}},
      .buttons = {{ButtonRole::Insert, "Agrega", ""}, {ButtonRole::Change, "Cambia", ""},
                  {ButtonRole::Delete, "Borra", ""}},
      .form = fichaTrabEmpre,
      .width = 160,
      .height = 85,
  };
  return d;
}

const FormDecl& fichaTrabajadores() {
  constexpr Label T = Label::Trabajadores;
  static const FormDecl d{
      .name = "FichaTrabajadores",
      .procedure = "FichaTrabajadores",
      .title = "Trabajadores",
      .label = T,
      .tabs = {{"Datos del Trabajador",
                {{.kind = ControlKind::Entry, .prompt = "País del Documento:", .name = "TRA:PAIS", .label = T,
                  .field = "PAIS", .picture = "@n6",
                  .lookup = LookupDecl{Label::Paises, Paises::CLAVECODPAIS, {{"CODPAIS", "PAIS"}},
                                       {{"PAIS", "CODPAIS"}}, browsePaises}},
                 {ControlKind::Lookup, "", "BUTTONPAIS"},
                 {.kind = ControlKind::Display, .prompt = "", .name = "PAI:PAIS", .label = Label::Paises,
                  .field = "PAIS", .picture = "@s20", .sameRow = true},
                 {.kind = ControlKind::Options, .prompt = "Tipo de Documento", .name = "TRA:TIPO", .label = T,
                  .field = "TIPO", .textItems = {{"DO", "DO-Documento"}, {"PA", "PA-Pasaporte"}}, .perColumn = 1},
                 {ControlKind::Entry, "Documento:", "TRA:DOCUMENTO", T, "DOCUMENTO", "@s16"},
                 {ControlKind::Entry, "Primer Apellido:", "TRA:APELLIDO1", T, "APELLIDO1", "@s30"},
                 {ControlKind::Entry, "Segundo Apellido:", "TRA:APELLIDO2", T, "APELLIDO2", "@s30"},
                 {ControlKind::Entry, "Primer Nombre:", "TRA:NOMBRE1", T, "NOMBRE1", "@s30"},
                 {ControlKind::Entry, "Segundo Nombre:", "TRA:NOMBRE2", T, "NOMBRE2", "@s30"},
                 {ControlKind::Entry, "Fecha Nac:", "TRA:FECHANAC", T, "FECHANAC", "@d6"},
                 {ControlKind::Entry, "Domicilio:", "TRA:DOMICILIO", T, "DOMICILIO", "@s80"},
                 {.kind = ControlKind::Combo, .prompt = "Departamento:", .name = "TRA:DEPARTAMENTO", .label = T,
                  .field = "DEPARTAMENTO", .picture = "@s15", .textItems = departamentos()},
                 // Typed with up to 20 characters; a longer stored number is
                 // kept unless the user edits it.
                 {ControlKind::Entry, "Telefono:", "TRA:TELEFONO", T, "TELEFONO", "@s20"}}}},
      .width = 400,
      .height = 300,
      .below = {{.kind = ControlKind::Options, .prompt = "Sexo", .name = "TRA:SEXO", .label = T, .field = "SEXO",
                 .items = {{1, "Masculino"}, {2, "Femenino"}}},
                {.kind = ControlKind::Options, .prompt = "Nacionalidad", .name = "TRA:NACIONALIDAD", .label = T,
                 .field = "NACIONALIDAD", .items = {{1, "Uruguayo"}, {2, "Legalizado"}, {3, "Extranjero"}},
                 .sameRow = true},
                {.kind = ControlKind::Sheet, .prompt = "", .name = "SHEET2", .sameRow = true,
                 .children = {{.kind = ControlKind::Tab, .prompt = "Empresas en las que Trabaja", .name = "TAB2",
                               .children = {{.kind = ControlKind::List, .prompt = "", .name = "BROWSETRABEMPRE",
                                             .status = "Browsing Records", .list = browseTrabEmpre,
                                             .range = {{"PAIS", "PAIS"}, {"TIPO", "TIPO"},
                                                       {"DOCUMENTO", "DOCUMENTO"}}}}}}}},
      .reads = {{Label::Paises, Paises::CLAVECODPAIS, T, {{"CODPAIS", "PAIS"}}}},
  };
  return d;
}

FichaTrabajadores::FichaTrabajadores(Workspace& ws, Request request, QWidget* parent)
    : FormWindow(ws, fichaTrabajadores(), request, parent) {}

bool FichaTrabajadores::hasDocument() {
  if (!takeScreen()) return false;
  const Trabajadores& t = workspace().rec<Label::Trabajadores>();
  if (t.TIPO.isEmpty() || t.DOCUMENTO.isEmpty()) {
    workspace().message(QStringLiteral("ATENCION"), QStringLiteral("Debe Indicar el Documento"));
    if (QWidget* w = control(t.TIPO.isEmpty() ? QStringLiteral("TRA:TIPO:1") : QStringLiteral("TRA:DOCUMENTO")))
      w->setFocus();
    return false;
  }
  return true;
}

bool FichaTrabajadores::checkBeforeSave() { return hasDocument(); }

bool FichaTrabajadores::mayInsertDetail(const ControlDecl&) { return hasDocument(); }

}  // namespace vt
