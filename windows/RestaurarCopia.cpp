/*
 * Lists the backup archives of a data set and restores one of them over it. refresh() reads the
 * backups and what the data set holds, fill() turns the entries into rows, and showCurrent()
 * matches the text and the restore button to the highlighted row. Every change of m_entries has to
 * be followed by fill(), since the rows find their entry by its index. runRestore() asks first,
 * then either hands the restore to the registered restart function or closes the other windows and
 * restores in place.
 */
#include "windows/RestaurarCopia.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/Restore.h"
#include "data/Workspace.h"
#include "desk/Fitting.h"
#include "desk/DialogUnits.h"
#include "desk/Hosting.h"

namespace vt {
namespace {

const QString kCaption = QStringLiteral("Restaurar Copia");

// A function-local static is built on first use, so it can be set at any point of the start-up.
// Until then it is an empty std::function, which tests false and makes runRestore() restore in
// place.
RestartWith& restartWith() {
  static RestartWith r;
  return r;
}

// Units step by 1024 and one decimal is kept: 1536 bytes read "1,5 kB".
QString sizeText(int64_t bytes) {
  return QLocale(QLocale::Spanish, QLocale::Uruguay).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Digits are grouped the Spanish way: 12345 reads "12.345".
QString number(int64_t n) { return QLocale(QLocale::Spanish, QLocale::Uruguay).toString(qlonglong(n)); }

// What the data set holds, in the words of the confirmation.
QString heldText(const std::vector<HeldFile>& held, bool& any) {
  // `any` is a second result: refresh() keeps it as m_holdsData, and runRestore() passes it on as
  // the permission to replace data.
  any = holdsData(held);
  if (!any) return QStringLiteral("Los datos actuales están vacíos: la restauración no reemplaza nada.");
  int64_t declarations = 0, lines = 0, companies = 0, workers = 0;
  bool unreadable = false;
  // A file kind that is not in `held` counts as 0. One that cannot be read does not stop the loop;
  // it only adds the remark at the end of the sentence.
  for (const HeldFile& h : held) {
    if (!h.status) unreadable = true;
    if (h.file == DiskFile::Declaracion) declarations = h.records;
    if (h.file == DiskFile::DeclaraTra) lines = h.records;
    if (h.file == DiskFile::Empresa) companies = h.records;
    if (h.file == DiskFile::Trabajadores) workers = h.records;
  }
  QString t = QStringLiteral("Se reemplazarán los datos actuales: %1 declaraciones con %2 líneas, %3 empresas, %4 "
                             "trabajadores y las tablas de códigos")
                  .arg(number(declarations), number(lines), number(companies), number(workers));
  if (unreadable) t += QStringLiteral(" (y archivos que no se pueden leer)");
  return t + QStringLiteral(". Antes se hace una copia de seguridad automática de ellos.");
}

}  // namespace

void setRestartWith(RestartWith r) { restartWith() = std::move(r); }

RestaurarCopia::RestaurarCopia(std::unique_ptr<Workspace> ws, QWidget* parent) : Window(parent), m_ws(std::move(ws)) {
  setObjectName(QStringLiteral("RestaurarCopia"));
  setWindowTitle(kCaption);
  m_ws->setProcedure(QStringLiteral("RestaurarCopia"));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(8), du.py(6), du.px(8), du.py(6));
  outer->setSpacing(du.py(4));

