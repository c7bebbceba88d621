#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "data/Layouts.h"

namespace vt {

struct ListDecl;
class Workspace;

enum class ControlKind {
  Entry,    // an entry bound to a field, through its picture
  Display,  // a read-only entry bound to a field, or showing `value`
  Check,    // a check box bound to a whole-number field (0/1)
  Combo,    // a drop-down list of values of a field
  Options,  // an option group: one radio button per value of a field
  Lookup,   // a button that opens a look-up (icon only when prompt is empty)
  Button,   // another button of the form's own
  Group,    // a group box captioned `prompt`, holding `children`
  Column,   // `children` one under the other, without a frame: columns
            // side by side (sameRow) hold groups in window order
  Sheet,    // a tab sheet of its own, holding Tab controls as `children`
  Tab,      // one tab of a Sheet, captioned `prompt`, holding `children`
  List,     // a list inside the form: `list`, ranged by `range`
  Line,     // a separator line across the form
};

// A field `to` set from a field `from`; which labels they belong to is said
// where the copy is declared.
struct FieldCopy {
  const char* to;    // field without prefix
  const char* from;  // field without prefix
};

// A look-up, declared as part of the control whose value it looks up. One
// routine of the form runs it when the user accepts the control and again
// in the save pass, after the control's value went into its record:
//   - an empty value (0, blank) needs no look-up;
//   - `probe` copies fields of the control's label (`from`) into the
//     looked-up label's buffer (`to`), whose other fields stay as they are
//     (the RUT read at the last refresh, say); then the record is read by
//     `key`;
//   - found: `copy` sets fields of the control's label (`to`) from the
//     looked-up record (`from`);
//   - not found, with `onlyOne` and the key's other components blank in
//     the looked-up buffer (a new record has read no RUT yet): the one
//     record with the probed values is taken, as on a hit;
//   - not found: `list()` opens in select mode, at the first record at or
//     after the probe (with `onlyOne`, the first of several with the
//     values typed); a selection copies as on a hit; a cancel blanks
//     `blankOnCancel` (fields of the control's label), puts the focus back
//     on the control and stops the save pass;
//   - a read error is shown and stops the save pass as a cancel does.
// A Lookup button with no look-up of its own runs the one of the control
// before it, as the button variant: the screen values into the records,
// `list()` in select mode, `copy` on a selection, then the refresh.
struct LookupDecl {
  Label label;                             // the file looked in: Label::Paises
  KeyNo key;                               // Paises::CLAVECODPAIS
  std::vector<FieldCopy> probe;            // looked-up field = control's field
  std::vector<FieldCopy> copy;             // control's field = looked-up field
  const ListDecl& (*list)() = nullptr;     // browsePaises
  std::vector<const char*> blankOnCancel = {};
  bool onlyOne = false;
};

// A record read at every refresh outside the save pass (and when the form
// opens), for the descriptions the form shows beside a code: `label`'s
// buffer is cleared, `probe` copies fields of `from` (`from`) into it
// (`to`), then the record is read by `key`; a miss leaves it cleared, so a
// display bound to it shows blank, never another record's name. A read
// error is shown once per form. "&Cancelar" restores the buffer.
struct ReadDecl {
  Label label;   // Label::Paises
  KeyNo key;     // Paises::CLAVECODPAIS
  Label from;    // Label::Trabajadores
  std::vector<FieldCopy> probe;  // {"CODPAIS", "PAIS"}
};

// One control of a form, in window order. Entries, displays, check boxes,
// drop-downs and option groups are bound to a field of a label (the form's
// own file or a related one). The object name by which tests and the form
// find a control ("EMP:BPS", "BUTTON6") is `name`; a control bound to a
// field needs none, its name is the field's with its label's prefix
// (controlName). Its picture, likewise, comes from its field (see
// FieldPicture.h) unless `picture` names another one.
//
// `reaction` is the form's own reaction to the control, as a value of the
// enum of the form's class (0: none): FormWindow::react and pressed hear
// it with the control, so a class never tells its controls apart by name.
//
// Entries: typed text is held to the picture's width (the field may hold
// more: a longer stored text shows cut and stays whole unless edited); an
// entry of a key field is sized for the widest text its picture can hold.
// A Display shows its field, or `value` (a value that is no record field,
// read at every refresh). `tip` is the tooltip, `status` the status text.
//
// Layout: each control takes a row of its own with its prompt before it,
// unless `sameRow` puts it beside the control before it (a look-up button
// always shares the row of the control before it). Group, Column, Sheet
// and Tab hold their `children`, laid out the same way; their controls come in
// window order where the container stands. A Group is enabled and
// disabled as one (FormWindow::control(name)->setEnabled).
//
// A List shows `list()` inside the form with its own buttons. Its rows are
// those whose leading key components equal `range` (`to`: field of the
// list's label, `from`: field of the form's primary label) taken from the
// form's record: the record as read in change and view mode, the record as
// typed in insert mode. A new detail record (its "Agrega") is primed with
// the same values after its form cleared it, then FormWindow::primeDetail
// runs. FormWindow::mayInsertDetail is asked before every "Agrega" (button,
// Insert key and context entry alike) and FormWindow::detailEnded hears
// every detail form's end, after the list was refilled. In view mode the
// list offers no update at all: its buttons stay disabled and its keys do
// nothing (a double click shows the record in view mode). In insert mode,
// once a detail was added, the controls bound to the `range` fields become
// read-only until the form is saved, and "&Cancelar" deletes the details
// added, with the record, in one transaction.
struct ControlDecl {
  ControlKind kind;
  const char* prompt = "";       // prompt, caption or button text; may be empty
  const char* name = nullptr;    // object name: "BUTTON6"; none: the field's ("EMP:BPS")
  Label label = Label::Empresa;
  const char* field = nullptr;  // without prefix
  const char* picture = nullptr;
  std::vector<std::pair<int, const char*>> items = {};  // values and texts of a number field
  const char* tip = nullptr;     // tooltip
  // Values and texts of a text field (a drop-down or option group over text).
  // A drop-down shows a stored value that differs from a listed value only
  // in letter case as the listed one, and takes no typed text.
  std::vector<std::pair<const char*, const char*>> textItems = {};
  int perColumn = 0;  // option group: radio buttons per column (0: one column)
  const char* status = nullptr;  // status text, shown while it has the focus
  std::optional<LookupDecl> lookup = {};
  bool sameRow = false;
  std::vector<ControlDecl> children = {};          // Group, Column, Sheet, Tab
  std::function<QString(Workspace&)> value = {};   // Display of a value that is no field
  const ListDecl& (*list)() = nullptr;             // List
  std::vector<FieldCopy> range = {};               // List
  int width = 0;   // List: designed size in dialog units (0: the list's own)
  int height = 0;
  int reaction = 0;  // the form's own reaction, by its class's enum; 0: none
};

// The object name of a control: `name` when it has one, otherwise its
// field with its label's prefix ("EMP:BPS"); empty for a control with
// neither. The buttons of an option group add their place to it
// ("DTRA:CONCEPTO:1").
QString controlName(const ControlDecl& c);
// The picture of a control: `picture` when it has one, otherwise its
// field's (defaultPicture); empty for a control with neither.
QString controlPicture(const ControlDecl& c);

struct FormTab {
  const char* caption;
  std::vector<ControlDecl> controls;
};

// An update form, as data: the generic form reads it. The window shows the
// sheet of `tabs`, then `below` (more controls, sheets and groups, in
// window order after the sheet's), then "&Aceptar" and "&Cancelar".
// What is code, not data, a FormWindow subclass overrides (FormWindow.h):
// checkBeforeSave (the very start of "&Aceptar"), react (a control's own
// reaction, after its look-up; also in the save pass), validate (after the
// save pass), opened (once, when first shown), mayInsertDetail,
// primeDetail and detailEnded (lists inside the form), refresh.
// Every form is a window of the program's table (windows/ProgramWindows.h),
// so that a test checks every name it uses.
struct FormDecl {
  const char* name;       // procedure: "FichaEmpresa"
  const char* procedure;  // name for messages
  const char* title;
  Label label;            // the primary file
  std::vector<FormTab> tabs;
  int width = 250;        // designed size in dialog units
  int height = 160;
  std::vector<ControlDecl> below = {};
  std::vector<ReadDecl> reads = {};
};

}  // namespace vt
