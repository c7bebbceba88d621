#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <cstring>

#include "app/AcercaDe.h"
#include "core/Version.h"
#include "core/Desk.h"
#include "app/EditActions.h"
#include "desk/Hosting.h"
#include "desk/MenuKeys.h"
#include "desk/OpenerModal.h"
#include "desk/WindowLetters.h"
#include "app/PrinterSetup.h"
#include "listform/Procedures.h"
#include "desk/PagePrinting.h"
#include "windows/RestaurarCopia.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/Startup.h"
#include "data/Workspace.h"
#include "windows/ProgramWindows.h"

// The images live in a static library: their resource must be named once.
static void initImages() { Q_INIT_RESOURCE(images); }

namespace vt {
namespace {

// The frame's client area with its background image, scaled to cover it.
// The picture is the area's own background, made once for each size, so
// that every repaint of the area (behind a modal dialog, on activation
// changes, under moved windows) paints it.
class FrameArea : public QMdiArea {
 public:
  explicit FrameArea(QWidget* parent) : QMdiArea(parent), m_image(QStringLiteral(":/images/fondo-sw-3.7.jpg.png")) {
    setObjectName(QStringLiteral("FrameArea"));
    setBackground(kColour);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QMdiArea::resizeEvent(e);
    const QSize area = viewport()->size();
    if (area.isEmpty() || area == m_painted) return;
    m_painted = area;
    QPixmap picture(area);
    picture.fill(kColour);
    if (!m_image.isNull()) {
      const QSize s = m_image.size().scaled(area, Qt::KeepAspectRatioByExpanding);
      const QRect r(QPoint((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s);
      QPainter p(&picture);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawPixmap(r, m_image);
    }
    setBackground(QBrush(picture));
  }

 private:
  static constexpr QColor kColour{0x8f, 0xa9, 0xc9};
  QPixmap m_image;
  QSize m_painted;
};

enum class Act { PrintSetup, Exit, Cut, Copy, Paste, Windows, Tile, Cascade, Arrange, About, DataFolder, Separator };

// The menu as the frame shows it: menu title and name, then its items; the
// program's windows (windows/ProgramWindows.h) stand where `Windows` does,
// each under the menu its table entry names, in table order.
struct Item {
  const char* label;
  const char* name;
  const char* help;
  Act act;
};
struct Menu {
  const char* title;
  const char* name;
  std::vector<Item> items;
};

const Item kWindows{"", "", "", Act::Windows};

const std::vector<Menu>& menus() {
  static const std::vector<Menu> m = {
      {"&Archivo", "FILEMENU",
       {{"&Configurar Impresora", "PRINTSETUP", "Setup printer", Act::PrintSetup},
        kWindows,
        {"", "SEPARATOR1", "", Act::Separator},
        {"&Salir", "EXIT", "Exit this application", Act::Exit}}},
      {"&Edición", "EDITMENU",
       {{"Cor&tar", "CUT", "Cut Selection To Clipboard", Act::Cut},
        {"&Copiar", "COPY", "Copy Selection To Clipboard", Act::Copy},
        {"&Pegar", "PASTE", "Paste From Clipboard", Act::Paste}}},
      {"&Declaraciones", "BROWSEMENU", {kWindows}},
      {"&Mantenimiento", "MANTENIMIENTO", {kWindows}},
      {"&Utiles", "UTILES",
       {kWindows,
        {"", "SEPARATORUTILES", "", Act::Separator},
        {"Carpeta de &Datos...", "UTILESCARPETA", "Abrir otra carpeta de datos", Act::DataFolder}}},
      {"&Window", "WINDOWMENU",
       {{"T&ile", "TILE", "Arrange multiple opened windows", Act::Tile},
        {"&Cascade", "CASCADE", "Arrange multiple opened windows", Act::Cascade},
        {"&Arrange Icons", "ARRANGE", "Arrange the icons for minimized windows", Act::Arrange}}},
      {"A&yuda", "HELPMENU", {{"&Acerca de ..", "AYUDAACERCADE", "", Act::About}, kWindows}},
  };
  return m;
}

}  // namespace

MainFrame::MainFrame(Startup& startup, Desk& desk, const QString& folder)
    : m_startup(startup), m_desk(desk), m_folder(folder) {
  initImages();
  setObjectName(QStringLiteral("Main"));
  // The frame says which data folder it works on.
  setWindowTitle(QStringLiteral("Declaraciones Juradas - VANTU - Version %1 - %2")
                     .arg(programVersion(), QDir::toNativeSeparators(folder)));
  setWindowIcon(QIcon(QStringLiteral(":/images/VANTU.ico")));
  m_area = new FrameArea(this);
  m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(m_area);
  setFrameArea(m_area);
  // Alt with a letter of the window worked in acts there before the menu.
  preferWindowLetters(m_area);
  statusBar();
  m_edit = new EditActions(this);
  buildMenu();
  // A restore closes every window and opens the data set again after it.
  setRestartWith([this](std::function<void()> between) { reopen(m_folder, std::move(between)); });
  // The frame takes the whole working area of its screen (less the
  // desktop's panels), so that the forms opened in it have room.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && !screen->availableGeometry().isEmpty()) setGeometry(screen->availableGeometry());
  else resize(1024, 720);
}

MainFrame::~MainFrame() {
  if (frameArea() == m_area) setFrameArea(nullptr);
  setRestartWith({});
}

void MainFrame::buildMenu() {
  for (const Menu& m : menus()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.title));
    menu->setObjectName(QString::fromLatin1(m.name));
    // Down goes on from the entry the keyboard chose, wherever the
    // pointer rests.
    keepKeyboardChoice(menu);
    for (const Item& it : m.items) {
      if (it.act == Act::Windows) {
        addWindowEntries(menu, m.name);
        continue;
      }
      QAction* a = it.act == Act::Separator ? menu->addSeparator() : menu->addAction(QString::fromUtf8(it.label));
      a->setObjectName(QString::fromLatin1(it.name));
      if (*it.help) a->setStatusTip(QString::fromUtf8(it.help));
      switch (it.act) {
        case Act::PrintSetup: connect(a, &QAction::triggered, this, &MainFrame::printerSetup); break;
        case Act::Exit: connect(a, &QAction::triggered, this, &QWidget::close); break;
        case Act::Cut: connect(a, &QAction::triggered, m_edit, &EditActions::cut); break;
        case Act::Copy: connect(a, &QAction::triggered, m_edit, &EditActions::copy); break;
        case Act::Paste: connect(a, &QAction::triggered, m_edit, &EditActions::paste); break;
        case Act::Tile: connect(a, &QAction::triggered, m_area, &QMdiArea::tileSubWindows); break;
        case Act::Cascade: connect(a, &QAction::triggered, m_area, &QMdiArea::cascadeSubWindows); break;
        case Act::Arrange: connect(a, &QAction::triggered, this, &MainFrame::arrangeIcons); break;
        case Act::About:
          // One more About window at each choice.
          connect(a, &QAction::triggered, this, [] { openChild(new AcercaDe, nullptr); });
          break;
        case Act::DataFolder: connect(a, &QAction::triggered, this, &MainFrame::chooseDataFolder); break;
        case Act::Windows:
        case Act::Separator: break;
      }
    }
    if (QString::fromLatin1(m.name) == QLatin1String("WINDOWMENU")) {
      m_windowMenu = menu;
      connect(menu, &QMenu::aboutToShow, this, &MainFrame::fillWindowMenu);
    }
  }
}

void MainFrame::addWindowEntries(QMenu* menu, const char* menuName) {
  for (const ProgramWindow& w : programWindows()) {
    if (!w.menu || std::strcmp(w.menu->menu, menuName) != 0) continue;
    const MenuEntry& e = *w.menu;
    if (e.separatorBefore) menu->addSeparator()->setObjectName(QString::fromLatin1(e.separatorBefore));
    QAction* a = menu->addAction(QString::fromUtf8(e.caption));
    a->setObjectName(QString::fromLatin1(e.name));
    if (e.help && *e.help) a->setStatusTip(QString::fromUtf8(e.help));
    const QString caption = QString::fromUtf8(e.caption).remove(QLatin1Char('&'));
    connect(a, &QAction::triggered, this, [this, p = w.procedure(), caption] { start(p, caption); });
  }
}

void MainFrame::fillWindowMenu() {
  // The standard items stay; the list of open windows follows them.
  for (QAction* a : m_windowMenu->actions())
    if (a->property("windowEntry").toBool()) {
      m_windowMenu->removeAction(a);
      a->deleteLater();
    }
  const auto subs = m_area->subWindowList();
  if (subs.isEmpty()) return;
  QAction* sep = m_windowMenu->addSeparator();
  sep->setProperty("windowEntry", true);
  int n = 0;
  for (QMdiSubWindow* s : subs) {
    QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(s->windowTitle()));
    a->setProperty("windowEntry", true);
    a->setCheckable(true);
    a->setChecked(s == m_area->activeSubWindow());
    connect(a, &QAction::triggered, m_area, [this, s] { m_area->setActiveSubWindow(s); });
  }
}

