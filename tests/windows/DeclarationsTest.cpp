// Every name a list or form declaration of the program uses resolves.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "listform/DeclCheck.h"
#include "windows/Forms.h"
#include "windows/MasterLists.h"
#include "windows/ProgramWindows.h"
#include "listform/Procedures.h"

namespace vt {
namespace {

// The lists a form opens: its look-ups' and the lists inside it.
void listsOf(const std::vector<ControlDecl>& controls, std::set<const ListDecl*>& out) {
  // Results are collected by address: each declaration function returns a reference to its own
  // static object, so one list reached from several controls counts once and can be matched by
  // pointer later. A look-up without a list is passed over, and the recursion reaches controls
  // nested in groups.
  for (const ControlDecl& c : controls) {
    if (c.lookup && c.lookup->list) out.insert(&c.lookup->list());
    if (c.list) out.insert(&c.list());
    listsOf(c.children, out);
  }
}

// The whole table of windows: every name its declarations use resolves,
// every list a form opens and every form a list opens is a window of the
// table, and every menu entry starts its window.
TEST(Declarations, EveryNameTheProgramsDeclarationsUseExists) {
  registerForms();
  std::set<const ListDecl*> lists;
  std::set<const FormDecl*> forms;
  std::set<std::string> names;
  for (const ProgramWindow& w : programWindows()) {
    // `second` is false when the procedure was already inserted, so two windows sharing one
    // procedure fail here by name.
    EXPECT_TRUE(names.insert(w.procedure()).second) << w.procedure() << " twice";
    if (w.list) lists.insert(&w.list());
    if (w.form) forms.insert(&w.form());
  }
  // Without these floors an emptied table would let the loops below pass without checking
  // anything.
  ASSERT_GE(forms.size(), 9u);
  ASSERT_GE(lists.size(), 12u);
  for (const FormDecl* d : forms) {
    // Comparing the joined text with "" makes a failure print the form's whole list of faults at
    // once.
    EXPECT_EQ(declarationFaults(*d).join('\n').toStdString(), "") << d->name;
    std::set<const ListDecl*> opened;
    for (const FormTab& t : d->tabs) listsOf(t.controls, opened);
    listsOf(d->below, opened);
    for (const ListDecl* l : opened) EXPECT_TRUE(lists.count(l)) << d->name << " opens " << l->name;
  }
  for (const ListDecl* d : lists) {
    EXPECT_EQ(declarationFaults(*d).join('\n').toStdString(), "") << d->name;
    // A list may have no form to open; one that has must open a form of the table, compared by
    // address.
    if (d->form) {
      EXPECT_TRUE(forms.count(&d->form())) << d->name << " opens " << d->form().name;
    }
  }
  int entries = 0;
  for (const ProgramWindow& w : programWindows()) {
    if (!w.menu) continue;
    ++entries;
    EXPECT_TRUE(hasProcedure(w.procedure())) << w.menu->name;
  }
  EXPECT_GE(entries, 8);
}

// A form of no window of the program.
const FormDecl& unregistered() {
  // The static gives the declaration one lasting address, and its name appears in the fault
  // expected of the list that opens it.
  static const FormDecl d{.name = "NoHayTalFicha", .procedure = "", .title = "", .label = Label::Empresa, .tabs = {}};
  return d;
}

// Holds five mistakes, spread over the places that can name something: a column's field, a
// picture, a tab's field, a tab's key number and the form. The null field of the second tab is no
// mistake, so that tab yields the key fault alone.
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
      .form = unregistered,
  };
  return d;
}

TEST(Declarations, ATypoInAListIsFound) {
  registerForms();
  // The comparison is exact, so the order counts as well: columns, then tabs, then the form.
  EXPECT_EQ(declarationFaults(mistyped()),
            QStringList({"Mal:Nombre: no field NOMBREE in Empresa", "Mal:BPS: bad picture @q3",
                         "Mal:Uno: no field BPSS in Empresa", "Mal:Dos: no key 9 in Empresa",
                         "Mal: no form NoHayTalFicha"}));
}

TEST(Declarations, ATypoInAFormsLookUpReadOrInnerListIsFound) {
  registerForms();
  // In a pair of names the first belongs to the list's or looked-up table and the second to the
  // form's own: BPSX is sought in Empresa, BPSZ in TrabEmpre. Both entries are called TEM:BPS on
  // purpose, to provoke the "named twice" fault.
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
  // Eleven faults: five from the form's own controls, the five of the inner list repeated behind
  // the prefix "FichaMal: LISTA:", and last the one of the read.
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
