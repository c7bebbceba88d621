/*
 * Describes the form that links a worker to a company and refuses to save it while the company
 * number is blank.
 */
#include "windows/FichaTrabEmpre.h"

#include "windows/MasterLists.h"

namespace vt {

const FormDecl& fichaTrabEmpre() {
  constexpr Label L = Label::TrabEmpre;
  // NOMBRE belongs to Empresa, not to the link: the entry under reads finds that company by the
  // link's BPS and RUT, so the name shown depends on both fields.
  static const FormDecl d{
      .name = "FichaTrabEmpre",
      .procedure = "Ficha:TrabEmpre",
      .title = "Empresas / Trabajador",
      .label = L,
      .tabs = {{"Empresa y su Fecha de Ingreso",
                {{.kind = ControlKind::Entry, .prompt = "Nro de Empresa en BPS:", .label = L, .field = "BPS",
                  // With the entered BPS and the RUT read at the last
                  // refresh; with no RUT read yet, the one company of
                  // that BPS.
                  .lookup = LookupDecl{Label::Empresa, Empresa::CLAVEBPSRUT, {{"BPS", "BPS"}},
                                       {{"BPS", "BPS"}, {"RUT", "RUT"}}, browseEmpresa, {"RUT"}, true}},
                 {ControlKind::Lookup, "", "BUTTONEMPRESA"},
                 {.kind = ControlKind::Entry, .prompt = "RUT:", .label = L, .field = "RUT"},
                 {.kind = ControlKind::Display, .label = Label::Empresa, .field = "NOMBRE"},
                 {.kind = ControlKind::Entry, .prompt = "Fecha de Ingreso:", .label = L, .field = "INGRESO"}}}},
      .width = 300,
      .height = 120,
      .reads = {{Label::Empresa, Empresa::CLAVEBPSRUT, L, {{"BPS", "BPS"}, {"RUT", "RUT"}}}},
  };
  return d;
}

FichaTrabEmpre::FichaTrabEmpre(Workspace& ws, Request request, QWidget* parent)
    : FormWindow(ws, fichaTrabEmpre(), request, parent) {}

bool FichaTrabEmpre::checkBeforeSave() {
  // The test below reads the record, not the control, so the screen has to be taken first; if that
  // fails, the save stops without the message about the BPS. A blank BPS stops it too and puts the
  // focus on that entry.
  if (!takeScreen()) return false;
  if (workspace().rec<Label::TrabEmpre>().BPS.isEmpty()) {
    workspace().message(QStringLiteral("ATENCION"), QStringLiteral("Debe Indicar el BPS"));
    if (QWidget* w = control(QStringLiteral("TEM:BPS"))) w->setFocus();
    return false;
  }
  return true;
}

}  // namespace vt