void MainFrame::arrangeIcons() {
  // Minimized windows are lined up along the bottom of the frame.
  int x = 0;
  const int bottom = m_area->viewport()->height();
  for (QMdiSubWindow* s : m_area->subWindowList()) {
    if (!s->isMinimized()) continue;
    const QSize sz = s->size();
    if (x + sz.width() > m_area->viewport()->width() && x > 0) x = 0;
    s->move(x, bottom - sz.height());
    x += sz.width();
  }
}

void MainFrame::printerSetup() {
  // The report's printer, on which the declaration and the printed lists go.
  setUpPrinter(reportPrinter(), this);
}

void MainFrame::start(const char* procedure, const QString& caption) {
  auto ws = std::make_unique<Workspace>(m_folder, m_desk, QString::fromLatin1(procedure));
  if (!startProcedure(procedure, std::move(ws)))
    m_desk.tell(QStringLiteral("ATENCION"),
                QStringLiteral("La ventana \"%1\" todavía no está disponible en esta versión.").arg(caption));
}

Workspace& MainFrame::workspace() { return m_startup.workspace(); }

bool MainFrame::open() {
  workspace().setProcedure(QStringLiteral("Main"));
  // A file that cannot be opened has told the user so; the frame opens anyway.
  const bool opened = m_startup.openFiles();
  // No input until the upgrades are done: their messages show over the
  // frame, whose menu stays locked meanwhile.
  menuBar()->setEnabled(false);
  // Maximized where a window manager frames it; without one, the geometry
  // chosen above already covers the working area.
  showMaximized();
  // The frame takes the keyboard as it opens, so that keys typed from the
  // start reach it; without a window manager nothing else gives it the
  // focus until a click.
  activateWindow();
  QApplication::processEvents();
  // Each upgrade is a step of its own, with its own pair of messages.
  // Both after one automatic backup, when one of them is due.
  UpgradeBackup backup;
  upgradeWorkers(workspace(), &backup);
  upgradeDeclarations(workspace(), &backup);
  menuBar()->setEnabled(true);
  return opened;
}

