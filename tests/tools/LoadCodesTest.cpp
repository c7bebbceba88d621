/*
 * Checks the load-codes command, which fills a code file from a CSV text, by running the tool and
 * reading the result back with its dump command. Most checks are rows of a table: each Case gives
 * the codes stored before, the bytes of the CSV, and the exit code, messages and contents expected
 * after. Rows in GoodFiles expect the load to go through; rows in BadFiles expect the stored codes
 * to be just as before, since one fault stops the whole load. The last tests cover unreadable
 * files, relative paths and wrong arguments.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/CodeRecords.h"
#include "data/Layouts.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using test::Code;

// A data folder holding `codes` in the code file `l`, a worker of country 2
// and a declaration line of category 2 and cause of leaving 2, so that code
// 2 is in use in every code file.
void seed(test::TestFolder& t, Label l, const std::vector<Code>& codes) {
  // The workspace is local, so it is gone before the caller starts the tool.
  auto ws = t.workspace();
  // Without this wrapper a failure inside addCodes would be recorded but seed would carry on with
  // a half-filled folder.
  ASSERT_NO_FATAL_FAILURE(test::addCodes(*ws, l, codes));
  ws->clear(Label::Trabajadores);
  // This record makes country 2 count as in use; the declaration line below does the same for
  // category 2 and cause 2. The code itself need not be in the code file, so a case may leave it
  // out.
  ws->rec<Label::Trabajadores>().PAIS = 2;
  ws->rec<Label::Trabajadores>().TIPO = "DO";
  ws->rec<Label::Trabajadores>().DOCUMENTO = "1234567";
  ASSERT_TRUE(ws->add(Label::Trabajadores));
  ws->clear(Label::DeclaraTra);
  ws->rec<Label::DeclaraTra>().BPS = "100";
  ws->rec<Label::DeclaraTra>().CODCAT = 2;
  ws->rec<Label::DeclaraTra>().CODBAJA = 2;
  ASSERT_TRUE(ws->add(Label::DeclaraTra));
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Uses EXPECT because ASSERT needs a function returning void; after a failed dump the text still
// goes back to the caller's comparison.
QString dump(test::TestFolder& t, const char* label) {
  const ToolRun r = runTool(t.path(), {QStringLiteral("dump"), QString::fromLatin1(label)});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  return r.out;
}

// Holds code 2, which seed puts in use, so a replacing file without it must be refused.
const std::vector<Code> kTwo{{1, "Uruguay"}, {2, "Argentina"}};

struct Case {
  const char* name;
  Label label;
  std::vector<Code> before;
  // Raw bytes, because the cases mix UTF-8, Windows-1252 and different line ends.
  QByteArray file;
  // False updates codes already stored and adds new ones; true makes the file's codes the only
  // ones left.
  bool replace;
  int exitCode;
  QString dumpAfter;  // UTF-8, as dump prints it
  QStringList outLines;  // what the command prints, line by line
};

// Gives the case's name in failure messages in place of a dump of the struct's bytes.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LoadCodes : public testing::TestWithParam<Case> {};

TEST_P(LoadCodes, storesAllOrNothingAndSaysWhy) {
  const Case& c = GetParam();
  test::TestFolder t;
  seed(t, c.label, c.before);
  writeFile(t.file(QStringLiteral("codigos.csv")), c.file);
  QStringList args{QStringLiteral("load-codes"), QString::fromLatin1(labelDef(c.label).name),
                   t.file(QStringLiteral("codigos.csv"))};
  if (c.replace) args << QStringLiteral("--replace");
  const ToolRun r = runTool(t.path(), args);
  EXPECT_EQ(c.exitCode, r.exitCode) << r.out.toStdString() << r.err.toStdString();
  // Empty parts are skipped, so the last line break adds no entry; the order of the messages
  // counts.
  EXPECT_EQ(c.outLines, r.out.split(u'\n', Qt::SkipEmptyParts));
  // For a refused file this equals the contents before the load, which shows that nothing was
  // stored halfway.
  EXPECT_EQ(c.dumpAfter, dump(t, labelDef(c.label).name));
}

// The counts depend on the mode. Without --replace, codes 1 and 2 loaded with 1 and 3 give 1 added
// and 1 changed, and 2 stays. With it, 1, 2 and 9 replaced by 2 and 5 give 3 deleted and 2 added:
// code 2 counts as both, not as changed. Replacing is refused only for a used code that is stored
// and would vanish; Categorias holding 1 and 3 may be replaced although category 2 is in use, as
// it was not there before.
INSTANTIATE_TEST_SUITE_P(
    GoodFiles, LoadCodes,
    testing::Values(
        Case{"newCodesIntoAnEmptyFile", Label::Paises, {}, "code;name\n1;Uruguay\n2;\"Argentina\"\n", false, 0,
             "1\tUruguay\n2\tArgentina\n", {"Atencion\tCódigos cargados en Paises: 2 agregados, 0 cambiados"}},
        Case{"windows1252CommaUpdatesByCodeAndAdds", Label::Paises, kTwo,
             "CODE,Name\r\n1,Rep\xfa" "blica Oriental\r\n3,Espa\xf1" "a\r\n", false, 0,
             QStringLiteral(u"1\tRepública Oriental\n2\tArgentina\n3\tEspaña\n"),
             {"Atencion\tCódigos cargados en Paises: 1 agregados, 1 cambiados"}},
        Case{"replaceKeepsOnlyTheFileAndItsCodeInUse", Label::Paises, {{1, "Uruguay"}, {2, "Argentina"}, {9, "X"}},
             "code;name\n2;Argentina\n5;Peru\n", true, 0, "2\tArgentina\n5\tPeru\n",
             {"Atencion\tCódigos cargados en Paises: 2 agregados, 0 cambiados, 3 borrados antes"}},
        Case{"utf8BomQuotedSeparatorFullWidthAndLargestCode", Label::CausalBaja, {},
             "\xEF\xBB\xBF" "code;name\n65535;\"Fin; de contrato \"\"plazo\"\"\"\n"
             "007;Motivo de exactamente cincuenta caracteres, uno.\n",
             false, 0,
             "7\tMotivo de exactamente cincuenta caracteres, uno.\n65535\tFin; de contrato \"plazo\"\n",
             {"Atencion\tCódigos cargados en CausalBaja: 2 agregados, 0 cambiados"}},
        Case{"emptyColumnsEmptyRowsAndBlankLines", Label::Categorias, {},
             "Code;NAME;;\n\n4;Peon;;\n;;\n  5 ;  Chofer  ;\n; ;\n", false, 0, "4\tPeon\n5\tChofer\n",
             {"Atencion\tCódigos cargados en Categorias: 2 agregados, 0 cambiados"}},
        Case{"replaceEmptiesAFileWithNoCodeInUse", Label::Categorias, {{1, "Peon"}, {3, "Chofer"}},
             "code;name\n7;Capataz\n", true, 0, "7\tCapataz\n",
             {"Atencion\tCódigos cargados en Categorias: 1 agregados, 0 cambiados, 2 borrados antes"}}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BadFiles, LoadCodes,
    testing::Values(
        Case{"everyBadRowWithItsLine", Label::Paises, kTwo,
             "code;name\n0;Cero\n70000;Grande\n\"1\nx\";Partido\n-3;Negativo\n3.5;Decimal\n;Sin codigo\n4\n"
             "5;Nombre de pais demasiado largo\n6;Bien\n6;Repetido\n7;A;B\n6;Nombre de pais repetido y largo\n",
             false, 1, "1\tUruguay\n2\tArgentina\n",
             {"ATENCION\tLínea 2: code: 0 no está entre 1 y 65535",
              "ATENCION\tLínea 3: code: 70000 no está entre 1 y 65535",
              // The line break inside the quoted code is shown as a space.
              "ATENCION\tLínea 4: code: \"1 x\" no es un número entero",
              "ATENCION\tLínea 6: code: -3 no está entre 1 y 65535",
              "ATENCION\tLínea 7: code: \"3.5\" no es un número entero", "ATENCION\tLínea 8: code: falta el valor",
              "ATENCION\tLínea 9: name: falta el valor",
              "ATENCION\tLínea 10: name: \"Nombre de pais demasiado largo\" tiene 30 caracteres y caben 20",
              "ATENCION\tLínea 12: el código 6 ya está en la línea 11",
              "ATENCION\tLínea 13: tiene 3 campos y la cabecera 2",
              // A repeated code is told also on a line with another fault.
              "ATENCION\tLínea 14: name: \"Nombre de pais repetido y largo\" tiene 31 caracteres y caben 20",
              "ATENCION\tLínea 14: el código 6 ya está en la línea 11",
              "ATENCION\tNo se cargó ningún código en Paises: 12 errores"}},
        Case{"namesThatCannotBeStored", Label::Categorias, {},
             "code,name\n1,\"Dos\nlineas\"\n3,\xe5\x90\x8d\xe5\xad\x97\n4,Categoria de treinta y un carac\n5,ok\n",
             false, 1, "",
             {"ATENCION\tLínea 2: name: \"Dos lineas\" tiene un salto de línea u otro carácter de control",
              QStringLiteral(u"ATENCION\tLínea 4: name: \"名字\" tiene un carácter que no se puede guardar: \"名\""),
              "ATENCION\tLínea 5: name: \"Categoria de treinta y un carac\" tiene 31 caracteres y caben 30",
              "ATENCION\tNo se cargó ningún código en Categorias: 3 errores"}},
        Case{"aWrongHeader", Label::Paises, {}, "codigo;nombre\n1;Uruguay\n", false, 1, "",
             {"ATENCION\tLínea 1: la columna \"codigo\" no es una de las columnas code y name",
              "ATENCION\tLínea 1: la columna \"nombre\" no es una de las columnas code y name",
              "ATENCION\tLínea 1: falta la columna code", "ATENCION\tLínea 1: falta la columna name",
              "ATENCION\tNo se cargó ningún código en Paises: 4 errores"}},
        // A file without a code empties nothing, with --replace too.
        Case{"headerOnlyIsRefusedAndReplacesNothing", Label::Categorias, {{1, "Peon"}, {3, "Chofer"}},
             "code;name\n;\n\n", true, 1, "1\tPeon\n3\tChofer\n",
             {"ATENCION\tLínea 1: el archivo no tiene líneas",
              "ATENCION\tNo se cargó ningún código en Categorias: 1 error"}},
        Case{"replaceWouldDropACountryInUse", Label::Paises, kTwo, "code;name\n1;Uruguay\n3;Chile\n", true, 1,
             "1\tUruguay\n2\tArgentina\n",
             {"ATENCION\tEl código 2 está en uso en Trabajadores y no está en el archivo",
              "ATENCION\tNo se cargó ningún código en Paises: 1 error"}},
        Case{"replaceWouldDropACauseInUse", Label::CausalBaja, {{2, "Renuncia"}}, "code;name\n3;Otra\n", true, 1,
             "2\tRenuncia\n",
             {"ATENCION\tEl código 2 está en uso en DeclaraTra y no está en el archivo",
              "ATENCION\tNo se cargó ningún código en CausalBaja: 1 error"}}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(LoadCodesTool, aFileThatCannotBeReadIsReportedAndNothingStored) {
  struct FileCase {
    const char* name;
    QByteArray bytes;  // null: no file at all
    // Only the start of the message, since the file's path follows.
    const char* said;
  };
  const FileCase cases[] = {
      {"missing", QByteArray(), "ATENCION\tNo existe el archivo "},
      {"empty", QByteArray(""), "ATENCION\tEl archivo "},
      {"badQuote", QByteArray("code;name\n3;\"Chile\n"), "ATENCION\tEl archivo "},
  };
  for (const FileCase& c : cases) {
    test::TestFolder t;
    seed(t, Label::Paises, kTwo);
    const QString path = t.file(QStringLiteral("codigos.csv"));
    // QByteArray("") is empty but not null, so the "empty" case does write a file of no bytes
    // while "missing" writes none.
    if (!c.bytes.isNull()) writeFile(path, c.bytes);
    const ToolRun r = runTool(t.path(), {QStringLiteral("load-codes"), QStringLiteral("Paises"), path});
    EXPECT_EQ(1, r.exitCode) << c.name;
    EXPECT_TRUE(r.out.startsWith(QString::fromLatin1(c.said))) << c.name << ": " << r.out.toStdString();
    // These faults concern the file as a whole, so there is one message without the closing count
    // of errors that bad rows get.
    EXPECT_EQ(1, r.out.count(u'\n')) << c.name;
    EXPECT_EQ(QStringLiteral("1\tUruguay\n2\tArgentina\n"), dump(t, "Paises")) << c.name;
  }
}

TEST(LoadCodesTool, aRelativeFileIsTakenInTheDataFolder) {
  test::TestFolder t;
  // No codes are seeded here, so the load also has to work in a folder without a Paises file.
  writeFile(t.file(QStringLiteral("paises.csv")), "code;name\n1;Uruguay\n");
  const ToolRun r = runTool(t.path(), {QStringLiteral("load-codes"), QStringLiteral("Paises"), QStringLiteral("paises.csv")});
  EXPECT_EQ(0, r.exitCode) << r.out.toStdString();
  EXPECT_EQ(QStringLiteral("1\tUruguay\n"), dump(t, "Paises"));
}

TEST(LoadCodesTool, usageErrorsExitTwoAndTouchNothing) {
  // In turn: no label, no file, a label that is not a code file, and one file too many.
  const QStringList cases[] = {
      {"load-codes"},
      {"load-codes", "Paises"},
      {"load-codes", "Empresa", "codigos.csv"},
      {"load-codes", "Paises", "codigos.csv", "otro.csv"},
  };
  for (const QStringList& args : cases) {
    test::TestFolder t;
    // A good file is there to load, so the refusal can come only from the arguments.
    writeFile(t.file(QStringLiteral("codigos.csv")), "code;name\n1;Uruguay\n");
    const ToolRun r = runTool(t.path(), args);
    EXPECT_EQ(2, r.exitCode) << args.join(u' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
    // Opening a data file creates it when missing, so its absence shows the arguments were refused
    // before Paises was opened.
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Paises")))) << args.join(u' ').toStdString();
  }
}

}  // namespace
