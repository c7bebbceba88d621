// The choice of an on-screen keyboard at start, and how a touch screen is
// told from the kernel's input devices.
#include "desk/TouchKeyboard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vt {
namespace {

// An empty module name means that no keyboard is chosen.
TEST(TouchKeyboard, QtsKeyboardIsChosenOnlyOnATouchScreenWithoutAnInputMethod) {
  struct Case {
    const char* name;
    KeyboardSituation s;
    const char* module;
  };
  // The first case meets every condition. Each later one changes a single field of it, so a
  // failure names the condition that was missed.
  const Case cases[] = {
      {"touch, nothing chosen", {true, "", false, true}, "qtvirtualkeyboard"},
      {"no touch", {false, "", false, true}, ""},
      {"touch, the session chose ibus", {true, "ibus", false, true}, ""},
      {"touch, the session chose Qt's already", {true, "qtvirtualkeyboard", false, true}, ""},
      {"touch under Wayland: the desktop's own", {true, "", true, true}, ""},
      {"touch, Qt's keyboard not installed", {true, "", false, false}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(onScreenKeyboardModule(c.s), QString::fromLatin1(c.module));
  }
}

// An input device under a sysfs-like root: its properties and capability
// masks as the kernel writes them (hex words of a long, most significant
// first).
void device(const QString& root, const char* event, const char* properties, const char* keys, const char* abs) {
  // The layout is root/eventN/device, with the masks one level deeper in capabilities. A failed
  // ASSERT here leaves only this helper and the calling test goes on.
  const QString dir = root + u'/' + QLatin1String(event) + QStringLiteral("/device");
  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/capabilities")));
  const auto write = [](const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.write("\n");
  };
  write(dir + QStringLiteral("/properties"), properties);
  write(dir + QStringLiteral("/capabilities/key"), keys);
  write(dir + QStringLiteral("/capabilities/abs"), abs);
}

TEST(TouchKeyboard, ATouchScreenIsToldFromTouchpadsMiceAndKeyboards) {
  // A bit's place depends on the word size: 0x14a is 330 = 5 * 64 + 10, so bit 10 (400 in hex) of
  // the sixth word from the right.
  static_assert(sizeof(long) == 8, "the masks below are written in 64-bit words");
  const char* touchKey = "400 0 0 0 0 0";  // BTN_TOUCH, bit 0x14a
  struct Case {
    const char* name;
    std::vector<std::array<const char*, 3>> devices;  // properties, keys, abs
    bool touch;
  };
  // The touchpad and the touch screens share the same touch key and differ in properties: 5 sets
  // bits 0 and 2, while 2 sets bit 1 alone. The pen has a screen's properties and positions, but
  // its keys, 1800, are bits 11 and 12 of that word and leave bit 10 clear.
  const Case cases[] = {
      {"no devices", {}, false},
      {"a keyboard and a mouse", {{"0", "1 0 0 0 0 0 0 0 0 ffffffff", "0"}, {"0", "1f0000 0 0 0 0", "0"}}, false},
      {"a touchpad: touch and positions, but not on the screen", {{"5", touchKey, "660800011000003"}}, false},
      {"a multi-touch screen beside a mouse", {{"0", "1f0000 0 0 0 0", "0"}, {"2", touchKey, "60000000000003"}}, true},
      {"a single-touch screen", {{"2", touchKey, "3"}}, true},
      {"a screen that points but has no touch (a pen's buttons only, BTN_STYLUS and BTN_STYLUS2)", {{"2", "1800 0 0 0 0 0", "3"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so no device of the case before is found.
    QTemporaryDir root;
    int n = 0;
    for (const auto& d : c.devices) device(root.path(), qPrintable(QStringLiteral("event%1").arg(n++)), d[0], d[1], d[2]);
    EXPECT_EQ(touchScreenPresent(root.path()), c.touch);
  }
  QTemporaryDir none;
  // A root that does not exist counts as no touch screen.
  EXPECT_FALSE(touchScreenPresent(none.path() + QStringLiteral("/missing")));
}

}  // namespace
}  // namespace vt
