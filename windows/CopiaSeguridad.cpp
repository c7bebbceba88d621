/*
 * Lets the user name an archive and writes a backup of the data folder into it. The constructor
 * builds the window and calls propose(), which fills in a name made from the current time;
 * chooseFile() can replace it, and runBackup() reads the field and hands the work to backUp(). The
 * link between them is m_proposed: while the field still holds exactly that text, the name counts
 * as automatic and not as the user's choice. After a successful backup a new name is proposed, so
 * the window is ready for the next one.
 */
#include "windows/CopiaSeguridad.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "data/Backup.h"
#include "data/Workspace.h"
#include "desk/DialogUnits.h"
#include "listform/FocusMark.h"

namespace vt {
namespace {
const QString kCaption = QStringLiteral("Copia de Seguridad");
}  // namespace

CopiaSeguridad::CopiaSeguridad(std::unique_ptr<Workspace> ws, QWidget* parent) : Window(parent), m_ws(std::move(ws)) {
  setObjectName(QStringLiteral("CopiaSeguridad"));
  setWindowTitle(kCaption);
  m_ws->setProcedure(QStringLiteral("CopiaSeguridad"));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(14), du.py(8), du.px(8), du.py(8));
  outer->setSpacing(du.py(6));

  auto* text = new QLabel(QStringLiteral("Este proceso guarda en un archivo una copia de seguridad de todos los datos: "
                                         "empresas, trabajadores, declaraciones y tablas."),
                          this);
  text->setWordWrap(true);
  outer->addWidget(text);

  auto* row = new QHBoxLayout;
  row->setSpacing(du.px(4));
  auto* prompt = new QLabel(QStringLiteral("&Archivo :"), this);
  m_archivo = new QLineEdit(this);
  m_archivo->setObjectName(QStringLiteral("L:ARCHIVO"));
  prompt->setBuddy(m_archivo);
  auto* lookup = new QPushButton(this);
  lookup->setObjectName(QStringLiteral("LookupArchivo"));
  lookup->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  // In a Qt dialog Enter can press an auto-default button. With this off on all three buttons,
  // Enter in the file field is left to returnPressed, connected below.
  lookup->setAutoDefault(false);
  lookup->setToolTip(QStringLiteral("Elegir dónde guardar la copia"));
  row->addWidget(prompt);
  row->addSpacing(du.px(8));
  row->addWidget(m_archivo, 1);
  row->addWidget(lookup);
  outer->addLayout(row);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_save = new QPushButton(QStringLiteral("&Guardar"), this);
  m_save->setObjectName(QStringLiteral("Guardar"));
  m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  m_save->setAutoDefault(false);
  auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  salir->setAutoDefault(false);
  buttons->addWidget(m_save);
  buttons->addWidget(salir);
  outer->addLayout(buttons);

  connect(lookup, &QPushButton::clicked, this, &CopiaSeguridad::chooseFile);
  connect(m_save, &QPushButton::clicked, this, &CopiaSeguridad::runBackup);
  connect(m_archivo, &QLineEdit::returnPressed, this, &CopiaSeguridad::runBackup);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  new FocusMark(this);
  propose();
  // At least 300 by 64 dialog units, and more if the laid-out controls ask for it.
  setDesignedSize(du.size(300, 64).expandedTo(sizeHint()));
}

// Defined here because the header merely declares Workspace, and unique_ptr needs the complete
// type to delete it.
CopiaSeguridad::~CopiaSeguridad() = default;

// The archive a backup made now would get in the backups folder.
void CopiaSeguridad::propose() {
  const QString folder = backupSettings(m_ws->folder()).folder;
  // On 5 March 2024 at 14:07:09 the name is VANTU-20240305-140709.zip. It is kept with native
  // separators, exactly as the field shows it, because runBackup() compares the two texts.
  m_proposed = QDir::toNativeSeparators(QDir(folder).filePath(
      QStringLiteral("VANTU-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
      QStringLiteral(".zip")));
  m_archivo->setText(m_proposed);
}

void CopiaSeguridad::chooseFile() {
  FileRequest r;
  r.title = QStringLiteral("Guardar la Copia de Seguridad");
  r.filters = {{QStringLiteral("Copias de Seguridad"), QStringLiteral("*.zip")}};
  r.initialPath = m_archivo->text();
  r.save = true;
  if (const auto chosen = m_ws->desk().chooseFile(r)) {
    QString path = *chosen;
    // A chosen "copia" becomes "copia.zip", while "copia.ZIP" stays as it is. A name typed into
    // the field does not pass through here.
    if (!path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) path += QStringLiteral(".zip");
    m_archivo->setText(QDir::toNativeSeparators(path));
  }
}

void CopiaSeguridad::runBackup() {
  // Disabling the button is not enough: Enter in the field also leads here, so the flag stops a
  // second backup from starting inside the first.
  if (m_running) return;
  const QString typed = m_archivo->text().trimmed();
  if (typed.isEmpty()) {
    m_ws->desk().tell(kCaption, QStringLiteral("Debe Indicar el Archivo"));
    return;
  }
  m_running = true;
  m_save->setEnabled(false);
  // The name proposed when the window opened is taken at the moment of the
  // backup, as an automatic one would be; a file chosen is written as named.
  const QString target = typed == m_proposed ? QString() : QDir::fromNativeSeparators(typed);
  if (!target.isEmpty() && QFileInfo::exists(QDir(m_ws->folder()).absoluteFilePath(target)) &&
      m_ws->desk().ask(kCaption, QStringLiteral("El archivo %1 ya existe.|Desea reemplazarlo ?").arg(typed), Yes | No, No) ==
          Yes)
    QFile::remove(QDir(m_ws->folder()).absoluteFilePath(target));
  const BackupResult r = backUp(m_ws->folder(), target, m_ws->desk());
  if (r.status) {
    m_ws->desk().tell(kCaption, QStringLiteral("Copia de seguridad guardada en %1|%2 declaraciones, %3 líneas")
                                    .arg(QDir::toNativeSeparators(r.path))
                                    .arg(r.manifest.records(DiskFile::Declaracion))
                                    .arg(r.manifest.records(DiskFile::DeclaraTra)),
                      Icon::Information);
    // The next backup needs a later time in its name. This also replaces a name the user chose;
    // after a failure the field is left alone for another try.
    propose();
  } else {
    m_ws->desk().tell(kCaption, QStringLiteral("No se hizo la copia de seguridad: ") + r.status.text);
  }
  // Reached after success and failure alike, since the early returns come before the flag is set.
  m_save->setEnabled(true);
  m_running = false;
}

}  // namespace vt
