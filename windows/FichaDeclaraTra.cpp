/*
 * Lays out the form of one worker's line in a declaration and keeps its computed figures in step
 * with what is typed. Controls carry a reaction number, and react() uses it to check the worker,
 * warn about the days or recompute the contribution. The computation works on the DeclaraTra
 * record in the workspace buffer and on m_shares, which holds the worker's and employer's parts
 * outside the record. refresh() then brings those parts to the screen, so compute() has to run
 * before it. checkBeforeSave() is where the contribution type is tested against the line.
 */
#include "windows/FichaDeclaraTra.h"

#include <QLineEdit>
#include <QRadioButton>

#include "windows/CodeLists.h"
#include "windows/MasterLists.h"
#include "core/Picture.h"
#include "data/LineFields.h"
#include "data/OpenRepair.h"
#include "data/Relations.h"

namespace vt {
namespace {

constexpr Label DT = Label::DeclaraTra;

// A period of the line ("En Disse", say): two dates.
ControlDecl period(const char* caption, const char* group, const char* from, const char* to) {
  // Both entries are bound to the line by the field names passed in, such as DESDEDISSE and
  // HASTADISSE; the group name identifies only the frame around them.
  return {.kind = ControlKind::Group,
          .prompt = caption,
          .name = group,
          .children = {{.kind = ControlKind::Entry, .prompt = "Desde:", .label = DT, .field = from},
                       {.kind = ControlKind::Entry, .prompt = "Hasta:", .label = DT, .field = to}}};
}

// An amount of the line: ten positions with two decimals.
ControlDecl amount(const char* prompt, const char* field, int reaction = 0) {
  // With the default reaction of 0, a change of the amount starts no computation. TOTALIMPONIBLE
  // and APORTACION are declared that way, while HABERES, OTROSHABERES and TOTALTICKETS pass
  // F::Compute because the contribution depends on them.
  return {.kind = ControlKind::Entry, .prompt = prompt, .label = DT, .field = field, .picture = "@n10.2",
          .reaction = reaction};
}

// A description read from another file, shown beside the code.
ControlDecl shown(const char* prompt, Label l, const char* field) {
  // The label is that of the other file, so the text comes from that file's record and not from
  // the line. The form's reads, declared in fichaDeclaraTraDecl, look those records up.
  return {.kind = ControlKind::Display, .prompt = prompt, .label = l, .field = field, .picture = "@s16",
          .sameRow = true};
}

// The worker's share or the employer's, which the form shows as computed.
ControlDecl share(const char* prompt, const char* name) {
  // The callback returns an empty text because a declaration has no access to m_shares, a member
  // of the form. FichaDeclaraTra::refresh() writes the figure later and finds the control by the
  // name given here, so the two must agree.
  return {.kind = ControlKind::Display, .prompt = prompt, .name = name, .picture = "@n10.2",
          .value = [](Workspace&) { return QString(); }};
}

using F = FichaDeclaraTra;

// Other methods find controls by name: "DTRA:" with the field for those of the line, such as
// DTRA:DOCUMENTO, and the given name for the shares, such as L:EMPRESA. Those searches skip their
// step when nothing is found, so a renamed field or share would lose its focus or figure without
// an error.
std::vector<ControlDecl> lineControls() {
  // A worker is identified by three fields together, PAIS, TIPO and DOCUMENTO. The look-up hangs
  // on PAIS but its pairs name all three, whereas the category and the cause of leaving are each
  // found by a single code.
  constexpr Label T = Label::Trabajadores;
  // Two option groups have nearly the same caption but different fields. TIPOAPORTACION, in the
  // second column, recomputes the contribution when it changes; TIPOAPORTA, in the fourth, has no
  // reaction and is only stored. The code that moves the focus or sets a caption works on the
  // first one.
  return {
      {.kind = ControlKind::Group,
       .prompt = "Datos Generales de la Declaración",
       .name = "GROUP1",
       .children =
           {
               {.kind = ControlKind::Display, .prompt = "Mes:", .label = DT, .field = "MES"},
               {.kind = ControlKind::Display, .prompt = "Nro de Empresa en BPS:", .label = DT, .field = "BPS",
                .sameRow = true},
               {.kind = ControlKind::Display, .prompt = "BPS de Contratista:", .label = DT, .field = "BPSSUB",
                .sameRow = true},
           }},
      {.kind = ControlKind::Group,
       .prompt = "Datos del Trabajador",
       .name = "GROUP2",
       .children =
           {
               {.kind = ControlKind::Entry,
                .prompt = "País del Documento:",
                .label = DT,
                .field = "PAIS",
                .lookup = LookupDecl{Label::Trabajadores,
                                     Trabajadores::CLAVEPAISTIPODOCUMENTO,
                                     {{"PAIS", "PAIS"}},
                                     {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}},
                                     browseTrabajadores,
                                     {"TIPO", "DOCUMENTO"}}},
               {.kind = ControlKind::Lookup, .prompt = "Buscar", .name = "BUSCARTRABAJADOR"},
               shown("Apellidos:", T, "APELLIDO1"),
               shown("", T, "APELLIDO2"),
               {.kind = ControlKind::Entry, .prompt = "Tipo de Documento:", .label = DT, .field = "TIPO"},
               {.kind = ControlKind::Entry, .prompt = "Documento:", .label = DT, .field = "DOCUMENTO",
                .sameRow = true, .reaction = F::Document},
               shown("Nombres:", T, "NOMBRE1"),
               shown("", T, "NOMBRE2"),
           }},
      // Below the worker, four columns in window order: what the line
      // declares, the amounts, the periods, the codes and the shares.
      {.kind = ControlKind::Column,
       .name = "COLUMN1",
       .children =
           {
               {.kind = ControlKind::Options,
                .prompt = "Declara",
                .label = DT,
                .field = "DECLARA",
                .items = lineOptionItems("DECLARA")},
               {.kind = ControlKind::Options,
                .prompt = "Concepto",
                .label = DT,
                .field = "CONCEPTO",
                .items = lineOptionItems("CONCEPTO"),
                .perColumn = 3,
                .reaction = F::Compute},
               {.kind = ControlKind::Options,
                .prompt = "Tipo Remuneracion",
                .label = DT,
                .field = "TIPOREMUNERACION",
                .items = lineOptionItems("TIPOREMUNERACION")},
           }},
      {.kind = ControlKind::Column,
       .name = "COLUMN2",
       .sameRow = true,
       .children =
           {
               {.kind = ControlKind::Group,
                .prompt = "Declaración",
                .name = "GROUP3",
                .children =
                    {
                        {.kind = ControlKind::Entry, .prompt = "Jornales:", .label = DT, .field = "JORNALES",
                         .reaction = F::Days},
                        amount("Haberes:", "HABERES", F::Compute),
                        amount("Otros Haberes:", "OTROSHABERES", F::Compute),
                        amount("Total Tickets:", "TOTALTICKETS", F::Compute),
                        {.kind = ControlKind::Line, .name = "LINE1"},
                        amount("Total Calculo Vantu:", "TOTALIMPONIBLE"),
                        amount("Aportacion:", "APORTACION"),
                    }},
               {.kind = ControlKind::Options,
                .prompt = "Tipo Aportacion",
                .label = DT,
                .field = "TIPOAPORTACION",
                .items = lineOptionItems("TIPOAPORTACION"),
                .reaction = F::Compute},
           }},
      {.kind = ControlKind::Column,
       .name = "COLUMN3",
       .sameRow = true,
       .children =
           {
               period("En Disse", "GROUP4", "DESDEDISSE", "HASTADISSE"),
               period("En BSE", "GROUP5", "DESDEBSE", "HASTABSE"),
               period("En Seguro de Paro", "GROUP6", "DESDESEGURO", "HASTASEGURO"),
               period("Suspendido", "GROUP7", "DESDESUSPENSION", "HASTASUSPENSION"),
           }},
      {.kind = ControlKind::Column,
       .name = "COLUMN4",
       .sameRow = true,
       .children =
           {
               {.kind = ControlKind::Group,
                .prompt = "Categoría",
                .name = "GROUP8",
                .children =
                    {
                        {.kind = ControlKind::Entry,
                         .prompt = "Cod Cat:",
                         .label = DT,
                         .field = "CODCAT",
                         .picture = "@n3",
                         .tip = "Codigo de Categoría",
                         .status = "Codigo de Categoría",
                         .lookup = LookupDecl{Label::Categorias, Categorias::CLAVECODCAT, {{"CODCAT", "CODCAT"}},
                                              {{"CODCAT", "CODCAT"}}, browseCategorias}},
                        {.kind = ControlKind::Lookup, .name = "BUSCARCATEGORIA"},
                        {.kind = ControlKind::Display, .label = Label::Categorias, .field = "CATEGORIA",
                         .picture = "@s18", .sameRow = true},
                    }},
               {.kind = ControlKind::Group,
                .prompt = "Detalle de Aportes :",
                .name = "GROUP9",
                .children = {share("Trabajador:", "L:TRABAJADOR"), share("Empresa:", "L:EMPRESA")}},
               {.kind = ControlKind::Group,
                .prompt = "Bajas",
                .name = "GROUP10",
                .children =
                    {
                        {.kind = ControlKind::Entry, .prompt = "Fecha Baja:", .label = DT, .field = "FECHABAJA"},
                        {.kind = ControlKind::Entry,
                         .prompt = "Causa:",
                         .label = DT,
                         .field = "CODBAJA",
                         .picture = "@n3",
                         .lookup = LookupDecl{Label::CausalBaja, CausalBaja::CLAVECODBAJA, {{"CODBAJA", "CODBAJA"}},
                                              {{"CODBAJA", "CODBAJA"}}, browseCausaBaja}},
                        {.kind = ControlKind::Lookup, .name = "BUSCARCAUSA"},
                        {.kind = ControlKind::Display, .label = Label::CausalBaja, .field = "MOTIVOBAJA",
                         .picture = "@s18", .sameRow = true},
                    }},
               {.kind = ControlKind::Options,
                .prompt = "Tipo Aportacion:",
                .label = DT,
                .field = "TIPOAPORTA",
                .items = lineOptionItems("TIPOAPORTA"),
                .perColumn = 1},
           }},
  };
}

// Formats a share for the screen with the same picture as the entries. This overload takes a
// number, while the one above builds a control from texts; the trimming removes the padding that
// the picture adds on the left.
QString amount(double v) { return Picture::of("@n10.2").format(v).trimmed(); }

}  // namespace

