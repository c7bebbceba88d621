/*
 * Declares the declaration form with its list of lines, and carries out the rules that tie the
 * header's key to those lines. The header being edited sits in the workspace's Declaracion record,
 * which the methods here read and change directly. Accepting a key part runs beforeLookUp, with
 * its duplicate check, and then react, which reloads the list for the key as typed. Opening the
 * form, a new key, a completed line form and the save all go through recount, so the header record
 * and m_totals change together. Once the key is locked it stays locked for the life of the form.
 */
#include "windows/FichaDeclaracion.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "export/ExportSource.h"
#include "listform/ListWindow.h"
#include "windows/FichaDeclaraTra.h"
#include "windows/MasterLists.h"
#include "data/LineFields.h"
#include "data/Relations.h"

namespace vt {
namespace {

constexpr Label DEC = Label::Declaracion;

// Keeps the widget it watches disabled, whoever enables it.
class KeepDisabled : public QObject {
 public:
  using QObject::QObject;
  // Qt sends EnabledChange after the state has changed, so the test sees the new state. The
  // setEnabled(false) made here sends the event once more, but then isEnabled() is false and the
  // recursion ends.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::EnabledChange)
      if (auto* w = qobject_cast<QWidget*>(o); w && w->isEnabled()) w->setEnabled(false);
    // False lets the event travel on, so the widget still repaints itself for its state.
    return false;
  }
};

// Views the raw bytes as a line without copying: the buffer must start with a whole DeclaraTra and
// outlive the reference.
const DeclaraTra& lineOf(const char* record) { return *reinterpret_cast<const DeclaraTra*>(record); }

// The surname is the one column with a join: its index 0 points at the first entry of joins in
// browseDeclaraTra. Columns sharing a group text must stay side by side to stand under one
// heading.
std::vector<ColumnDecl> lineColumns() {
  constexpr const char* haberes = "Declaracion de Haberes";
  constexpr const char* aportes = "Declaracion Aportes";
  return {
      {"Pais", 17, Qt::AlignRight, "PAIS", "@n3"},
      {"Tipo", 17, Qt::AlignLeft, "TIPO"},
      {"Documento", 50, Qt::AlignLeft, "DOCUMENTO"},
      {.header = "1er Apellido", .width = 60, .align = Qt::AlignLeft, .field = "APELLIDO1", .join = 0},
      {"Concepto", 34, Qt::AlignRight, "CONCEPTO", "@n3"},
      {"Jornales", 29, Qt::AlignRight, "JORNALES", "@n-4", {}, haberes},
      {.header = "Haberes", .width = 40, .align = Qt::AlignRight, .field = "HABERES", .group = haberes},
      {.header = "Otros", .width = 40, .align = Qt::AlignRight, .field = "OTROSHABERES", .group = haberes},
      // A zero shows as every amount's does, "0.00", not blank.
      {"Total Ticket", 40, Qt::AlignRight, "TOTALTICKETS", "@n-13.2", {}, haberes},
      {.header = "Total", .width = 40, .align = Qt::AlignRight, .field = "TOTALIMPONIBLE", .group = haberes},
      {"Tipo", 25, Qt::AlignRight, "TIPOAPORTACION", "@n3", {}, aportes},
      {"Aportacion", 40, Qt::AlignRight, "APORTACION", "@n13.2", {}, aportes},
      {"Fecha Baja", 40, Qt::AlignRight, "FECHABAJA", "@d5"},
      {"CodlBaja", 24, Qt::AlignRight, "CODBAJA", "@n3"},
  };
}

using F = FichaDeclaracion;

// The contracting company goes through AliasEmpresa, a second view of the companies, so that both
// companies can be held at once without one overwriting the other. Controls with no name of their
// own are found later by label and field, as in "DEC:BPS".
std::vector<ControlDecl> headerControls() {
  return {
      {.kind = ControlKind::Entry, .prompt = "Mes:", .label = DEC, .field = "MES", .reaction = F::KeyPart},
      {.kind = ControlKind::Check, .prompt = "Por Contrato", .label = DEC, .field = "CONTRATISTA", .sameRow = true,
       .reaction = F::Contract},
      {.kind = ControlKind::Group,
       .prompt = "Datos de la Empresa",
       .name = "GROUPEMPRESA",
       .children =
           {
               {.kind = ControlKind::Entry,
                .prompt = "Nro de Empresa en BPS:",
                .label = DEC,
                .field = "BPS",
                .lookup = LookupDecl{Label::Empresa, Empresa::CLAVEBPSRUT, {{"BPS", "BPS"}},
                                     {{"BPS", "BPS"}, {"RUT", "RUT"}}, browseEmpresa, {"RUT"}, true},
                .reaction = F::KeyPart},
               {.kind = ControlKind::Entry, .prompt = "RUT:", .label = DEC, .field = "RUT"},
               {.kind = ControlKind::Lookup,
                .prompt = "Buscar Empresa",
                .name = "BUSCAREMPRESA",
                .label = DEC,
                .lookup = LookupDecl{Label::Empresa, Empresa::CLAVEBPSRUT, {}, {{"BPS", "BPS"}, {"RUT", "RUT"}},
                                     browseEmpresa},
                .reaction = F::CompanyChosen},
           }},
      {.kind = ControlKind::Group,
       .prompt = "Datos de la Empresa que Contrata",
       .name = "GROUPCONTRATA",
       .sameRow = true,
       .children =
           {
               {.kind = ControlKind::Lookup,
                .prompt = "Buscar Empresa",
                .name = "BUSCARCONTRATA",
                .label = DEC,
                .lookup = LookupDecl{Label::AliasEmpresa, Empresa::CLAVEBPSRUT, {},
                                     {{"BPSSUB", "BPS"}, {"RUTSUB", "RUT"}}, browseAliasEmpresa},
                .reaction = F::CompanyChosen},
               {.kind = ControlKind::Entry,
                .prompt = "Nro de Empresa en BPS:",
                .label = DEC,
                .field = "BPSSUB",
                .lookup = LookupDecl{Label::AliasEmpresa, Empresa::CLAVEBPSRUT, {{"BPS", "BPSSUB"}},
                                     {{"BPSSUB", "BPS"}, {"RUTSUB", "RUT"}}, browseAliasEmpresa, {"RUTSUB"}, true},
                .reaction = F::KeyPart},
               {.kind = ControlKind::Entry, .prompt = "RUT:", .label = DEC, .field = "RUTSUB"},
           }},
  };
}

// A total under the lines: shown, never typed.
ControlDecl total(const char* field) {
  return {.kind = ControlKind::Display, .label = DEC, .field = field, .picture = "@n16.2", .sameRow = true};
}

// The range ties the list to the header by company, contracting company and month, the same three
// fields that duplicate and linesOfKey fill in.
std::vector<ControlDecl> linesControls() {
  return {{.kind = ControlKind::Sheet,
           .name = "SHEETLINES",
           .children = {{.kind = ControlKind::Tab,
                         .prompt = "Datos de los Trabajadores",
                         .name = "TABLINES",
                         .children = {
                             {.kind = ControlKind::List,
                              .name = "LINES",
                              .list = browseDeclaraTra,
                              .range = {{"BPS", "BPS"}, {"BPSSUB", "BPSSUB"}, {"MES", "MES"}},
                              .width = 500,
                              .height = 150},
                             {.kind = ControlKind::Display,
                              .label = DEC,
                              .field = "CANT",
                              .tip = "Cantidad de Trabajadores",
                              .status = "Cantidad de Trabajadores"},
                             total("TOTALIMPONIBLE"),
                             total("TOTALAPORTACION"),
                         }}}}};
}

}  // namespace

