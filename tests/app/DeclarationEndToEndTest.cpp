// One declaration from entry to hand-in through the windows: the company
// through its form, two workers and their links through theirs, the declaration and its lines (one of each contribution
// type) through the declaration and line forms, the file through "Generar
// Archivo", and the fund's verification of that file.
#include <QComboBox>
#include <QDir>
#include <gtest/gtest.h>

#include "windows/BrowseDeclaracion.h"
#include "tests/support/FormDriving.h"
#include "windows/Forms.h"
#include "windows/MasterLists.h"
#include "listform/Procedures.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "exchange/Verifier.h"

namespace vt {
namespace {

// The steps build on one another: the link needs the stored company, the lines need the workers,
// and the file needs the finished declaration. That is why most window checks are ASSERTs, which
// end the test where the chain breaks, with the desk's messages printed to tell why a form refused
// its OK.
TEST(DeclarationEndToEnd, EnteredThroughTheWindowsGeneratedAndVerified) {
  registerForms();
  test::TestFolder folder;

  // The company, through the companies list and its form.
  ListWindow* empresas = openMenuList(folder.workspace(), browseEmpresa());
  // Returns with the form open, so the test itself goes on to find the window and fill it.
  empresas->insert();
  FormWindow* ficha = test::shownWindow<FormWindow>(QStringLiteral("FichaEmpresa"));
  ASSERT_NE(ficha, nullptr);
  const std::pair<const char*, const char*> fields[] = {
      {"EMP:BPS", "2143256"},          {"EMP:RUT", "210000000012"},       {"EMP:NOMBRE", "Transportes del Este"},
      {"EMP:DIRECCION", "Rambla 1234"}, {"EMP:DEPARTAMENTO", "Montevideo"}, {"EMP:TELEFONO", "29001234"},
      {"EMP:PERSONACONTACTO", "Ana"},  {"EMP:EMAIL", "ana@este.com.uy"},  {"EMP:PIN", "4321"}};
  for (const auto& [name, text] : fields) test::type(ficha, name, text);
  test::click(ficha, "OK");
  ASSERT_TRUE(ficha->hasFinished()) << folder.desk.lines().join("\n").toStdString();
  empresas->finish(Response::Cancelled);
  // Delivers the pending deferred deletions now, as no event loop runs here to do it. A finished
  // window left alive could be found by a later lookup of the same name, as when the second
  // worker's form opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Two workers with their links to the company, through the workers list,
  // the worker form and the link form. The countries table is loaded
  // beforehand, as load-codes does.
  {
    // The block ends this workspace before the workers list gets its own.
    auto ws = folder.workspace();
    Paises uruguay;
    // This is the code typed into TRA:PAIS for both workers.
    uruguay.CODPAIS = 1;
    uruguay.PAIS = "Uruguay";
    ASSERT_TRUE(sample::store(*ws, Label::Paises, uruguay));
  }
  ListWindow* trabajadores = openMenuList(folder.workspace(), browseTrabajadores());
  // The two workers differ only in their document, which is what later tells their lines apart.
  for (const char* doc : {"1000001", "1000002"}) {
    trabajadores->insert();
    FormWindow* w = test::shownWindow<FormWindow>(QStringLiteral("FichaTrabajadores"));
    ASSERT_NE(w, nullptr);
    test::type(w, "TRA:PAIS", "1");
    test::click(w, "TRA:TIPO:1");
    const std::pair<const char*, const char*> person[] = {
        {"TRA:DOCUMENTO", doc},          {"TRA:APELLIDO1", "Rodriguez"},  {"TRA:APELLIDO2", "Gomez"},
        {"TRA:NOMBRE1", "Juan"},         {"TRA:FECHANAC", "07/03/1975"}, {"TRA:DOMICILIO", "Bvar. Artigas 55"},
        {"TRA:TELEFONO", "099123456"}};
    for (const auto& [name, text] : person) test::type(w, name, text);
    auto* departamento = w->findChild<QComboBox*>("TRA:DEPARTAMENTO");
    ASSERT_NE(departamento, nullptr);
    // The department is picked from the keyboard, one step down from where the box stands, so the
    // box needs the focus first.
    departamento->setFocus();
    QTest::keyClick(departamento, Qt::Key_Down);
    test::click(w, "TRA:SEXO:1");
    test::click(w, "TRA:NACIONALIDAD:1");
    // The link is entered while the worker's form is still open: the inner form finishes first,
    // and only then is the worker's own OK pressed.
    w->innerList(QStringLiteral("BROWSETRABEMPRE"))->insert();
    FormWindow* link = test::shownWindow<FormWindow>(QStringLiteral("FichaTrabEmpre"));
    ASSERT_NE(link, nullptr);
    // The one company with that BPS.
    test::type(link, "TEM:BPS", "2143256");
    // Earlier than May 2014, the month the declaration is made for.
    test::type(link, "TEM:INGRESO", "01/03/2010");
    test::click(link, "OK");
    ASSERT_TRUE(link->hasFinished()) << folder.desk.lines().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::click(w, "OK");
    ASSERT_TRUE(w->hasFinished()) << folder.desk.lines().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  trabajadores->finish(Response::Cancelled);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();

  // The declaration and its lines.
  startProcedure("BrowseDeclaracion", folder.workspace());
  ListWindow* list = test::shownWindow<ListWindow>(QStringLiteral("BrowseDeclaracion"));
  ASSERT_NE(list, nullptr);
  list->insert();
  FormWindow* header = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaracion"));
  ASSERT_NE(header, nullptr);
  test::type(header, "DEC:MES", "05/2014");
  // The row is chosen ahead of the click, because the list it applies to opens during that click.
  // Row 0 is the one company stored.
  test::chooseInNextList(0);
  test::click(header, "BUSCAREMPRESA");
  struct Line {
    // worker is a row of the workers list; the other three are option numbers that end the names
    // of the buttons clicked below.
    int worker, declara, concepto, tipo;
    const char* haberes;
    const char* tickets;
  };
  // Types 2, 3 and 1 each occur once, and worker 0 has two concepts. The second line adds tickets
  // to its earnings, 15000 + 1200 = 16200 taxable, and the third has cents, so the totals also
  // test rounding.
  const Line lines[] = {
      {0, 1, 1, 2, "30000", nullptr},
      {0, 1, 2, 3, "15000", "1200"},
      {1, 2, 1, 1, "20000.55", nullptr},
  };
  for (const Line& l : lines) {
    header->innerList(QStringLiteral("LINES"))->insert();
    FormWindow* line = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaraTra"));
    ASSERT_NE(line, nullptr);
    test::chooseInNextList(l.worker);
    test::click(line, "BUSCARTRABAJADOR");
    // The option number completes the control's name: the first line clicks DTRA:DECLARA:1,
    // DTRA:CONCEPTO:1 and DTRA:TIPOAPORTACION:2. The temporary string lives until the call ends,
    // so its c_str() stays valid throughout.
    test::click(line, ("DTRA:DECLARA:" + std::to_string(l.declara)).c_str());
    test::click(line, ("DTRA:CONCEPTO:" + std::to_string(l.concepto)).c_str());
    test::click(line, ("DTRA:TIPOAPORTACION:" + std::to_string(l.tipo)).c_str());
    test::type(line, "DTRA:JORNALES", "30");
    test::type(line, "DTRA:HABERES", l.haberes);
    // A null leaves the entry untouched, which is not the same as typing a zero.
    if (l.tickets) test::type(line, "DTRA:TOTALTICKETS", l.tickets);
    test::click(line, "OK");
    ASSERT_TRUE(line->hasFinished()) << folder.desk.lines().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Read before the header's OK, so the count has to follow the lines as they are added.
  EXPECT_EQ(test::shown(header, "DEC:CANT"), "3");
  // The first worker's two concepts: two lines, side by side.
  ListWindow* shownLines = header->innerList(QStringLiteral("LINES"));
  ASSERT_EQ(shownLines->model().rowCount(), 3);
  // Column 2 holds the worker's document.
  EXPECT_EQ(shownLines->model().text(0, 2), "1000001");
  EXPECT_EQ(shownLines->model().text(1, 2), "1000001");
  EXPECT_EQ(shownLines->model().text(2, 2), "1000002");
  test::click(header, "OK");
  ASSERT_TRUE(header->hasFinished()) << folder.desk.lines().join("\n").toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(list->model().rowCount(), 1);
  // The new declaration must be the current row, as the button clicked below works from this list.
  ASSERT_EQ(list->current(), 0);
  EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();

  // The file, and the fund's checks on it.
  folder.desk.answer(Yes);
  QTest::mouseClick(list->action(QStringLiteral("GenerarArchivo")), Qt::LeftButton);
  EXPECT_TRUE(folder.desk.texts().contains("Archivo Generado")) << folder.desk.lines().join("\n").toStdString();
  // The name joins the company's BPS, 2143256, and the month 05/2014 without its slash.
  const QString path = folder.file(QStringLiteral("2143256-052014.txt"));
  ASSERT_TRUE(QFile::exists(path));
  // A desk of its own keeps the verifier's messages apart from those of the windows, which by now
  // include the notice that the file was generated.
  ScriptedDesk fund;
  const exchange::Verification v = exchange::verifyFile(fund, path);
  EXPECT_EQ(v.errors, 0) << fund.lines().join("\n").toStdString();
  EXPECT_TRUE(fund.messages.empty()) << fund.lines().join("\n").toStdString();
  // Three although only two people were entered: the first worker's two lines count separately.
  EXPECT_EQ(v.workers, 3);
  EXPECT_EQ(v.statedCount, 3);
  // 30000 + 16200 + 20000.55, and 150 + 156 + 1000.03 (each line in cents).
  EXPECT_DOUBLE_EQ(v.statedTaxable, 66200.55);
  // Compared with a tolerance because amounts in cents have no exact binary form, and their sum
  // may differ from 1306.03 in the last digits.
  EXPECT_NEAR(v.statedContribution, 1306.03, 1e-9);
  // The list is closed and deleted while the folder and desk it was opened on still exist; both go
  // when the test returns.
  list->finish(Response::Cancelled);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vt