const FormDecl& fichaDeclaraTraDecl() {
  // The three reads fetch the records behind the descriptions on the form: the cause by CODBAJA,
  // the category by CODCAT and the worker by the three fields of its key, each with the values
  // held in the line.
  static const FormDecl d{
      .name = "FichaDeclaraTra",
      .procedure = "FichaDeclaraTra",
      .title = "Declaracion del Trabajador",
      .label = DT,
      .tabs = {{"Datos del Trabajador", lineControls()}},
      .width = 420,
      .height = 300,
      .reads = {{Label::CausalBaja, CausalBaja::CLAVECODBAJA, DT, {{"CODBAJA", "CODBAJA"}}},
                {Label::Categorias, Categorias::CLAVECODCAT, DT, {{"CODCAT", "CODCAT"}}},
                {Label::Trabajadores,
                 Trabajadores::CLAVEPAISTIPODOCUMENTO,
                 DT,
                 {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}}}},
  };
  return d;
}

FichaDeclaraTra::FichaDeclaraTra(Workspace& ws, Request request, QWidget* parent)
    : FormWindow(ws, fichaDeclaraTraDecl(), request, parent) {
  // Defaults are set for a new line only. For a change or a view the buffer stands for a stored
  // line, whose values they would replace.
  if (request == Request::Insert) setNewLineDefaults(ws.rec<Label::DeclaraTra>());
}