// Built on the first call and kept for the whole run, so the reference returned stays valid.
const ListDecl& browseDeclaraTra() {
  static const ListDecl d{
      .name = "BrowseDeclaraTra",
      .procedure = "FichaDeclaracion",
      .title = "Ficha Declaración",
      .label = Label::DeclaraTra,
      .status = "Browsing Records",
      .columns = lineColumns(),
      .tabs = {{"", DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC.index, nullptr}},
      .buttons = {{ButtonRole::Insert, "Agrega", ""},
                  {ButtonRole::Change, "Cambia", ""},
                  {ButtonRole::Delete, "Borra", ""},
                  buttons::Export},
      .form = fichaDeclaraTraDecl,
      .width = 500,
      .height = 100,
      .joins = {{Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO.index,
                 [](const char* row, char* probe) {
                   *reinterpret_cast<Trabajadores*>(probe) = workerKeyOf(lineOf(row));
                 }}},
      .exports = exportLineasDeclaracion,
      .exportRow =
          [](const Row& r, const JoinedRecords& j) {
            // Position 0 is the worker record, the only entry in joins; an entry put before it
            // would shift this index and the surname column's.
            return declarationLinesRow(lineOf(r.record.data()), *reinterpret_cast<const Trabajadores*>(j.at(0).data()));
          },
  };
  return d;
}

