// Screenshots of the desktop program for a person to look at: runs the
// program's own start-up and frame on the data folder it is started in,
// chooses menu entries and keys as a user would, and saves PNG pictures of
// the screen into the folder given as its argument. Run it through
// tests/screens/screens.sh, which seeds a folder and starts it under Xvfb.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "desk/Fitting.h"
#include "data/Contribution.h"
#include "listform/FormWindow.h"
#include "desk/Hosting.h"
#include "listform/ListWindow.h"
#include "app/MainFrame.h"
#include "windows/MasterLists.h"
#include "app/Program.h"
#include "desk/QtDesk.h"
#include "data/Startup.h"

namespace {

// Folder of the pictures, set once in main before the first one is taken.
QString g_out;

// Keeps the event loop turning for at least ms milliseconds instead of sleeping, so that paints,
// timers and newly opened windows are dealt with meanwhile. Each pass handles events for up to
// about 20 ms before the clock is read again.
void settle(int ms = 300) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Settles first, so the picture shows the result of the last action. Window 0 stands for the whole
// screen, so overlapping windows appear as a user sees them. The path goes to standard output.
void shot(const char* name) {
  settle();
  const QString path = QDir(g_out).filePath(QString::fromLatin1(name) + ".png");
  QApplication::primaryScreen()->grabWindow(0).save(path);
  std::printf("%s\n", qPrintable(path));
}

// Fills the work files with linked records. Companies get their BPS and RUT from their index, and
// the later loops repeat the same formulas to refer to them: index 2 gives 210074 and 2100024690.
// Each record is cleared before it is filled, because the buffer of a label is used again for the
// next one.
void seed(const QString& folder, vt::Desk& desk) {
  vt::Workspace ws(folder, desk);
  const char* names[] = {"Mercado Central", "Alfa Ltda", "Pinos SA", "Zeta SRL", "Norte SA",
                         "Barraca Oriental", "Cooperativa del Este", "Distribuidora Sur",
                         "Estancia La Paz", "Frigorífico Ñandú", "Gráfica Unión", "Hotel Colonia"};
  int i = 0;
  for (const char* n : names) {
    ws.clear(vt::Label::Empresa);
    auto& e = ws.rec<vt::Label::Empresa>();
    e.BPS.setText(QString::number(210000 + 37 * i));
    e.RUT.setText(QString::number(2100000000 + 12345 * i));
    e.NOMBRE.setText(QString::fromUtf8(n));
    e.DIRECCION.setText(QStringLiteral("Av. 18 de Julio %1").arg(1000 + i));
    e.DEPARTAMENTO.setText(QStringLiteral("Montevideo"));
    e.TELEFONO.setText(QStringLiteral("2900 %1").arg(1000 + i));
    e.EMAIL.setText(QStringLiteral("contacto%1@empresa.uy").arg(i));
    ws.add(vt::Label::Empresa);
    ++i;
  }
  // Declarations of the first companies, one of them under contract.
  for (int c = 0; c < 5; ++c) {
    // The first company gets January to March, the other four January only: seven declarations in
    // all.
    for (int m = 1; m <= (c == 0 ? 3 : 1); ++m) {
      ws.clear(vt::Label::Declaracion);
      auto& d = ws.rec<vt::Label::Declaracion>();
      d.BPS.setText(QString::number(210000 + 37 * c));
      d.RUT.setText(QString::number(2100000000 + 12345 * c));
      // The month is kept as the Julian day of its first day, so February 2014 is 2456690. The
      // lines below must use the same value to belong to their declaration.
      d.MES = int32_t(QDate(2014, m, 1).toJulianDay());
      if (c == 2) {
        d.CONTRATISTA = 1;
        d.BPSSUB.setText(QStringLiteral("210074"));
        d.RUTSUB.setText(QStringLiteral("2100024690"));
      }
      ws.add(vt::Label::Declaracion);
    }
  }
  // Workers with lines in the second month of the first company.
  const char* surnames[] = {"Rodríguez", "Fernández", "Pereira", "Núñez"};
  for (int w = 0; w < 4; ++w) {
    ws.clear(vt::Label::Trabajadores);
    auto& t = ws.rec<vt::Label::Trabajadores>();
    t.PAIS = 1;
    t.TIPO.setText(QStringLiteral("DO"));
    t.DOCUMENTO.setText(QString::number(3100001 + 17 * w));
    t.APELLIDO1.setText(QString::fromUtf8(surnames[w]));
    t.APELLIDO2.setText(QStringLiteral("Silva"));
    t.NOMBRE1.setText(QStringLiteral("Juan"));
    ws.add(vt::Label::Trabajadores);
    ws.clear(vt::Label::DeclaraTra);
    auto& l = ws.rec<vt::Label::DeclaraTra>();
    l.BPS.setText(QStringLiteral("210000"));
    // Together with BPS 210000 this names the February declaration of company 0, the only company
    // seeded with a second month.
    l.MES = int32_t(QDate(2014, 2, 1).toJulianDay());
    l.PAIS = 1;
    // Copied from the worker's own record, so that the line's key matches the worker just added.
    l.TIPO = t.TIPO;
    l.DOCUMENTO = t.DOCUMENTO;
    l.DECLARA = w == 3 ? 2 : 1;
    l.CONCEPTO = 1;
    l.TIPOREMUNERACION = 1;
    l.TIPOAPORTA = 4;
    // Gives 2, 3, 2 for the first three workers and 1 for the last, which is also the one with
    // DECLARA 2.
    l.TIPOAPORTACION = w == 3 ? 1 : uint16_t(2 + w % 2);
    l.JORNALES = 30;
    l.HABERES = 25000 + 1250.5 * w;
    l.TOTALTICKETS = w == 1 ? 1500 : 0;
    vt::ContributionShares shares;
    // Runs once the line is filled and before it is added, so the line is stored as the
    // calculation leaves it.
    vt::computeContribution(l, shares);
    ws.add(vt::Label::DeclaraTra);
  }
  const char* countries[] = {"Uruguay", "Argentina", "Brasil"};
  for (int c = 0; c < 3; ++c) {
    ws.clear(vt::Label::Paises);
    // Codes run from 1 to 3, so the PAIS 1 of the workers is the code stored with Uruguay.
    ws.rec<vt::Label::Paises>().CODPAIS = uint16_t(c + 1);
    ws.rec<vt::Label::Paises>().PAIS.setText(QString::fromUtf8(countries[c]));
    ws.add(vt::Label::Paises);
  }
  struct W {
    const char *doc, *ap1, *ap2, *n1, *dep;
  };
  // The surname made of W is by far the widest text for its column in the pictures.
  const W workers[] = {{"12345678", "Rodríguez", "Pérez", "María", "MONTEVIDEO"},
                       {"23456789", "González", "Silva", "Juan", "CANELONES"},
                       {"34567890", "Fernández", "Núñez", "Lucía", "SALTO"},
                       {"45678901", "WWWWWWWWWWWWWW", "Sosa", "Pedro", "TREINTA Y TRES"}};
  int w = 0;
  for (const W& x : workers) {
    ws.clear(vt::Label::Trabajadores);
    auto& t = ws.rec<vt::Label::Trabajadores>();
    t.PAIS = 1;
    t.TIPO = "DO";
    t.DOCUMENTO.setText(QString::fromLatin1(x.doc));
    t.APELLIDO1.setText(QString::fromUtf8(x.ap1));
    t.APELLIDO2.setText(QString::fromUtf8(x.ap2));
    t.NOMBRE1.setText(QString::fromUtf8(x.n1));
    t.FECHANAC = 2445000 + 400 * w;
    t.SEXO = uint16_t(1 + w % 2);
    t.NACIONALIDAD = 1;
    t.DOMICILIO.setText(QStringLiteral("Calle %1 número %2").arg(w + 1).arg(1200 + w));
    t.DEPARTAMENTO.setText(QString::fromLatin1(x.dep));
    t.TELEFONO.setText(QStringLiteral("099 %1 000 interno 1234").arg(100 + w));
    ws.add(vt::Label::Trabajadores);
    // The four workers get 1, 2, 3 and 1 links, to the companies from index 0 upwards.
    for (int k = 0; k <= w % 3; ++k) {
      ws.clear(vt::Label::TrabEmpre);
      auto& l = ws.rec<vt::Label::TrabEmpre>();
      l.BPS.setText(QString::number(210000 + 37 * k));
      l.RUT.setText(QString::number(2100000000 + 12345 * k));
      l.PAIS = 1;
      l.TIPO = "DO";
      l.DOCUMENTO.setText(QString::fromLatin1(x.doc));
      l.INGRESO = 2458000 + 100 * k;
      ws.add(vt::Label::TrabEmpre);
    }
    ++w;
  }
}

// A companies list with grouped headers, to look at their drawing.
const vt::ListDecl& groupedDemo() {
  // Static, so the returned reference stays valid for as long as a window uses it. The first two
  // columns share the group "Empresa" and the third has none.
  static const vt::ListDecl d{
      .name = "GroupedHeaders",
      .procedure = "Empresas",
      .title = "Encabezados agrupados",
      .label = vt::Label::Empresa,
      .status = "Browsing the Empresa file",
      .columns = {{"BPS", 60, Qt::AlignLeft, "BPS", "@s14", {}, "Empresa"},
                  {"RUT", 60, Qt::AlignRight, "RUT", "@s14", Qt::AlignCenter, "Empresa"},
                  {"Nombre", 168, Qt::AlignLeft, "NOMBRE", "@s40"}},
      .tabs = {{"Por BPS y RUT", 0, "BPS"}},
      .buttons = {vt::buttons::Close},
  };
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Set before any window is made, so that all of them are laid out with this font.
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  if (argc < 2) {
    std::fprintf(stderr, "usage: vantu-screens OUTPUT_DIR [--seed]\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  vt::registerProgram();
  vt::QtDesk desk;
  // The data folder is the current one, so a relative output folder is created inside it.
  const QString folder = QDir::currentPath();
  // The workspace of the seed is local to it and is gone before the start-up begins on the same
  // folder.
  if (argc > 2 && QByteArray(argv[2]) == "--seed") seed(folder, desk);

  vt::Startup startup(folder, desk);
  auto* frame = new vt::MainFrame(startup, desk, folder);
  frame->resize(1100, 760);
  frame->open();
  // Without a window manager nothing gives the frame the keyboard focus.
  frame->activateWindow();
  // Fires once app.exec() is running. The whole session happens in this one callback, and the
  // events in between are handled by the settling before each picture.
  QTimer::singleShot(200, [&] {
    frame->activateWindow();
    shot("01-frame");
    frame->findChild<QAction*>("BROWSEEMPRESA")->trigger();
    // The area lists its windows in creation order, so the last one is the window just opened.
    // This is how each new list or form is reached below.
    auto* list = qobject_cast<vt::ListWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    // The parent is the frame that the area places, so moving it moves the whole window.
    list->parentWidget()->move(20, 20);
    list->view()->setFocus();
    QTest::keyClick(list->view(), Qt::Key_Down);
    shot("02-companies");
    list->tabs()->setCurrentIndex(1);
    list->view()->setFocus();
    // With the seeded data, Pinos SA is the one company whose name begins with p.
    QTest::keyClicks(list->view(), "p");
    shot("03-companies-by-name-locator-p");
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    auto* form = qobject_cast<vt::FormWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    form->parentWidget()->move(380, 140);
    form->control("EMP:NOMBRE")->setFocus();
    shot("04-company-form");
    form->cancel();
    vt::openChild(new vt::ListWindow(list->workspace(), groupedDemo(), vt::Request::None), nullptr);
    frame->area()->subWindowList().last()->move(520, 30);
    shot("05-grouped-headers");
    // The workers list, a worker with its companies, the link form.
    frame->findChild<QAction*>("BROWSETRABAJADORES")->trigger();
    auto* workers = qobject_cast<vt::ListWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    workers->parentWidget()->move(10, 10);
    workers->parentWidget()->resize(1060, 420);
    workers->view()->setFocus();
    QTest::keyClick(workers->view(), Qt::Key_Down);
    shot("07-workers");
    QTest::keyClick(workers->view(), Qt::Key_Return, Qt::ControlModifier);
    auto* worker = qobject_cast<vt::FormWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    worker->parentWidget()->move(60, 20);
    worker->control("TRA:APELLIDO1")->setFocus();
    shot("08-worker-form");
    vt::ListWindow* links = worker->innerList("BROWSETRABEMPRE");
    links->setCurrent(0);
    // Opens the form of the current row, so the row has to be set first.
    links->change();
    auto* link = qobject_cast<vt::FormWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    link->parentWidget()->move(330, 300);
    link->control("TEM:INGRESO")->setFocus();
    shot("09-link-form");
    // Closed from the inside out: the link form, the worker form that holds its list, then the
    // workers list.
    link->cancel();
    worker->cancel();
    workers->finish(vt::Response::Cancelled);
    frame->findChild<QAction*>("AYUDAACERCADE")->trigger();
    frame->area()->subWindowList().last()->move(700, 420);
    frame->findChild<QAction*>("UTILESIMPORTAR")->trigger();
    frame->area()->subWindowList().last()->move(40, 430);
    // Taken after picture 09: the numbers in the names do not follow the order of the session.
    shot("06-about-and-import");
    frame->findChild<QAction*>("BROWSEDECLARACION")->trigger();
    auto* decl = qobject_cast<vt::ListWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    decl->parentWidget()->move(30, 60);
    decl->view()->setFocus();
    QTest::keyClick(decl->view(), Qt::Key_Down);
    shot("10-declarations");
    QTest::keyClick(decl->view(), Qt::Key_Return, Qt::ControlModifier);
    auto* ficha = qobject_cast<vt::FormWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    ficha->parentWidget()->move(40, 10);
    shot("11-declaration-form");
    vt::ListWindow* lines = ficha->innerList(QStringLiteral("LINES"));
    // Rows count from 0, so this is the second line. In the seeded data only the February
    // declaration of company 210000 has lines, four of them.
    lines->setCurrent(1);
    lines->change();
    auto* line = qobject_cast<vt::FormWindow*>(vt::heldWindow(frame->area()->subWindowList().last()));
    line->parentWidget()->move(120, 20);
    shot("12-line-form");
    // The whole form, also where it reaches past the screen.
    settle();
    // Renders the form itself and not the screen, so windows lying over it do not show either.
    line->grab().save(QDir(g_out).filePath(QStringLiteral("13-line-form-whole.png")));
    line->cancel();
    ficha->cancel();
    // Closing the last window ends app.exec().
    frame->close();
  });
  const int rc = app.exec();
  // The frame was built on startup and desk, so it goes before the shutdown and while both still
  // exist.
  delete frame;
  startup.shutdown();
  return rc;
}