  m_folder = new QLabel(this);
  m_folder->setObjectName(QStringLiteral("CARPETA"));
  m_folder->setWordWrap(true);
  outer->addWidget(m_folder);

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("COPIAS"));
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAllColumnsShowFocus(true);
  m_list->setHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Tamaño"),
                           QStringLiteral("Declaraciones"), QStringLiteral("Líneas"), QStringLiteral("Motivo"),
                           QStringLiteral("Archivo")});
  const int widths[] = {46, 34, 40, 52, 36, 110, 120};
  // The widths are dialog units, one for each of the seven header labels; a new column needs its
  // entry in both lists and in the row built by fill().
  for (int i = 0; i < 7; ++i) m_list->setColumnWidth(i, du.px(widths[i]));
  for (int i : {2, 3, 4}) m_list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  auto* listLabel = new QLabel(QStringLiteral("&Copias de seguridad encontradas:"), this);
  listLabel->setBuddy(m_list);
  outer->addWidget(listLabel);
  outer->addWidget(m_list, 1);

  m_replaces = new QLabel(this);
  m_replaces->setObjectName(QStringLiteral("REEMPLAZA"));
  m_replaces->setWordWrap(true);
  outer->addWidget(m_replaces);

  auto* buttons = new QHBoxLayout;
  auto* other = new QPushButton(QStringLiteral("&Otro Archivo..."), this);
  other->setObjectName(QStringLiteral("OtroArchivo"));
  other->setAutoDefault(false);
  buttons->addWidget(other);
  buttons->addStretch(1);
  m_restore = new QPushButton(QStringLiteral("&Restaurar"), this);
  m_restore->setObjectName(QStringLiteral("Restaurar"));
  m_restore->setAutoDefault(false);
  auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  salir->setAutoDefault(false);
  buttons->addWidget(m_restore);
  buttons->addWidget(salir);
  outer->addLayout(buttons);

  connect(other, &QPushButton::clicked, this, &RestaurarCopia::chooseFile);
  connect(m_restore, &QPushButton::clicked, this, &RestaurarCopia::runRestore);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });
  // Activating a row starts the restore without the button, so disabling the button does not cover
  // this path; runRestore() checks the entry's status itself.
  connect(m_list, &QTreeWidget::itemActivated, this, [this] { runRestore(); });
  // Comes after the widgets and connections, which it uses, and before the size, so that
  // sizeHint() counts the filled labels.
  refresh();
  setDesignedSize(du.size(460, 200).expandedTo(sizeHint()));
}

// Defined here because the unique_ptr needs the complete Workspace, which the header only
// declares.
RestaurarCopia::~RestaurarCopia() = default;

// Replaces m_entries with what the folder holds, so an archive added through chooseFile() leaves
// the list unless it is found there too. The held text must be set before fill(), which ends by
// showing it.
void RestaurarCopia::refresh() {
  const QString folder = backupSettings(m_ws->folder()).folder;
  m_folder->setText(QStringLiteral("Carpeta de copias: %1").arg(QDir::toNativeSeparators(folder)));
  m_entries = listBackups(m_ws->folder());
  m_heldText = heldText(heldFiles(m_ws->folder()), m_holdsData);
  fill();
}

void RestaurarCopia::fill() {
  m_list->clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const BackupEntry& e = m_entries[i];
    // An entry with a failed status still gets a row: its counts stay blank instead of showing 0,
    // and the cause goes into the tooltip of this column.
    QString reason = e.status ? (e.manifest.reason.isEmpty() ? QStringLiteral("pedida") : e.manifest.reason)
                              : QStringLiteral("no se puede restaurar");
    auto* item = new QTreeWidgetItem(
        m_list, {e.manifest.made.toString(QStringLiteral("dd/MM/yyyy")), e.manifest.made.toString(QStringLiteral("HH:mm:ss")),
                 sizeText(e.bytes), e.status ? number(e.declarations()) : QString(),
                 e.status ? number(e.lines()) : QString(), reason, QFileInfo(e.path).fileName()});
    // The index into m_entries, by which current() finds the entry again.
    item->setData(0, Qt::UserRole, qulonglong(i));
    item->setToolTip(6, QDir::toNativeSeparators(e.path));
    if (!e.status) item->setToolTip(5, e.status.text);
    for (int c : {2, 3, 4}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
  // Called directly as well, because an empty list has no row to make current and would keep the
  // former text and button state.
  showCurrent();
}

// The pointer leads into m_entries and holds only until that vector changes. An index past its end
// gives null, as does having no current row.
const BackupEntry* RestaurarCopia::current() const {
  const QTreeWidgetItem* item = m_list->currentItem();
  if (!item) return nullptr;
  const size_t i = size_t(item->data(0, Qt::UserRole).toULongLong());
  return i < m_entries.size() ? &m_entries[i] : nullptr;
}

void RestaurarCopia::showCurrent() {
  const BackupEntry* e = current();
  if (!e) {
    m_replaces->setText(QStringLiteral("No hay copias de seguridad en la carpeta: elija un archivo con \"Otro Archivo\"."));
  } else if (!e->status) {
    m_replaces->setText(e->status.text);
  } else {
    m_replaces->setText(m_heldText);
  }
  m_restore->setEnabled(e && e->status);
}

void RestaurarCopia::chooseFile() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione la Copia de Seguridad");
  r.filters = {{QStringLiteral("Copias de Seguridad"), QStringLiteral("*.zip")}};
  r.initialPath = backupSettings(m_ws->folder()).folder;
  const auto chosen = m_ws->desk().chooseFile(r);
  if (!chosen) return;
  BackupEntry e;
  e.path = QFileInfo(*chosen).absoluteFilePath();
  e.bytes = QFileInfo(e.path).size();
  e.status = readManifest(e.path, e.manifest);
  // Without a readable manifest there is no backup date, so the row shows when the file was last
  // modified.
  if (!e.status) e.manifest.made = QFileInfo(e.path).lastModified();
  // Goes in front, whatever its date, because fill() highlights the first row.
  m_entries.insert(m_entries.begin(), e);
  fill();
}

