// vantu: the desktop program. Works on the data files of one data folder:
// the one named on the command line, else the one the program finds for
// the user (see app/DataFolder.h).
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "app/DataFolder.h"
#include "app/MainFrame.h"
#include "app/Program.h"
#include "app/Translations.h"
#include "core/Version.h"
#include "data/Startup.h"
#include "desk/QtDesk.h"
#include "desk/TouchKeyboard.h"

namespace {

void printHelp() {
  std::printf(
      "usage: vantu [DATA_DIR]\n"
      "       vantu --version | --help\n"
      "\n"
      "Declaraciones Juradas - VANTU: prepares the monthly sworn declarations\n"
      "owed to the workers' fund VANTU, writes their files and prints them.\n"
      "\n"
      "DATA_DIR  the data folder to work in (made when it does not exist).\n"
      "          Without it: the current folder when it holds a data set\n"
      "          (VT.db), else the folder used last, else VANTU in the\n"
      "          user's documents folder.\n"
      "\n"
      "options:\n"
      "  --version  print the program's version and exit\n"
      "  --help     print this help and exit\n"
      "  Qt's own options (-platform, -style, -display ...) are taken too.\n"
      "\n"
      "environment:\n"
      "  VANTU_DATABASE        a PostgreSQL server's URI that holds the data set\n"
      "                        (wins over [Datos] Servidor of VT.INI)\n"
      "  VANTU_OWNER_PASSWORD  the owner password of the data files\n"
      "  QT_QPA_PLATFORM       Qt's window system (xcb, wayland, offscreen)\n"
      "  QT_IM_MODULE          the input method; unset on a touch screen, Qt's\n"
      "                        on-screen keyboard (qtvirtualkeyboard)\n"
      "\n"
      "See vantu(1) and vantu-tool(1).\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any window system is needed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vantu %s\n", qPrintable(vt::programVersion()));
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printHelp();
      return 0;
    }
  }
  // On a touch screen the entries offer an on-screen keyboard; Qt's is
  // chosen before the application is made, when the session chose none.
  vt::chooseOnScreenKeyboard();
  QApplication app(argc, argv);
  vt::noteReportedTouchScreens();
  QApplication::setApplicationName(QStringLiteral("vantu"));
  QApplication::setApplicationVersion(vt::programVersion());
  QApplication::setDesktopFileName(QStringLiteral("uy.vantu.declaraciones"));
  QString given;
  for (const QString& a : app.arguments().mid(1)) {
    if (a.startsWith(QLatin1Char('-'))) {
      std::fprintf(stderr, "vantu: unknown option %s (see vantu --help)\n", qPrintable(a));
      return 2;
    }
    if (!given.isEmpty()) {
      std::fprintf(stderr, "vantu: one data folder only (see vantu --help)\n");
      return 2;
    }
    given = a;
  }
  // Qt's own dialogs (file, print) and buttons in Spanish.
  vt::installSpanishTranslations(app);
  // Liberation Sans stands in for the system's Tahoma and MS Sans Serif.
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/VANTU.ico")));
  vt::registerProgram();

  vt::QtDesk desk;
  vt::DataFolder chosen = vt::chooseDataFolder(given, QDir::currentPath());
  const bool fromDocuments = given.isEmpty() && chosen.made;
  if (!chosen.error.isEmpty()) {
    desk.tell(QStringLiteral("VANTU"), chosen.error, vt::Icon::Hand);
    return 1;
  }
  QString folder = chosen.path;
  int rc = 0;
  for (bool first = true;; first = false) {
    // The data files live in the current folder, where the declaration
    // files are written too.
    if (!QDir::setCurrent(folder)) {
      desk.tell(QStringLiteral("VANTU"),
                QStringLiteral("No se puede usar la carpeta de datos %1.").arg(QDir::toNativeSeparators(folder)),
                vt::Icon::Hand);
      return 1;
    }
    vt::rememberDataFolder(folder);
    std::optional<vt::MainFrame::Reopen> reopen;
    {
      vt::Startup startup(folder, desk);
      {
        vt::MainFrame frame(startup, desk, folder);
        frame.open();
        if (first && fromDocuments)
          desk.tell(QStringLiteral("VANTU"),
                    QStringLiteral("Los datos se guardan en la carpeta %1.").arg(QDir::toNativeSeparators(folder)),
                    vt::Icon::Information);
        rc = app.exec();
        reopen = frame.takeReopen();
      }
      startup.shutdown();
    }
    if (!reopen) break;
    if (reopen->between) reopen->between();
    folder = QDir(folder).absoluteFilePath(reopen->folder);
  }
  return rc;
}
