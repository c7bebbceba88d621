/*
 * Runs ImprimeDeclaracion in preview mode on the real desk and plays the user. run() doesn't
 * return until its dialogs are closed, so a QTimer started beforehand looks at the topmost dialog
 * on each tick and acts on it by object name or type. What the handler saw is kept in locals and
 * checked after run() returns. One test prints a finished report from the previewer, the other
 * breaks off a long one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "report/ImprimeDeclaracion.h"
#include "desk/QtDesk.h"
#include "tests/report/RecordingPrinter.h"
#include "tests/report/ReportSupport.h"
#include "tests/support/TestFolder.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

// The run on the desktop's own desk: the progress window, then the
// previewer, whose Print button sends the pages to the printer.
TEST(DeskPreview, printsFromTheProgramsPreviewer) {
  test::TestFolder f;
  QtDesk desk;
  Workspace ws(f.path(), desk, QStringLiteral("Declaracion"));
  ws.clear(Label::AuxDC);
  ws.rec<Label::AuxDC>().BPS = "BPS1";
  ws.rec<Label::AuxDC>().MES = test::month(5, 2014);
  ASSERT_TRUE(ws.add(Label::AuxDC));
  for (int i = 0; i < 40; ++i) {
    ws.clear(Label::AuxDT);
    ws.rec<Label::AuxDT>() = test::auxLine(2, test::month(5, 2014), 100, 0, 0, 1, std::to_string(i).c_str());
    ASSERT_TRUE(ws.add(Label::AuxDT));
  }
  ws.closeAll();

  QString shownTitle;
  int shownPages = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* w = vt::topDialog();
    // Ticks with no dialog, or with the progress window on top, are skipped until the previewer
    // appears.
    if (!w || w->objectName() != QLatin1String("PAGEPREVIEW")) return;
    // Stopped first, so that no later tick repeats the steps below.
    timer.stop();
    shownTitle = w->windowTitle();
    QTest::keyClick(w, Qt::Key_End);
    auto* page = w->findChild<QWidget*>(QStringLiteral("PAGE"));
    // Takes the label's text from its fourth word on as the number of pages; a missing label gives
    // 0 and fails the check.
    shownPages = page ? page->property("text").toString().section(QLatin1Char(' '), 3).toInt() : 0;
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("PRINT")), Qt::LeftButton);
  });
  timer.start(20);

  test::RecordingPrinter printer(2, true, true);
  ImprimeOptions o;
  o.mode = ImprimeOptions::Mode::Preview;
  o.printer = &printer;
  const ImprimeResult r = ImprimeDeclaracion(ws, o).run();
  EXPECT_TRUE(r.completed);
  EXPECT_EQ("Declaración Jurada", shownTitle);
  EXPECT_EQ(2, shownPages);
  // Page indexes in the order sent: the whole set twice, where uncollated copies would give 0, 0,
  // 1, 1.
  EXPECT_EQ(std::vector<int>({0, 1, 0, 1}), printer.sent);  // two collated copies
}

// Esc in the real progress window during a long run, Yes to both questions:
// the preview shows the pages made so far, without the totals.
TEST(DeskPreview, escDuringTheRunPreviewsThePagesMadeSoFar) {
  test::TestFolder f;
  QtDesk desk;
  Workspace ws(f.path(), desk, QStringLiteral("Declaracion"));
  {
    // One transaction spans all 2000 adds, and the block ends it before the files are closed.
    Transaction tx(ws, {Label::AuxDT}, 1, true);
    for (int i = 0; i < 2000; ++i) {
      ws.clear(Label::AuxDT);
      ws.rec<Label::AuxDT>() = test::auxLine(2, test::month(5, 2014), 100, 0, 0, 1, std::to_string(i).c_str());
      ASSERT_TRUE(ws.add(Label::AuxDT));
    }
    ASSERT_TRUE(tx.commit());
  }
  ws.closeAll();

  bool escaped = false;
  QStringList asked;
  QString shown;
  QTimer timer;
  // Unlike in the test above the timer keeps running, since several dialogs follow each other:
  // progress, two questions, then the preview.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* w = vt::topDialog();
    if (!w) return;
    if (w->objectName() == QLatin1String("Progress")) {
      auto* bar = w->findChild<QProgressBar*>();
      // Waits for the bar to reach 5 so that some pages exist, and the flag lets Esc be sent only
      // once.
      if (!escaped && bar && bar->value() >= 5) {
        escaped = true;
        QTest::keyClick(w, Qt::Key_Escape);
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      // Noted before the click, which closes the box.
      asked << box->windowTitle() + QStringLiteral(" / ") + box->text();
      box->button(QMessageBox::Yes)->click();
    } else if (w->objectName() == QLatin1String("PAGEPREVIEW")) {
      shown = w->findChild<QLabel*>(QStringLiteral("PAGE"))->text();
      w->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
    }
  });
  // A short interval, so that Esc comes while most of the run is still ahead.
  timer.start(1);

  ImprimeOptions o;
  o.mode = ImprimeOptions::Mode::Preview;
  const ImprimeResult r = ImprimeDeclaracion(ws, o).run();
  timer.stop();
  ASSERT_TRUE(escaped);
  EXPECT_EQ(QStringList({QStringLiteral("Question / Are you sure you want to CANCEL this Report?"),
                         QStringLiteral("Question / Report Cancellation Requested!\n\nPreview "
                                        "Report generated so far?")}),
            asked);
  // 2000 lines would make 59 pages; far fewer were made when Esc came.
  const int pages = shown.section(QLatin1Char(' '), 3).toInt();
  // At least two pages shows that Esc came after real output, and fewer than 59 that the run did
  // stop early.
  EXPECT_GE(pages, 2) << shown.toStdString();
  EXPECT_LT(pages, 59) << shown.toStdString();
  // Seeing the partial preview doesn't turn a cancelled run into a completed one.
  EXPECT_FALSE(r.completed);
}

}  // namespace
}  // namespace vt
