#pragma once

// Driving forms as a user does: typing into entries (accepted by leaving
// them with Tab; Enter is the form's "&Aceptar"),
// clicking radio buttons and buttons, choosing in a modal look-up list.

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "listform/FormWindow.h"
#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"

namespace vt::test {

// Leaves the entry with Tab, which accepts what was typed in it. Where the
// window is not the active one the focus cannot move on: the entry is left
// all the same, as the focus would leave it.
inline void leave(QLineEdit* e) {
  QTest::keyClick(e, Qt::Key_Tab);
  if (!e->window()->isActiveWindow()) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(e, &out);
  }
}

inline QLineEdit* entry(QWidget* form, const char* name) {
  auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(name));
  EXPECT_NE(e, nullptr) << name;
  return e;
}

inline QString shown(QWidget* form, const char* name) {
  QLineEdit* e = entry(form, name);
  return e ? e->text() : QString();
}

// Replaces the entry's text by typing, then Tab leaves it, which accepts
// it.
inline void type(QWidget* form, const char* name, const QString& text) {
  QLineEdit* e = entry(form, name);
  if (!e) return;
  e->setFocus();
  e->selectAll();
  if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  else QTest::keyClicks(e, text);
  leave(e);
}

inline void click(QWidget* form, const char* name) {
  auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(name));
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses row `row` in the look-up list that opens next (-1: closes it
// with "&Salir", cancelling).
inline void chooseInNextList(int row) {
  whenModal([row](QWidget* dialog) {
    auto* list = dialog->findChild<ListWindow*>();
    ASSERT_NE(list, nullptr);
    if (row < 0) {
      list->finish(Response::Cancelled);
      return;
    }
    list->setCurrent(row);
    list->choose();
  });
}

}  // namespace vt::test
