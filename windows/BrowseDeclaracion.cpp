/*
 * Declares the list of declarations and carries out the three actions of its buttons. An action
 * first goes through loadForAction, which fills the Declaracion and Empresa buffers of the list's
 * workspace; the printing, generating and copying code is then handed that workspace, not the
 * highlighted row. Because of this the load must come first, and an action stops when it returns
 * false. Actions that change what the list shows refill it at the end.
 */
#include "windows/BrowseDeclaracion.h"

#include <QTableView>

#include "core/Picture.h"
#include "data/GeneratedFiles.h"
#include "exchange/CopyDeclaration.h"
#include "exchange/DeclarationCodec.h"
#include "exchange/GenerateDeclaration.h"
#include "listform/Halt.h"
#include "report/ImprimeDeclaracion.h"
#include "listform/ListExport.h"
#include "listform/ListIcons.h"
#include "listform/ListWindow.h"
#include "windows/PidoMes.h"
#include "exchange/PrintPreparation.h"
#include "windows/FichaDeclaracion.h"
#include "data/Workspace.h"

namespace vt {
namespace {

// Rows reach the callbacks as raw record bytes. The cast holds only for records of the Declaracion
// file, the label this list is declared on.
const Declaracion& declarationOf(const char* record) { return *reinterpret_cast<const Declaracion*>(record); }

// Loads what the actions work on; false when the action must not run.
bool loadForAction(ListWindow& list) {
  Workspace& ws = list.workspace();
  const Row* row = list.model().row(list.current());
  if (!row) {
    // Nothing highlighted: no stale declaration may be acted on.
    ws.clear(Label::Declaracion);
    ws.clear(Label::Empresa);
    return true;
  }
  // The pointer belongs to the list's model. The copy keeps the record and rowid as they were
  // highlighted, so that refillAt can still use them after the load has failed.
  const Row highlighted = *row;
  if (Status s = list.loadHighlighted(); !s.ok()) {
    // A record that is gone is an expected case and passes without a message; other failures are
    // told. Both refill the list near the old position and stop the action.
    if (s.code != err::NotFound && s.code != err::NoRecord) ws.message(QStringLiteral("ATENCION"), s.text);
    list.refillAt(highlighted.record.data(), highlighted.rowid);
    return false;
  }
  exchange::loadDeclarationCompany(ws);
  return true;
}

// The date of the last file generated whole for the declaration, with "*"
// when the declaration changed after it ("?" when that could not be read).
QString generatedColumn(Workspace& ws, const char* record) {
  // The text tells five cases apart: empty when no file is on record, "?" when the register could
  // not be read, the date alone, the date with "*" for a later change, and the date with "?" when
  // the file is known but the comparison failed.
  const Declaracion& d = declarationOf(record);
  std::optional<Generados> last;
  if (Status s = lastGenerated(ws, d.BPS, d.BPSSUB, d.MES, last); !s) return QStringLiteral("?");
  if (!last) return QString();
  const QString date = Picture::of("@d6").formatDate(last->FECHA);
  bool changed = false;
  if (Status s = changedSince(ws, d, *last, changed); !s) return date + QStringLiteral(" ?");
  return changed ? date + QStringLiteral(" *") : date;
}

// The company's name comes from join 0, which is the first entry of .joins in browseDeclaracion.
// Putting another join before it means changing this index and the j.at(0) of the export row as
// well.
std::vector<ColumnDecl> columns() {
  return {
      {"Mes", 39, Qt::AlignRight, "MES", nullptr, Qt::AlignHCenter},
      {"BPS", 60, Qt::AlignLeft, "BPS", nullptr, {}, "Empresa"},
      {"RUT", 60, Qt::AlignLeft, "RUT", nullptr, {}, "Empresa"},
      {.header = "Nombre",
       .width = 160,
       .align = Qt::AlignLeft,
       .field = "NOMBRE",
       .headerAlign = Qt::AlignLeft,
       .group = "Empresa",
       .join = 0},
      // The contract mark: the icon alone, the number behind it not shown.
      {.header = "",
       .width = 15,
       .align = Qt::AlignRight,
       .field = nullptr,
       .picture = nullptr,
       .value = [](Workspace&, const char*) { return QString(); },
       .icon = [](const char* r) { return declarationOf(r).CONTRATISTA == 1 ? checkMarkIcon() : QIcon(); }},
      {"BPS", 60, Qt::AlignLeft, "BPSSUB", nullptr, {}, "Contrata"},
      {"RUT", 60, Qt::AlignLeft, "RUTSUB", nullptr, {}, "Contrata"},
      {.header = "Generado",
       .width = 52,
       .align = Qt::AlignLeft,
       .field = nullptr,
       .picture = nullptr,
       .headerAlign = Qt::AlignLeft,
       .value = generatedColumn,
       .keep = true},
  };
}

}  // namespace

// The declaration is built on the first call and kept for the life of the program, so callers may
// hold the reference.
const ListDecl& browseDeclaracion() {
  static const ListDecl d{
      .name = "BrowseDeclaracion",
      .procedure = "Declaracion",
      .title = "Declaraciones",
      .label = Label::Declaracion,
      .status = "Browsing the Declaracion file",
      .columns = columns(),
      .tabs = {{"Por BPS y  Mes", Declaracion::CLAVEBPSBPSSUBMES.index, "BPS"}},
      .buttons = {buttons::Insert, buttons::Change, buttons::Delete, buttons::Export, buttons::Close},
      .form = fichaDeclaracionDecl,
      .width = 542,
      .height = 200,
      .joins = {{Label::Empresa, Empresa::CLAVEBPSRUT.index,
                 [](const char* row, char* probe) {
                   // The probe is an Empresa record used as a search key. Both BPS and RUT are
                   // filled because the join goes through the key CLAVEBPSRUT.
                   Empresa& e = *reinterpret_cast<Empresa*>(probe);
                   e.BPS = declarationOf(row).BPS;
                   e.RUT = declarationOf(row).RUT;
                 }}},
      // Each with a letter of its own beside the update buttons' letters.
      .actions = {{"&Imprimir", "Imprimir", "", imprimirDeclaracion},
                  {"&Generar Archivo", "GenerarArchivo", "", generarArchivo},
                  {"Copiar &Declaración", "CopiarDeclaracion", "", copiarDeclaracion}},
      .exports = exportDeclaraciones,
      .exportRow =
          [](const Row& r, const JoinedRecords& j) {
            return declarationsRow(declarationOf(r.record.data()), *reinterpret_cast<const Empresa*>(j.at(0).data()));
          },
  };
  return d;
}


void imprimirDeclaracion(ListWindow& list) {
  if (!loadForAction(list)) return;
  Workspace& ws = list.workspace();
  // The report runs only after its work files were prepared; a failed preparation ends the action
  // here.
  if (!exchange::preparePrint(ws).ok()) return;
  const ImprimeResult r = ImprimeDeclaracion(ws).run();
  if (!r.halt.isEmpty()) haltProgram(r.halt);
}

void generarArchivo(ListWindow& list) {
  if (!loadForAction(list)) return;
  const exchange::GenerateResult r = exchange::generateDeclaration(list.workspace(), true);
  // The column "Generado" shows the new file.
  if (r.outcome == exchange::GenerateResult::Outcome::Generated ||
      r.outcome == exchange::GenerateResult::Outcome::GeneratedWithErrors)
    list.refill();
}

void copiarDeclaracion(ListWindow& list) {
  if (!loadForAction(list)) return;
  Workspace& ws = list.workspace();
  // Tested before the prompt, so that the user is not asked for a month when no declaration is
  // chosen.
  if (exchange::noDeclaration(ws)) return;
  pidoMes(ws);
  if (exchange::copyDeclaration(ws, G_MES) != exchange::CopyOutcome::Copied) return;
  // The buffer's declaration with its month replaced serves to find the new row: from a source of
  // 01/2024 and G_MES at 02/2024, the list looks for the same companies in 02/2024. The change is
  // made on a local copy, which leaves the workspace buffer as it is. The rowid of the new record
  // is not known here, hence 0.
  Declaracion copy = ws.rec<Label::Declaracion>();
  copy.MES = G_MES;
  list.refillAt(reinterpret_cast<const char*>(&copy), 0);
  // The keyboard goes on on the list, at the new declaration.
  list.view()->setFocus(Qt::OtherFocusReason);
}

}  // namespace vt