void MainFrame::chooseDataFolder() {
  FileRequest request;
  request.title = QStringLiteral("Carpeta de Datos");
  request.initialPath = m_folder;
  request.folder = true;
  if (const auto chosen = m_desk.chooseFile(request)) reopen(*chosen);
}

void MainFrame::reopen(const QString& folder, std::function<void()> between) {
  m_reopen = Reopen{folder, std::move(between)};
  close();
}

std::optional<MainFrame::Reopen> MainFrame::takeReopen() {
  std::optional<Reopen> r = std::move(m_reopen);
  m_reopen.reset();
  return r;
}

void MainFrame::closeEvent(QCloseEvent* e) {
  // A window still waits for the answer of a dialog it opened: the frame
  // stays until that dialog is answered, which is shown on top.
  if (dialogsWaiting()) {
    e->ignore();
    m_reopen.reset();
    if (QWidget* d = topDialog()) {
      d->raise();
      d->activateWindow();
    }
    return;
  }
  // Every child window ends with the frame; forms first, so that the lists
  // that opened them are still there to hear it.
  const auto subs = m_area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->close();
  QApplication::processEvents();
  workspace().closeAll();
  // The first close of a day keeps the day's work in an automatic backup
  // (not when the frame only opens its data set again).
  if (!m_reopen && dailyBackupDue(m_folder) && holdsData(heldFiles(m_folder))) {
    const Status s = autoBackup(m_folder, BackupKind::AtClose, m_desk);
    if (!s && m_desk.ask(QStringLiteral("ATENCION"), s.text + QStringLiteral("|Desea salir igual ?"), Yes | No, No) != Yes) {
      e->ignore();
      return;
    }
  }
  e->accept();
}

}  // namespace vt
