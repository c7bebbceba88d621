#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "export/ExportComponent.h"
#include "export/ExportPages.h"
#include "tests/export/ExportTestSupport.h"
#include "export/QtExportDialog.h"
#include "core/ScriptedDesk.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

using test::FakeSource;

// A dialog that answers from a script and keeps what it was offered.
struct ScriptedDialog : ExportDialog {
  std::optional<ExportChoice> choose(const QString& title, const std::vector<ExportFormat>& f,
                                     ExportFormat c, const QString& name) override {
    ++calls;
    offeredTitle = title;
    formats = f;
    current = c;
    fileName = name;
    return answer;
  }
  // Empty means the user cancelled, which is also how each test starts until it sets an answer.
  std::optional<ExportChoice> answer;
  int calls = 0;
  QString offeredTitle;
  std::vector<ExportFormat> formats;
  // Starts on a format other than the Html a first export offers, so the check for Html fails if
  // choose was never called.
  ExportFormat current = ExportFormat::Prt;
  QString fileName;
};

struct CountingPrinter : ExportPrinter {
  // Adds up over runs; since even an empty table has one page, 0 proves that nothing was sent to
  // the printer.
  void print(const PageSet& pages, const QString&) override { printed += pages.pageCount(); }
  int printed = 0;
};

struct Component : ::testing::Test {
  QTemporaryDir folder;
  // Taken while the fixture is constructed, before SetUp changes folder. TearDown goes back to it
  // before the members are destroyed, so the temporary folder is no longer the current one when it
  // is removed.
  QString before = QDir::currentPath();
  ScriptedDesk desk;
  ScriptedDialog dialog;
  CountingPrinter printer;
  // Has to stay below the three fakes it is built from, because members are initialised in the
  // order of their declaration.
  ExportComponent component{desk, dialog, printer};
  ExportMemory evo;
  FakeSource source{exportEmpresas(), {60, 60, 168},
                    {{"00000000012345", "210000000017", "Compañía Ñandú"},
                     {"00000000000042", "210000000025", "Beta"}}};

  // Bare file names and the suggested name resolve against the current folder, so this keeps what
  // the tests write inside the temporary one.
  void SetUp() override { QDir::setCurrent(folder.path()); }
  void TearDown() override { QDir::setCurrent(before); }
  QString file(const QString& name) { return QDir(folder.path()).filePath(name); }
  void run() { exportList(source, evo, desk, component); }
};

TEST_F(Component, WritesOpensAndRemembersTheFileForTheNextExport) {
  // Given without a folder on purpose: the opened list and the memory must afterwards hold the
  // absolute path.
  dialog.answer = ExportChoice{ExportFormat::Ascii, QStringLiteral("empresas.txt")};
  run();
  const QString path = file("empresas.txt");
  // The formats of entry 8 in their order, the first chosen, a name from the
  // title in the current folder.
  EXPECT_EQ(dialog.formats,
            (std::vector<ExportFormat>{ExportFormat::Html, ExportFormat::Excel, ExportFormat::Word,
                                       ExportFormat::Ascii, ExportFormat::Xml, ExportFormat::Prt}));
  EXPECT_EQ(dialog.current, ExportFormat::Html);
  EXPECT_EQ(dialog.fileName, file("Empresas.html"));
  EXPECT_EQ(dialog.offeredTitle, QStringLiteral("Empresas"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()),
            QStringLiteral("BPS;RUT;Nombre\r\n00000000012345;210000000017;Compañía Ñandú\r\n"
                           "00000000000042;210000000025;Beta\r\n"));
  EXPECT_EQ(desk.opened, QStringList{path});
  EXPECT_EQ(evo.FILENAMENUBE, path);
  // NROPAGE is the chosen format's place in the offered list, counted from 1: Ascii is fourth, Prt
  // gives 6 further down, and 0 remains when nothing was chosen.
  EXPECT_EQ(evo.NROPAGE, 4);

  // The second export starts from the file and the format of the first.
  dialog.answer.reset();
  // With the answer reset this run is a cancelled one, so it shows what the dialog offers and
  // leaves the opened list at one file.
  run();
  EXPECT_EQ(dialog.fileName, path);
  EXPECT_EQ(dialog.current, ExportFormat::Ascii);
  EXPECT_EQ(desk.opened.size(), 1);
}

TEST_F(Component, AFailedWriteIsToldAndNothingIsKeptOrOpened) {
  // The subfolder does not exist, so the write fails. Only the text up to the bar is compared, as
  // what follows it is not fixed here.
  dialog.answer = ExportChoice{ExportFormat::Excel, file("no/existe.xlsx")};
  run();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0].caption, QStringLiteral("ATENCION"));
  EXPECT_TRUE(desk.messages[0].text.startsWith(
      QStringLiteral("No se pudo escribir el archivo %1|").arg(file("no/existe.xlsx"))));
  EXPECT_TRUE(desk.opened.isEmpty());
  // A path that could not be written must not come back as the suggestion of the next export.
  EXPECT_EQ(evo.FILENAMENUBE, QString());
}

