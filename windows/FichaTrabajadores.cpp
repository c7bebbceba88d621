#include "windows/FichaTrabajadores.h"

#include "windows/CodeLists.h"
#include "windows/FichaTrabEmpre.h"

#include <string>

#include "data/Choices.h"

namespace vt {

const std::vector<std::pair<const char*, const char*>>& departamentos() {
  return fieldChoices(Label::Trabajadores, "DEPARTAMENTO")->texts;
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
  static const std::string telefono = "@s" + std::to_string(typedWidth(T, "TELEFONO"));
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
                  .field = "TIPO", .textItems = fieldChoices(T, "TIPO")->texts, .perColumn = 1},
                 {ControlKind::Entry, "Documento:", "TRA:DOCUMENTO", T, "DOCUMENTO", "@s16"},
                 {ControlKind::Entry, "Primer Apellido:", "TRA:APELLIDO1", T, "APELLIDO1", "@s30"},
                 {ControlKind::Entry, "Segundo Apellido:", "TRA:APELLIDO2", T, "APELLIDO2", "@s30"},
                 {ControlKind::Entry, "Primer Nombre:", "TRA:NOMBRE1", T, "NOMBRE1", "@s30"},
                 {ControlKind::Entry, "Segundo Nombre:", "TRA:NOMBRE2", T, "NOMBRE2", "@s30"},
                 {ControlKind::Entry, "Fecha Nac:", "TRA:FECHANAC", T, "FECHANAC", "@d6"},
                 {ControlKind::Entry, "Domicilio:", "TRA:DOMICILIO", T, "DOMICILIO", "@s80"},
                 {.kind = ControlKind::Combo, .prompt = "Departamento:", .name = "TRA:DEPARTAMENTO", .label = T,
                  .field = "DEPARTAMENTO", .picture = "@s15", .textItems = departamentos()},
                 // Typed with fewer characters than the field holds; a longer
                 // stored number is kept unless the user edits it.
                 {ControlKind::Entry, "Telefono:", "TRA:TELEFONO", T, "TELEFONO", telefono.c_str()}}}},
      .width = 400,
      .height = 300,
      .below = {{.kind = ControlKind::Options, .prompt = "Sexo", .name = "TRA:SEXO", .label = T, .field = "SEXO",
                 .items = fieldChoices(T, "SEXO")->numbers},
                {.kind = ControlKind::Options, .prompt = "Nacionalidad", .name = "TRA:NACIONALIDAD", .label = T,
                 .field = "NACIONALIDAD", .items = fieldChoices(T, "NACIONALIDAD")->numbers,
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
