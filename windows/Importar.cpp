/*
 * Shows a window that takes one or more paths, imports them and lists the outcome of each file.
 * The path entry is the link between the parts: the two dialogs write into it and pathsOf reads it
 * back, both for the import and for the place where a dialog opens next. runImport sends a single
 * file one way and several files, a folder or an empty entry another, and showRows fills the table
 * from the rows either gives. m_messages stays in step with the table, so that opening a row finds
 * its messages.
 */
#include "windows/Importar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <QFileInfo>
#include <QRegularExpression>

#include "desk/DialogUnits.h"
#include "exchange/ImportFiles.h"
#include "windows/OutcomeTable.h"
#include "listform/FocusMark.h"
#include "exchange/Importer.h"
#include "data/Workspace.h"

namespace vt {

// The workspace is moved into m_ws first, and the body uses only the member: `ws` is empty by
// then.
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
  // Several files chosen together stand in it each in quotes.
  m_archivo->setMaxLength(32767);
  prompt->setBuddy(m_archivo);
  m_lookup = new QPushButton(this);
  m_lookup->setObjectName(QStringLiteral("LookupArchivo"));
  m_lookup->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  // In a Qt dialog, Return presses an auto-default button. Turning this off on each button here
  // keeps Return in the path from opening a dialog, importing or leaving the window.
  m_lookup->setAutoDefault(false);
  m_lookup->setToolTip(QStringLiteral("Seleccione el Archivo Generado"));
  row->addWidget(prompt);
  // Room for the focus mark, 8 dialog units left of the entry.
  row->addSpacing(du.px(8));
  row->addWidget(m_archivo, 1);
  // Room for the focus mark of each button too.
  row->addSpacing(du.px(8));
  row->addWidget(m_lookup);
  row->addSpacing(du.px(8));
  auto* folder = new QPushButton(QStringLiteral("&Carpeta..."), this);
  folder->setObjectName(QStringLiteral("LookupCarpeta"));
  folder->setAutoDefault(false);
  folder->setToolTip(QStringLiteral("Seleccione la Carpeta de Archivos Generados"));
  row->addWidget(folder);
  outer->addLayout(row);

  auto* buttons = new QHBoxLayout;
  // Room for the focus mark on the left of each button.
  buttons->setSpacing(du.px(10));
  buttons->addStretch(1);
  m_import = new QPushButton(QStringLiteral("&Importar"), this);
  m_import->setObjectName(QStringLiteral("Importar"));
  m_import->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  m_import->setAutoDefault(false);
  auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  salir->setAutoDefault(false);
  buttons->addWidget(m_import);
  buttons->addWidget(salir);
  outer->addLayout(buttons);
  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("Resumen"));
  outer->addWidget(m_summary);
  // The four columns match the four widths given to the table below and the four values showRows
  // puts in each row, in the same order. A column added here needs its width and its value too.
  static const ExportListDef table{"Importar", 1, "1,2,3,4,",
                                   {{"Archivo", "@s60", FieldKind::Text},
                                    {"Declaración", "@s40", FieldKind::Text},
                                    {"Líneas", "@n6", FieldKind::Count},
                                    {"Resultado", "@s120", FieldKind::Text}}};
  m_table = new OutcomeTable(table, {80, 100, 28, 200}, this);
  // Runs when a row is opened, with the row's index into m_messages. The checks cover a negative
  // index and one past the end, and a row without messages opens nothing.
  m_table->onOpen = [this](int r) {
    if (r >= 0 && size_t(r) < m_messages.size() && !m_messages[size_t(r)].isEmpty())
      m_ws->message(QStringLiteral("Importar"), m_messages[size_t(r)].join(u'|'), Icon::Information);
  };
  outer->addWidget(m_table, 1);

  connect(m_lookup, &QPushButton::clicked, this, &Importar::chooseFile);
  connect(folder, &QPushButton::clicked, this, &Importar::chooseFolder);
  connect(m_import, &QPushButton::clicked, this, &Importar::runImport);
  connect(salir, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
  new FocusMark(this);
  // Must follow the layout, since sizeHint measures what has been added so far. The size is 420 by
  // 240 dialog units, or larger where the contents need it.
  setDesignedSize(du.size(420, 240).expandedTo(sizeHint()));
}

// Defined here, where Workspace is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
Importar::~Importar() = default;

// Without a quote the trimmed text is one path, so a name with spaces needs no quotes. With a
// quote only the quoted parts count: "a.txt" "b.txt" gives a.txt and b.txt, and anything outside
// the quotes is dropped. Blank text gives an empty list, which runImport treats as no file named.
QStringList Importar::pathsOf(const QString& text) {
  if (!text.contains(u'"')) return text.trimmed().isEmpty() ? QStringList() : QStringList{text.trimmed()};
  QStringList out;
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
  for (auto it = quoted.globalMatch(text); it.hasNext();) out << it.next().captured(1);
  return out;
}

