// vantu: the desktop program. Works on the data files of the current folder.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>

#include "app/MainFrame.h"
#include "app/Program.h"
#include "desk/QtDesk.h"
#include "data/Startup.h"
#include "app/Translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vantu"));
  // Qt's own dialogs (file, print) and buttons in Spanish.
  vt::installSpanishTranslations(app);
  // Liberation Sans stands in for the system's Tahoma and MS Sans Serif.
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/VANTU.ico")));
  vt::registerProgram();

  vt::QtDesk desk;
  const QString folder = QDir::currentPath();
  vt::Startup startup(folder, desk);
  int rc = 0;
  {
    vt::MainFrame frame(startup, desk, folder);
    frame.open();
    rc = app.exec();
  }
  startup.shutdown();
  return rc;
}
