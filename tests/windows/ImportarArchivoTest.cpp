/*
 * Drives the import window for companies and for workers from the keyboard and checks the messages
 * shown, the rows stored and where the focus stands. Each test writes its CSV files into a test
 * folder, opens the window on a workspace of that folder and reads the outcome from the folder's
 * desk, which records messages and supplies the answers to file dialogs. Messages pile up over a
 * whole test, so the indexes depend on the order of the steps. Rows are counted through a separate
 * workspace, after a refused file as well as after a good one.
 */
#include "windows/ImportarArchivo.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/CodeRecords.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// The file is closed, and so flushed, when f goes out of scope, before the window reads it. A
// failed ASSERT leaves this helper but not the test that called it.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Starts from -1 so that a count that fails without setting n is not taken for an empty table.
int64_t count(test::TestFolder& t, Label l) {
  auto ws = t.workspace();
  int64_t n = -1;
  EXPECT_TRUE(ws->count(l, n));
  return n;
}

// Opens the window as the menu does and waits until it takes keys.
struct Opened {
  explicit Opened(test::TestFolder& t, ImportarArchivo::Kind kind) : w(kind, t.workspace()) {
    w.show();
    w.activateWindow();
    // A constructor cannot hold an ASSERT, which returns from its function, so a window that stays
    // inactive is reported and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    w.focusFirstControl();
  }
  ImportarArchivo w;
  QWidget* focused() const { return QApplication::focusWidget(); }
};

// The clerk's way, keyboard only: the path typed and Return, the file
// dialog through Tab and Space, "&Importar" with Alt+I, "&Salir" with Alt+S.
TEST(ImportarArchivo, importsCompaniesByKeyboardAndTellsTheOutcome) {
  test::TestFolder t;
  write(t.file("empresas.csv"), "BPS;RUT;NOMBRE\r\n2143256;210000000012;Acme\r\n5550001;220000000012;Beta\r\n");
  write(t.file("mal.csv"), "BPS;RUT;NOMBRE;CIUDAD\r\n1;2;X;Salto\r\n");
  Opened o(t, ImportarArchivo::Kind::Empresas);
  EXPECT_EQ("Importar Empresas", o.w.windowTitle());
  auto* path = o.w.findChild<QLineEdit*>("L:ARCHIVO");
  ASSERT_TRUE(path);
  ASSERT_EQ(path, o.focused());

  // Nothing typed: told so, nothing read.
  QTest::keyClick(path, Qt::Key_Return);
  EXPECT_EQ(QStringList{"ATENCION / Debe Indicar el Archivo"}, t.desk.lines());

  // A path relative to the data folder, and Return.
  QTest::keyClicks(path, "empresas.csv");
  QTest::keyClick(path, Qt::Key_Return);
  // Message 0 is still the warning about the missing path, so the outcome of this import is
  // message 1.
  ASSERT_EQ(2u, t.desk.messages.size());
  EXPECT_EQ("Importar Empresas", t.desk.messages[1].caption);
  EXPECT_EQ("Empresas: 2 agregadas, 0 cambiadas, 0 sin cambios", t.desk.messages[1].text);
  EXPECT_EQ(2, count(t, Label::Empresa));
  // The Tab further down starts from the focused control, so it reaches the button because the
  // focus is still in the path.
  EXPECT_EQ(path, o.focused());

  // The file dialog: Tab to its button and Space; then Alt+I.
  t.desk.fileAnswers = {t.file("mal.csv")};
  QTest::keyClick(o.focused(), Qt::Key_Tab);
  ASSERT_EQ(o.w.findChild<QPushButton*>("LookupArchivo"), o.focused());
  QTest::keyClick(o.focused(), Qt::Key_Space);
  ASSERT_EQ(1u, t.desk.fileRequests.size());
  EXPECT_EQ("*.csv", t.desk.fileRequests[0].filters.value(0).second);
  EXPECT_EQ(t.file("mal.csv"), path->text());
  // A mnemonic clicks its button a moment later, as a click shows.
  QTest::keyClick(o.focused(), Qt::Key_I, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.desk.messages.size() == 3; }));
  EXPECT_EQ("ATENCION", t.desk.messages[2].caption);
  EXPECT_EQ("No se guardó ninguna empresa: 1 problema en el archivo|"
            "Línea 1: la columna \"CIUDAD\" no es un campo de la empresa",
            t.desk.messages[2].text);
  // Still the two companies of the first file: the row under the bad header was not stored.
  EXPECT_EQ(2, count(t, Label::Empresa));

  EXPECT_FALSE(o.w.hasFinished());
  QTest::keyClick(o.focused(), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return o.w.hasFinished(); }));
}

TEST(ImportarArchivo, importsWorkersAndListsAtMostTwentyFiveProblems) {
  test::TestFolder t;
  {
    // The block ends this workspace before the window gets its own.
    auto ws = t.workspace();
    ASSERT_NO_FATAL_FAILURE(test::addCodes(*ws, Label::Paises, {{1, "Uruguay"}}));
  }
  QByteArray bad = "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1;SEXO\r\n";
  // Documents 100 to 129 are all different, so each of the 30 rows brings one problem of its own,
  // the sex 7.
  for (int i = 0; i < 30; ++i) bad += "1;DO;" + QByteArray::number(100 + i) + ";A;B;7\r\n";
  write(t.file("mal.csv"), bad);
  write(t.file("bien.csv"), "PAIS;TIPO;DOCUMENTO;APELLIDO1;NOMBRE1;SEXO\r\n1;DO;100;Perez;Ana;2\r\n");
  Opened o(t, ImportarArchivo::Kind::Trabajadores);
  EXPECT_EQ("Importar Trabajadores", o.w.windowTitle());
  QTest::keyClicks(o.focused(), t.file("mal.csv"));
  QTest::keyClick(o.focused(), Qt::Key_Return);
  ASSERT_EQ(1u, t.desk.messages.size());
  const QStringList lines = t.desk.messages[0].text.split(u'|');
  // One heading, 25 problems and one closing line make 27; the closing line gives the remainder,
  // 30 - 25 = 5.
  ASSERT_EQ(27, lines.size());
  EXPECT_EQ("No se guardó ningún trabajador: 30 problemas en el archivo", lines.front());
  EXPECT_EQ("Línea 2: SEXO: 7 no es un sexo (1 o 2)", lines[1]);
  EXPECT_EQ("(y 5 problemas más)", lines.back());
  EXPECT_EQ(0, count(t, Label::Trabajadores));

  // Typed keys are inserted into the text already there, so the old path has to go first.
  o.w.findChild<QLineEdit*>("L:ARCHIVO")->clear();
  QTest::keyClicks(o.focused(), t.file("bien.csv"));
  QTest::keyClick(o.focused(), Qt::Key_Return);
  ASSERT_EQ(2u, t.desk.messages.size());
  // Document 100 was also in the refused file. Being reported as added, not as changed, it shows
  // that nothing was kept from that attempt.
  EXPECT_EQ("Trabajadores: 1 agregados, 0 cambiados, 0 sin cambios|"
            "Vínculos con empresas: 0 agregados, 0 cambiados, 0 sin cambios",
            t.desk.messages[1].text);
  EXPECT_EQ(1, count(t, Label::Trabajadores));
}

}  // namespace
}  // namespace vt