// With several paths in the entry the dialog is pointed at the first one; with none it gets an
// empty initial path.
void Importar::chooseFile() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione el Archivo Generado");
  r.filters = {{QStringLiteral("TXT Files"), QStringLiteral("*.txt")}};
  const QStringList now = pathsOf(m_archivo->text());
  r.initialPath = now.isEmpty() ? QString() : now.first();
  const auto chosen = m_ws->desk().chooseFiles(r);
  if (!chosen || chosen->isEmpty()) {
    m_archivo->clear();
  } else if (chosen->size() == 1) {
    // A single path goes in without quotes, and pathsOf takes it back whole.
    m_archivo->setText(chosen->first());
  } else {
    QStringList quoted;
    // Each path gets its own quotes because a space also separates them; pathsOf splits the text
    // again by those quotes.
    for (const QString& f : *chosen) quoted << u'"' + f + u'"';
    m_archivo->setText(quoted.join(u' '));
  }
}

void Importar::chooseFolder() {
  FileRequest r;
  r.title = QStringLiteral("Seleccione la Carpeta de Archivos Generados");
  r.folder = true;
  const QStringList now = pathsOf(m_archivo->text());
  r.initialPath = now.isEmpty() ? QString() : now.first();
  if (const auto chosen = m_ws->desk().chooseFile(r)) m_archivo->setText(*chosen);
}

// Builds the table rows and m_messages in one pass, so index r means the same file in both. The
// old messages are dropped first, and the file is shown by its name alone, so /in/a.txt appears as
// a.txt.
void Importar::showRows(const std::vector<exchange::ImportRow>& rows) {
  std::vector<ExportRow> shown;
  m_messages.clear();
  for (const exchange::ImportRow& row : rows) {
    shown.push_back({QFileInfo(row.path).fileName(), row.declaration, double(row.lines), exchange::importOutcomeText(row)});
    m_messages.push_back(row.messages);
  }
  m_table->setRows(std::move(shown));
}

void Importar::runImport() {
  // The progress window keeps the program answering during an import, so this can be called again
  // before it ends; the flag turns that second call away.
  if (m_running) return;
  m_running = true;
  m_import->setEnabled(false);
  const QStringList paths = pathsOf(m_archivo->text());
  using Outcome = exchange::ImportRow::Outcome;
  std::vector<exchange::ImportRow> rows;
  {
    // The progress window keeps the program painting and answering while a
    // large file is read and stored; it can be cancelled.
    auto progress = m_ws->desk().progress(QStringLiteral("Importar"), true);
    // An empty entry also takes the other branch, since its list has no paths; any problem
    // reported there is then replaced by the request to name a file.
    if (paths.size() == 1 && !QFileInfo(paths.first()).isDir()) {
      // One file as always: its messages as they come.
      rows.push_back(exchange::importOneFile(*m_ws, paths.first(), progress.get(), true));
    } else {
      exchange::ImportFilesResult r = exchange::importFiles(*m_ws, paths, progress.get());
      // Closes the progress window before any of the messages below is shown.
      progress.reset();
      // On a problem `rows` stays empty, so the table and the summary keep what the previous
      // import left there.
      if (!r.problem.isEmpty()) {
        m_ws->message(QStringLiteral("ATENCION"), paths.isEmpty() ? QStringLiteral("Debe Indicar el Archivo") : r.problem);
      } else {
        // Refused, failed and cancelled files are counted together. With 5 files, 3 stored, 1
        // already stored and 1 refused, the text ends in "1 no importados" and the message gets
        // the exclamation icon; with none of the three it is plain information.
        const int notStored = r.count(Outcome::Refused) + r.count(Outcome::Failed) + r.count(Outcome::Cancelled);
        const QString summary = QStringLiteral("%1 archivos: %2 importados, %3 ya estaban guardados, %4 no importados")
                                    .arg(r.rows.size())
                                    .arg(r.count(Outcome::Stored))
                                    .arg(r.count(Outcome::AlreadyStored))
                                    .arg(notStored);
        // Moved only after the summary has been built, because that text still needs the size of
        // r.rows.
        rows = std::move(r.rows);
        m_summary->setText(summary);
        showRows(rows);
        m_ws->message(QStringLiteral("Importar"), summary, notStored ? Icon::Exclamation : Icon::Information);
        // Emptied so that the step after the block, which serves the single file, does not fill
        // the table again and wipe the summary.
        rows.clear();
      }
    }
  }
  // Reached with rows only after a single file. The summary is cleared because its counts belong
  // to an earlier import of several files.
  if (!rows.empty()) {
    showRows(rows);
    m_summary->clear();
  }
  m_import->setEnabled(true);
  m_running = false;
}

}  // namespace vt
