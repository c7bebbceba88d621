/*
 * Remembers where the pointer was when the menu opened or a key was pressed, and swallows mouse
 * motion until the pointer has left that spot; motion then passes until the next key.
 */
#include "desk/MenuKeys.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

namespace vt {
namespace {

class KeyboardChoice : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::KeyPress:
        m_at = QCursor::pos();
        m_still = true;
        break;
      case QEvent::MouseMove: {
        if (!m_still) break;
        const QPoint p = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // With a drag distance of 10, motion totalling 6 pixels across plus down is dropped, 7
        // passes.
        if ((p - m_at).manhattanLength() <= QApplication::startDragDistance() / 2 + 1) return true;
        m_still = false;
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  QPoint m_at;
  bool m_still = false;
};

}  // namespace

void keepKeyboardChoice(QMenu* menu) { menu->installEventFilter(new KeyboardChoice(menu)); }

}  // namespace vt
