// Two imports that start together on a folder whose data files do not
// exist yet: the files are made once, the later import waits its lock wait
// and then runs or says "Transaction cancelled".
#include <gtest/gtest.h>

#include <QProcess>

#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

TEST(FirstImports, twoAtOnceOnAFolderWithoutFilesStoreTheDeclarationOnce) {
  test::TestFolder from;
  QString file;
  {
    auto ws = from.workspace();
    sample::Declaration s = sample::simple(50);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    ASSERT_TRUE(sample::load(*ws, s.head));
    from.desk.answer(Yes);
    const GenerateResult g = generateDeclaration(*ws, false);
    ASSERT_EQ(GenerateResult::Outcome::Generated, g.outcome);
    file = g.path;
  }
  for (int round = 0; round < 8; ++round) {
    test::TestFolder to;
    QProcess a, b;
    for (QProcess* p : {&a, &b}) p->start(QStringLiteral(VANTU_TOOL), {"--dir", to.path(), "import", file});
    int completed = 0;
    for (QProcess* p : {&a, &b}) {
      ASSERT_TRUE(p->waitForFinished(60000));
      const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
      for (const char* refused : {"File Creation Error", "File Access Error", "Access Denied", "Invalid"})
        EXPECT_FALSE(out.contains(refused)) << "round " << round << ":\n" << out.toStdString();
      if (p->exitCode() == 0) {
        ++completed;
        EXPECT_EQ("\tImportacion Completada\n", out);
      } else {
        // The later one finds the declaration stored, or could not have
        // the locks within its wait.
        EXPECT_TRUE(out.startsWith("ATENCION\tYa existe la declaración de la empresa 2143256") ||
                    out.startsWith("Transaction cancelled\t"))
            << out.toStdString();
      }
    }
    EXPECT_EQ(1, completed) << "round " << round;
    auto ws = to.workspace();
    int64_t lines = 0, headers = 0;
    ASSERT_TRUE(ws->count(Label::DeclaraTra, lines));
    ASSERT_TRUE(ws->count(Label::Declaracion, headers));
    EXPECT_EQ(50, lines);
    EXPECT_EQ(1, headers);
  }
}
