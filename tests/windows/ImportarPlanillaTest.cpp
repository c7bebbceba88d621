/*
 * Drives a window that loads declaration lines from a CSV file, from choosing the file to closing
 * the window, over the data of one test folder. The folder's desk is scripted: answers are queued
 * before a click, and the messages and file requests it recorded are checked after it, while the
 * stored lines are read back through DeclarationLines. The steps form one chain on a single window
 * and data set, so each expected count depends on the clicks before it.
 */
#include "windows/ImportarPlanilla.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

#include "core/Dates.h"
#include "data/DeclarationLines.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// Company 2143256 with worker 1 DO 4444444 and an empty declaration of
// March 2014.
void seed(Workspace& ws) {
  // ASSERT_TRUE returns from the function it stands in, so seed must return void, and a failed add
  // ends seed without ending the test that called it.
  Trabajadores& w = ws.rec<Label::Trabajadores>();
  w.PAIS = 1;
  w.TIPO = "DO";
  w.DOCUMENTO = "4444444";
  ASSERT_TRUE(ws.add(Label::Trabajadores));
  Declaracion& d = ws.rec<Label::Declaracion>();
  d.BPS = "2143256";
  d.RUT = "210000000012";
  d.MES = *makeMonth(3, 2014);
  ASSERT_TRUE(ws.add(Label::Declaracion));
}

