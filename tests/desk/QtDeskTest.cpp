#include "desk/QtDesk.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <gtest/gtest.h>

#include "tests/support/GuiScript.h"
#include "desk/Hosting.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

TEST(QtDesk, MessageBoxShowsWhatWasAskedAndReturnsThePressedButton) {
  struct Case {
    int buttons;
    Button defaultButton;
    Icon icon;
    QMessageBox::StandardButton press;  // NoButton: Enter takes the default
    Button expected;
    QMessageBox::Icon qtIcon;
  };
  const Case cases[] = {
      {Ok, Ok, Icon::Exclamation, QMessageBox::NoButton, Ok, QMessageBox::Warning},
      {Yes | No, No, Icon::Question, QMessageBox::NoButton, No, QMessageBox::Question},
      {Yes | No, No, Icon::Question, QMessageBox::Yes, Yes, QMessageBox::Question},
      {Yes | No | Cancel, Cancel, Icon::Question, QMessageBox::NoButton, Cancel, QMessageBox::Question},
      {Yes | No | Cancel, Cancel, Icon::Question, QMessageBox::No, No, QMessageBox::Question},
      {Yes | No | Ignore, Yes, Icon::Hand, QMessageBox::Ignore, Ignore, QMessageBox::Critical},
  };
  QtDesk desk;
  for (const Case& c : cases) {
    QString text, title;
    int count = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    test::whenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      count = int(box->buttons().size());
      if (c.press == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Return);
      else box->button(c.press)->click();
    });
    const Button got = desk.message(Message{"ATENCION", "uno|dos", c.icon, c.buttons, c.defaultButton});
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(text, "uno\ndos");
    EXPECT_EQ(title, "ATENCION");
    EXPECT_EQ(icon, c.qtIcon);
    EXPECT_EQ(count, __builtin_popcount(unsigned(c.buttons)));
  }
}

TEST(QtDesk, EveryMessageButtonAnswersToALetterOfItsOwn) {
  struct Case {
    int buttons;
    Button defaultButton;
    QMessageBox::StandardButton press;
    Button expected;
  };
  // No row presses its default button, so the answer has to come from the letter typed.
  const Case cases[] = {
      {Yes | No, No, QMessageBox::Yes, Yes},
      {Yes | No | Cancel, Cancel, QMessageBox::No, No},
      {Yes | No | Cancel, Yes, QMessageBox::Cancel, Cancel},
      {Abort | Retry | Ignore, Abort, QMessageBox::Retry, Retry},
      {Abort | Retry | Ignore, Abort, QMessageBox::Ignore, Ignore},
  };
  QtDesk desk;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    QStringList letters;
    test::whenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) {
        const QKeySequence k = QKeySequence::mnemonic(b->text());
        EXPECT_FALSE(k.isEmpty()) << b->text().toStdString();
        letters << k.toString();
      }
      const QKeySequence k = QKeySequence::mnemonic(box->button(c.press)->text());
      // The box has to be closed even on this failure, or desk.message would not return.
      // ADD_FAILURE lets the click follow, where an ASSERT would leave first.
      if (k.isEmpty()) {
        ADD_FAILURE() << "no letter for " << box->button(c.press)->text().toStdString();
        box->button(c.press)->click();
        return;
      }
      // The letter alone, without Alt, as a clerk types it.
      QTest::keyClick(box, Qt::Key(k[0].key() & ~int(Qt::AltModifier)));
    });
    EXPECT_EQ(desk.message(Message{"ATENCION", "uno", Icon::Question, c.buttons, c.defaultButton}), c.expected);
    // Buttons that share a letter leave the list too short: S, N and S on three buttons give 2
    // against 3.
    letters.removeDuplicates();
    EXPECT_EQ(int(letters.size()), __builtin_popcount(unsigned(c.buttons)));
  }
}

// The box is closed while the application has no active window, so the desk itself has to activate
// the window again and give the focus to the second field.
TEST(QtDesk, AMessageGivesTheFocusBackToTheControlThatHadIt) {
  QWidget window;
  new QLineEdit(&window);  // the first control, which the focus must not fall back to
  auto* typing = new QLineEdit(&window);
  typing->move(0, 40);
  window.show();
  window.activateWindow();
  // In an inactive window setFocus does not make a field QApplication::focusWidget(), so the wait
  // comes first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  typing->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), typing);
  QtDesk desk;
  test::whenModal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    // A desktop without a window manager activates no window afterwards.
    QApplication::setActiveWindow(nullptr);
    QTest::keyClick(box, Qt::Key_Return);
  });
  desk.message(Message{"ATENCION", "uno", Icon::Exclamation, Ok, Ok});
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), typing);
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

