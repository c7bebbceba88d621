/*
 * Runs the tool's add-lines command on a temporary data folder and checks its exit code, what it
 * prints and what is stored afterwards. Each test starts from a new Folder, writes its CSV files
 * there, runs the tool and then opens a workspace of its own to read the result. Those workspaces
 * live in short blocks or helpers and are closed before the next run, except where a lock is held
 * on purpose. In these tests exit code 0 means the lines were stored, 1 that the request was
 * refused and nothing was added, and 2 that the arguments themselves were wrong.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "core/Picture.h"
#include "data/DeclarationLines.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

// Lets gtest show a QString as text in its failure messages. It is found through the argument's
// namespace, so it has to stay in the global one, where QString is.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Truncates, so a name can be written again. A failed open ends only this helper, not the test
// that called it.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Company 2143256 with workers 1000001 and 1000002 (the second named with
// an accent) and an empty declaration of March 2014, under contract with
// 5550001 too.
struct Folder {
  test::TestFolder t;
  // The checks are EXPECT because ASSERT returns from the function, which a constructor does not
  // allow.
  Folder() {
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(2, sample::month(3, 2014));
    s.workers[1].DOCUMENTO = "1000002\xD1";  // "Ñ" in Windows-1252
    // The recount has to come after the lines are cleared and before the store, so that the head
    // is stored as that of an empty declaration.
    s.lines.clear();
    sample::recount(s);
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    // A copy of the head keeps the company and the month. The different BPSSUB gives it a key of
    // its own beside the first declaration.
    Declaracion sub = s.head;
    sub.CONTRATISTA = 1;
    sub.BPSSUB = "5550001";
    EXPECT_TRUE(sample::store(*ws, Label::Declaracion, sub));
  }
  // Opens a new workspace on each call, so it sees what the tool has stored since. An empty sub
  // reads the company's own declaration, and the month is always March 2014.
  std::vector<DeclaraTra> lines(const char* sub = "") {
    auto ws = t.workspace();
    std::vector<DeclaraTra> out;
    EXPECT_TRUE(DeclarationLines(*ws, "2143256", sub, sample::month(3, 2014)).readAll(out));
    return out;
  }
};

}  // namespace

TEST(AddLinesCommand, filesAsSpreadsheetsWriteThem) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList args;  // after BPS and month, before the file
    int code;
    int lines;  // stored afterwards (in the declaration named by args)
    // Null where nothing is to be stored, which also skips the check of haberes.
    const char* firstDocument;
    double haberes;
  };
  // The semicolon case changes the separators in a copy, so this header stays as it is for the
  // others.
  const QByteArray header = "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,"
                            "OTROSHABERES,TIPOAPORTACION\r\n";
  // Stored lines do not come back in file order: the first case writes 1000002Ñ before 1000001,
  // yet 1000001 with 10 is read first. In the bad-row case the first row is good and still is not
  // kept, since one refused row refuses the file. Its second row differs only in the last column,
  // 1 instead of 2. The last case gives its length, 3, because the bytes begin with a zero, at
  // which a plain C string would end.
  const Case cases[] = {
      {"quoted fields, UTF-8 with its mark",
       "\xEF\xBB\xBF" + header + "1,\"DO\",\"1000002\xC3\x91\",1,1,1,4,30,\"1500.25\",0,2\r\n1,DO,1000001,2,1,1,4,30,10,0,1\r\n",
       {}, 0, 2, "1000001", 10},
      {"Windows-1252, semicolons and decimal commas",
       QByteArray(header).replace(',', ';') + "1;DO;1000002\xD1;1;1;1;4;30;1500,25;0;3\n", {}, 0, 1,
       "1000002\xD1", 1500.25},
      {"under contract", header + "1,DO,1000001,1,1,1,4,30,100,0,2\r\n", {"--bpssub", "5550001"}, 0, 1, "1000001", 100},
      {"a bad row adds nothing", header + "1,DO,1000001,1,1,1,4,30,100,0,2\r\n1,DO,1000001,1,1,1,4,30,100,0,1\r\n", {},
       1, 0, nullptr, 0},
      {"a quoted thousands separator is refused", header + "1,DO,1000001,1,1,1,4,30,\"1,000\",0,2\r\n", {}, 1, 0,
       nullptr, 0},
      {"not a CSV file", QByteArray("\x00\x01\x02", 3), {}, 1, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    write(f.t.file("planilla.csv"), c.bytes);
    const ToolRun r = runTool(f.t.path(), QStringList{"add-lines", "2143256", "03/2014"} + c.args + QStringList{"planilla.csv"});
    EXPECT_EQ(c.code, r.exitCode) << r.lines().join("\n").toStdString();
    // The only args in the table name contract 5550001, so any args at all mean that its
    // declaration is the one to read.
    const std::vector<DeclaraTra> stored = f.lines(c.args.isEmpty() ? "" : "5550001");
    ASSERT_EQ(size_t(c.lines), stored.size());
    if (c.firstDocument) {
      // Compared as stored bytes: the Ñ is the single Windows-1252 byte D1.
      EXPECT_EQ(c.firstDocument, stored[0].DOCUMENTO.str());
      EXPECT_DOUBLE_EQ(c.haberes, stored[0].HABERES);
    }
    ASSERT_FALSE(r.lines().isEmpty());
    // A message is a title, a tab and its text, and a success has an empty title, hence the tab at
    // the start. The output is searched, not compared whole, because a warning about workers may
    // follow the success. Both verb forms are accepted, as one line gives "Se agregó" and two give
    // "Se agregaron".
    EXPECT_EQ(c.code == 0, !r.lines().filter(QRegularExpression("^\tSe agreg(aron|ó)")).isEmpty())
        << r.lines().join("\n").toStdString();
  }
}

TEST(AddLinesCommand, everyProblemOnTheLineAndTheExitCodes) {
  Folder f;
  QByteArray bytes = "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,OTROSHABERES,"
                     "TIPOAPORTACION\n";
  for (int i = 0; i < 30; ++i) bytes += "1,DO,1000001,1,1,1,4,30,100,0,1\n";  // rule 1 on every row
  write(f.t.file("mal.csv"), bytes);
  const ToolRun bad = runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "mal.csv"});
  EXPECT_EQ(1, bad.exitCode);
  // All thirty problems come in one message on one output line, parted by bars.
  ASSERT_EQ(1, bad.lines().size());
  EXPECT_TRUE(bad.lines()[0].startsWith("ATENCION\tNo se agregó ninguna línea|Línea 2: El Trabajador permanente"));
  EXPECT_EQ(30, bad.lines()[0].count("El Trabajador permanente"));
  EXPECT_TRUE(bad.lines()[0].endsWith("Línea 31: El Trabajador permanente no puede tener ese Tipo de Aportación"));

  EXPECT_EQ(1, runTool(f.t.path(), {"add-lines", "2143256", "04/2014", "mal.csv"}).exitCode);  // no such declaration
  EXPECT_EQ(1, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "no-existe.csv"}).exitCode);
  // From here on the arguments are at fault, not the data: no file, a month not written as
  // MM/YYYY, and two files.
  EXPECT_EQ(2, runTool(f.t.path(), {"add-lines", "2143256", "03/2014"}).exitCode);
  EXPECT_EQ(2, runTool(f.t.path(), {"add-lines", "2143256", "3-2014", "mal.csv"}).exitCode);
  EXPECT_EQ(2, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "a.csv", "b.csv"}).exitCode);
  // Checked once for all the refusals above, since any of them could have left lines behind.
  EXPECT_TRUE(f.lines().empty());

  // A lock held by another user of the folder past the wait of a bulk
  // writer.
  write(f.t.file("bien.csv"), bytes.replace(",1\n", ",2\n"));
  // The shorter wait makes the tool give up soon on the lock taken below. The file itself is good:
  // only the last column of its rows was changed, from 1 to 2.
  f.t.setWriterWait(1);
  {
    // The block's end destroys hold and then other, which frees the lock for the run that follows.
    auto other = f.t.workspace();
    Transaction hold(*other, {Label::DeclaraTra}, 1);
    ASSERT_TRUE(hold.ok());
    EXPECT_EQ(1, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "bien.csv"}).exitCode);
  }
  EXPECT_TRUE(f.lines().empty());
  // The same file now goes in, so the lock alone was the reason for the refusal.
  EXPECT_EQ(0, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "bien.csv"}).exitCode);
  // The thirty rows are identical and each one is stored: equal rows are not merged.
  EXPECT_EQ(30u, f.lines().size());
}

// A declaration is never doubled: a second file is refused unless it
// replaces the lines or is added to them; a missing declaration is created
// with its company's RUT, under contract with the contracting company's.
TEST(AddLinesCommand, aDeclarationIsNeverDoubled) {
  Folder f;
  // Two lines of one worker that differ in CONCEPTO, 1000 and 500, so each load of the file adds 2
  // lines and 1500 to the total.
  write(f.t.file("p.csv"), "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,"
                           "OTROSHABERES,TIPOAPORTACION\n1,DO,1000001,1,1,1,4,30,1000,0,2\n"
                           "1,DO,1000001,1,2,1,4,30,500,0,2\n");
  // The arguments start at the month, since the command and the BPS are the same in nearly every
  // run.
  auto add = [&](const QStringList& args) { return runTool(f.t.path(), QStringList{"add-lines", "2143256"} + args); };
  // Fetches a declaration by its key: the three key fields are set in the workspace's record and
  // fetch fills in the rest. The record is returned by value, so it outlives the workspace. The
  // month must be one that parseDate accepts, as its result is used unchecked.
  auto header = [&](const char* month, const char* sub = "") {
    auto ws = f.t.workspace();
    ws->rec<Label::Declaracion>().BPS = "2143256";
    ws->rec<Label::Declaracion>().BPSSUB = sub;
    ws->rec<Label::Declaracion>().MES = *Picture::of("@d14").parseDate(QString::fromLatin1(month));
    EXPECT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES)) << month << " " << sub;
    return ws->rec<Label::Declaracion>();
  };
  ASSERT_EQ(0, add({"03/2014", "p.csv"}).exitCode);
  // The whole records are kept, not their count, so that a refused second run is also seen to
  // change no field.
  std::vector<std::string> once;
  {
    auto ws = f.t.workspace();
    once = sample::records(*ws, Label::DeclaraTra);
  }
  const ToolRun twice = add({"03/2014", "p.csv"});
  EXPECT_EQ(1, twice.exitCode);
  EXPECT_EQ(QStringList{"ATENCION\tLa declaración de 2143256 para el mes 03/2014 ya tiene 2 líneas|No se agregó ninguna "
                        "línea: puede reemplazarlas o agregar estas a ellas"},
            twice.lines());
  {
    auto ws = f.t.workspace();
    EXPECT_EQ(once, sample::records(*ws, Label::DeclaraTra));
  }
  const ToolRun replaced = add({"03/2014", "--replace", "p.csv"});
  EXPECT_EQ(0, replaced.exitCode);
  // The total is 1000 + 500 and not 3000, so the old lines left the sums as well. The contribution
  // of 7.50 is 0.5 % of it.
  EXPECT_EQ(QStringList{"\tSe quitaron las 2 líneas que tenía|Se agregaron 2 líneas a la declaración de 2143256 "
                        "para el mes 03/2014|La declaración tiene ahora 2 líneas, total 1500.00, aportación 7.50"},
            replaced.lines());
  EXPECT_EQ(2u, f.lines().size());
  EXPECT_EQ(0, add({"03/2014", "--append", "p.csv"}).exitCode);
  EXPECT_EQ(4u, f.lines().size());
  // The head follows the append: 2 + 2 lines and 1500 + 1500.
  EXPECT_EQ(4, header("03/2014").CANT);
  EXPECT_DOUBLE_EQ(3000, header("03/2014").TOTALIMPONIBLE);
  // The two options exclude each other, which is an error of the arguments and so gives 2, not 1.
  EXPECT_EQ(2, add({"03/2014", "--replace", "--append", "p.csv"}).exitCode);

  // A missing declaration: refused, or created with the company's RUT.
  EXPECT_EQ(1, add({"05/2014", "p.csv"}).exitCode);
  // The same run without --create was refused just before, so the option is what makes the
  // declaration.
  const ToolRun created = add({"05/2014", "--create", "p.csv"});
  EXPECT_EQ(0, created.exitCode);
  EXPECT_TRUE(created.out.startsWith("\tSe creó la declaración de 2143256 para el mes 05/2014|Se agregaron 2 líneas"))
      << created.out.toStdString();
  Declaracion d = header("05/2014");
  EXPECT_EQ("210000000012", d.RUT.str());
  EXPECT_EQ(0, d.CONTRATISTA);
  EXPECT_EQ(2, d.CANT);
  {
    // The contracting company has to be stored before the next run, which takes RUTSUB from it.
    auto ws = f.t.workspace();
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, sample::company("5550001", "990000000017", "Contratante S.A.")));
  }
  // May already has a declaration of this company, but without a contract. BPSSUB is part of the
  // key, so this one is new and gets its own 2 lines.
  EXPECT_EQ(0, add({"05/2014", "--bpssub", "5550001", "--create", "p.csv"}).exitCode);
  d = header("05/2014", "5550001");
  EXPECT_EQ("210000000012", d.RUT.str());
  EXPECT_EQ(1, d.CONTRATISTA);
  EXPECT_EQ("5550001", d.BPSSUB.str());
  EXPECT_EQ("990000000017", d.RUTSUB.str());
  EXPECT_EQ(2, d.CANT);

  // No company to create it for, or two that share the BPS.
  const ToolRun none = runTool(f.t.path(), {"add-lines", "7777", "05/2014", "--create", "p.csv"});
  EXPECT_EQ(1, none.exitCode);
  EXPECT_EQ(QStringList{"ATENCION\tNo existe la empresa con BPS 7777|No se crea la declaración"}, none.lines());
  // A contracting company that does not exist stops the creation too, although the declaring one
  // is known.
  EXPECT_EQ(1, add({"06/2014", "--bpssub", "8888", "--create", "p.csv"}).exitCode);
  {
    // This comes last because from here on the BPS belongs to two companies, and the creations
    // above need it to lead to one RUT.
    auto ws = f.t.workspace();
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, sample::company("2143256", "210000000099", "Otra S.A.")));
  }
  const ToolRun shared = add({"06/2014", "--create", "p.csv"});
  EXPECT_EQ(1, shared.exitCode);
  EXPECT_EQ(QStringList{"ATENCION\tEl BPS 2143256 es de 2 empresas (RUT 210000000012, 210000000099)|No se sabe cuál "
                        "declara: no se crea la declaración"},
            shared.lines());
}

// After storing, the lines whose worker the generation would find lacking
// data are told, each with what it lacks; the lines stay stored.
TEST(AddLinesCommand, warnsOfWorkersTheFileWouldLack) {
  Folder f;
  write(f.t.file("p.csv"), "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,"
                           "OTROSHABERES,TIPOAPORTACION\n1,DO,1000001,1,1,1,4,30,1000,0,2\n"
                           "1,DO,1000002\xD1,1,1,1,4,30,1000,0,2\n");
  const ToolRun r = runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "p.csv"});
  // Missing data of a worker is a warning and not a refusal, so the exit code stays 0.
  EXPECT_EQ(0, r.exitCode);
  // The first message tells of the lines added, the second is the warning.
  ASSERT_EQ(2, r.lines().size());
  EXPECT_EQ("ATENCION\tLas líneas se guardaron, pero el archivo no se podrá generar mientras falten estos datos:|"
            "Línea 3: Faltan datos en el trabajador con documento Nro: 1000002Ñ (no está vinculado a la empresa)",
            r.lines()[1]);
  EXPECT_EQ(2u, f.lines().size());
}

// What a replace says is counted in words that agree with the count.
TEST(AddLinesCommand, aReplacedSingleLineIsSaidInTheSingular) {
  Folder f;
  write(f.t.file("one.csv"), "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,"
                             "OTROSHABERES,TIPOAPORTACION\n1,DO,1000001,1,1,1,4,30,1000,0,2\n");
  ASSERT_EQ(0, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "one.csv"}).exitCode);
  const ToolRun replaced = runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "--replace", "one.csv"});
  EXPECT_EQ(0, replaced.exitCode);
  // Each of the three sentences has its own count to agree with: the lines removed, those added
  // and those the declaration has now. The figures are again 0.5 %: 5.00 of 1000.00.
  EXPECT_EQ(QStringList{"\tSe quitó la línea que tenía|Se agregó 1 línea a la declaración de 2143256 para el mes "
                        "03/2014|La declaración tiene ahora 1 línea, total 1000.00, aportación 5.00"},
            replaced.lines());
}
