/*
 * Decides whether the program brings up an on-screen keyboard, and asks for it when an entry takes
 * the focus. chooseOnScreenKeyboard() may set QT_IM_MODULE, which Qt reads while the application
 * object is made, so a later call would not change the input method. noteReportedTouchScreens()
 * needs Qt's device list and so comes after it. Both leave their finding in g_offers, without
 * which offerOnScreenKeyboard() does nothing.
 */
#include "desk/TouchKeyboard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDevice>
#include <QInputMethod>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace vt {
namespace {

bool g_offers = false;

// A bit of a sysfs bitmask ("1 0 3" ...): words of a long each, the most
// significant first.
bool hasBit(const QString& mask, int bit) {
  // Where a long has 64 bits, bit 0x14a (330) is bit 10 of word 5, counted from the end of the
  // list; a mask of five words or fewer does not have it.
  const QStringList words = mask.simplified().split(u' ', Qt::SkipEmptyParts);
  constexpr int kWordBits = int(sizeof(long) * 8);
  const int word = bit / kWordBits;
  if (word >= words.size()) return false;
  bool ok = false;
  const qulonglong v = words[words.size() - 1 - word].toULongLong(&ok, 16);
  return ok && (v >> (bit % kWordBits)) & 1;
}

// An unreadable file gives an empty text, in which hasBit() finds no bit, so the device is passed
// over.
QString readSmall(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.read(4096));
}

constexpr int kPropDirect = 0x01;
constexpr int kBtnTouch = 0x14a;
constexpr int kAbsX = 0x00;
constexpr int kAbsMtPositionX = 0x35;

}  // namespace

QString onScreenKeyboardModule(const KeyboardSituation& s) {
  if (!s.touchScreen || !s.chosenModule.isEmpty() || s.desktopKeyboard || !s.qtKeyboardInstalled) return {};
  return QStringLiteral("qtvirtualkeyboard");
}

bool touchScreenPresent(const QString& inputRoot) {
  const QDir root(inputRoot);
  for (const QString& name : root.entryList({QStringLiteral("event*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    const QString device = root.filePath(name) + QStringLiteral("/device/");
    if (!hasBit(readSmall(device + QStringLiteral("properties")), kPropDirect)) continue;
    if (!hasBit(readSmall(device + QStringLiteral("capabilities/key")), kBtnTouch)) continue;
    const QString abs = readSmall(device + QStringLiteral("capabilities/abs"));
    if (hasBit(abs, kAbsX) || hasBit(abs, kAbsMtPositionX)) return true;
  }
  return false;
}

void chooseOnScreenKeyboard() {
  KeyboardSituation s;
  s.touchScreen = touchScreenPresent();
  s.chosenModule = qEnvironmentVariable("QT_IM_MODULE");
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  // A Wayland session counts only if Qt runs on Wayland too: with QT_QPA_PLATFORM set to xcb this
  // is false.
  s.desktopKeyboard = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
                      (platform.isEmpty() || platform.startsWith(QLatin1String("wayland")));
  s.qtKeyboardInstalled =
      QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                        QStringLiteral("/platforminputcontexts/libqtvirtualkeyboardplugin.so"));
  const QString module = onScreenKeyboardModule(s);
  if (!module.isEmpty()) qputenv("QT_IM_MODULE", module.toLatin1());
  // Set even when no module was chosen, since the session's own input method can be asked too.
  g_offers = s.touchScreen;
}

void noteReportedTouchScreens() {
  // The flag is only turned on here, so a screen found in sysfs still counts when Qt lists none.
  for (const QInputDevice* d : QInputDevice::devices())
    if (d->type() == QInputDevice::DeviceType::TouchScreen) g_offers = true;
}

bool offersOnScreenKeyboard() { return g_offers; }
void setOffersOnScreenKeyboard(bool on) { g_offers = on; }

void offerOnScreenKeyboard(QWidget* control) {
  if (!g_offers || !control || !control->testAttribute(Qt::WA_InputMethodEnabled)) return;
  if (auto* e = qobject_cast<QLineEdit*>(control); !e || e->isReadOnly()) return;
  if (QInputMethod* im = QGuiApplication::inputMethod()) im->show();
}

}  // namespace vt