void write(const QString& path, const QByteArray& bytes) {
  // The destructor of f closes the file on return, so the bytes are written out before the window
  // reads the path.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(ImportarPlanilla, AddsTheFileChosenToTheDeclarationAndStaysOpen) {
  test::TestFolder folder;
  seed(*folder.workspace());
  write(folder.file("marzo.csv"),
        "pais;tipo;documento;declara;concepto;tiporemuneracion;tipoaporta;jornales;haberes;otroshaberes;"
        "tipoaportacion;totaltickets\r\n1;DO;4444444;1;1;1;4;30;1000,50;0;3;200\r\n");
  write(folder.file("mal.csv"),
        "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,OTROSHABERES,"
        "TIPOAPORTACION\n1,DO,4444444,1,1,1,4,30,1000,0,1\n");
  ImportarPlanilla w(folder.workspace());
  w.show();
  w.activateWindow();
  // QApplication::focusWidget() is checked further down and needs an active window, so the test
  // waits for that before it types.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* bps = w.findChild<QLineEdit*>("DEC:BPS");
  auto* mes = w.findChild<QLineEdit*>("DEC:MES");
  auto* path = w.findChild<QLineEdit*>("L:ARCHIVO");
  auto* add = w.findChild<QPushButton*>("AgregarLineas");
  ASSERT_TRUE(bps && mes && path && add && w.findChild<QLineEdit*>("DEC:BPSSUB"));
  EXPECT_EQ("Importar Planilla", w.windowTitle());
  EXPECT_EQ("Agregar Líneas", add->text());

  // The file dialog offers CSV files; cancelling it keeps the path.
  folder.desk.fileAnswers = {folder.file("marzo.csv"), QString()};
  QTest::mouseClick(w.findChild<QPushButton*>("LookupArchivo"), Qt::LeftButton);
  QTest::mouseClick(w.findChild<QPushButton*>("LookupArchivo"), Qt::LeftButton);
  EXPECT_EQ(folder.file("marzo.csv"), path->text());
  ASSERT_EQ(2u, folder.desk.fileRequests.size());
  ASSERT_EQ(1, folder.desk.fileRequests[0].filters.size());
  EXPECT_EQ("*.csv", folder.desk.fileRequests[0].filters[0].second);

  // Without a month nothing is read.
  QTest::keyClicks(bps, "2143256");
  // BPS and path are filled by now, so the month is the one entry missing; the message names it
  // and the focus moves to it.
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(QStringList{"ATENCION / Debe Indicar el Mes"}, folder.desk.lines());
  EXPECT_EQ(mes, QApplication::focusWidget());

  QTest::keyClicks(mes, "03/2014");
  QTest::mouseClick(add, Qt::LeftButton);
  // Messages pile up across clicks: index 0 is still the one about the missing month, 1 is the
  // result of this import and 2 the warning after it.
  ASSERT_EQ(3u, folder.desk.messages.size());
  EXPECT_EQ("Se agregó 1 línea a la declaración de 2143256 para el mes 03/2014|La declaración tiene ahora 1 línea, "
            "total 1200.50, aportación 11.01",
            folder.desk.messages[1].text.toStdString());
  // No caption of its own: the desk shows the program's.
  EXPECT_EQ("", folder.desk.messages[1].caption);
  // The worker has no personal data: the file could not be generated.
  EXPECT_TRUE(folder.desk.messages[2].text.startsWith("Las líneas se guardaron, pero el archivo no se podrá generar"));
  std::vector<DeclaraTra> lines;
  auto ws = folder.workspace();
  ASSERT_TRUE(DeclarationLines(*ws, "2143256", "", *makeMonth(3, 2014)).readAll(lines));
  ASSERT_EQ(1u, lines.size());
  EXPECT_DOUBLE_EQ(1200.5, lines[0].TOTALIMPONIBLE);
  // The first half of the 1% leaves out the 200 of tickets, the other half is taken on the whole
  // total: 1000.50 * 0.01 / 2 = 5.0025 plus 12.005 - 6.0025 = 6.0025 gives 11.005, which the
  // message shows as 11.01.
  EXPECT_DOUBLE_EQ((1200.5 - 200) * 0.01 / 2 + (1200.5 * 0.01 - 1200.5 * 0.01 / 2), lines[0].APORTACION);
  EXPECT_FALSE(w.hasFinished());

  // A declaration with lines: replace them, add to them, or leave it.
  auto count = [&](int month) {
    lines.clear();
    EXPECT_TRUE(DeclarationLines(*ws, "2143256", "", *makeMonth(month, 2014)).readAll(lines));
    return lines.size();
  };
  // Each round starts from what the last one left: Yes replaces the one line by the file's one, No
  // adds it again and makes two, Cancel finds two and leaves two.
  for (const auto& [answer, before, expected] : {std::tuple{Yes, 1, 1u}, {No, 1, 2u}, {Cancel, 2, 2u}}) {
    folder.desk.messages.clear();
    folder.desk.answer(answer);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_FALSE(folder.desk.messages.empty());
    const Message& ask = folder.desk.messages[0];
    EXPECT_EQ(QStringLiteral("La declaración ya tiene %1 líneas.").arg(before), ask.text);
    EXPECT_EQ(Yes | No | Cancel, ask.buttons);
    EXPECT_EQ(Cancel, ask.defaultButton);
    EXPECT_EQ((std::vector<std::pair<Button, QString>>{{Yes, "&Reemplazar"}, {No, "&Agregar"}, {Cancel, "&Cancelar"}}),
              ask.buttonTexts);
    EXPECT_EQ(expected, count(3));
  }

  // A missing declaration is offered to be created with the lines, for the
  // company of its BPS.
  ws->clear(Label::Empresa);
  ws->rec<Label::Empresa>().BPS = "2143256";
  ws->rec<Label::Empresa>().RUT = "210000000012";
  ASSERT_TRUE(ws->add(Label::Empresa));
  // setText replaces the whole entry, where keyClicks would type into the 03/2014 already there.
  mes->setText("04/2014");
  folder.desk.messages.clear();
  // Declining leaves the question as the only message; the second click, answered Yes, creates
  // April with the file's one line.
  folder.desk.answer(No);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(QStringList{"ATENCION / No existe la declaración de 2143256 para el mes 04/2014|Desea crearla con las "
                        "líneas del archivo ?"},
            folder.desk.lines());
  folder.desk.answer(Yes);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(1u, count(4));

  // A bad row: its problem is shown and nothing more is stored.
  mes->setText("03/2014");
  path->setText(folder.file("mal.csv"));
  folder.desk.messages.clear();
  folder.desk.answer(No);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(2u, folder.desk.messages.size());
  EXPECT_EQ("No se agregó ninguna línea|Línea 2: El Trabajador permanente no puede tener ese Tipo de Aportación",
            folder.desk.messages[1].text.toStdString());
  EXPECT_EQ(2u, count(3));

  QTest::mouseClick(w.findChild<QPushButton*>("Salir"), Qt::LeftButton);
  EXPECT_TRUE(w.hasFinished());
}

}  // namespace
}  // namespace vt
