#include "windows/FichaDeclaraTra.h"

#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "windows/CodeLists.h"
#include "windows/MasterLists.h"
#include "core/Picture.h"
#include "data/LineFields.h"
#include "data/Relations.h"

namespace vt {
namespace {

constexpr Label DT = Label::DeclaraTra;

ControlDecl period(const char* caption, const char* group, const char* from, const char* to, const char* fromName,
                   const char* toName) {
  return {.kind = ControlKind::Group,
          .prompt = caption,
          .name = group,
          .children = {{.kind = ControlKind::Entry, .prompt = "Desde:", .name = fromName, .label = DT, .field = from,
                        .picture = "@d6"},
                       {.kind = ControlKind::Entry, .prompt = "Hasta:", .name = toName, .label = DT, .field = to,
                        .picture = "@d6"}}};
}

std::vector<ControlDecl> lineControls() {
  return {
      {.kind = ControlKind::Group,
       .prompt = "Datos Generales de la Declaración",
       .name = "GROUP1",
       .children =
           {
               {.kind = ControlKind::Display, .prompt = "Mes:", .name = "DTRA:MES", .label = DT, .field = "MES",
                .picture = "@d14"},
               {.kind = ControlKind::Display, .prompt = "Nro de Empresa en BPS:", .name = "DTRA:BPS", .label = DT,
                .field = "BPS", .picture = "@s14", .sameRow = true},
               {.kind = ControlKind::Display, .prompt = "BPS de Contratista:", .name = "DTRA:BPSSUB", .label = DT,
                .field = "BPSSUB", .picture = "@s14", .sameRow = true},
           }},
      {.kind = ControlKind::Group,
       .prompt = "Datos del Trabajador",
       .name = "GROUP2",
       .children =
           {
               {.kind = ControlKind::Entry,
                .prompt = "País del Documento:",
                .name = "DTRA:PAIS",
                .label = DT,
                .field = "PAIS",
                .picture = "@n6",
                .lookup = LookupDecl{Label::Trabajadores,
                                     Trabajadores::CLAVEPAISTIPODOCUMENTO,
                                     {{"PAIS", "PAIS"}},
                                     {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}},
                                     browseTrabajadores,
                                     {"TIPO", "DOCUMENTO"}}},
               {.kind = ControlKind::Lookup, .prompt = "Buscar", .name = "BUSCARTRABAJADOR"},
               {.kind = ControlKind::Display, .prompt = "Apellidos:", .name = "TRA:APELLIDO1",
                .label = Label::Trabajadores, .field = "APELLIDO1", .picture = "@s16", .sameRow = true},
               {.kind = ControlKind::Display, .prompt = "", .name = "TRA:APELLIDO2", .label = Label::Trabajadores,
                .field = "APELLIDO2", .picture = "@s16", .sameRow = true},
               {.kind = ControlKind::Entry, .prompt = "Tipo de Documento:", .name = "DTRA:TIPO", .label = DT,
                .field = "TIPO", .picture = "@s2"},
               {.kind = ControlKind::Entry, .prompt = "Documento:", .name = "DTRA:DOCUMENTO", .label = DT,
                .field = "DOCUMENTO", .picture = "@s16", .sameRow = true},
               {.kind = ControlKind::Display, .prompt = "Nombres:", .name = "TRA:NOMBRE1",
                .label = Label::Trabajadores, .field = "NOMBRE1", .picture = "@s16", .sameRow = true},
               {.kind = ControlKind::Display, .prompt = "", .name = "TRA:NOMBRE2", .label = Label::Trabajadores,
                .field = "NOMBRE2", .picture = "@s16", .sameRow = true},
           }},
      // Below the worker, four columns in window order: what the line
      // declares, the amounts, the periods, the codes and the shares.
      {.kind = ControlKind::Column,
       .prompt = "",
       .name = "COLUMN1",
       .children =
           {
               {.kind = ControlKind::Options,
                .prompt = "Declara",
                .name = "DTRA:DECLARA",
                .label = DT,
                .field = "DECLARA",
                .items = lineOptionItems("DECLARA")},
               {.kind = ControlKind::Options,
                .prompt = "Concepto",
                .name = "DTRA:CONCEPTO",
                .label = DT,
                .field = "CONCEPTO",
                .items = lineOptionItems("CONCEPTO"),
                .perColumn = 3},
               {.kind = ControlKind::Options,
                .prompt = "Tipo Remuneracion",
                .name = "DTRA:TIPOREMUNERACION",
                .label = DT,
                .field = "TIPOREMUNERACION",
                .items = lineOptionItems("TIPOREMUNERACION")},
           }},
      {.kind = ControlKind::Column,
       .prompt = "",
       .name = "COLUMN2",
       .sameRow = true,
       .children =
           {
               {.kind = ControlKind::Group,
                .prompt = "Declaración",
                .name = "GROUP3",
                .children =
                    {
                        {.kind = ControlKind::Entry, .prompt = "Jornales:", .name = "DTRA:JORNALES", .label = DT,
                         .field = "JORNALES", .picture = "@n-14"},
                        {.kind = ControlKind::Entry, .prompt = "Haberes:", .name = "DTRA:HABERES", .label = DT,
                         .field = "HABERES", .picture = "@n10.2"},
                        {.kind = ControlKind::Entry, .prompt = "Otros Haberes:", .name = "DTRA:OTROSHABERES",
                         .label = DT, .field = "OTROSHABERES", .picture = "@n10.2"},
                        {.kind = ControlKind::Entry, .prompt = "Total Tickets:", .name = "DTRA:TOTALTICKETS",
                         .label = DT, .field = "TOTALTICKETS", .picture = "@n10.2"},
                        {.kind = ControlKind::Line, .prompt = "", .name = "LINE1"},
                        {.kind = ControlKind::Entry, .prompt = "Total Calculo Vantu:", .name = "DTRA:TOTALIMPONIBLE",
                         .label = DT, .field = "TOTALIMPONIBLE", .picture = "@n10.2"},
                        {.kind = ControlKind::Entry, .prompt = "Aportacion:", .name = "DTRA:APORTACION", .label = DT,
                         .field = "APORTACION", .picture = "@n10.2"},
                    }},
               {.kind = ControlKind::Options,
                .prompt = "Tipo Aportacion",
                .name = "DTRA:TIPOAPORTACION",
                .label = DT,
                .field = "TIPOAPORTACION",
                .items = lineOptionItems("TIPOAPORTACION")},
           }},
      {.kind = ControlKind::Column,
       .prompt = "",
       .name = "COLUMN3",
       .sameRow = true,
       .children =
           {
               period("En Disse", "GROUP4", "DESDEDISSE", "HASTADISSE", "DTRA:DESDEDISSE", "DTRA:HASTADISSE"),
               period("En BSE", "GROUP5", "DESDEBSE", "HASTABSE", "DTRA:DESDEBSE", "DTRA:HASTABSE"),
               period("En Seguro de Paro", "GROUP6", "DESDESEGURO", "HASTASEGURO", "DTRA:DESDESEGURO",
                      "DTRA:HASTASEGURO"),
               period("Suspendido", "GROUP7", "DESDESUSPENSION", "HASTASUSPENSION", "DTRA:DESDESUSPENSION",
                      "DTRA:HASTASUSPENSION"),
           }},
      {.kind = ControlKind::Column,
       .prompt = "",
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
                         .name = "DTRA:CODCAT",
                         .label = DT,
                         .field = "CODCAT",
                         .picture = "@n3",
                         .tip = "Codigo de Categoría",
                         .status = "Codigo de Categoría",
                         .lookup = LookupDecl{Label::Categorias, Categorias::CLAVECODCAT, {{"CODCAT", "CODCAT"}},
                                              {{"CODCAT", "CODCAT"}}, browseCategorias}},
                        {.kind = ControlKind::Lookup, .prompt = "", .name = "BUSCARCATEGORIA"},
                        {.kind = ControlKind::Display, .prompt = "", .name = "CAT:CATEGORIA",
                         .label = Label::Categorias, .field = "CATEGORIA", .picture = "@s18", .sameRow = true},
                    }},
               {.kind = ControlKind::Group,
                .prompt = "Detalle de Aportes :",
                .name = "GROUP9",
                .children =
                    {
                        {.kind = ControlKind::Display, .prompt = "Trabajador:", .name = "L:TRABAJADOR",
                         .picture = "@n10.2", .value = [](Workspace&) { return QString(); }},
                        {.kind = ControlKind::Display, .prompt = "Empresa:", .name = "L:EMPRESA", .picture = "@n10.2",
                         .value = [](Workspace&) { return QString(); }},
                    }},
               {.kind = ControlKind::Group,
                .prompt = "Bajas",
                .name = "GROUP10",
                .children =
                    {
                        {.kind = ControlKind::Entry, .prompt = "Fecha Baja:", .name = "DTRA:FECHABAJA", .label = DT,
                         .field = "FECHABAJA", .picture = "@d6"},
                        {.kind = ControlKind::Entry,
                         .prompt = "Causa:",
                         .name = "DTRA:CODBAJA",
                         .label = DT,
                         .field = "CODBAJA",
                         .picture = "@n3",
                         .lookup = LookupDecl{Label::CausalBaja, CausalBaja::CLAVECODBAJA, {{"CODBAJA", "CODBAJA"}},
                                              {{"CODBAJA", "CODBAJA"}}, browseCausaBaja}},
                        {.kind = ControlKind::Lookup, .prompt = "", .name = "BUSCARCAUSA"},
                        {.kind = ControlKind::Display, .prompt = "", .name = "BAJ:MOTIVOBAJA",
                         .label = Label::CausalBaja, .field = "MOTIVOBAJA", .picture = "@s18", .sameRow = true},
                    }},
               {.kind = ControlKind::Options,
                .prompt = "Tipo Aportacion:",
                .name = "DTRA:TIPOAPORTA",
                .label = DT,
                .field = "TIPOAPORTA",
                .items = lineOptionItems("TIPOAPORTA"),
                .perColumn = 1},
           }},
  };
}

