#pragma once

#include <QIcon>
#include <QString>
#include <Qt>
#include <functional>
#include <vector>

#include "data/Layouts.h"
#include "export/ExportSource.h"

namespace vt {

struct FormDecl;
class ListWindow;
class Workspace;

// The records a row joins to, one per join of its list, in join order.
using JoinedRecords = std::vector<std::vector<char>>;
// A row of a list's export made from the record and its joined records.
using JoinedExportRow = std::function<ExportRow(const Row&, const JoinedRecords&)>;

// One column of a list: header, optional group header over adjacent
// columns with the same group, width in dialog units, alignment of the data
// (the header follows it unless headerAlign is given), and the value: a
// field of the listed record shown through a display picture, or a computed
// value (a mark). A column with `join` shows `field` of the record that
// join of the list reads for the row (the company of a declaration, say).
// An `icon` draws in the cell beside (or instead of) its text.
struct ColumnDecl {
  const char* header;
  int width;
  Qt::Alignment align;
  const char* field;    // field of the listed label without prefix; nullptr when computed
  const char* picture = nullptr;  // "@s14", "@n6", "@d6", ...; none: the field's own
  Qt::Alignment headerAlign = {};
  const char* group = nullptr;
  std::function<QString(Workspace&, const char* record)> value = {};
  int join = -1;  // index into ListDecl::joins; -1: a field of the listed label
  std::function<QIcon(const char* record)> icon = {};
  // The value reads data files: it is worked out once per row, when the row
  // is first shown, and kept with the row until the list is refilled, so
  // that repainting reads nothing.
  bool keep = false;
};

// A join of each row to one record of a related file, read through a
// cursor of the list's own by `key` of `label`, never through the label's
// record buffer (which a form may be editing while the list repaints).
// `probe` puts the row's values into the key fields of a cleared record of
// `label`; the record found with those key values is the row's joined
// record, a cleared one when there is none.
struct JoinDecl {
  Label label;
  int key;
  std::function<void(const char* row, char* probe)> probe;
};

// A button of a list's own beside the update buttons ("Imprimir", say): its
// text, object name, tooltip (also its status text) and what it does. It
// stands after "&Borra" and is always enabled: its handler decides what to
// do on an empty list.
struct ActionDecl {
  const char* text;
  const char* name;
  const char* tip;
  std::function<void(ListWindow&)> handler;
};

// A sort order: the tab's caption, the key of the listed label (-1: the
// file's stored order) and the locator field (nullptr: typing moves nothing).
struct TabDecl {
  const char* caption;
  int key;
  const char* locator;
};

enum class ButtonRole { Insert, Change, Delete, Select, Export, Close };

// A button of a list: its role, text and tooltip (also its status text).
struct ButtonDecl {
  ButtonRole role;
  const char* text;
  const char* tip;
};

// The standard buttons of the maintenance and code lists.
namespace buttons {
inline const ButtonDecl Insert{ButtonRole::Insert, "&Agrega", "Agrega un Registro"};
inline const ButtonDecl Change{ButtonRole::Change, "&Cambia", "Cambia un Registro"};
inline const ButtonDecl Delete{ButtonRole::Delete, "&Borra", "Borra un Registro"};
inline const ButtonDecl Select{ButtonRole::Select, "Elegir", ""};
inline const ButtonDecl SelectOnly{ButtonRole::Select, "&Elegir", "Selecciona un Registro"};
inline const ButtonDecl Export{ButtonRole::Export, "E&xportar", ""};
inline const ButtonDecl Close{ButtonRole::Close, "&Salir", "Salir"};
}  // namespace buttons

// Object name of a button of a role ("Insert", "Change", ...), so that
// tests and scripts find it.
const char* roleName(ButtonRole r);

// A list window, as data: the generic list reads it.
struct ListDecl {
  const char* name;       // procedure: "BrowseEmpresa"
  const char* procedure;  // name for messages: "Empresas"
  const char* title;
  Label label;
  const char* status;     // status text of the list control
  std::vector<ColumnDecl> columns;
  std::vector<TabDecl> tabs;
  std::vector<ButtonDecl> buttons;
  const FormDecl& (*form)() = nullptr;  // update form: fichaEmpresa (see FormRegistry.h)
  // A range: only the records whose first `rangeComponents` key components
  // equal those `range` puts into a cleared record (the lines of one
  // declaration, say); 0 lists every record.
  int rangeComponents = 0;
  std::function<void(Workspace&, char* record)> range = {};
  int width = 300;             // designed size in dialog units
  int height = 200;
  std::vector<JoinDecl> joins = {};
  std::vector<ActionDecl> actions = {};
  // Its export ("E&xportar", ListExport.h): the export's description and,
  // for a list with joins, its rows (none: the fields of the columns in
  // column order, joined ones included, computed columns as shown). None:
  // the list does not export.
  const ExportListDef& (*exports)() = nullptr;
  JoinedExportRow exportRow = {};

  bool has(ButtonRole r) const;
};

// The picture of a column: `picture` when it has one, otherwise its
// field's (defaultPicture, FieldPicture.h); empty for a computed column.
QString columnPicture(const ListDecl& d, const ColumnDecl& c);

}  // namespace vt
