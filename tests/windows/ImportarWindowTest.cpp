// The "Importar" window on the program's own desk: the control it opens on,
// its focus mark, and the progress window out of sight under the import's
// messages.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "listform/FocusMark.h"
#include "tests/support/GuiScript.h"
#include "desk/Hosting.h"
#include "windows/Importar.h"
#include "desk/QtDesk.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestFrame.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

using test::shownProgress;

TEST(ImportarWindow, OpensOnThePathAndItsLookUpsMarkStaysClearOfIt) {
  test::TestFolder folder;
  // The program's own desk is used here, not the folder's scripted one, so the window runs as it
  // does for a user.
  QtDesk desk;
  test::TestFrame frame(800, 600);
  ASSERT_TRUE(frame.show());
  auto* w = new Importar(std::make_unique<Workspace>(folder.path(), desk));
  openChild(w, nullptr);
  QApplication::processEvents();
  auto* path = w->findChild<QLineEdit*>(QStringLiteral("L:ARCHIVO"));
  EXPECT_EQ(QApplication::focusWidget(), path);
  // With no widget given, QTest sends the keys to whatever holds the focus, so the text reaches
  // the path only if the window opened on it.
  QTest::keyClicks(static_cast<QWidget*>(nullptr), "abc.txt");
  EXPECT_EQ(path->text(), "abc.txt");
  auto* mark = w->findChild<QLabel*>(QStringLiteral("FocusMark"));
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  // Between the prompt and the entry, over neither.
  for (QLabel* l : w->findChildren<QLabel*>()) {
    // The mark is itself a QLabel and would intersect itself; hidden labels cover nothing on
    // screen.
    if (l != mark && l->isVisible()) {
      EXPECT_FALSE(mark->geometry().intersects(l->geometry())) << l->text().toStdString();
    }
  }
  EXPECT_FALSE(mark->geometry().intersects(path->geometry()));
  w->findChild<QPushButton*>(QStringLiteral("LookupArchivo"))->setFocus();
  QApplication::processEvents();
  // Looked up again after the focus moved, so that the check does not rely on the mark still being
  // the same label.
  mark = w->findChild<QLabel*>(QStringLiteral("FocusMark"));
  EXPECT_TRUE(mark->isVisible());
  EXPECT_FALSE(mark->geometry().intersects(path->geometry()));
  w->finish(Response::Completed);
}

TEST(ImportarWindow, NoProgressWindowShowsUnderTheImportsMessages) {
  test::TestFolder folder;
  QtDesk desk;
  Importar w(std::make_unique<Workspace>(folder.path(), desk));
  w.show();
  w.findChild<QLineEdit*>(QStringLiteral("L:ARCHIVO"))->setText(folder.file(QStringLiteral("no-existe.txt")));
  // Every message box of the run: the progress windows shown meanwhile.
  QStringList texts;
  // Filled in step with texts, one count for each box answered.
  QList<int> progress;
  QTimer answer;
  // A message box runs its own event loop inside the mouseClick below, which cannot return until
  // the box is closed; the timer keeps firing in that loop and presses the button.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(vt::topDialog());
    // A tick may come when no box is up or before it is shown; it is skipped and the next one, 5
    // ms later, tries again.
    if (!box || !box->isVisible()) return;
    texts << box->text();
    progress << shownProgress();
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->defaultButton()->click();
  });
  answer.start(5);
  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Importar")), Qt::LeftButton);
  answer.stop();
  // Without a box the list of counts would be empty and equal to an empty list of zeros, so the
  // check on progress would pass having seen nothing.
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.contains(QStringLiteral("No encuentro la Línea Tipo1"))) << texts.join('\n').toStdString();
  EXPECT_EQ(progress, QList<int>(progress.size(), 0));
  EXPECT_EQ(shownProgress(), 0);
}

}  // namespace
}  // namespace vt