bool is(const ControlDecl& c, const char* name) { return std::strcmp(c.name, name) == 0; }

QString amount(double v) { return Picture::of("@n10.2").format(v).trimmed(); }

}  // namespace

const FormDecl& fichaDeclaraTraDecl() {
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
  if (request == Request::Insert) setNewLineDefaults(ws.rec<Label::DeclaraTra>());
}

void FichaDeclaraTra::compute() {
  computeContribution(workspace().rec<Label::DeclaraTra>(), m_shares);
}

void FichaDeclaraTra::opened() {
  // What the user sees is recomputed from the stored values (in view mode
  // too; a view writes nothing).
  compute();
  refresh();
}

bool FichaDeclaraTra::checkBeforeSave() {
  if (request() == Request::View) return true;
  const QString problem = contributionTypeProblem(workspace().rec<Label::DeclaraTra>());
  if (problem.isEmpty()) return true;
  workspace().message(QStringLiteral("ATENCION"), problem);
  return false;
}

bool FichaDeclaraTra::react(const ControlDecl& c, bool saving) {
  Workspace& ws = workspace();
  DeclaraTra& l = ws.rec<Label::DeclaraTra>();
  if (is(c, "DTRA:DOCUMENTO")) {
    if (saving && l.DOCUMENTO.isEmpty()) {
      ws.message(QStringLiteral("ATENCION"), QStringLiteral("Debe Indicar el Trabajador"));
      if (QWidget* w = control(QStringLiteral("DTRA:DOCUMENTO"))) w->setFocus();
      return false;
    }
    if (!validateDocumento(ws, true).ok()) {
      if (QWidget* w = control(QStringLiteral("DTRA:DOCUMENTO"))) w->setFocus();
      return false;
    }
    return true;
  }
  if (is(c, "DTRA:JORNALES")) {
    if (l.JORNALES > 31)
      ws.message(QStringLiteral("Aviso para Verificación"),
                 QStringLiteral("Esto es solamente una advertencia para control|Ud. declaró más de 31 Jornales"));
    return true;
  }
  if (is(c, "DTRA:CONCEPTO") || is(c, "DTRA:HABERES") || is(c, "DTRA:OTROSHABERES") || is(c, "DTRA:TOTALTICKETS") ||
      is(c, "DTRA:TIPOAPORTACION")) {
    compute();
    return true;
  }
  return true;
}

void FichaDeclaraTra::refresh() {
  FormWindow::refresh();
  const DeclaraTra& l = workspace().rec<Label::DeclaraTra>();
  if (auto* r = findChild<QRadioButton*>(QStringLiteral("DTRA:TIPOAPORTACION:1")))
    r->setText(typeOneCaption(l.MES, l.CONCEPTO));
  if (auto* e = qobject_cast<QLineEdit*>(control(QStringLiteral("L:TRABAJADOR")))) e->setText(amount(m_shares.L_TRABAJADOR));
  if (auto* e = qobject_cast<QLineEdit*>(control(QStringLiteral("L:EMPRESA")))) e->setText(amount(m_shares.L_EMPRESA));
  // Meal tickets count from January 2014 only.
  if (auto* e = qobject_cast<QLineEdit*>(control(QStringLiteral("DTRA:TOTALTICKETS"))))
    e->setReadOnly(request() == Request::View || !ticketsAllowed(l.MES));
}

}  // namespace vt