void RestaurarCopia::runRestore() {
  const BackupEntry* picked = current();
  if (!picked) {
    m_ws->desk().tell(kCaption, QStringLiteral("No hay ninguna copia seleccionada"));
    return;
  }
  if (!picked->status) {
    m_ws->desk().tell(kCaption, picked->status.text);
    return;
  }
  // Copied, since `picked` points into m_entries, which chooseFile() and refresh() change.
  const BackupEntry e = *picked;
  const QString when = e.manifest.made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  if (m_ws->desk().ask(kCaption, QStringLiteral("Desea restaurar la copia del %1 ?|%2").arg(when, m_heldText), Yes | No, No) != Yes)
    return;

  // The restore itself, with its outcome told; it may outlive this window.
  Desk& desk = m_ws->desk();
  // Takes its values as copies and leaves `this` out. `replace` stems from the same reading as the
  // text just confirmed, so the user has agreed to what it allows.
  auto restore = [folder = m_ws->folder(), path = e.path, replace = m_holdsData, when, &desk] {
    const RestoreResult r = restoreBackup(folder, path, replace, desk);
    if (!r.status) {
      desk.tell(kCaption, r.status.text);
      return;
    }
    QString text = QStringLiteral("Copia del %1 restaurada: %2 declaraciones, %3 líneas")
                       .arg(when, number(r.manifest.records(DiskFile::Declaracion)),
                            number(r.manifest.records(DiskFile::DeclaraTra)));
    if (!r.replacedBackup.isEmpty())
      text += QStringLiteral("|Los datos que había quedaron en %1").arg(QDir::toNativeSeparators(r.replacedBackup));
    desk.tell(kCaption, text, Icon::Information);
  };
  // The timer's context is qApp and not this window, so destroying the window does not cancel the
  // pending call.
  if (const RestartWith restart = restartWith()) {
    // The frame closes every window, this one too, and opens the data set
    // again after the restore; asked once this call has returned.
    QTimer::singleShot(0, qApp, [restart, restore] { restart(restore); });
    return;
  }
  // Every other window ends first: none may hold the data set meanwhile.
  if (QMdiArea* area = frameArea()) {
    // subWindowList() returns a list of its own, so closing windows does not disturb the loop.
    for (QMdiSubWindow* s : area->subWindowList()) {
      if (heldWindow(s) != this) s->close();
    }
    QApplication::processEvents();
    for (QMdiSubWindow* s : area->subWindowList()) {
      // A window may refuse to close; one still visible calls the restore off, while those already
      // closed stay closed.
      if (heldWindow(s) != this && s->isVisible()) {
        desk.tell(kCaption, QStringLiteral("Cierre las demás ventanas antes de restaurar la copia"));
        return;
      }
    }
  }
  restore();
  // Runs after a failed restore too, so the list and the held text are read afresh either way.
  refresh();
}

}  // namespace vt