// A page to preview.
class OnePage : public PageSet {
 public:
  int pageCount() const override { return 1; }
  QSizeF pageSizeInches() const override { return {8.5, 11}; }
  void drawPage(int, QPainter& p) const override { p.drawLine(500, 500, 4000, 500); }
};

// The preview closed with Esc gives the keyboard back to the control that
// had it, in its window enabled again.
TEST(QtDesk, APreviewGivesTheFocusBackToTheControlThatHadIt) {
  QWidget window;
  new QLineEdit(&window);
  auto* typing = new QLineEdit(&window);
  typing->move(0, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  typing->setFocus();
  QtDesk desk;
  bool blocked = false;
  test::whenModal([&](QWidget* preview) {
    blocked = !window.isEnabled();
    // A desktop without a window manager activates no window afterwards.
    QTest::keyClick(preview, Qt::Key_Escape);
    QApplication::setActiveWindow(nullptr);
  });
  OnePage page;
  EXPECT_FALSE(desk.preview(page, "Declaración Jurada"));
  QApplication::processEvents();
  EXPECT_TRUE(blocked);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), typing);
}

// A message right after a modal window, before the desktop has activated
// the window the focus went back to, still gives it back to the control
// that had it before both.
TEST(QtDesk, AMessageRightAfterAModalWindowGivesTheFocusBack) {
  QWidget window;
  new QLineEdit(&window);
  auto* typing = new QLineEdit(&window);
  typing->move(0, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  typing->setFocus();
  QtDesk desk;
  test::whenModal([&](QWidget* d) {
    test::whenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    d->findChild<Window*>()->finish(Response::Completed);
  });
  auto* w = new Window;
  w->setDesignedSize(QSize(120, 60));
  EXPECT_EQ(runModal(w), Response::Completed);
  desk.message(Message{"ATENCION", "uno", Icon::Exclamation, Ok, Ok});
  QApplication::processEvents();
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), typing);
}

// A message waits blocking only the window it was shown from: another
// window takes clicks and keys meanwhile, the opener takes none.
TEST(QtDesk, AMessageBlocksOnlyTheWindowItIsShownFrom) {
  QWidget opener;
  auto* typed = new QLineEdit(&opener);
  QWidget other;
  auto* otherButton = new QPushButton(QStringLiteral("Otro"), &other);
  auto* otherEntry = new QLineEdit(&other);
  otherEntry->move(0, 40);
  int pressed = 0;
  QObject::connect(otherButton, &QPushButton::clicked, [&] { ++pressed; });
  other.move(400, 0);
  other.show();
  opener.show();
  opener.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
  typed->setFocus();
  QtDesk desk;
  bool openerBlocked = false, boxUsable = false;
  test::whenModal([&](QWidget* w) {
    openerBlocked = !opener.isEnabled();
    boxUsable = w->isEnabled();
    QTest::keyClicks(typed, "abc");
    QTest::mouseClick(otherButton, Qt::LeftButton);
    other.activateWindow();
    otherEntry->setFocus();
    QTest::keyClicks(otherEntry, "xyz");
    QTest::keyClick(w, Qt::Key_Return);
  });
  EXPECT_EQ(desk.message(Message{"ATENCION", "uno", Icon::Exclamation, Ok, Ok}), Ok);
  EXPECT_TRUE(openerBlocked);
  EXPECT_TRUE(boxUsable);
  EXPECT_EQ(typed->text(), "");
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(otherEntry->text(), "xyz");
  // The answer given, the opener takes input again.
  EXPECT_TRUE(opener.isEnabled());
  QTest::keyClicks(typed, "abc");
  EXPECT_EQ(typed->text(), "abc");
}

TEST(QtDesk, AFinishedProgressGivesTheFocusBackToTheControlThatHadIt) {
  QWidget window;
  new QLineEdit(&window);  // the first control, which the focus must not fall back to
  auto* typing = new QLineEdit(&window);
  typing->move(0, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  typing->setFocus();
  QtDesk desk;
  {
    // Leaving this block destroys p and ends the progress. The active window is cleared before
    // that, so the end of the progress has to bring the focus back.
    auto p = desk.progress(QStringLiteral("Copiando"), false);
    p->setPercent(50);
    // A desktop without a window manager activates no window afterwards.
    QApplication::setActiveWindow(nullptr);
  }
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), typing);
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

// The opener's exit status picks the code: 0 gives 42, while a failure or an opener that cannot be
// started gives 31. A missing file gives 2 even with an opener that would succeed, as the last row
// shows.
TEST(QtDesk, OpenDocumentMapsTheOpenerToDesktopCodes) {
  QTemporaryDir dir;
  const QString file = dir.filePath("a.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case {
    const char* command;
    QString path;
    int expected;
  };
  const Case cases[] = {
      {"true", file, 42},
      {"false", file, 31},                      // no program for the file
      {"/nonexistent/opener", file, 31},        // no opener at all
      {"true", dir.filePath("missing.txt"), 2}, // file not found
  };
  for (const Case& c : cases) {
    QtDesk desk;
    desk.setOpenCommand(QString::fromLatin1(c.command));
    EXPECT_EQ(desk.openDocument(c.path), c.expected) << c.command << " " << c.path.toStdString();
  }
}

