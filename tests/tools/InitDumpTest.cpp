/*
 * Runs the tool's init and dump commands on a new data folder and checks the exit code, the output
 * and the files left behind. The tests store records through a workspace or spoil a file with
 * plain text, then start the tool on the same folder. A start-up message is expected as one line,
 * its title and text parted by a tab, so empty output from init means it had nothing to tell. Exit
 * code 0 is success, 1 a file that cannot be used, 2 a bad argument.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/Dates.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside QString; moved into a named or unnamed one, failed comparisons would no longer print
// readable text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(ToolInit, anEmptyFolderGetsItsFilesAndNoMessage) {
  test::TestFolder t;
  const ToolRun r = runTool(t.path(), {QStringLiteral("init")});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_EQ(QString(), r.out);
  for (const char* f : {"DecTra35.tps", "DecTra.tps", "Trabaj.tps", "Trabaj2.tps", "Generados.tps"})
    EXPECT_TRUE(QFile::exists(t.file(QString::fromLatin1(f)))) << f;
}

TEST(ToolInit, printsTheUpgradeMessagesInOrderAndRunsThemOnce) {
  test::TestFolder t;
  {
    // The inner block ends the workspace before the tool starts on the same folder.
    auto ws = t.workspace();
    ws->clear(Label::Trabajant);
    // One record in each old file is enough to set off its upgrade; with both empty, as in the
    // test above, init says nothing.
    ws->rec<Label::Trabajant>().DOCUMENTO = "111";
    ASSERT_TRUE(ws->add(Label::Trabajant));
    ws->clear(Label::DeclaraTraAnt);
    ws->rec<Label::DeclaraTraAnt>().DOCUMENTO = "111";
    ASSERT_TRUE(ws->add(Label::DeclaraTraAnt));
  }
  ToolRun r = runTool(t.path(), {QStringLiteral("init")});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QStringLiteral("ATENCION\tAtencion!! se van a actualizar los trabajadores a la version 2\n"
                           "Atencion\tProceso finalizado\n"
                           "ATENCION\tAtencion!! se van a actualizar las declaraciones a la version 3.5\n"
                           "Atencion\tProceso finalizado\n"),
            r.out);
  // The second start must find nothing left to upgrade, or the workers and declarations would be
  // converted again.
  r = runTool(t.path(), {QStringLiteral("init")});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QString(), r.out);
}

TEST(ToolInit, aFileThatCannotBeOpenedFailsWithItsMessage) {
  test::TestFolder t;
  QFile f(t.file(QStringLiteral("Trabaj2.tps")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no es una base de datos, sino un texto cualquiera de prueba\n");
  f.close();
  const ToolRun r = runTool(t.path(), {QStringLiteral("init")});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("Invalid File\tTrabajadores has an invalid File structure.")))
      << r.out.toStdString();
  // A single line break means init reports this failure and adds no message about other files.
  EXPECT_EQ(1, r.out.count(u'\n')) << r.out.toStdString();
}

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The file is flushed and closed
// when f goes out of scope, before the tool reads it.
void writeGarbage(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("no es una base de datos, sino un texto cualquiera de prueba\n");
}

}  // namespace

// The upgrades come first, as the start-up orders them: the declarations
// upgrade deletes the print work file AuxDTN.tps, damaged or not, before
// anything reads every file's keys.
TEST(ToolInit, theDeclarationsUpgradeRunsBeforeTheKeysOfADamagedPrintFileAreRead) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    ws->clear(Label::DeclaraTraAnt);
    ws->rec<Label::DeclaraTraAnt>().DOCUMENTO = "111";
    ASSERT_TRUE(ws->add(Label::DeclaraTraAnt));
  }
  writeGarbage(t.file(QStringLiteral("AuxDTN.tps")));
  const ToolRun r = runTool(t.path(), {QStringLiteral("init")});
  EXPECT_EQ(0, r.exitCode) << r.out.toStdString();
  // The whole output is compared, so a note about AuxDTN.tps like the one in the next test would
  // fail here.
  EXPECT_EQ(QStringLiteral("ATENCION\tAtencion!! se van a actualizar las declaraciones a la version 3.5\n"
                           "Atencion\tProceso finalizado\n"),
            r.out);
  // Init does not make the file again after the upgrade deleted it.
  EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("AuxDTN.tps"))));
}

// A print work file that cannot be opened holds nothing but the last
// print: it is made anew with a note, and the start goes on.
TEST(ToolInit, aDamagedPrintWorkFileIsMadeAnewWithANote) {
  for (const char* name : {"AuxDC.tps", "AuxDTN.tps"}) {
    test::TestFolder t;
    // The first init makes the folder complete, so the second has only the spoiled file to tell
    // about.
    ASSERT_EQ(0, runTool(t.path(), {QStringLiteral("init")}).exitCode);
    writeGarbage(t.file(QString::fromLatin1(name)));
    const ToolRun r = runTool(t.path(), {QStringLiteral("init")});
    EXPECT_EQ(0, r.exitCode) << r.out.toStdString();
    EXPECT_EQ(QStringLiteral("ATENCION\tEl archivo de trabajo de la impresión %1 no se podía abrir (Invalid Record "
                             "Declaration) y se hizo de nuevo, vacío: solo guardaba la última impresión.\n")
                  .arg(QLatin1String(name)),
              r.out);
    // The remade file opens cleanly, so the note is given once and not at each start.
    const ToolRun again = runTool(t.path(), {QStringLiteral("init")});
    EXPECT_EQ(0, again.exitCode);
    EXPECT_EQ(QString(), again.out);
  }
}

TEST(ToolDump, printsRecordsInTheOrderOfTheFirstKeyWithTheirFieldsShown) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    struct Line {
      const char* bps;
      int32_t mes;
      const char* doc;
      double haberes;
    };
    const int32_t march = *makeMonth(3, 2024);
    const int32_t january = *makeMonth(1, 2024);
    // Stored out of key order on purpose: BPS 200 comes first, and March before January for BPS
    // 100. The dump must give 100 in 01/2024, 100 in 03/2024, then 200. The sum 0.1 + 0.2 checks
    // that a double is printed with all the digits needed to read it back, as 0.30000000000000004.
    for (const Line& l : {Line{"200", march, "111", 0.1 + 0.2}, Line{"100", march, "222", 1234.5},
                          Line{"100", january, "333", -3}}) {
      ws->clear(Label::DeclaraTra);
      auto& d = ws->rec<Label::DeclaraTra>();
      d.BPS = l.bps;
      d.MES = l.mes;
      d.PAIS = 1;
      d.TIPO = "DO";
      d.DOCUMENTO = l.doc;
      d.HABERES = l.haberes;
      // Only document 222 gets a leaving date; the others keep 0, which the dump shows as an empty
      // field and not as a date.
      d.FECHABAJA = l.doc[0] == '2' ? *makeDate(5, 3, 2024) : 0;
      ASSERT_TRUE(ws->add(Label::DeclaraTra));
    }
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = 858;
    // The literal is split because b is a hex digit and would be taken into the \xFA escape. The
    // stored byte is a Windows-1252 ú; the dump must turn it into Unicode and drop the two
    // trailing blanks.
    ws->rec<Label::Paises>().PAIS = "Rep\xFA" "blica  ";
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  // BPS, BPSSUB, MES, PAIS, TIPO, DOCUMENTO, ... HABERES is the 12th field,
  // FECHABAJA the 27th.
  auto line = [](const char* bps, const char* mes, const char* doc, const char* haberes, const char* baja) {
    // Builds the 28 fields of a line: 6 here, 5 zeros, HABERES as the 12th, 6 more zeros, 8 empty
    // texts, FECHABAJA as the 27th and a last zero. A field added to the record's layout shifts
    // these counts.
    QStringList f = {QString::fromLatin1(bps), QString(), QString::fromLatin1(mes), QStringLiteral("1"),
                     QStringLiteral("DO"), QString::fromLatin1(doc)};
    for (int i = 0; i < 5; ++i) f << QStringLiteral("0");
    f << QString::fromLatin1(haberes);
    for (int i = 0; i < 4; ++i) f << QStringLiteral("0");
    f << QStringLiteral("0") << QStringLiteral("0");
    for (int i = 0; i < 8; ++i) f << QString();
    f << QString::fromLatin1(baja) << QStringLiteral("0");
    return f.join(u'\t') + u'\n';
  };
  ToolRun r = runTool(t.path(), {QStringLiteral("dump"), QStringLiteral("DeclaraTra")});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_EQ(line("100", "01/2024", "333", "-3", "") + line("100", "03/2024", "222", "1234.5", "05/03/2024") +
                line("200", "03/2024", "111", "0.30000000000000004", ""),
            r.out);
  r = runTool(t.path(), {QStringLiteral("dump"), QStringLiteral("Paises")});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QStringLiteral("858\tRepública\n"), r.out);
}

TEST(ToolDump, aBadLabelIsAUsageErrorAndAnUnreadableFileAFailure) {
  test::TestFolder t;
  // A name that is no label is refused with 2, while a known label whose file cannot be read gives
  // 1.
  ToolRun r = runTool(t.path(), {QStringLiteral("dump"), QStringLiteral("Facturas")});
  EXPECT_EQ(2, r.exitCode);
  EXPECT_EQ(QString(), r.out);
  QFile f(t.file(QStringLiteral("Empresa.tps")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no es una base de datos, sino un texto cualquiera de prueba\n");
  f.close();
  r = runTool(t.path(), {QStringLiteral("dump"), QStringLiteral("Empresa")});
  EXPECT_EQ(1, r.exitCode);
  // Unlike init, dump sends its message to the error output, so nothing but records appears in its
  // normal output.
  EXPECT_EQ(QString(), r.out);
  EXPECT_TRUE(r.err.contains(QStringLiteral("Invalid File\tEmpresa has an invalid File structure."))) << r.err.toStdString();
  // A missing file is created empty, as every open does.
  r = runTool(t.path(), {QStringLiteral("dump"), QStringLiteral("Categorias")});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(QString(), r.out);
  EXPECT_TRUE(QFile::exists(t.file(QStringLiteral("Categ.tps"))));
}
