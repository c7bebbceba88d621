/*
 * Turns one short description of each code file into the list declarations that the other windows
 * open. A CodeTable holds what differs between the files, and codeList() makes a ListDecl from it,
 * either for choosing a code or, when given a form, for maintenance. Both lists of a file start
 * from the same CodeTable, so a change to its columns or tabs shows in both. The public functions
 * keep their result in a local static: it is built on the first call, and the reference stays good
 * for the rest of the program.
 */
#include "windows/CodeLists.h"

#include "windows/CodeForms.h"

namespace vt {
namespace {

// What the three code files have in common: a code and a name, a tab by
// code and a tab by name, each with its step locator.
struct CodeTable {
  const char* name;
  const char* procedure;
  const char* title;
  Label label;
  const char* status;
  ColumnDecl code;
  ColumnDecl text;
  const char* codeTab;
  const char* textTab;
  // codeList() copies just the index of each key into its tab, so both keys must belong to the
  // file given in `label`.
  KeyNo byCode;
  KeyNo byText;
};

// The list of a code file; with a form, the maintenance window of the file.
ListDecl codeList(const CodeTable& t, const char* name = nullptr, const FormDecl& (*form)() = nullptr) {
  ListDecl d{
      .name = name ? name : t.name,
      .procedure = t.procedure,
      .title = t.title,
      .label = t.label,
      .status = t.status,
      .columns = {t.code, t.text},
      .tabs = {{t.codeTab, t.byCode.index, t.code.field}, {t.textTab, t.byText.index, t.text.field}},
      .buttons = {buttons::SelectOnly, buttons::Close},
      .width = 170,
      .height = 190,
  };
  // A form replaces the select button with the three edit buttons and widens the list from 170 to
  // 200. The form is handed over as a function and not called here.
  if (form) {
    d.buttons = {buttons::Insert, buttons::Change, buttons::Delete, buttons::Close};
    d.form = form;
    d.width = 200;
  }
  return d;
}

// The code column is right-aligned under a centred header; the name column
// is left-aligned under a left header.
ColumnDecl codeColumn(const char* header, int width, const char* field) {
  return {header, width, Qt::AlignRight, field, nullptr, Qt::AlignHCenter};
}
ColumnDecl nameColumn(const char* header, const char* field) {
  return {header, 80, Qt::AlignLeft, field, nullptr, Qt::AlignLeft};
}

CodeTable paises() {
  return {
      .name = "BrowsePaises",
      .procedure = "Paises",
      .title = "Paises",
      .label = Label::Paises,
      .status = "Browsing the Paises file",
      .code = codeColumn("Cod Pais", 36, "CODPAIS"),
      .text = nameColumn("Pais", "PAIS"),
      .codeTab = "Por Cod",
      .textTab = "Por Nombre",
      .byCode = Paises::CLAVECODPAIS,
      .byText = Paises::CLAVEPAIS,
  };
}

CodeTable categorias() {
  return {
      .name = "BrowseCategorias",
      .procedure = "Categorias",
      .title = "Categorias",
      .label = Label::Categorias,
      .status = "Browsing the Categorias file",
      .code = codeColumn("Cod Cat", 32, "CODCAT"),
      .text = nameColumn("Categoria", "CATEGORIA"),
      .codeTab = "Por Cod",
      .textTab = "Por Nombre",
      .byCode = Categorias::CLAVECODCAT,
      .byText = Categorias::CLAVECATEGORIA,
  };
}

CodeTable causaBaja() {
  // The window names say CausaBaja, but the label and the keys belong to CausalBaja, so the two
  // spellings cannot be swapped.
  return {
      .name = "BrowseCausaBaja",
      .procedure = "CausaBaja",
      .title = "Causales de Baja",
      .label = Label::CausalBaja,
      .status = "Browsing the CausalBaja file",
      .code = codeColumn("Cod Baja", 36, "CODBAJA"),
      .text = nameColumn("Motivo Baja", "MOTIVOBAJA"),
      .codeTab = "Por Cod",
      .textTab = "Por Motivo de Baja",
      .byCode = CausalBaja::CLAVECODBAJA,
      .byText = CausalBaja::CLAVEMOTIVOBAJA,
  };
}

}  // namespace

const ListDecl& browsePaises() {
  static const ListDecl d = codeList(paises());
  return d;
}

const ListDecl& browseCategorias() {
  static const ListDecl d = codeList(categorias());
  return d;
}

const ListDecl& browseCausaBaja() {
  static const ListDecl d = codeList(causaBaja());
  return d;
}

const ListDecl& mantenimientoPaises() {
  // The second argument replaces the table's name; procedure, title and status stay those of the
  // browse list.
  static const ListDecl d = codeList(paises(), "MantenimientoPaises", fichaPaises);
  return d;
}

const ListDecl& mantenimientoCategorias() {
  static const ListDecl d = codeList(categorias(), "MantenimientoCategorias", fichaCategorias);
  return d;
}

const ListDecl& mantenimientoCausaBaja() {
  static const ListDecl d = codeList(causaBaja(), "MantenimientoCausaBaja", fichaCausaBaja);
  return d;
}

}  // namespace vt
