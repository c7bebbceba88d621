/*
 * Runs the export of the companies list from a real ListWindow over a workspace in a test folder.
 * The records are seeded so that key order and name order are opposite, which shows whose order
 * the rows are handed over in. One test swaps the writing library for a Keeper that copies what
 * exportList passes it; another goes through the button and the modal dialog and reads the written
 * workbook back. The folder's desk records messages, progress texts and opened files for the
 * checks.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "desk/DialogUnits.h"
#include "export/ExportList.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/GuiScript.h"
#include "listform/ListExport.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

struct Keeper : ExportLibrary {
  void Exportar(const std::vector<QHLEntry>& qhl, const std::vector<ExportRow>& rows,
                const QStringList&, int16_t, const QString& title, ExportMemory&) override {
    QHL = qhl;
    Rows = rows;
    Title = title;
  }
  std::vector<QHLEntry> QHL;
  std::vector<ExportRow> Rows;
  QString Title;
};

struct CompaniesList : ::testing::Test {
  test::TestFolder folder;
  // Initialised from folder, so it must be declared after it; destruction runs in reverse, so the
  // workspace goes before its folder.
  std::unique_ptr<Workspace> ws = folder.workspace();

  void seed(int n) {
    Transaction tx(*ws, {Label::Empresa}, 1, true);
    ASSERT_TRUE(tx.ok());
    for (int i = 0; i < n; ++i) {
      ws->clear(Label::Empresa);
      Empresa& e = ws->rec<Label::Empresa>();
      // BPS counts up while the name counts down: i = 0 gives Empresa 999, i = 499 gives Empresa
      // 500. The names sort as text like numbers while they have three digits, so n must not pass
      // 900.
      e.BPS = QStringLiteral("%1").arg(i, 14, 10, QLatin1Char('0')).toStdString();
      e.RUT = "21";
      e.NOMBRE = QStringLiteral("Empresa %1").arg(999 - i).toStdString();
      ASSERT_TRUE(ws->add(Label::Empresa));
    }
    ASSERT_TRUE(tx.commit());
  }
  std::unique_ptr<ListWindow> open() {
    auto w = std::make_unique<ListWindow>(*ws, browseEmpresa(), Request::None);
    w->show();
    return w;
  }
  static QAction* entry(ListWindow& w, const QString& text) {
    for (QAction* a : w.contextMenu()->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
};

TEST_F(CompaniesList, EmptyListOffersNoExport) {
  auto w = open();
  EXPECT_FALSE(w->button(ButtonRole::Export)->isEnabled());
  ASSERT_NE(entry(*w, "Exportar"), nullptr);
  EXPECT_FALSE(entry(*w, "Exportar")->isEnabled());
  // Called past the disabled button: an empty list must still end without a message or a progress
  // text.
  w->exportList();
  EXPECT_TRUE(folder.desk.messages.empty());
  EXPECT_TRUE(folder.desk.progressTexts.isEmpty());
}

TEST_F(CompaniesList, AScreenfulOfFiveHundredHandsAllInTheTabsOrder) {
  seed(500);
  auto w = open();
  ASSERT_TRUE(w->button(ButtonRole::Export)->isEnabled());
  EXPECT_TRUE(entry(*w, "Exportar")->isEnabled());
  w->tabs()->setCurrentIndex(1);  // by name
  // The model has loaded just a part, so 500 exported rows show that the export does not stop at
  // the loaded ones.
  ASSERT_LT(w->model().rowCount(), 500);

  auto source = exportSourceFor(*w);
  ASSERT_TRUE(source);
  ExportMemory evo;
  Keeper keeper;
  exportList(*source, evo, folder.desk, keeper);
  ASSERT_EQ(keeper.Rows.size(), 500u);
  EXPECT_EQ(std::get<QString>(keeper.Rows.front()[2]), QStringLiteral("Empresa 500"));
  EXPECT_EQ(std::get<QString>(keeper.Rows.back()[2]), QStringLiteral("Empresa 999"));
  EXPECT_EQ(keeper.Title, QStringLiteral("Empresas"));
  ASSERT_EQ(keeper.QHL.size(), 3u);
  EXPECT_EQ(keeper.QHL[0].LONGITUD, 30);
  EXPECT_EQ(keeper.QHL[1].LONGITUD, 30);
  EXPECT_EQ(keeper.QHL[2].LONGITUD, 84);

  // The user widens the name column to 200 dialog units.
  const DialogUnits du = DialogUnits::of(w->view()->font());
  // 200 dialog units come out as a LONGITUD of 100, half the width. The source was made before the
  // resize, so the widths are read when exporting.
  w->view()->horizontalHeader()->resizeSection(2, du.px(200));
  exportList(*source, evo, folder.desk, keeper);
  EXPECT_EQ(keeper.QHL[2].LONGITUD, 100);
  EXPECT_EQ(evo.PROCEDURE, QStringLiteral("Empresas6"));
}

TEST_F(CompaniesList, TheButtonWritesTheChosenFileAndOpensIt) {
  seed(3);
  QTemporaryDir out;
  const QString path = QDir(out.path()).filePath("empresas.xlsx");
  auto w = open();
  // Set up before the click, which returns only once the dialog has closed.
  test::whenModal([&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>(QStringLiteral("EXCEL"))->click();
    dialog->findChild<QLineEdit*>(QStringLiteral("ARCHIVO"))->setText(path);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("&Aceptar")) b->click();
  });
  w->button(ButtonRole::Export)->click();
  EXPECT_EQ(folder.desk.opened, QStringList{path});
  EXPECT_TRUE(test::unzipEntry(path, "xl/worksheets/sheet1.xml").contains("Empresa 997"));
  EXPECT_EQ(folder.desk.progressTexts,
            QStringList{"Preparando datos para Exportacion|Aguarde un instante por Favor..."});
}

}  // namespace
}  // namespace vt
