// "Configurar Impresora": a set-up that prints nothing, on the printer that
// the printed lists (and the declaration) print on.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "app/MainFrame.h"
#include "windows/MasterLists.h"
#include "app/Program.h"
#include "desk/QtDesk.h"
#include "desk/PagePrinting.h"
#include "data/Startup.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

using test::whenShown;

// The shared printer's copies and collation, given back after each test.
class PrinterSetupTest : public ::testing::Test {
 protected:
  // The report printer is one object shared by the whole test program, so its settings are
  // remembered before each test changes them.
  void SetUp() override {
    copies = reportPrinter().copyCount();
    collate = reportPrinter().collateCopies();
  }
  // Runs after a failed assertion too, so a broken test doesn't pass its copies on to the next
  // one.
  void TearDown() override {
    reportPrinter().setCopyCount(copies);
    reportPrinter().setCollateCopies(collate);
  }
  int copies = 1;
  bool collate = false;
};

TEST_F(PrinterSetupTest, TheFramesSetUpChoosesTheSharedPrinterAndPrintsNothing) {
  registerProgram();
  QTemporaryDir dir;
  ScriptedDesk desk;
  Startup startup(dir.path(), desk);
  {
    MainFrame frame(startup, desk, dir.path());
    frame.open();
    struct Case {
      int copies;
      bool collate;
      bool accept;
    };
    // Starts from whatever the shared printer holds now, so a cancelled first case would also have
    // a value to compare with.
    int expectedCopies = reportPrinter().copyCount();
    bool expectedCollate = reportPrinter().collateCopies();
    // The middle case is cancelled: after 3 copies are accepted, entering 7 and cancelling must
    // leave 3, and the last case then moves it to 2.
    for (const Case& c : {Case{3, true, true}, Case{7, false, false}, Case{2, false, true}}) {
      SCOPED_TRACE(c.copies);
      // Proves that the handler ran; without it, a dialog that never opened would skip the checks
      // inside it.
      bool seen = false;
      // Registered before the trigger below, so that it is waiting when the dialog appears.
      whenShown(QStringLiteral("PrinterSetup"), [&](QWidget* d) {
        seen = true;
        EXPECT_EQ(d->windowTitle(), "Configurar Impresora");
        // No output file, no button that prints.
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
          EXPECT_NE(qobject_cast<QAbstractSpinBox*>(e->parentWidget()), nullptr) << "an entry besides the copies";
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
          // The access mark is removed first, so "&Print" is caught as well as "Print".
          const QString t = b->text().remove(u'&');
          EXPECT_NE(t, "Print");
          EXPECT_NE(t, "Imprimir");
        }
        auto* printers = d->findChild<QComboBox*>("Printer");
        ASSERT_NE(printers, nullptr);
        const QStringList available = QPrinterInfo::availablePrinterNames();
        // A machine without printers is a valid case: the choice is then disabled and its entries
        // aren't compared.
        EXPECT_EQ(printers->isEnabled(), !available.isEmpty());
        if (!available.isEmpty()) {
          QStringList shown;
          for (int i = 0; i < printers->count(); ++i) shown << printers->itemText(i);
          EXPECT_EQ(shown, available);
        }
        d->findChild<QSpinBox*>("Copies")->setValue(c.copies);
        d->findChild<QCheckBox*>("Collate")->setChecked(c.collate);
        // The dialog is ended from inside the handler, by the button the case asks for.
        d->findChild<QPushButton*>(c.accept ? "OK" : "Cancel")->click();
      });
      frame.findChild<QAction*>("PRINTSETUP")->trigger();
      EXPECT_TRUE(seen);
      if (c.accept) {
        expectedCopies = c.copies;
        expectedCollate = c.collate;
      }
      EXPECT_EQ(reportPrinter().copyCount(), expectedCopies);
      EXPECT_EQ(reportPrinter().collateCopies(), expectedCollate);
      // Setting up must not turn the output to a file or begin a print job.
      EXPECT_TRUE(reportPrinter().outputFileName().isEmpty());
      EXPECT_NE(reportPrinter().printerState(), QPrinter::Active);
    }
    frame.close();
  }
  startup.shutdown();
}

TEST_F(PrinterSetupTest, APrintedListGoesToTheSetUpPrinter) {
  // A number set here and looked for in the print dialog at the end shows that the set-up carries
  // over.
  reportPrinter().setCopyCount(4);
  test::TestFolder folder;
  QtDesk desk;
  Workspace ws(folder.path(), desk);
  ws.clear(Label::Empresa);
  ws.rec<Label::Empresa>().BPS = "100";
  ASSERT_TRUE(ws.add(Label::Empresa));
  ListWindow w(ws, browseEmpresa(), Request::None);
  w.show();
  QPrinter* used = nullptr;
  int usedCopies = 0;
  // The handlers are nested in the order the windows appear: export dialog, page preview, print
  // dialog. Each is registered before the click that brings up its window.
  whenShown(QStringLiteral("ExportDialog"), [&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>(QStringLiteral("PRT"))->click();
    whenShown(QStringLiteral("PAGEPREVIEW"), [&](QWidget* preview) {
      test::whenModal([&](QWidget* d) {
        // Any other kind of modal window leaves the pointer null, and the identity check at the
        // end fails.
        if (auto* print = qobject_cast<QPrintDialog*>(d)) {
          used = print->printer();
          usedCopies = used->copyCount();
        }
        qobject_cast<QDialog*>(d)->reject();  // nothing printed
      });
      preview->findChild<QPushButton*>(QStringLiteral("PRINT"))->click();
    });
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("&Aceptar")) b->click();
  });
  w.button(ButtonRole::Export)->click();
  // Compares identity: a second printer with equal settings would not do.
  EXPECT_EQ(used, &reportPrinter());
  EXPECT_EQ(usedCopies, 4);
}

}  // namespace
}  // namespace vt