// The outcome of opening a document is known before the program takes
// input again: what is typed meanwhile reaches nothing, and the message for
// a file no program opens comes at once, under the program's caption,
// without an icon (a message without a caption or icon of its own).
TEST(QtDesk, OpeningADocumentTellsItsOutcomeBeforeTakingInputAgain) {
  QTemporaryDir dir;
  const QString file = dir.filePath("BPS-052014.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString opener = dir.filePath("opener");
  QFile o(opener);
  ASSERT_TRUE(o.open(QIODevice::WriteOnly));
  o.write("#!/bin/sh\nsleep 0.4\nexit 3\n");  // a second of searching, then no program
  o.close();
  ASSERT_TRUE(o.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner));

  QWidget window;
  auto* typing = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  typing->setFocus();
  QtDesk desk;
  desk.setOpenCommand(opener);
  // The user moves on while the desktop looks for a program.
  QTimer::singleShot(100, typing, [typing] { QTest::keyClicks(typing, "abc"); });
  QString caption, text, typedBefore;
  QMessageBox::Icon icon = QMessageBox::Warning;
  test::whenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    typedBefore = typing->text();
    box->button(QMessageBox::Ok)->click();
  });
  openDocumentOrTell(desk, file);
  EXPECT_EQ(caption, desk.caption());
  EXPECT_TRUE(caption.startsWith("Declaraciones Juradas - VANTU"));
  EXPECT_EQ(text, QStringLiteral("No program associated with this file\n") + file);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(typedBefore, "");
  EXPECT_EQ(typing->text(), "");
}

// A message box is wide enough for its caption on a desktop's title bar.
TEST(QtDesk, AMessageIsWideEnoughForItsCaption) {
  QtDesk desk;
  int width = 0, wanted = 0;
  test::whenModal([&](QWidget* w) {
    QFont bold = w->font();
    bold.setBold(true);
    wanted = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Generacion de Archivo VANTU")) + 100;
    width = w->width();
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
  });
  desk.ask(QStringLiteral("Generacion de Archivo VANTU"), QStringLiteral("Desea ?"), Yes | No, No);
  EXPECT_GE(width, wanted);
}

// Calls pair up: after two of true, the first false keeps the wait cursor and the second takes it
// away. A null overrideCursor() means that Qt's stack of cursors is empty.
TEST(QtDesk, WaitCursorNests) {
  QtDesk desk;
  desk.setBusy(true);
  desk.setBusy(true);
  desk.setBusy(false);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  desk.setBusy(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  desk.setBusy(false);  // unpaired: ignored
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtDesk, ProgressCancelsOnEscOnce) {
  QtDesk desk;
  auto p = desk.progress("Importar", true);
  p->setText("Leyendo", "linea 1");
  p->setPercent(50);
  EXPECT_FALSE(p->poll());
  QWidget* w = vt::topDialog();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), "Progress");
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_TRUE(p->poll());
  EXPECT_TRUE(p->escaped());
  EXPECT_FALSE(p->poll());
  // The Cancel button and the close box cancel too, not as Esc.
  QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
  EXPECT_TRUE(p->poll());
  EXPECT_FALSE(p->escaped());
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_TRUE(p->poll());
  w->close();
  EXPECT_TRUE(p->poll());
  EXPECT_FALSE(p->escaped());
  p.reset();
  EXPECT_EQ(vt::topDialog(), nullptr);
}

// The program's long runs say "Cancelar"; the declaration report's window
// keeps the report's own "Cancel".
TEST(QtDesk, ProgressButtonsSpeakTheirWindowsLanguage) {
  QtDesk desk;
  const struct {
    bool report;
    const char* caption;
  } cases[] = {{false, "&Cancelar"}, {true, "Cancel"}};
  for (const auto& c : cases) {
    auto p = c.report ? desk.reportProgress("Generating Report") : desk.progress("Declarar Mes", true);
    QWidget* w = vt::topDialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c.caption, w->findChild<QPushButton*>(QStringLiteral("Cancel"))->text());
  }
  EXPECT_EQ(vt::topDialog(), nullptr);
}

