/*
 * Loads a CSV file of companies or of workers into the data files, with one window class for both.
 * The kind given at construction picks the texts and the object name, and later the loader that
 * runImport calls. The path comes from the entry, typed or put there by chooseFile, and a relative
 * one is taken in the workspace's folder in both places. Each load ends in one message, after
 * which the entry has the focus for the next file.
 */
#include "windows/ImportarArchivo.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "data/Workspace.h"
#include "desk/DialogUnits.h"
#include "exchange/LoadCompanies.h"
#include "exchange/LoadWorkers.h"
#include "listform/FocusMark.h"

namespace vt {

namespace {

// The pointers refer to string literals, so a KindText can be copied and returned freely. The
// title and text are read as UTF-8 because of their accents; the name is read as Latin-1 and must
// stay plain ASCII.
struct KindText {
  const char* name;  // object name and procedure
  const char* title;
  const char* text;
};

// A kind other than Empresas gets the workers' texts, the same split runImport makes, so a third
// kind would need a case in both.
KindText textOf(ImportarArchivo::Kind k) {
  if (k == ImportarArchivo::Kind::Empresas)
    return {"ImportarEmpresas", "Importar Empresas",
            "Este proceso agrega o actualiza las empresas de un archivo CSV, con las columnas BPS, RUT y NOMBRE "
            "y, si se quiere, DIRECCION, DEPARTAMENTO, TELEFONO, PERSONACONTACTO, EMAIL y PIN."};
  return {"ImportarTrabajadores", "Importar Trabajadores",
          "Este proceso agrega o actualiza los trabajadores de un archivo CSV y sus vínculos con las empresas: "
          "las columnas PAIS, TIPO, DOCUMENTO, APELLIDO1 y NOMBRE1 y, si se quiere, los demás datos del "
          "trabajador y BPS, RUT e INGRESO de la empresa en la que trabaja."};
}

}  // namespace

// Both kinds have the same controls; what differs is taken from textOf. The object name is also
// the procedure set on the workspace.
ImportarArchivo::ImportarArchivo(Kind kind, std::unique_ptr<Workspace> ws, QWidget* parent)
    : Window(parent), m_kind(kind), m_ws(std::move(ws)) {
  const KindText k = textOf(kind);
  setObjectName(QLatin1String(k.name));
  setWindowTitle(QString::fromUtf8(k.title));
  m_ws->setProcedure(QLatin1String(k.name));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(14), du.py(8), du.px(8), du.py(8));
  outer->setSpacing(du.py(6));

  auto* text = new QLabel(QString::fromUtf8(k.text), this);
  text->setWordWrap(true);
  outer->addWidget(text);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(du.px(4));
  auto* label = new QLabel(QStringLiteral("&Archivo :"), this);
  m_archivo = new QLineEdit(this);
  m_archivo->setObjectName(QStringLiteral("L:ARCHIVO"));
  m_archivo->setMaxLength(199);
  label->setBuddy(m_archivo);
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_archivo, 0, 1);
  auto* lookup = new QPushButton(this);
  lookup->setObjectName(QStringLiteral("LookupArchivo"));
  lookup->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  lookup->setAutoDefault(false);
  lookup->setToolTip(QStringLiteral("Seleccione el Archivo"));
  grid->addWidget(lookup, 0, 2);
  grid->setColumnStretch(1, 1);
  outer->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_import = new QPushButton(QStringLiteral("&Importar"), this);
  m_import->setObjectName(QStringLiteral("Importar"));
  m_import->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  // Return in the path already starts the import through returnPressed. In a Qt dialog an
  // auto-default button would answer the same key as well.
  m_import->setAutoDefault(false);
  auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  salir->setAutoDefault(false);
  buttons->addWidget(m_import);
  buttons->addWidget(salir);
  outer->addLayout(buttons);
  // Takes up the spare height, so the entry and buttons stay together at the top when the window
  // grows.
  outer->addStretch(1);

  connect(lookup, &QPushButton::clicked, this, &ImportarArchivo::chooseFile);
  connect(m_import, &QPushButton::clicked, this, &ImportarArchivo::runImport);
  // Return in the path imports the file typed.
  connect(m_archivo, &QLineEdit::returnPressed, this, &ImportarArchivo::runImport);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  new FocusMark(this);
  setDesignedSize(du.size(260, 90).expandedTo(sizeHint()));
}

// Defined here because deleting m_ws needs the complete Workspace, which the header only declares.
ImportarArchivo::~ImportarArchivo() = default;

// An absolute path in the entry is passed on unchanged, and an empty entry makes the dialog start
// from the data folder itself.
void ImportarArchivo::chooseFile() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione el Archivo");
  r.filters = {{QStringLiteral("CSV Files"), QStringLiteral("*.csv")}};
  // The dialog opens where the path typed points, relative to the data
  // folder as the import takes it.
  r.initialPath = QDir(m_ws->folder()).absoluteFilePath(m_archivo->text().trimmed());
  if (const auto chosen = m_ws->desk().chooseFile(r)) m_archivo->setText(*chosen);
}

// With the data folder /datos, the entry "a.csv" loads /datos/a.csv, while an absolute path is
// used as typed. A blank entry is answered with a message and the focus back in the path, before
// the running flag is set.
void ImportarArchivo::runImport() {
  if (m_running) return;
  const QString typed = m_archivo->text().trimmed();
  if (typed.isEmpty()) {
    m_ws->message(exchange::kLoadCaption, QStringLiteral("Debe Indicar el Archivo"));
    m_archivo->setFocus();
    return;
  }
  // A relative path is taken in the data folder, as the command takes it.
  const QString path = QDir(m_ws->folder()).absoluteFilePath(typed);
  m_running = true;
  m_import->setEnabled(false);
  QString text;
  bool ok = false;
  // The two loaders return different result types, so each branch reduces its result to a text and
  // a success flag, and the message below serves both.
  if (m_kind == Kind::Empresas) {
    const exchange::LoadCompaniesResult r = exchange::loadCompanies(*m_ws, path);
    text = exchange::loadMessage(exchange::companiesSummary(r), r);
    ok = r.ok();
  } else {
    const exchange::LoadWorkersResult r = exchange::loadWorkers(*m_ws, path);
    text = exchange::loadMessage(exchange::workersSummary(r), r);
    ok = r.ok();
  }
  // A successful load is told under the window's own title, a failed one under the load caption
  // with the exclamation icon. The flag is still set while the message is shown, so no second
  // import can start from behind it.
  m_ws->message(ok ? windowTitle() : exchange::kLoadCaption, text, ok ? Icon::Information : Icon::Exclamation);
  m_import->setEnabled(true);
  m_running = false;
  m_archivo->setFocus();
}

}  // namespace vt