void FichaDeclaraTra::compute() {
  // Takes the line from the workspace buffer and leaves the two shares in m_shares. No control is
  // touched here, so a new result is not visible until refresh() runs.
  computeContribution(workspace().rec<Label::DeclaraTra>(), m_shares);
}

void FichaDeclaraTra::opened() {
  // What the user sees is recomputed from the stored values (in view mode
  // too; a view writes nothing).
  compute();
  // This comes after compute() because it shows m_shares, which would otherwise still hold the
  // values from before the computation.
  refresh();
}

bool FichaDeclaraTra::checkBeforeSave() {
  // A stored line that breaks the contribution rules can still be looked at and closed, since
  // viewing skips the test.
  if (request() == Request::View) return true;
  const QString problem = contributionTypeProblem(workspace().rec<Label::DeclaraTra>());
  if (problem.isEmpty()) return true;
  workspace().message(QStringLiteral("ATENCION"), problem);
  // The contribution type is what the user changes to meet every rule: the
  // focus goes to its chosen button, not back to where the user pressed
  // Aceptar, a dozen controls away.
  const QString group = QStringLiteral("DTRA:TIPOAPORTACION:");
  // Buttons are named by field and value, as in DTRA:TIPOAPORTACION:1, so the prefix with its
  // final colon matches the whole group and leaves out TIPOAPORTA. If no button is chosen, or the
  // chosen one is disabled, the focus stays where it is; the save is refused all the same.
  for (QRadioButton* b : findChildren<QRadioButton*>())
    if (b->objectName().startsWith(group) && b->isChecked() && b->isEnabled()) b->setFocus(Qt::OtherFocusReason);
  return false;
}