// The two reads differ only in their source fields: BPS and RUT find the company, BPSSUB and
// RUTSUB the contracting one, each into its own record.
const FormDecl& fichaDeclaracionDecl() {
  static const FormDecl d{
      .name = "FichaDeclaracion",
      .procedure = "FichaDeclaracion",
      .title = "Ficha Declaración",
      .label = DEC,
      .tabs = {{"Declaracion de la Empresa", headerControls()}},
      .width = 520,
      .height = 300,
      .below = linesControls(),
      .reads = {{Label::Empresa, Empresa::CLAVEBPSRUT, DEC, {{"BPS", "BPS"}, {"RUT", "RUT"}}},
                {Label::AliasEmpresa, Empresa::CLAVEBPSRUT, DEC, {{"BPS", "BPSSUB"}, {"RUT", "RUTSUB"}}}},
  };
  return d;
}

FichaDeclaracion::FichaDeclaracion(Workspace& ws, Request request, QWidget* parent)
    : FormWindow(ws, fichaDeclaracionDecl(), request, parent) {}

// The totals are counted before the closing refresh, so that the refresh has the new figures to
// show.
void FichaDeclaracion::opened() {
  recount();
  if (request() == Request::Change) lockKey();
  if (request() == Request::View) {
    // Viewing offers no export of the lines either, whatever the list reads.
    if (ListWindow* lines = innerList(QStringLiteral("LINES"))) {
      if (QPushButton* b = lines->button(ButtonRole::Export)) {
        b->setEnabled(false);
        // The filter is installed after the button is disabled and catches any later enabling. The
        // button is its parent and deletes it.
        b->installEventFilter(new KeepDisabled(b));
      }
    }
  }
  refresh();
}

// Counts into a local first, so that a failed read leaves both m_totals and the header untouched.
// The busy state is ended before the status is tested, so the early return cannot leave it on.
bool FichaDeclaracion::recount() {
  Workspace& ws = workspace();
  ws.desk().setBusy(true);
  DeclarationTotals t;
  const Status s = declarationTotals(ws, ws.rec<Label::Declaracion>(), t);
  ws.desk().setBusy(false);
  if (!s.ok()) return false;
  m_totals = t;
  setHeaderTotals(ws.rec<Label::Declaracion>(), t);
  return true;
}

// The entries become read-only, while the check box and look-up buttons are disabled because they
// would change the key without typing. m_locked also stops linesOfKey from reloading the list.
void FichaDeclaracion::lockKey() {
  m_locked = true;
  for (const char* name : {"DEC:MES", "DEC:BPS", "DEC:BPSSUB"})
    if (auto* e = qobject_cast<QLineEdit*>(control(QString::fromLatin1(name)))) e->setReadOnly(true);
  for (const char* name : {"DEC:CONTRATISTA", "BUSCAREMPRESA", "BUSCARCONTRATA"})
    if (QWidget* w = control(QString::fromLatin1(name))) w->setEnabled(false);
}

void FichaDeclaracion::refresh() {
  FormWindow::refresh();
  const bool contract = workspace().rec<Label::Declaracion>().CONTRATISTA == 1;
  // Disabling the group disables what it contains. Enabling it again does not revive a child
  // disabled by itself, so the look-up button stays off after lockKey.
  if (QWidget* g = control(QStringLiteral("GROUPCONTRATA"))) g->setEnabled(contract);
}

// Tests only a new declaration, since in change mode the stored header would find itself. True
// means "do not go on": either the key is taken or the read failed.
bool FichaDeclaracion::duplicate() {
  if (request() != Request::Insert) return false;
  Workspace& ws = workspace();
  Declaracion& d = ws.rec<Label::Declaracion>();
  // Through the second view of the file, so the record edited stays.
  Declaracion& probe = ws.rec<Label::AliasDeclaracion>();
  // The second view's record is borrowed for the search and put back right after the fetch, before
  // any return, so other users of it see no change.
  const Declaracion kept = probe;
  probe = Declaracion{};
  probe.BPS = d.BPS;
  probe.BPSSUB = d.BPSSUB;
  probe.MES = d.MES;
  const Status s = ws.fetch(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES);
  probe = kept;
  // NotFound is the one status that clears the key; success means a declaration already has it and
  // falls through to the message below.
  if (s.code == err::NotFound) return false;
  if (!s.ok()) {
    // Not knowing is no "no duplicate": the save stops here.
    ws.message(QStringLiteral("ATENCION"), s.text);
    return true;
  }
  ws.message(QStringLiteral("ATENCION"),
             QStringLiteral("Ya existe Declaracion para esa empresa en ese mes|Utilice el boton cambiar"));
  // The month of 0 makes keyComplete refuse the form until a new one is typed. Under contract the
  // contracting company becomes "0", otherwise blank.
  d.MES = 0;
  d.BPS = "0";
  d.BPSSUB = d.CONTRATISTA == 1 ? "0" : "";
  refresh();
  return true;
}

