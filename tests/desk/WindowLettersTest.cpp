#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "desk/WindowLetters.h"

namespace vt {
namespace {

// A frame whose menu has "&Archivo" and "&Utiles", hosting a window with
// "&Agrega", a label "&Documento:" for an entry, a group "&Sexo" and two
// buttons of the letter C.
struct Frame {
  QMainWindow main;
  QMdiArea* area = new QMdiArea;
  QMenu* archivo = nullptr;
  QMenu* utiles = nullptr;
  QWidget* window = new QWidget;
  QLineEdit* start = new QLineEdit;
  QPushButton* agrega = new QPushButton(QStringLiteral("&Agrega"));
  QLineEdit* documento = new QLineEdit;
  QRadioButton* masculino = new QRadioButton(QStringLiteral("Masculino"));
  QRadioButton* femenino = new QRadioButton(QStringLiteral("Femenino"));
  QPushButton* cambia = new QPushButton(QStringLiteral("&Cambia"));
  QPushButton* copia = new QPushButton(QStringLiteral("&Copia"));
  int added = 0;

  Frame() {
    archivo = main.menuBar()->addMenu(QStringLiteral("&Archivo"));
    archivo->addAction(QStringLiteral("Salir"));
    utiles = main.menuBar()->addMenu(QStringLiteral("&Utiles"));
    utiles->addAction(QStringLiteral("Copia"));
    main.setCentralWidget(area);
    auto* v = new QVBoxLayout(window);
    v->addWidget(start);
    v->addWidget(agrega);
    auto* label = new QLabel(QStringLiteral("&Documento:"));
    label->setBuddy(documento);
    v->addWidget(label);
    v->addWidget(documento);
    auto* group = new QGroupBox(QStringLiteral("&Sexo"));
    auto* g = new QVBoxLayout(group);
    g->addWidget(masculino);
    g->addWidget(femenino);
    v->addWidget(group);
    v->addWidget(cambia);
    v->addWidget(copia);
    QObject::connect(agrega, &QPushButton::clicked, [this] { ++added; });
    area->addSubWindow(window)->show();
    preferWindowLetters(area);
    main.resize(600, 500);
    main.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    start->setFocus();
    QApplication::processEvents();
  }
  ~Frame() {
    for (QMenu* m : {archivo, utiles}) m->hide();
  }
  void alt(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    QTest::qWait(250);  // a button pressed by its letter releases after a moment
  }
  bool menuOpen() const { return archivo->isVisible() || utiles->isVisible(); }
};

TEST(WindowLetters, theWindowsLettersWinOverTheMenusAndTheOthersStillOpenIt) {
  Frame f;
  f.alt(Qt::Key_A);
  EXPECT_EQ(1, f.added) << "Alt+A presses the window's Agrega";
  EXPECT_FALSE(f.menuOpen());

  f.start->setFocus();
  f.alt(Qt::Key_D);
  EXPECT_EQ(f.documento, QApplication::focusWidget()) << "a label's letter takes the focus to its entry";

  f.femenino->setChecked(true);
  f.alt(Qt::Key_S);
  EXPECT_EQ(f.femenino, QApplication::focusWidget()) << "a group's letter goes to its checked button";

  // Two buttons of one letter: the focus goes from one to the next, none
  // is pressed.
  f.alt(Qt::Key_C);
  EXPECT_EQ(f.cambia, QApplication::focusWidget());
  f.alt(Qt::Key_C);
  EXPECT_EQ(f.copia, QApplication::focusWidget());

  // A letter the window does not show opens the frame's menu as before.
  f.alt(Qt::Key_U);
  EXPECT_TRUE(f.utiles->isVisible());
  EXPECT_EQ(1, f.added);
}

TEST(WindowLetters, aHiddenOrDisabledControlLeavesItsLetterToTheMenu) {
  Frame f;
  f.agrega->setEnabled(false);
  f.alt(Qt::Key_A);
  EXPECT_TRUE(f.archivo->isVisible());
  EXPECT_EQ(0, f.added);
}

}  // namespace
}  // namespace vt
