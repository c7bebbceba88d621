// One declaration from entry to hand-in through the windows: the company
// through its form, the declaration and its lines (one of each contribution
// type) through the declaration and line forms, the file through "Generar
// Archivo", and the fund's verification of that file.
#include <QDir>
#include <gtest/gtest.h>

#include "BrowseDeclaracion.h"
#include "FormDriving.h"
#include "Forms.h"
#include "MasterLists.h"
#include "Sample.h"
#include "TestFolder.h"
#include "Verifier.h"

namespace vt {
namespace {

TEST(DeclarationEndToEnd, EnteredThroughTheWindowsGeneratedAndVerified) {
  registerForms();
  test::TestFolder folder;

  // The company, through the companies list and its form.
  ListWindow* empresas = openMenuList(folder.workspace(), browseEmpresa());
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
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Two workers with their links to the company (their windows are not
  // part of this program yet: stored as the worker forms store them).
  {
    auto ws = folder.workspace();
    const Empresa e = sample::company("2143256", "210000000012", "");
    for (const char* doc : {"1000001", "1000002"}) {
      const Trabajadores w = sample::worker(1, doc);
      ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w));
      ASSERT_TRUE(sample::store(*ws, Label::TrabEmpre, sample::link(e, w, sample::date(1, 3, 2010))));
    }
  }

  // The declaration and its lines.
  openBrowseDeclaracion(folder.workspace());
  ListWindow* list = test::shownWindow<ListWindow>(QStringLiteral("BrowseDeclaracion"));
  ASSERT_NE(list, nullptr);
  list->insert();
  FormWindow* header = test::shownWindow<FormWindow>(QStringLiteral("FichaDeclaracion"));
  ASSERT_NE(header, nullptr);
  test::type(header, "DEC:MES", "05/2014");
  test::chooseInNextList(0);
  test::click(header, "BUSCAREMPRESA");
  struct Line {
    int worker, declara, concepto, tipo;
    const char* haberes;
    const char* tickets;
  };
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
    test::click(line, ("DTRA:DECLARA:" + std::to_string(l.declara)).c_str());
    test::click(line, ("DTRA:CONCEPTO:" + std::to_string(l.concepto)).c_str());
    test::click(line, ("DTRA:TIPOAPORTACION:" + std::to_string(l.tipo)).c_str());
    test::type(line, "DTRA:JORNALES", "30");
    test::type(line, "DTRA:HABERES", l.haberes);
    if (l.tickets) test::type(line, "DTRA:TOTALTICKETS", l.tickets);
    test::click(line, "OK");
    ASSERT_TRUE(line->hasFinished()) << folder.desk.lines().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(test::shown(header, "DEC:CANT"), "3");
  test::click(header, "OK");
  ASSERT_TRUE(header->hasFinished()) << folder.desk.lines().join("\n").toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(list->model().rowCount(), 1);
  ASSERT_EQ(list->current(), 0);
  EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();

  // The file, and the fund's checks on it.
  folder.desk.answer(Yes);
  QTest::mouseClick(list->action(QStringLiteral("GenerarArchivo")), Qt::LeftButton);
  EXPECT_TRUE(folder.desk.texts().contains("Archivo Generado")) << folder.desk.lines().join("\n").toStdString();
  const QString path = folder.file(QStringLiteral("2143256-052014.txt"));
  ASSERT_TRUE(QFile::exists(path));
  ScriptedDesk fund;
  const exchange::Verification v = exchange::verifyFile(fund, path);
  EXPECT_EQ(v.errors, 0) << fund.lines().join("\n").toStdString();
  EXPECT_TRUE(fund.messages.empty()) << fund.lines().join("\n").toStdString();
  EXPECT_EQ(v.workers, 3);
  EXPECT_EQ(v.statedCount, 3);
  // 30000 + 16200 + 20000.55, and 150 + 156 + 1000.03 (each line in cents).
  EXPECT_DOUBLE_EQ(v.statedTaxable, 66200.55);
  EXPECT_NEAR(v.statedContribution, 1306.03, 1e-9);
  list->finish(Response::Cancelled);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vt
