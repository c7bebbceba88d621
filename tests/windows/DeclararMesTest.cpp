#include "windows/DeclararMes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Dates.h"
#include "data/Workspace.h"
#include "desk/QtDesk.h"
#include "tests/support/GuiScript.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "windows/OutcomeTable.h"

namespace vt {
namespace {

using test::whenModal;

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Three companies with two complete, linked workers each, and a payroll
// file of each in "planillas".
void seed(test::TestFolder& t) {
  auto ws = t.workspace();
  Transaction tx(*ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre}, 2);
  ASSERT_TRUE(QDir(t.path()).mkdir("planillas"));
  for (int c = 0; c < 3; ++c) {
    const std::string bps = std::to_string(5000000 + c), rut = std::to_string(210000000000LL + c);
    const Empresa e = sample::company(bps.c_str(), rut.c_str(), ("Empresa " + std::to_string(c)).c_str());
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, e));
    QByteArray csv = "PAIS;TIPO;DOCUMENTO;DECLARA;CONCEPTO;TIPOREMUNERACION;TIPOAPORTA;JORNALES;HABERES;OTROSHABERES;"
                     "TIPOAPORTACION\r\n";
    for (int k = 0; k < 2; ++k) {
      const std::string doc = std::to_string(6000000 + c * 10 + k);
      const Trabajadores w = sample::worker(1, doc.c_str());
      ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w));
      ASSERT_TRUE(sample::store(*ws, Label::TrabEmpre, sample::link(e, w, sample::date(1, 1, 2012))));
      csv += QByteArray("1;DO;") + doc.c_str() + ";1;1;1;4;30;" + QByteArray::number(1000 * (c + 1)) + ";0;2\r\n";
    }
    write(t.file(QString::fromStdString("planillas/" + bps + ".csv")), csv);
  }
  ASSERT_TRUE(tx.commit());
}

// A key as the user types it, through the window system to `w`, so that
// mnemonics work as on a desk; a window a closed dialog left inactive is
// active again first, as a desktop makes it. A button's letter clicks it
// after a short animation: the key returns once that has run.
void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (!w->isActiveWindow()) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }
  QTest::keyClick(w->windowHandle(), key, modifiers);
  if (modifiers & Qt::AltModifier) QTest::qWait(250);
}

// Presses, in the modal window that opens next, the button with the given
// role by the letter its text underlines.
void pressByMnemonic(QMessageBox::ButtonRole role) {
  whenModal([role](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(nullptr, box);
    for (QAbstractButton* b : box->buttons()) {
      if (box->buttonRole(b) != role) continue;
      const QString text = b->text();
      const qsizetype at = text.indexOf(u'&');
      ASSERT_GE(at, 0) << text.toStdString();
      QTest::keyClick(box, QKeySequence::fromString(text.mid(at + 1, 1))[0].key());
      return;
    }
    ADD_FAILURE() << "no such button";
  });
}

QString cell(OutcomeTable* t, int row, const char* header) {
  for (int c = 0; c < t->columnCount(); ++c)
    if (t->horizontalHeaderItem(c)->text() == QString::fromUtf8(header)) return t->item(row, c)->text();
  return QStringLiteral("<no column>");
}

// The whole month with the keyboard alone: the month and the folder typed,
// then Alt+R (check), Alt+G and the question's Yes letter (generate),
// Enter on a row and Enter on its message, Alt+X and Enter (export),
// Alt+A (open the folder), Alt+S (leave): nine keystrokes after the folder.
TEST(DeclararMes, AWholeMonthWithTheKeyboardAlone) {
  test::TestFolder t;
  seed(t);
  // The desktop's opener: it notes what it was given.
  write(t.file("abrir.sh"), "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/abiertos.txt\"\n");
  QFile::setPermissions(t.file("abrir.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QtDesk desk;
  desk.setOpenCommand(t.file("abrir.sh"));
  DeclararMes w(std::make_unique<Workspace>(t.path(), desk));
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.focusFirstControl();
  auto* mes = w.findChild<QLineEdit*>("L:MES");
  ASSERT_EQ(mes, QApplication::focusWidget());
  EXPECT_EQ(7, mes->text().size());  // a month to begin with
  QTest::keyClick(mes, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(mes, "05/2014");
  QTest::keyClick(mes, Qt::Key_Tab);
  auto* carpeta = w.findChild<QLineEdit*>("L:CARPETA");
  ASSERT_EQ(carpeta, QApplication::focusWidget());
  QTest::keyClicks(carpeta, "planillas");

  // Check: nothing stored, every file would be generated.
  press(&w, Qt::Key_R, Qt::AltModifier);
  OutcomeTable* table = w.table();
  ASSERT_EQ(3 + 1, table->rowCount());  // three declarations and the totals
  for (int r = 0; r < 3; ++r) EXPECT_EQ("Correcto", cell(table, r, "Resultado"));
  EXPECT_TRUE(QDir(t.path()).entryList({"*.txt"}, QDir::Files).isEmpty());

  // Generate, after the question.
  pressByMnemonic(QMessageBox::YesRole);
  press(&w, Qt::Key_G, Qt::AltModifier);
  ASSERT_EQ(4, table->rowCount());
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(QString::number(5000000 + r), cell(table, r, "BPS"));
    EXPECT_EQ(QStringLiteral("Empresa %1").arg(r), cell(table, r, "Empresa"));
    EXPECT_EQ("2", cell(table, r, "Líneas"));
    EXPECT_EQ("Generado", cell(table, r, "Resultado"));
    EXPECT_EQ(QStringLiteral("%1-052014.txt").arg(5000000 + r), cell(table, r, "Detalle"));
    EXPECT_TRUE(QFile::exists(t.file(QStringLiteral("%1-052014.txt").arg(5000000 + r))));
  }
  EXPECT_EQ("Total", cell(table, 3, "BPS"));
  EXPECT_EQ("6", cell(table, 3, "Líneas"));
  EXPECT_EQ("12,000.00", cell(table, 3, "Imponible"));
  EXPECT_EQ("60.00", cell(table, 3, "Aporte"));
  EXPECT_TRUE(w.findChild<QLabel*>("Resumen")->text().startsWith("Mes 05/2014: 3 declaraciones, 3 generadas"));

  // Enter on a row shows what its declaration's steps said.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == table; }, 3000));
  QString shown;
  whenModal([&](QWidget* box) {
    shown = qobject_cast<QMessageBox*>(box)->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  press(&w, Qt::Key_Return);
  EXPECT_TRUE(shown.contains("Archivo Generado")) << shown.toStdString();

  // The export every list has, into the current folder.
  const QString before = QDir::currentPath();
  QDir::setCurrent(t.path());
  test::whenShown("ExportDialog", [](QWidget* dialog) {
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
  });
  press(&w, Qt::Key_X, Qt::AltModifier);
  QDir::setCurrent(before);
  const QStringList exported = QDir(t.path()).entryList({"Declarar_Mes.*"}, QDir::Files);
  ASSERT_EQ(1, exported.size());
  QFile html(t.file(exported[0]));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains("5000002-052014.txt"));

  press(&w, Qt::Key_A, Qt::AltModifier);  // opens the data folder
  press(&w, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(w.hasFinished());
  QFile opened(t.file("abiertos.txt"));
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  EXPECT_EQ((QStringList{QFileInfo(t.file(exported[0])).absoluteFilePath(), QFileInfo(t.path()).absoluteFilePath()}),
            QString::fromLocal8Bit(opened.readAll()).split('\n', Qt::SkipEmptyParts));
}

}  // namespace
}  // namespace vt