TEST_F(Component, ADocumentWithoutApplicationIsTold) {
  // Makes the desk answer the opening with 31. The file is already written by then and stays; only
  // the message is added.
  desk.openResult = 31;
  dialog.answer = ExportChoice{ExportFormat::Html, QStringLiteral("empresas.html")};
  run();
  EXPECT_TRUE(QFile::exists(file("empresas.html")));
  EXPECT_EQ(desk.texts(), QStringList{"No program associated with this file|" +
                                      file("empresas.html")});
}

TEST_F(Component, CancellingWritesNothing) {
  run();
  EXPECT_EQ(dialog.calls, 1);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(desk.opened.isEmpty());
  EXPECT_EQ(evo.NROPAGE, 0);
}

TEST_F(Component, PrintoutIsPreviewedAndPrintedWhenAsked) {
  dialog.answer = ExportChoice{ExportFormat::Prt, QString()};
  // The preview is shown but not confirmed, so the printer gets nothing. The second run confirms
  // it, and the two rows go out as one page.
  run();
  EXPECT_EQ(desk.previews, 1);
  EXPECT_EQ(desk.previewPages, 1);
  EXPECT_EQ(printer.printed, 0);
  desk.previewAnswer = true;
  run();
  EXPECT_EQ(printer.printed, 1);
  EXPECT_EQ(evo.NROPAGE, 6);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

TEST(ExportPages, RowsRunOverPagesWithTheHeaderOnEach) {
  std::vector<QHLEntry> qhl{{1, "BPS", 30, "@s14", 0}, {2, "Nombre", 84, "@s40", 0}};
  std::vector<ExportRow> rows(100, ExportRow{"1", "x"});
  const ExportTable table(qhl, rows, {"1,2,", ";"}, "t");
  const ExportPages pages(table);
  // Stops the test before the division below if a page holds no rows.
  ASSERT_GT(pages.rowsPerPage(), 10);
  // Rounds up: with 40 rows to a page, 100 rows would give (100 + 39) / 40 = 3 pages.
  EXPECT_EQ(pages.pageCount(), (100 + pages.rowsPerPage() - 1) / pages.rowsPerPage());
  const std::vector<ExportRow> none;
  EXPECT_EQ(ExportPages(ExportTable(qhl, none, {}, "t")).pageCount(), 1);
}

TEST(QtExportDialog, ChoosingAFormatGivesTheNameItsSuffix) {
  ScriptedDesk desk;
  QtExportDialog dialog(desk, nullptr);
  // choose blocks in its own event loop, so the script is queued beforehand and runs once that
  // loop is turning.
  QTimer::singleShot(0, [] {
    QWidget* w = vt::topDialog();
    ASSERT_NE(w, nullptr);
    w->findChild<QRadioButton*>(QStringLiteral("EXCEL"))->click();
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ARCHIVO"))->text(),
              QStringLiteral("/datos/empresas.xlsx"));
    // The button is found by its caption, ampersand included; clicking it ends the loop and lets
    // choose return.
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("&Aceptar")) b->click();
  });
  const auto choice = dialog.choose("Empresas", parseFormats("HTML|EXCEL|WORD|ASCII|XML|PRT|"),
                                    ExportFormat::Html, "/datos/empresas.html");
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->format, ExportFormat::Excel);
  EXPECT_EQ(choice->path, QStringLiteral("/datos/empresas.xlsx"));
}

// The formats are an option group: the dialog opens on the format chosen
// last, the arrows choose the format they move to (the name takes its
// suffix), and what Enter accepts is the format shown checked.
TEST(QtExportDialog, TheArrowsChooseTheFormat) {
  ScriptedDesk desk;
  QtExportDialog dialog(desk, nullptr);
  QTimer::singleShot(0, [] {
    QWidget* w = vt::topDialog();
    ASSERT_NE(w, nullptr);
    // Focus is only reported for the active window, so the focus checks below have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* excel = w->findChild<QRadioButton*>(QStringLiteral("EXCEL"));
    EXPECT_EQ(QApplication::focusWidget(), excel);
    // WORD follows EXCEL in the format string passed to choose, so one Down must move focus, check
    // mark and suffix together.
    QTest::keyClick(excel, Qt::Key_Down);
    auto* word = w->findChild<QRadioButton*>(QStringLiteral("WORD"));
    EXPECT_EQ(QApplication::focusWidget(), word);
    EXPECT_TRUE(word->isChecked());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ARCHIVO"))->text(), QStringLiteral("/datos/empresas.docx"));
    QTest::keyClick(word, Qt::Key_Return);
  });
  const auto choice = dialog.choose("Empresas", parseFormats("HTML|EXCEL|WORD|ASCII|XML|PRT|"),
                                    ExportFormat::Excel, "/datos/empresas.xlsx");
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->format, ExportFormat::Word);
  EXPECT_EQ(choice->path, QStringLiteral("/datos/empresas.docx"));
}

}  // namespace
}  // namespace vt
