/*
 * Adds the rows of a payroll CSV file to one declaration, picked by company, month and an optional
 * contracting company. runAdd checks the entries in turn, looks up the state of that declaration,
 * asks the user what the state calls for and only then hands the file over. The answers travel in
 * an AddLinesOptions, so the reading and storing are left to addLinesFromFile. Leaving at any
 * check or question means that call is never made.
 */
#include "windows/ImportarPlanilla.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "exchange/AddLines.h"
#include "exchange/DeclarationCodec.h"
#include "desk/DialogUnits.h"
#include "listform/FocusMark.h"
#include "core/Picture.h"
#include "data/Workspace.h"

namespace vt {

ImportarPlanilla::ImportarPlanilla(std::unique_ptr<Workspace> ws, QWidget* parent)
    : Window(parent), m_ws(std::move(ws)) {
  setObjectName(QStringLiteral("ImportarPlanilla"));
  setWindowTitle(QStringLiteral("Importar Planilla"));
  m_ws->setProcedure(QStringLiteral("ImportarPlanilla"));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(14), du.py(8), du.px(8), du.py(8));
  outer->setSpacing(du.py(6));

  auto* text = new QLabel(QStringLiteral("Este proceso agrega a una declaración existente las líneas de una planilla "
                                         "de sueldos en formato CSV."),
                          this);
  text->setWordWrap(true);
  outer->addWidget(text);

