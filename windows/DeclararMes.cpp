/*
 * Runs the monthly declaration over a folder of payroll files and shows the outcome as a table.
 * The constructor lays out the window and ties both "Revisar" and "Generar" to run(), which checks
 * the month and the folder, calls exchange::runMonth() and turns its result into table rows and a
 * summary line. Beside the table, m_messages keeps the messages of each row under the same index,
 * and the table's onOpen looks them up there. exportTable() works on the rows the last run left,
 * and openFolder() opens the data folder.
 */
#include "windows/DeclararMes.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Picture.h"
#include "data/Workspace.h"
#include "desk/DialogUnits.h"
#include "exchange/MonthRun.h"
#include "export/ExportList.h"
#include "listform/FocusMark.h"
#include "windows/OutcomeTable.h"

namespace vt {
namespace {

// One picture both reads the month field and writes the month, so the text in the question and the
// summary has the form the user types.
const Picture& monthPicture() {
  static const Picture p = Picture::of("@d14");
  return p;
}

// The table's columns, as the export writes them too.
const ExportListDef& declararMesTable() {
  // The order of these nine columns is a contract: run() fills its rows by position, and the
  // constructor gives the table nine widths in the same order.
  static const ExportListDef d{"DeclararMes", 1, "1,2,3,4,5,6,7,8,9,",
                               {{"BPS", "@s14", FieldKind::Text},
                                {"Contrata", "@s14", FieldKind::Text},
                                {"Empresa", "@s40", FieldKind::Text},
                                {"Planilla", "@s40", FieldKind::Text},
                                {"Líneas", "@n6", FieldKind::Count},
                                {"Imponible", "@n-15.2", FieldKind::Amount},
                                {"Aporte", "@n-15.2", FieldKind::Amount},
                                {"Resultado", "@s20", FieldKind::Text},
                                {"Detalle", "@s120", FieldKind::Text}}};
  return d;
}

}  // namespace

DeclararMes::DeclararMes(std::unique_ptr<Workspace> ws, QWidget* parent) : Window(parent), m_ws(std::move(ws)) {
  setObjectName(QStringLiteral("DeclararMes"));
  setWindowTitle(QStringLiteral("Declarar Mes"));
  m_ws->setProcedure(QStringLiteral("DeclararMes"));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(14), du.py(8), du.px(8), du.py(8));
  outer->setSpacing(du.py(6));

