/*
 * Describes the worker form and the list of companies inside it, and guards both saving and adding
 * a company with one test. The list shows the links that have the worker's PAIS, TIPO and
 * DOCUMENTO, and its rows are edited through fichaTrabEmpre. Since a link hangs on those fields,
 * hasDocument() runs before a link is added as well as before the worker is saved. It tests the
 * workspace's Trabajadores record after the screen has been taken.
 */
#include "windows/FichaTrabajadores.h"

#include "windows/CodeLists.h"
#include "windows/FichaTrabEmpre.h"

#include <string>

#include "data/Choices.h"

namespace vt {

const std::vector<std::pair<const char*, const char*>>& departamentos() {
  // The result of fieldChoices() is dereferenced directly, so DEPARTAMENTO has to keep its
  // declared choices. The Combo of the worker form takes its items from here.
  return fieldChoices(Label::Trabajadores, "DEPARTAMENTO")->texts;
}

const ListDecl& browseTrabEmpre() {
  // No column shows the worker, because the range in the worker form already limits the list to
  // one.
  static const ListDecl d{
      .name = "BrowseTrabEmpre",
      .procedure = "Trabajadores",
      .title = "Empresas en las que Trabaja",
      .label = Label::TrabEmpre,
      .status = "Browsing Records",
      .columns = {{"BPS", 65, Qt::AlignLeft, "BPS"}, {"Ingreso", 40, Qt::AlignRight, "INGRESO"}},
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
  // PAIS appears twice with different meanings: in Trabajadores it holds the code matched to
  // CODPAIS, while the Display beside it shows the PAIS field of the Paises record that reads
  // finds. In textItems the first text is the code and the second the caption, as with DO and
  // "DO-Documento".
  static const FormDecl d{
      .name = "FichaTrabajadores",
      .procedure = "FichaTrabajadores",
      .title = "Trabajadores",
      .label = T,
      .tabs = {{"Datos del Trabajador",
                {{.kind = ControlKind::Entry, .prompt = "País del Documento:", .label = T, .field = "PAIS",
                  .lookup = LookupDecl{Label::Paises, Paises::CLAVECODPAIS, {{"CODPAIS", "PAIS"}},
                                       {{"PAIS", "CODPAIS"}}, browsePaises}},
                 {ControlKind::Lookup, "", "BUTTONPAIS"},
                 {.kind = ControlKind::Display, .label = Label::Paises, .field = "PAIS", .sameRow = true},
                 {.kind = ControlKind::Options, .prompt = "Tipo de Documento", .label = T, .field = "TIPO",
                  .textItems = {{"DO", "DO-Documento"}, {"PA", "PA-Pasaporte"}}, .perColumn = 1},
                 {.kind = ControlKind::Entry, .prompt = "Documento:", .label = T, .field = "DOCUMENTO"},
                 {.kind = ControlKind::Entry, .prompt = "Primer Apellido:", .label = T, .field = "APELLIDO1"},
                 {.kind = ControlKind::Entry, .prompt = "Segundo Apellido:", .label = T, .field = "APELLIDO2"},
                 {.kind = ControlKind::Entry, .prompt = "Primer Nombre:", .label = T, .field = "NOMBRE1"},
                 {.kind = ControlKind::Entry, .prompt = "Segundo Nombre:", .label = T, .field = "NOMBRE2"},
                 {.kind = ControlKind::Entry, .prompt = "Fecha Nac:", .label = T, .field = "FECHANAC"},
                 {.kind = ControlKind::Entry, .prompt = "Domicilio:", .label = T, .field = "DOMICILIO"},
                 {.kind = ControlKind::Combo, .prompt = "Departamento:", .label = T, .field = "DEPARTAMENTO",
                  .textItems = departamentos()},
                 // Typed with up to 20 characters; a longer stored number is
                 // kept unless the user edits it.
                 {.kind = ControlKind::Entry, .prompt = "Telefono:", .label = T, .field = "TELEFONO",
                  .picture = "@s20"}}}},
      .width = 400,
      .height = 300,
      .below = {{.kind = ControlKind::Options, .prompt = "Sexo", .label = T, .field = "SEXO",
                 .items = {{1, "Masculino"}, {2, "Femenino"}}},
                {.kind = ControlKind::Options, .prompt = "Nacionalidad", .label = T, .field = "NACIONALIDAD",
                 .items = {{1, "Uruguayo"}, {2, "Legalizado"}, {3, "Extranjero"}}, .sameRow = true},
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
  // The record is tested, not the controls, so what is on screen has to be taken first; a failure
  // there refuses the save or the new link without a message from here.
  if (!takeScreen()) return false;
  const Trabajadores& t = workspace().rec<Label::Trabajadores>();
  // What is missing is named: the type, or the number.
  if (t.TIPO.isEmpty() || t.DOCUMENTO.isEmpty()) {
    // The type takes precedence: with both blank, the user is asked for the type, and for the
    // number on the next try. With TIPO DO and no DOCUMENTO, the message and the focus go straight
    // to the number.
    workspace().message(QStringLiteral("ATENCION"), t.TIPO.isEmpty() ? QStringLiteral("Debe Indicar el Tipo de Documento")
                                                                     : QStringLiteral("Debe Indicar el Documento"));
    if (QWidget* w = control(t.TIPO.isEmpty() ? QStringLiteral("TRA:TIPO:1") : QStringLiteral("TRA:DOCUMENTO")))
      w->setFocus();
    return false;
  }
  return true;
}

bool FichaTrabajadores::checkBeforeSave() { return hasDocument(); }

// The control is ignored, as the form has a single list. Without this test a link could be added
// for a worker whose document is still blank.
bool FichaTrabajadores::mayInsertDetail(const ControlDecl&) { return hasDocument(); }

}  // namespace vt
