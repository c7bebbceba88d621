// Every name a list or form declaration of the program uses resolves.
#include <gtest/gtest.h>

#include "listform/DeclCheck.h"
#include "windows/Forms.h"
#include "windows/MasterLists.h"

namespace vt {
namespace {

TEST(Declarations, EveryNameTheProgramsDeclarationsUseExists) {
  registerForms();
  ASSERT_GE(formDeclarations().size(), 7u);
  ASSERT_GE(listDeclarations().size(), 9u);
  for (const FormDecl* d : formDeclarations())
    EXPECT_EQ(declarationFaults(*d).join('\n').toStdString(), "") << d->name;
  for (const ListDecl* d : listDeclarations())
    EXPECT_EQ(declarationFaults(*d).join('\n').toStdString(), "") << d->name;
}

const ListDecl& mistyped() {
  static const ListDecl d{
      .name = "Mal",
      .procedure = "Mal",
      .title = "Mal",
      .label = Label::Empresa,
      .status = "",
      .columns = {{"Nombre", 60, Qt::AlignLeft, "NOMBREE", "@s40"}, {"BPS", 60, Qt::AlignLeft, "BPS", "@q3"}},
      .tabs = {{"Uno", Empresa::CLAVEBPSRUT.index, "BPSS"}, {"Dos", 9, nullptr}},
      .buttons = {},
      .form = "NoHayTalFicha",
  };
  return d;
}

TEST(Declarations, ATypoInAListIsFound) {
  registerForms();
  EXPECT_EQ(declarationFaults(mistyped()),
            QStringList({"Mal:Nombre: no field NOMBREE in Empresa", "Mal:BPS: bad picture @q3",
                         "Mal:Uno: no field BPSS in Empresa", "Mal:Dos: no key 9 in Empresa",
                         "Mal: no form NoHayTalFicha"}));
}

TEST(Declarations, ATypoInAFormsLookUpReadOrInnerListIsFound) {
  registerForms();
  static const FormDecl d{
      .name = "FichaMal",
      .procedure = "FichaMal",
      .title = "Mal",
      .label = Label::TrabEmpre,
      .tabs = {{"Datos",
                {{.kind = ControlKind::Entry, .prompt = "BPS:", .name = "TEM:BPS", .label = Label::TrabEmpre,
                  .field = "BPS", .picture = "@s14",
                  .lookup = LookupDecl{Label::Empresa, Empresa::CLAVEBPSRUT, {{"BPSX", "BPS"}}, {{"RUT", "RUT"}},
                                       browseEmpresa, {"RUTT"}}},
                 {ControlKind::Entry, "Otro:", "TEM:BPS", Label::TrabEmpre, "INGRESOS", "@d6"},
                 {.kind = ControlKind::List, .prompt = "", .name = "LISTA", .list = mistyped,
                  .range = {{"BPS", "BPSZ"}}}}}},
      .reads = {{Label::Empresa, KeyNo{7}, Label::TrabEmpre, {{"NOMBRE", "BPS"}}}},
  };
  EXPECT_EQ(declarationFaults(d),
            QStringList({"FichaMal: TEM:BPS: no field BPSX in Empresa", "FichaMal: TEM:BPS: no field RUTT in TrabEmpre",
                         "FichaMal: TEM:BPS: named twice", "FichaMal: TEM:BPS: no field INGRESOS in TrabEmpre",
                         "FichaMal: LISTA: no field BPSZ in TrabEmpre",
                         "FichaMal: LISTA: Mal:Nombre: no field NOMBREE in Empresa",
                         "FichaMal: LISTA: Mal:BPS: bad picture @q3", "FichaMal: LISTA: Mal:Uno: no field BPSS in Empresa",
                         "FichaMal: LISTA: Mal:Dos: no key 9 in Empresa", "FichaMal: LISTA: Mal: no form NoHayTalFicha",
                         "FichaMal: read of Empresa: no key 7 in Empresa"}));
}

}  // namespace
}  // namespace vt
