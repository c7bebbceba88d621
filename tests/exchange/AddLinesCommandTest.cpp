#include <gtest/gtest.h>

#include <QFile>

#include "data/DeclarationLines.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;
using test::ToolRun;

namespace {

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
  Folder() {
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(2, sample::month(3, 2014));
    s.workers[1].DOCUMENTO = "1000002\xD1";  // "Ñ" in Windows-1252
    s.lines.clear();
    sample::recount(s);
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    Declaracion sub = s.head;
    sub.CONTRATISTA = 1;
    sub.BPSSUB = "5550001";
    EXPECT_TRUE(sample::store(*ws, Label::Declaracion, sub));
  }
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
    const char* firstDocument;
    double haberes;
  };
  const QByteArray header = "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,"
                            "OTROSHABERES,TIPOAPORTACION\r\n";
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
    const std::vector<DeclaraTra> stored = f.lines(c.args.isEmpty() ? "" : "5550001");
    ASSERT_EQ(size_t(c.lines), stored.size());
    if (c.firstDocument) {
      EXPECT_EQ(c.firstDocument, stored[0].DOCUMENTO.str());
      EXPECT_DOUBLE_EQ(c.haberes, stored[0].HABERES);
    }
    ASSERT_FALSE(r.lines().isEmpty());
    EXPECT_EQ(c.code == 0, r.lines().last().startsWith("\tSe agregaron")) << r.lines().last().toStdString();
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
  ASSERT_EQ(1, bad.lines().size());
  EXPECT_TRUE(bad.lines()[0].startsWith("ATENCION\tNo se agregó ninguna línea|Línea 2: El Trabajador permanente"));
  EXPECT_EQ(30, bad.lines()[0].count("El Trabajador permanente"));
  EXPECT_TRUE(bad.lines()[0].endsWith("Línea 31: El Trabajador permanente no puede tener ese Tipo de Aportación"));

  EXPECT_EQ(1, runTool(f.t.path(), {"add-lines", "2143256", "04/2014", "mal.csv"}).exitCode);  // no such declaration
  EXPECT_EQ(1, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "no-existe.csv"}).exitCode);
  EXPECT_EQ(2, runTool(f.t.path(), {"add-lines", "2143256", "03/2014"}).exitCode);
  EXPECT_EQ(2, runTool(f.t.path(), {"add-lines", "2143256", "3-2014", "mal.csv"}).exitCode);
  EXPECT_EQ(2, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "a.csv", "b.csv"}).exitCode);
  EXPECT_TRUE(f.lines().empty());

  // A lock held by another user of the folder past the wait of a bulk
  // writer.
  write(f.t.file("bien.csv"), bytes.replace(",1\n", ",2\n"));
  f.t.setWriterWait(1);
  {
    auto other = f.t.workspace();
    Transaction hold(*other, {Label::DeclaraTra}, 1);
    ASSERT_TRUE(hold.ok());
    EXPECT_EQ(1, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "bien.csv"}).exitCode);
  }
  EXPECT_TRUE(f.lines().empty());
  EXPECT_EQ(0, runTool(f.t.path(), {"add-lines", "2143256", "03/2014", "bien.csv"}).exitCode);
  EXPECT_EQ(30u, f.lines().size());
}
