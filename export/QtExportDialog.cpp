/*
 * Asks the user for an export format and a file name in a modal dialog, and sends finished pages
 * to the printer. The radio buttons and the name field hold the whole state of the dialog: small
 * lambdas read them back, keep the suffix in step with the format and decide whether "Aceptar" is
 * enabled. The choice goes back to the caller as a value, and nothing is written here. Printing is
 * a separate step that shows its own printer dialog and reports a failed job through the desk.
 */
#include "export/QtExportDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "desk/OpenerModal.h"
#include "desk/OptionGroup.h"
#include "desk/PagePrinting.h"

namespace vt {

// The text serves twice: as the radio button's caption and as the filter name in the file dialog.
QString QtExportDialog::label(ExportFormat f) {
  switch (f) {
    case ExportFormat::Html: return QStringLiteral("Página web (HTML)");
    case ExportFormat::Excel: return QStringLiteral("Planilla Excel (.xlsx)");
    case ExportFormat::Word: return QStringLiteral("Documento Word (.docx)");
    case ExportFormat::Ascii: return QStringLiteral("Texto separado por punto y coma (ASCII)");
    case ExportFormat::Xml: return QStringLiteral("Documento XML");
    case ExportFormat::Prt: return QStringLiteral("Impresora");
  }
  return QString();
}

// With Excel, "lista.html" becomes "lista.xlsx", while "informe.2024" becomes "informe.2024.xlsx"
// because an unknown ending counts as part of the name. A blank name stays blank, so that a bare
// suffix never passes for a file name.
QString QtExportDialog::withSuffix(const QString& fileName, ExportFormat f) {
  const QString suffix = formatSuffix(f);
  if (suffix.isEmpty() || fileName.trimmed().isEmpty()) return fileName;
  QString base = fileName;
  // Prt is left out because its suffix is empty and would match every name. The break removes one
  // suffix at most: "a.xml.html" turns into "a.xml.docx" for Word.
  for (ExportFormat k : {ExportFormat::Html, ExportFormat::Excel, ExportFormat::Word,
                         ExportFormat::Ascii, ExportFormat::Xml}) {
    if (base.endsWith(formatSuffix(k), Qt::CaseInsensitive)) {
      base.chop(formatSuffix(k).size());
      break;
    }
  }
  return base + suffix;
}

std::optional<ExportChoice> QtExportDialog::choose(const QString& title,
                                                   const std::vector<ExportFormat>& formats,
                                                   ExportFormat current,
                                                   const QString& fileName) {
  QDialog dialog(m_parent ? m_parent : QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("ExportDialog"));
  dialog.setWindowTitle(QStringLiteral("Exportar: %1").arg(title));
  auto* layout = new QVBoxLayout(&dialog);

  auto* box = new QGroupBox(QStringLiteral("Formato"), &dialog);
  auto* boxLayout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(&dialog);
  for (size_t i = 0; i < formats.size(); ++i) {
    auto* option = new QRadioButton(label(formats[i]), box);
    option->setObjectName(formatName(formats[i]));
    option->setChecked(formats[i] == current);
    // The button's id is its index in `formats`, which `chosen` uses to get back to the format.
    group->addButton(option, int(i));
    boxLayout->addWidget(option);
  }
  // The arrows choose the format they move to.
  makeOptionGroup(group);
  layout->addWidget(box);

  auto* fileRow = new QHBoxLayout;
  auto* fileLabel = new QLabel(QStringLiteral("Archivo:"), &dialog);
  auto* name = new QLineEdit(withSuffix(fileName, current), &dialog);
  name->setObjectName(QStringLiteral("ARCHIVO"));
  name->setMinimumWidth(360);
  auto* browse = new QPushButton(QStringLiteral("Examinar..."), &dialog);
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(name, 1);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  layout->addWidget(buttons);

  // checkedId() is -1 when `current` is not among the formats; the first one then counts as
  // chosen. `formats` must hold at least one entry.
  auto chosen = [&] { return formats[size_t(std::max(0, group->checkedId()))]; };
  auto update = [&] {
    const bool toFile = chosen() != ExportFormat::Prt;
    name->setEnabled(toFile);
    browse->setEnabled(toFile);
    ok->setEnabled(!toFile || !name->text().trimmed().isEmpty());
  };
  QObject::connect(group, &QButtonGroup::idClicked, &dialog, [&](int) {
    // For Prt the name comes back unchanged, so textChanged does not fire; the explicit update()
    // below is what disables the file controls then.
    name->setText(withSuffix(name->text(), chosen()));
    update();
  });
  QObject::connect(name, &QLineEdit::textChanged, &dialog, [&] { update(); });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const ExportFormat f = chosen();
    FileRequest request;
    request.title = QStringLiteral("Exportar a");
    request.filters = {{label(f), QStringLiteral("*") + formatSuffix(f)},
                       {QStringLiteral("Todos los archivos"), QStringLiteral("*")}};
    request.initialPath = name->text();
    request.save = true;
    if (auto path = m_desk.chooseFile(request)) name->setText(withSuffix(*path, f));
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // No signal has fired yet, so the first enabled states must be set by hand.
  update();

  if (runForOpener(dialog) != QDialog::Accepted) return std::nullopt;
  ExportChoice choice;
  choice.format = chosen();
  // The name field keeps its text while disabled, so the path is filled only for formats that
  // write a file.
  if (choice.format != ExportFormat::Prt) choice.path = name->text().trimmed();
  return choice;
}

void QtExportPrinter::print(const PageSet& pages, const QString& title) {
  // The report's printer: the one the frame's printer set-up edits.
  QPrinter& printer = reportPrinter();
  printer.setDocName(title);
  // Set before the printer dialog is built, so that it opens with the orientation of the pages:
  // 11.69 by 8.27 inches gives landscape.
  printer.setPageOrientation(pages.pageSizeInches().width() > pages.pageSizeInches().height()
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait);
  QPrintDialog dialog(&printer, m_parent ? m_parent : QApplication::activeWindow());
  dialog.setWindowTitle(QStringLiteral("Imprimir"));
  // printPages is handed the whole page set and no range, so the dialog does not offer one.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return;
  QtPrinterPort port(printer);
  const bool printed = printPages(pages, port, title);
  if (!printed) m_desk.tell(QStringLiteral("ATENCION"), QStringLiteral("No se pudo imprimir la lista."));
}

}  // namespace vt