  auto* text = new QLabel(QStringLiteral("Este proceso guarda las líneas de cada planilla de la carpeta (BPS.csv, o "
                                         "BPS-BPSCONTRATISTA.csv bajo contrato) en la declaración del mes de su empresa, "
                                         "que crea si falta, y genera el archivo de cada declaración."),
                          this);
  text->setWordWrap(true);
  outer->addWidget(text);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(du.px(4));
  auto* mesLabel = new QLabel(QStringLiteral("&Mes:"), this);
  m_mes = new QLineEdit(this);
  m_mes->setObjectName(QStringLiteral("L:MES"));
  // Seven characters are just enough for "mm/aaaa".
  m_mes->setMaxLength(7);
  m_mes->setPlaceholderText(QStringLiteral("mm/aaaa"));
  m_mes->setFixedWidth(du.px(40));
  // The month an office declares: the one before today's.
  const QDate before = QDate::currentDate().addMonths(-1);
  // In January 2025 this proposes December 2024. On 31 March addMonths() falls back to the last
  // day of February, so the month is still the one before. If makeMonth() gives nothing, the field
  // stays empty.
  if (const auto m = makeMonth(before.month(), before.year())) m_mes->setText(monthPicture().formatDate(*m));
  mesLabel->setBuddy(m_mes);
  auto* carpetaLabel = new QLabel(QStringLiteral("Carpeta de &Planillas:"), this);
  m_carpeta = new QLineEdit(this);
  m_carpeta->setObjectName(QStringLiteral("L:CARPETA"));
  carpetaLabel->setBuddy(m_carpeta);
  auto* lookup = new QPushButton(this);
  lookup->setObjectName(QStringLiteral("LookupCarpeta"));
  lookup->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  lookup->setAutoDefault(false);
  lookup->setToolTip(QStringLiteral("Seleccione la Carpeta de Planillas"));
  grid->addWidget(mesLabel, 0, 0);
  grid->addWidget(m_mes, 0, 1, Qt::AlignLeft);
  grid->addWidget(carpetaLabel, 1, 0);
  grid->addWidget(m_carpeta, 1, 1);
  grid->addWidget(lookup, 1, 2);
  // Room for the focus mark left of each control.
  grid->setColumnMinimumWidth(0, du.px(70));
  grid->setColumnStretch(1, 1);
  outer->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  // Adds each button to the row as it is made, so the order of the calls is the order on screen.
  // The stretch added between "Generar" and "Exportar" pushes the later buttons to the right.
  auto button = [&](const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  m_revisar = button(QStringLiteral("&Revisar"), QStringLiteral("Revisar"));
  m_revisar->setToolTip(QStringLiteral("Revisa cada planilla sin guardar ni generar nada"));
  m_generar = button(QStringLiteral("&Generar"), QStringLiteral("Generar"));
  m_generar->setToolTip(QStringLiteral("Guarda las líneas de cada planilla y genera el archivo de su declaración"));
  buttons->addStretch(1);
  m_exportar = button(QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
  // There is nothing to export until run() has filled the table, and it enables the button then.
  m_exportar->setEnabled(false);
  auto* abrir = button(QStringLiteral("&Abrir Carpeta"), QStringLiteral("AbrirCarpeta"));
  abrir->setToolTip(QStringLiteral("Abre la carpeta de los archivos generados"));
  auto* salir = button(QStringLiteral("&Salir"), QStringLiteral("Salir"));
  outer->addLayout(buttons);

  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("Resumen"));
  outer->addWidget(m_summary);
  m_table = new OutcomeTable(declararMesTable(), {50, 50, 100, 60, 26, 56, 48, 70, 200}, this);
  m_table->onOpen = [this](int r) {
    // Rows without messages, such as the total, the companies without a file and the ignored
    // files, hold an empty list, so opening them does nothing. The bounds test also covers a table
    // that has not been filled yet.
    if (r >= 0 && size_t(r) < m_messages.size() && !m_messages[size_t(r)].isEmpty())
      m_ws->message(windowTitle(), m_messages[size_t(r)].join(u'|'), Icon::Information);
  };
  outer->addWidget(m_table, 1);

  connect(lookup, &QPushButton::clicked, this, &DeclararMes::chooseFolder);
  connect(m_revisar, &QPushButton::clicked, this, [this] { run(true); });
  connect(m_generar, &QPushButton::clicked, this, [this] { run(false); });
  connect(m_exportar, &QPushButton::clicked, this, &DeclararMes::exportTable);
  connect(abrir, &QPushButton::clicked, this, &DeclararMes::openFolder);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  new FocusMark(this);
  setDesignedSize(du.size(560, 300).expandedTo(sizeHint()));
}

DeclararMes::~DeclararMes() = default;

void DeclararMes::chooseFolder() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione la Carpeta de Planillas");
  r.folder = true;
  r.initialPath = m_carpeta->text().trimmed();
  if (const auto chosen = m_ws->desk().chooseFile(r)) m_carpeta->setText(*chosen);
}

