#include "windows/Importar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "desk/DialogUnits.h"
#include "listform/FocusMark.h"
#include "exchange/Importer.h"
#include "data/Workspace.h"

namespace vt {

Importar::Importar(std::unique_ptr<Workspace> ws, QWidget* parent) : Window(parent), m_ws(std::move(ws)) {
  setObjectName(QStringLiteral("Importar"));
  setWindowTitle(QStringLiteral("Importar"));
  m_ws->setProcedure(QStringLiteral("Importar"));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(14), du.py(8), du.px(8), du.py(8));
  outer->setSpacing(du.py(6));

  auto* text = new QLabel(
      QStringLiteral("Este proceso importa el archivo de declaración autogenerado por la empresa hacia es "
                     "software de VANTU."),
      this);
  text->setWordWrap(true);
  outer->addWidget(text);

  auto* row = new QHBoxLayout;
  row->setSpacing(du.px(4));
  auto* prompt = new QLabel(QStringLiteral("Archivo :"), this);
  m_archivo = new QLineEdit(this);
  m_archivo->setObjectName(QStringLiteral("L:ARCHIVO"));
  m_archivo->setMaxLength(199);
  prompt->setBuddy(m_archivo);
  m_lookup = new QPushButton(this);
  m_lookup->setObjectName(QStringLiteral("LookupArchivo"));
  m_lookup->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  m_lookup->setAutoDefault(false);
  m_lookup->setToolTip(QStringLiteral("Seleccione el Archivo Generado"));
  row->addWidget(prompt);
  // Room for the focus mark, 8 dialog units left of the entry.
  row->addSpacing(du.px(8));
  row->addWidget(m_archivo, 1);
  row->addWidget(m_lookup);
  outer->addLayout(row);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_import = new QPushButton(QStringLiteral("Importar"), this);
  m_import->setObjectName(QStringLiteral("Importar"));
  m_import->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  m_import->setAutoDefault(false);
  auto* salir = new QPushButton(QStringLiteral("Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  salir->setAutoDefault(false);
  buttons->addWidget(m_import);
  buttons->addWidget(salir);
  outer->addLayout(buttons);
  outer->addStretch(1);

  connect(m_lookup, &QPushButton::clicked, this, &Importar::chooseFile);
  connect(m_import, &QPushButton::clicked, this, &Importar::runImport);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  new FocusMark(this);
  setDesignedSize(du.size(260, 90).expandedTo(sizeHint()));
}

Importar::~Importar() = default;

void Importar::chooseFile() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione el Archivo Generado");
  r.filters = {{QStringLiteral("TXT Files"), QStringLiteral("*.txt")}};
  r.initialPath = m_archivo->text();
  const auto chosen = m_ws->desk().chooseFile(r);
  m_archivo->setText(chosen ? *chosen : QString());
}

void Importar::runImport() {
  if (m_running) return;
  m_running = true;
  m_import->setEnabled(false);
  // The progress window keeps the program painting and answering while a
  // large file is read and stored; it can be cancelled.
  auto progress = m_ws->desk().progress(QStringLiteral("Importar"), true);
  exchange::importFile(*m_ws, m_archivo->text().trimmed(), progress.get());
  progress.reset();
  m_import->setEnabled(true);
  m_running = false;
}

}  // namespace vt