// Only the first failing test is reported: with month 0 and a blank company the user sees "Debe
// Indicar el Mes" alone. The contracting company is required only when CONTRATISTA is 1.
bool FichaDeclaracion::keyComplete() {
  Workspace& ws = workspace();
  const Declaracion& d = ws.rec<Label::Declaracion>();
  const char* field = nullptr;
  QString text;
  if (d.MES == 0) {
    field = "DEC:MES";
    text = QStringLiteral("Debe Indicar el Mes");
  } else if (d.BPS.isEmpty()) {
    field = "DEC:BPS";
    text = QStringLiteral("Debe Indicar el BPS");
  } else if (d.CONTRATISTA == 1 && d.BPSSUB.isEmpty()) {
    field = "DEC:BPSSUB";
    text = QStringLiteral("Si es Por Contrato Debe Indicar el BPS");
  }
  if (!field) return true;
  ws.message(QStringLiteral("ATENCION"), text);
  if (QWidget* w = control(QString::fromLatin1(field))) w->setFocus();
  return false;
}

// Does nothing in change or view mode, or once the key is locked, because the list then already
// belongs to a fixed key.
void FichaDeclaracion::linesOfKey() {
  if (request() != Request::Insert || m_locked) return;
  ListWindow* lines = innerList(QStringLiteral("LINES"));
  if (!lines) return;
  const Declaracion& d = workspace().rec<Label::Declaracion>();
  const LabelDef& def = labelDef(Label::DeclaraTra);
  std::vector<char> first(def.size);
  // The whole record is cleared before the three key parts are set, so the country and document
  // carry no leftovers into the position the list is refilled from.
  clearRecord(def, first.data());
  DeclaraTra& l = *reinterpret_cast<DeclaraTra*>(first.data());
  l.BPS = d.BPS;
  l.BPSSUB = d.BPSSUB;
  l.MES = d.MES;
  lines->refillAt(first.data(), 0);
  recount();
}

// duplicate() stands to the left of &&, so it runs in both passes. A duplicate gives true while
// typing and false while saving; a free key gives true in both.
bool FichaDeclaracion::beforeLookUp(const ControlDecl& c, bool saving) {
  // A part of the key accepted, and the contracting company's button: the
  // duplicate check comes first, before any look-up, so that a look-up
  // cancelled does not skip it. Outside the save pass processing goes on
  // after it; in the save pass a duplicate stops the save, which would
  // otherwise store a header of month 0.
  if (c.reaction == KeyPart || controlName(c) == QLatin1String("BUSCARCONTRATA"))
    return !(duplicate() && saving);
  return true;
}

bool FichaDeclaracion::react(const ControlDecl& c, bool saving) {
  switch (c.reaction) {
    case KeyPart:
      // Skipped in the save pass, where validate does the recount and the list need not be
      // reloaded.
      if (!saving) linesOfKey();
      return true;
    case Contract:
      refresh();
      return true;
  }
  return true;
}

void FichaDeclaracion::pressed(const ControlDecl& c) {
  // After the company chosen through its button the key is tested (the
  // contracting company's button tested it before its list opened).
  if (c.reaction == CompanyChosen) {
    if (controlName(c) == QLatin1String("BUSCAREMPRESA")) duplicate();
    linesOfKey();
    refresh();
  }
}

// The key is tested first, as the recount takes its lines from that key.
bool FichaDeclaracion::validate() {
  if (!keyComplete()) return false;
  // The header is written with the totals of the lines its key has now.
  recount();
  return true;
}

// Relies on the last recount, which detailEnded repeats after each completed line form. With the
// limit of 9,999, a count of 9,998 still admits a line and 9,999 is refused.
bool FichaDeclaracion::mayInsertDetail(const ControlDecl&) {
  if (!keyComplete()) return false;
  if (m_totals.count >= kMaxDeclarationLines) {
    workspace().message(QStringLiteral("ATENCION"),
                        QStringLiteral("La declaración ya tiene %1 líneas|El archivo de la declaración no puede "
                                       "llevar más")
                            .arg(kMaxDeclarationLines));
    return false;
  }
  return true;
}

// A cancelled line form changes nothing, so the key of a new declaration can still be edited. Any
// completed one, whatever its request, locks the key.
void FichaDeclaracion::detailEnded(const ControlDecl&, Request, Response resp) {
  if (resp != Response::Completed) return;
  recount();
  // Lines are stored under the header's key: it stays as they have it.
  lockKey();
  refresh();
}

}  // namespace vt