// Captions given with a message replace the desk's own, each on its
// button; one not given keeps the desk's.
TEST(QtDesk, AMessageShowsTheButtonCaptionsItIsGiven) {
  QtDesk desk;
  QStringList shown;
  test::whenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) shown << box->button(b)->text();
    box->button(QMessageBox::No)->click();
  });
  const Button got = desk.message(Message{"Vista Previa", "Desea una Vista Previa ?", Icon::Question, Yes | No | Cancel,
                                          Yes, {{Yes, "&Sí"}, {Cancel, "&Cancelar"}}});
  EXPECT_EQ(No, got);
  ASSERT_EQ(3, shown.size());
  EXPECT_EQ("&Sí", shown[0]);
  EXPECT_EQ("&Cancelar", shown[2]);
  EXPECT_NE("", shown[1]);  // the desk's own
}

// A rejected dialog gives no value at all, not an empty name. The filter's name and pattern are
// joined for Qt: "TXT Files" and "*.txt" become "TXT Files (*.txt)".
TEST(QtDesk, FileDialogHasTheTitleAndFilterAndMayBeCancelled) {
  QtDesk desk;
  QString title;
  QStringList filters;
  test::whenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    title = d->windowTitle();
    filters = d->nameFilters();
    d->reject();
  });
  const auto r = desk.chooseFile(FileRequest{"Seleccione el Archivo Generado", {{"TXT Files", "*.txt"}}, {}, false});
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(title, "Seleccione el Archivo Generado");
  EXPECT_EQ(filters, QStringList{"TXT Files (*.txt)"});
}

// A window with something to show.
Window* window() {
  // Made without a parent, as the hosting call places it; runModal puts it inside its dialog,
  // where the scripts find it with findChild<Window*>.
  auto* w = new Window;
  w->setDesignedSize(QSize(120, 60));
  return w;
}

// openChild returns at once, and the callback runs within finish(): the opener is enabled and
// heard is set without any events processed in between.
TEST(Hosting, ChildWindowDisablesItsOpenerUntilItEnds) {
  QWidget opener;
  opener.show();
  auto* w = window();
  std::optional<Response> heard;
  openChild(w, &opener, [&](Response r) { heard = r; });
  EXPECT_FALSE(opener.isEnabled());
  EXPECT_FALSE(w->isModalHosted());
  EXPECT_FALSE(heard);
  w->finish(Response::Completed);
  EXPECT_TRUE(opener.isEnabled());
  EXPECT_EQ(heard, Response::Completed);
}

TEST(Hosting, ModalWindowsBlockTheirOpenerAndWhatTheyOpenIsModalToo) {
  std::optional<Response> inner;
  bool innerModal = false;
  test::whenModal([&](QWidget* outerDialog) {
    auto* outer = outerDialog->findChild<Window*>();
    ASSERT_NE(outer, nullptr);
    test::whenModal([&](QWidget* d) {
      // The outer window waits, the inner one takes the input.
      innerModal = !outerDialog->isEnabled() && d->isEnabled() && d->findChild<Window*>()->isEnabled();
      d->close();  // the close box: cancelled
    });
    openFrom(outer, window(), false, [&](Response r) { inner = r; });
    outer->finish(Response::Completed);
  });
  EXPECT_EQ(runModal(window()), Response::Completed);
  EXPECT_TRUE(innerModal);
  EXPECT_EQ(inner, Response::Cancelled);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A small window shown modally is as wide as its title needs on a title bar.
TEST(Hosting, AModalWindowIsWideEnoughForItsTitle) {
  int width = 0, titleWidth = 0;
  test::whenModal([&](QWidget* d) {
    QFont bold = d->font();
    bold.setBold(true);
    titleWidth = QFontMetrics(bold).horizontalAdvance(d->windowTitle());
    width = d->width();
    d->findChild<Window*>()->finish(Response::Completed);
  });
  auto* w = new Window;
  w->setWindowTitle(QStringLiteral("Ingrese Mes a Crear"));
  w->setDesignedSize(QSize(60, 30));
  runModal(w);
  EXPECT_GT(titleWidth, 60);
  EXPECT_GT(width, titleWidth);
}

TEST(Hosting, PartOfAModalWindowOpensModally) {
  bool innerModal = false;
  test::whenModal([&](QWidget* outerDialog) {
    auto* outer = outerDialog->findChild<Window*>();
    ASSERT_NE(outer, nullptr);
    // A window inside the modal one (a list inside a form).
    auto* part = new Window(outer);
    EXPECT_TRUE(part->isModalHosted());
    test::whenModal([&](QWidget* d) {
      innerModal = !outerDialog->isEnabled() && d->isEnabled();
      d->findChild<Window*>()->finish(Response::Completed);
    });
    openFrom(part, window(), false, {});
    outer->finish(Response::Cancelled);
  });
  EXPECT_EQ(runModal(window()), Response::Cancelled);
  EXPECT_TRUE(innerModal);
}

}  // namespace
}  // namespace vt