  auto* grid = new QGridLayout;
  // Room for the focus mark on the left of each entry and button.
  grid->setHorizontalSpacing(du.px(10));
  // Makes one labelled entry in the given grid row and returns it. Qt's Tab order follows the
  // order of creation, so the calls below also set the order in which the user moves through the
  // entries.
  auto entry = [&](int row, const QString& prompt, const QString& name, int maxLength) {
    auto* label = new QLabel(prompt, this);
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    label->setBuddy(e);
    grid->addWidget(label, row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  // The limit of 14 is the size of the Text<14> that runAdd copies this entry into; the
  // contracting company's entry has the same limit for the same reason.
  m_bps = entry(0, QStringLiteral("Nro de Empresa en BPS:"), QStringLiteral("DEC:BPS"), 14);
  // Seven characters are just enough for the form mm/aaaa, such as 03/2024.
  m_mes = entry(1, QStringLiteral("Mes:"), QStringLiteral("DEC:MES"), 7);
  m_mes->setPlaceholderText(QStringLiteral("mm/aaaa"));
  m_bpssub = entry(2, QStringLiteral("BPS de Contratista:"), QStringLiteral("DEC:BPSSUB"), 14);
  m_archivo = entry(3, QStringLiteral("Archivo :"), QStringLiteral("L:ARCHIVO"), 199);
  auto* lookup = new QPushButton(this);
  lookup->setObjectName(QStringLiteral("LookupArchivo"));
  lookup->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  lookup->setAutoDefault(false);
  lookup->setToolTip(QStringLiteral("Seleccione la Planilla"));
  // Row 3 is the row of the file entry, so the button stands beside it; moving that entry means
  // changing this number too.
  grid->addWidget(lookup, 3, 2);
  grid->setColumnStretch(1, 1);
  outer->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(du.px(10));
  buttons->addStretch(1);
  m_add = new QPushButton(QStringLiteral("Agregar Líneas"), this);
  m_add->setObjectName(QStringLiteral("AgregarLineas"));
  m_add->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  m_add->setAutoDefault(false);
  auto* salir = new QPushButton(QStringLiteral("Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  salir->setAutoDefault(false);
  buttons->addWidget(m_add);
  buttons->addWidget(salir);
  outer->addLayout(buttons);
  outer->addStretch(1);

  connect(lookup, &QPushButton::clicked, this, &ImportarPlanilla::chooseFile);
  connect(m_add, &QPushButton::clicked, this, &ImportarPlanilla::runAdd);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  new FocusMark(this);
  setDesignedSize(du.size(260, 120).expandedTo(sizeHint()));
}

// Defined here because deleting m_ws needs the complete Workspace, which the header only declares.
ImportarPlanilla::~ImportarPlanilla() = default;

// The dialog starts from the text as typed, and the entry changes only when a file is chosen.
void ImportarPlanilla::chooseFile() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione la Planilla");
  r.filters = {{QStringLiteral("CSV Files"), QStringLiteral("*.csv")}};
  r.initialPath = m_archivo->text();
  if (const auto chosen = m_ws->desk().chooseFile(r)) m_archivo->setText(*chosen);
}

// Each failed check shows its message, puts the focus in the entry at fault and returns, so the
// user meets one problem at a time, in the order company month, company, contracting company,
// file.
void ImportarPlanilla::runAdd() {
  if (m_running) return;
  const QString atencion = QStringLiteral("ATENCION");
  const std::optional<int32_t> month = Picture::of("@d14").parseDate(m_mes->text().trimmed());
  // Text that gives no date and a date of 0 are both taken as no month. The optional is tested
  // first, since reading an empty one is not allowed.
  if (!month || *month == 0) {
    m_ws->message(atencion, QStringLiteral("Debe Indicar el Mes"));
    m_mes->setFocus();
    return;
  }
  Text<14> bps, bpssub;
  // The company is required, so blank text is refused before the copy; a text that setText does
  // not accept gets the same message.
  if (m_bps->text().trimmed().isEmpty() || !bps.setText(m_bps->text().trimmed())) {
    m_ws->message(atencion, QStringLiteral("Debe Indicar el BPS"));
    m_bps->setFocus();
    return;
  }
  // No test for blank here: an empty contracting company is valid and means the company's own
  // declaration.
  if (!bpssub.setText(m_bpssub->text().trimmed())) {
    m_ws->message(atencion, QStringLiteral("Debe Indicar el BPS"));
    m_bpssub->setFocus();
    return;
  }
  if (m_archivo->text().trimmed().isEmpty()) {
    m_ws->message(atencion, QStringLiteral("Debe Indicar el Archivo"));
    m_archivo->setFocus();
    return;
  }
  // What becomes of a missing declaration, or of the lines one holds, is
  // asked before the file is read.
  exchange::AddLinesOptions options;
  const exchange::DeclarationState state = exchange::declarationState(*m_ws, bps, bpssub, *month);
  // Without a successful read it is unknown whether the declaration exists, so nothing may be
  // asked or added.
  if (!state.read) return;
  // Names the declaration for the question below: company 123 under contractor 456 reads "123 bajo
  // contrato de 456 para el mes" and the month. The values go in through one arg call, so a
  // percent sign in one is not taken for a place marker.
  const QString which = bpssub.isEmpty()
                            ? QStringLiteral("%1 para el mes %2").arg(bps.toQString(), exchange::monthText(*month))
                            : QStringLiteral("%1 bajo contrato de %2 para el mes %3")
                                  .arg(bps.toQString(), bpssub.toQString(), exchange::monthText(*month));
  // There are three cases: a missing declaration asks whether to create it, one with lines asks
  // what to do with them, and one stored without lines goes straight on with the default options.
  if (!state.stored) {
    if (m_ws->message(atencion, QStringLiteral("No existe la declaración de %1|Desea crearla con las líneas del archivo ?").arg(which),
                      Icon::Question, Yes | No, No) != Yes)
      return;
    options.create = true;
  } else if (state.lines > 0) {
    // Cancel is the default button, so a hasty Return does not replace or add lines.
    Message ask{atencion, QStringLiteral("La declaración ya tiene %1 líneas.").arg(state.lines), Icon::Question,
                Yes | No | Cancel, Cancel};
    // The three standard buttons only get new captions; the code below still compares with Yes, No
    // and Cancel.
    ask.buttonTexts = {{Yes, QStringLiteral("&Reemplazar")}, {No, QStringLiteral("&Agregar")}, {Cancel, QStringLiteral("&Cancelar")}};
    const Button b = m_ws->desk().message(ask);
    // Yes replaces and No appends. Any other answer leaves before the file is read, with the
    // declaration untouched.
    if (b == Yes) options.existing = exchange::ExistingLines::Replace;
    else if (b == No) options.existing = exchange::ExistingLines::Append;
    else return;
  }
  // Set only once the questions are settled, so the early returns above have nothing to restore.
  m_running = true;
  m_add->setEnabled(false);
  // At most one option differs from its default by now: create for a missing declaration, or
  // existing for one that holds lines.
  exchange::addLinesFromFile(*m_ws, bps, bpssub, *month, m_archivo->text().trimmed(), options);
  m_add->setEnabled(true);
  m_running = false;
}

}  // namespace vt
