#include <gtest/gtest.h>

#include <QProcess>

#include "Sample.h"
#include "TestFolder.h"

using namespace vt;

namespace {

struct ToolRun {
  int code;
  QStringList lines;
};

ToolRun tool(const QString& folder, const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(VT_TOOL), QStringList{"--dir", folder} + args);
  p.waitForFinished(60000);
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}

}  // namespace

TEST(ToolCommands, generateVerifyImportCopyAndPreparePrint) {
  test::TestFolder from, to;
  {
    auto ws = from.workspace();
    sample::Declaration s = sample::simple(2);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  }
  const ToolRun g = tool(from.path(), {"generate", "2143256", "05/2014"});
  EXPECT_EQ(0, g.code);
  EXPECT_EQ((QStringList{"Generacion de Archivo VANTU\tDesea Generar el archivo 2143256-052014 ?",
                         "ATENCION\tArchivo Generado"}),
            g.lines);
  const QString file = from.file("2143256-052014.txt");
  EXPECT_EQ(0, tool(to.path(), {"verify", file}).code);
  EXPECT_EQ(0, tool(to.path(), {"import", file}).code);
  EXPECT_EQ(1, tool(to.path(), {"import", file}).code);  // already stored
  EXPECT_EQ(0, tool(to.path(), {"copy", "2143256", "05/2014", "--to", "06/2014"}).code);
  EXPECT_EQ(0, tool(to.path(), {"generate", "2143256", "06/2014"}).code);
  EXPECT_EQ(0, tool(to.path(), {"prepare-print", "2143256", "06/2014"}).code);
  EXPECT_EQ(1, tool(to.path(), {"generate", "2143256", "07/2014"}).code);  // no such declaration
  EXPECT_EQ(2, tool(to.path(), {"generate", "2143256"}).code);

  sample::writeFile(to.file("bad.txt"), {"<VANTUINI>", "<VANTUFIN>"});
  const ToolRun v = tool(to.path(), {"verify", to.file("bad.txt")});
  EXPECT_EQ(1, v.code);
  EXPECT_EQ(3, v.lines.size());
}
