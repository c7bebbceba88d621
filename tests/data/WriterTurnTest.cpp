/*
 * Checks how a bulk writer waits for its turn when another workspace holds the file. The wait in
 * seconds comes from the folder's VT.INI, and the desk both records the waiting text and can
 * cancel. Two workspaces on one folder play the two stations, with elapsed time and the final
 * record count as evidence.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/ScriptedDesk.h"
#include "data/WriterTurn.h"
#include "tests/support/TestFolder.h"

using namespace vt;

namespace {

// Returns the status instead of asserting, so each caller, including the one on the other thread,
// checks it for itself.
Status addCountry(Workspace& ws, uint16_t code) {
  ws.clear(Label::Paises);
  ws.rec<Label::Paises>().CODPAIS = code;
  ws.rec<Label::Paises>().PAIS = "Uruguay";
  return ws.add(Label::Paises);
}

int64_t countries(Workspace& ws) {
  int64_t n = -1;
  EXPECT_TRUE(ws.count(Label::Paises, n));
  return n;
}

// Matches only the start of each text, so whatever follows the waiting message does not matter.
bool saidWaiting(const ScriptedDesk& d) {
  for (const QString& t : d.progressTexts) {
    if (t.startsWith(waitingText())) return true;
  }
  return false;
}

}  // namespace

TEST(WriterWait, readFromTheFolderSettings) {
  // Zero is a valid wait, and blanks around a number are ignored, so " 90 " gives 90. A missing
  // file, a negative number, a word or a key in another group falls back to 60.
  const struct {
    const char* ini;  // nullptr: no VT.INI
    int seconds;
  } cases[] = {
      {nullptr, 60},
      {"[Datos]\nEsperaEscritura=5\n", 5},
      {"[Datos]\nEsperaEscritura=0\n", 0},
      {"[Datos]\nEsperaEscritura=\" 90 \"\n", 90},
      {"[Datos]\nEsperaEscritura=-3\n", 60},
      {"[Datos]\nEsperaEscritura=mucho\n", 60},
      {"[Otros]\nEsperaEscritura=5\n", 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "(none)");
    test::TestFolder t;
    if (c.ini) {
      QFile f(t.file(QStringLiteral("VT.INI")));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.ini);
    }
    EXPECT_EQ(c.seconds, writerWaitSeconds(t.path()));
  }
}

VT_ON_BOTH_ENGINES(WriterTurn);

// A bulk writer behind another station's save waits, saying so, and saves
// once the other commits.
TEST_P(WriterTurn, waitsForAnotherStationsSave) {
  test::TestFolder t(GetParam());
  auto writer = t.workspace();
  ASSERT_TRUE(writer->open(Label::Paises));
  std::atomic<bool> holding{false};
  std::thread other([&] {
    ScriptedDesk desk;
    Workspace ws(t.path(), desk);
    Transaction tx(ws, {Label::Paises}, 2);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(addCountry(ws, 1));
    // Raised only once the transaction is held and its record added, so the writer cannot get in
    // first.
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(tx.commit());
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  QElapsedTimer clock;
  clock.start();
  {
    Transaction tx(*writer, {Label::Paises}, kWaitTurn, true);
    EXPECT_TRUE(tx.ok()) << tx.status().text.toStdString();
    // The other station sleeps 800 ms after raising the flag; 500 leaves room for the time the
    // main thread takes to notice it.
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_TRUE(addCountry(*writer, 2));
    EXPECT_TRUE(tx.commit());
  }
  // Joined before the checks, so the other station's commit is finished and both records can be
  // counted.
  other.join();
  EXPECT_TRUE(saidWaiting(t.desk)) << t.desk.progressTexts.join(u'\n').toStdString();
  EXPECT_EQ(2, countries(*writer));
}

// Past EsperaEscritura the writer is refused with the lock's status and
// stores nothing; "Cancelar" stops the wait at once.
TEST_P(WriterTurn, givesUpAfterItsWaitOrWhenCancelled) {
  test::TestFolder t(GetParam());
  t.setWriterWait(1);
  auto holder = t.workspace();
  ASSERT_TRUE(holder->open(Label::Paises));
  // Held until the rollback near the end, so neither attempt below can get its turn.
  Transaction held(*holder, {Label::Paises}, 2);
  ASSERT_TRUE(held.ok());
  ScriptedDesk desk;
  Workspace writer(t.path(), desk);
  ASSERT_TRUE(writer.open(Label::Paises));
  {
    QElapsedTimer clock;
    clock.start();
    Transaction tx(writer, {Label::Paises}, kWaitTurn, true);
    EXPECT_FALSE(tx.ok());
    EXPECT_EQ(err::IsLocked, tx.status().code);
    EXPECT_GE(clock.elapsed(), 1000);
    // The lower limit shows that the one-second wait was served, the upper one that the writer
    // then gave up.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(saidWaiting(desk));
  }
  {
    // Set to the polls made so far, so the cancel takes effect from the next attempt's polling.
    desk.cancelAtPoll = desk.polls;
    // With the wait raised to 60 seconds, ending within 2 is due to the cancel.
    t.setWriterWait(60);
    QElapsedTimer clock;
    clock.start();
    Transaction tx(writer, {Label::Paises}, kWaitTurn, true);
    EXPECT_FALSE(tx.ok());
    EXPECT_EQ(QStringLiteral("Espera cancelada"), tx.status().text);
    EXPECT_LT(clock.elapsed(), 2000);
  }
  held.rollback();
  // The holder added nothing either, so zero shows that both refused attempts stored nothing.
  EXPECT_EQ(0, countries(writer));
}
