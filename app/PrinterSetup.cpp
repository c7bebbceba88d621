/*
 * Builds the printer dialog from the state of the given printer, runs it modally and writes the
 * choices back after acceptance. Page set-up is a second dialog nested in the first; it edits a
 * scratch printer, so cancelling the outer dialog also discards page changes already accepted.
 */
#include "app/PrinterSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "desk/OpenerModal.h"

namespace vt {

bool setUpPrinter(QPrinter& printer, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("PrinterSetup"));
  dialog.setWindowTitle(QStringLiteral("Configurar Impresora"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  auto* name = new QComboBox(&dialog);
  name->setObjectName(QStringLiteral("Printer"));
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  name->addItems(printers);
  QString current = printer.printerName();
  // A printer that is no longer installed gives way to the system default. If that is not listed
  // either, indexOf gives -1 and the box starts with nothing selected.
  if (!printers.contains(current)) current = QPrinterInfo::defaultPrinterName();
  name->setCurrentIndex(int(printers.indexOf(current)));
  if (printers.isEmpty()) {
    name->addItem(QStringLiteral("No hay impresoras instaladas"));
    name->setEnabled(false);
  }
  form->addRow(QStringLiteral("Impresora:"), name);

  // The page is set up on a copy, taken only on "&Aceptar".
  auto page = std::make_unique<QPrinter>(QPrinter::HighResolution);
  page->setPageLayout(printer.pageLayout());
  bool pageChanged = false;
  auto* pageButton = new QPushButton(QStringLiteral("&Página..."), &dialog);
  pageButton->setObjectName(QStringLiteral("Page"));
  // Keeps Enter on "&Aceptar" even while this button has the focus.
  pageButton->setAutoDefault(false);
  form->addRow(QStringLiteral("Papel:"), pageButton);
  QObject::connect(pageButton, &QPushButton::clicked, &dialog, [&] {
    // The page dialog must work on the printer now selected in the box, which may differ from the
    // one in use.
    if (!printers.isEmpty()) page->setPrinterName(name->currentText());
    QPageSetupDialog setup(page.get(), &dialog);
    // Once set, this stays set: cancelling a later page dialog keeps the page accepted earlier.
    if (runForOpener(setup, &dialog) == QDialog::Accepted) pageChanged = true;
  });

  auto* copies = new QSpinBox(&dialog);
  copies->setObjectName(QStringLiteral("Copies"));
  copies->setRange(1, 999);
  copies->setValue(printer.copyCount());
  form->addRow(QStringLiteral("Copias:"), copies);
  auto* collate = new QCheckBox(QStringLiteral("Intercalar las copias"), &dialog);
  collate->setObjectName(QStringLiteral("Collate"));
  collate->setChecked(printer.collateCopies());
  form->addRow(QString(), collate);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("Cancel"));
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  if (runForOpener(dialog, parent) != QDialog::Accepted) return false;
  // The notice shown when there are no printers sits at index 0, so the index check alone would
  // take its text as a printer name. The name goes before the page layout because changing
  // printers can alter the layout.
  if (!printers.isEmpty() && name->currentIndex() >= 0) printer.setPrinterName(name->currentText());
  if (pageChanged) printer.setPageLayout(page->pageLayout());
  printer.setCopyCount(copies->value());
  printer.setCollateCopies(collate->isChecked());
  return true;
}

}  // namespace vt