// A false result refuses the control's value, and true lets the form go on. The flag `saving`
// tells the save pass from the user merely leaving an entry, and only the document check makes a
// difference between them.
bool FichaDeclaraTra::react(const ControlDecl& c, bool saving) {
  Workspace& ws = workspace();
  DeclaraTra& l = ws.rec<Label::DeclaraTra>();
  switch (c.reaction) {
    case Document:
      // An empty document is caught before validateDocumento in the save pass, so the user is
      // asked for the worker instead of getting the validation's answer. When merely leaving the
      // entry, an empty document goes on to validateDocumento like any other.
      if (saving && l.DOCUMENTO.isEmpty()) {
        ws.message(QStringLiteral("ATENCION"), QStringLiteral("Debe Indicar el Trabajador"));
        if (QWidget* w = control(QStringLiteral("DTRA:DOCUMENTO"))) w->setFocus();
        return false;
      }
      // Leaving the entry asks quietly: a document of no worker only puts
      // the focus back (a read that fails is still told, as what it is);
      // the save pass tells the user why the line is refused.
      if (const Status v = validateDocumento(ws, saving); !v.ok()) {
        if (!saving && v.code != err::NotValid) warnRecordRetrieval(ws, Label::Trabajadores, v);
        if (QWidget* w = control(QStringLiteral("DTRA:DOCUMENTO"))) w->setFocus();
        return false;
      }
      return true;
    case Days:
      // This is a warning and not a limit: 31 passes in silence, 32 brings the message, and the
      // value is kept in both cases.
      if (l.JORNALES > 31)
        ws.message(QStringLiteral("Aviso para Verificación"),
                   QStringLiteral("Esto es solamente una advertencia para control|Ud. declaró más de 31 Jornales"));
      return true;
    // Reached from the concept, the contribution type and the amounts that feed the computation.
    // It runs in the save pass too, so the figures follow the latest input.
    case Compute:
      compute();
      return true;
  }
  // Controls whose reaction is none of the three, among them those left at 0, are accepted as they
  // are.
  return true;
}

void FichaDeclaraTra::refresh() {
  // The base class goes first because the steps below adjust what it has put on the screen. The
  // shares in particular have an empty text of their own in the declaration, and their figures are
  // written over it.
  FormWindow::refresh();
  const DeclaraTra& l = workspace().rec<Label::DeclaraTra>();
  // The caption of the first contribution type depends on the line's month and concept, so it is
  // set again at each refresh; a fixed text would be out of date after a change of CONCEPTO.
  if (auto* r = findChild<QRadioButton*>(QStringLiteral("DTRA:TIPOAPORTACION:1")))
    r->setText(typeOneCaption(l.MES, l.CONCEPTO));
  // The cast gives null when the control is missing or is not a line edit, and the figure is then
  // skipped.
  if (auto* e = qobject_cast<QLineEdit*>(control(QStringLiteral("L:TRABAJADOR")))) e->setText(amount(m_shares.L_TRABAJADOR));
  if (auto* e = qobject_cast<QLineEdit*>(control(QStringLiteral("L:EMPRESA")))) e->setText(amount(m_shares.L_EMPRESA));
  // Meal tickets count from January 2014 only.
  if (auto* e = qobject_cast<QLineEdit*>(control(QStringLiteral("DTRA:TOTALTICKETS"))))
    e->setReadOnly(request() == Request::View || !ticketsAllowed(l.MES));
}

}  // namespace vt