void DeclararMes::run(bool check) {
  // Keeps a second run from starting while runMonth() is still at work behind its progress window.
  if (m_running) return;
  const QString atencion = QStringLiteral("ATENCION");
  const std::optional<int32_t> month = monthPicture().parseDate(m_mes->text().trimmed());
  // Text that does not parse and a value of zero or less are both refused. The field is then
  // selected whole, so that typing replaces it.
  if (!month || *month <= 0) {
    m_ws->message(atencion, QStringLiteral("El Mes no es un mes válido|Ingréselo como mm/aaaa"));
    m_mes->setFocus();
    m_mes->selectAll();
    return;
  }
  const QString folder = m_carpeta->text().trimmed();
  // A relative folder is taken from the data folder, not from the process's working directory:
  // "planillas" with the data in /datos means /datos/planillas. An absolute path is used as typed.
  // The request below resolves the folder in the same way, so the folder tested is the folder
  // read.
  if (folder.isEmpty() || !QDir(QDir(m_ws->folder()).absoluteFilePath(folder)).exists()) {
    m_ws->message(atencion, folder.isEmpty() ? QStringLiteral("Debe Indicar la Carpeta de Planillas")
                                             : QStringLiteral("No existe la carpeta de planillas %1").arg(folder));
    m_carpeta->setFocus();
    return;
  }
  const QString mes = monthPicture().formatDate(*month);
  // A check skips the question because `check` is tested first. For a real run "No" is the default
  // answer, so a stray Enter does not replace stored lines.
  if (!check && m_ws->message(windowTitle(),
                              QStringLiteral("Se guardarán las líneas de cada planilla de la carpeta en su declaración de "
                                             "%1 (las líneas que ya tenga se reemplazan) y se generarán sus archivos."
                                             "|Desea Continuar ?")
                                  .arg(mes),
                              Icon::Question, Yes | No, No) != Yes)
    return;
  // Set after the last early return, so an invalid month or a refused question leaves no button
  // disabled.
  m_running = true;
  m_revisar->setEnabled(false);
  m_generar->setEnabled(false);
  exchange::MonthRequest request;
  request.month = *month;
  request.folder = QDir(m_ws->folder()).absoluteFilePath(folder);
  request.check = check;
  exchange::MonthResult r;
  {
    // The inner block ends the progress window's life before any message or table is shown; the
    // result is declared outside because it must outlast it.
    auto progress = m_ws->desk().progress(windowTitle(), true);
    r = exchange::runMonth(*m_ws, request, progress.get());
  }
  m_revisar->setEnabled(true);
  m_generar->setEnabled(true);
  m_running = false;
  // A problem with the run as a whole leaves the table, messages and summary of the previous run
  // as they were.
  if (!r.problem.isEmpty()) {
    m_ws->message(atencion, r.problem);
    return;
  }
  // From here each row pushed needs one entry pushed to m_messages, or a row would open the
  // messages of another. With three files, indexes 0 to 2 are the files and index 3 is the total,
  // with an empty entry.
  std::vector<ExportRow> rows;
  m_messages.clear();
  for (const exchange::MonthRow& row : r.rows) {
    rows.push_back({row.bps, row.bpssub, row.name, row.file, double(row.lines), row.taxable, row.contribution,
                    exchange::monthOutcomeText(row.outcome), row.detail});
    m_messages.push_back(row.messages);
  }
  rows.push_back({QStringLiteral("Total"), QString(), QString(), QString(), double(r.lines()), r.taxable(),
                  r.contribution(), QString(), QString()});
  m_messages.emplace_back();
  // Counts and amounts are given as empty strings, not zeros, so these rows show blanks and are
  // not read as declarations of nothing.
  for (const exchange::MonthNote& n : r.withoutFile) {
    rows.push_back({n.bps, n.bpssub, n.name, QString(), QString(), QString(), QString(), QStringLiteral("sin planilla"),
                    QStringLiteral("tuvo declaración el mes anterior")});
    m_messages.emplace_back();
  }
  for (const exchange::MonthNote& n : r.ignored) {
    rows.push_back({QString(), QString(), QString(), n.file, QString(), QString(), QString(), QStringLiteral("ignorado"),
                    n.detail});
    m_messages.emplace_back();
  }
  // The rows are moved into the table and must not be used after this line.
  m_table->setRows(std::move(rows));
  m_exportar->setEnabled(true);
  using Outcome = exchange::MonthRow::Outcome;
  QString summary;
  // A check puts "not stored" and "not generated" into one figure. With 9 files checked, 2 checked
  // with errors, 1 not stored and none not generated, it reads 12 planillas, 9 correctas, 2 con
  // errores, 1 no se guardarían.
  if (check) {
    summary = QStringLiteral("Revisión de %1: %2 planillas, %3 correctas, %4 con errores, %5 no se guardarían")
                  .arg(mes)
                  .arg(r.rows.size())
                  .arg(r.count(Outcome::Checked))
                  .arg(r.count(Outcome::CheckedWithErrors))
                  .arg(r.count(Outcome::NotStored) + r.count(Outcome::NotGenerated));
  } else {
    summary = QStringLiteral("Mes %1: %2 declaraciones, %3 generadas, %4 con errores, %5 no guardadas, %6 no generadas")
                  .arg(mes)
                  .arg(r.rows.size())
                  .arg(r.count(Outcome::Generated))
                  .arg(r.count(Outcome::GeneratedWithErrors))
                  .arg(r.count(Outcome::NotStored))
                  .arg(r.count(Outcome::NotGenerated));
  }
  // A cancelled run still shows the rows it returned; this suffix tells the user that the table is
  // not the whole folder.
  if (r.cancelled) summary += QStringLiteral(" (cancelado: quedaron planillas sin hacer)");
  if (!r.withoutFile.empty()) summary += QStringLiteral("; %1 sin planilla").arg(r.withoutFile.size());
  if (!r.ignored.empty()) summary += QStringLiteral("; %1 archivos ignorados").arg(r.ignored.size());
  m_summary->setText(summary);
  // The table takes the keyboard: Enter on a row shows its messages. The
  // buttons were disabled during the run, so the window may have lost it.
  if (!QApplication::activeModalWidget()) window()->activateWindow();
  m_table->setFocus(Qt::OtherFocusReason);
}

void DeclararMes::exportTable() {
  // Empty just until a run has filled the table: even a folder without payroll files leaves the
  // total row.
  if (m_table->rows().empty()) return;
  auto source = m_table->exportSource(windowTitle());
  // The same m_evo goes to each export, so what exportList() keeps in it lasts as long as this
  // window.
  exportList(*source, m_evo, m_ws->desk());
}

// This is the workspace's data folder, not the payroll folder typed above.
void DeclararMes::openFolder() { openDocumentOrTell(m_ws->desk(), m_ws->folder()); }

}  // namespace vt
