#include <gtest/gtest.h>

#include <QDir>

#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using namespace vt::exchange;
using test::ToolRun;

// Copying a folder's data set to a server's schema and back.

namespace {

// copy-data waits on a server and prints its refusals on standard error.
ToolRun tool(const QString& folder, const QStringList& args) {
  return test::runTool(folder, args, test::ToolErrors::Merged, 120000);
}

const Label kCopied[] = {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra,
                         Label::Paises};

std::map<Label, std::vector<std::string>> contents(test::TestFolder& t) {
  std::map<Label, std::vector<std::string>> out;
  auto ws = t.workspace();
  for (Label l : kCopied) out[l] = sample::records(*ws, l);
  return out;
}

void seed(test::TestFolder& t) {
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(3);
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  ws->clear(Label::Paises);
  ws->rec<Label::Paises>().CODPAIS = 1;
  ws->rec<Label::Paises>().PAIS = "Uruguay";
  ASSERT_TRUE(ws->add(Label::Paises));
  ws->clear(Label::Categorias);
  ASSERT_TRUE(ws->open(Label::Categorias));  // an empty file is copied too
}

}  // namespace

TEST(CopyData, aFolderGoesToTheServerWholeAndComesBackTheSame) {
  test::TestFolder folder;
  seed(folder);
  const auto before = contents(folder);
  test::TestFolder server(test::Engine::Server);
  ASSERT_TRUE(server.server->available());

  const ToolRun to = tool(folder.path(), {"copy-data", "--to", server.server->uri()});
  ASSERT_EQ(0, to.exitCode) << to.lines().join('\n').toStdString();
  EXPECT_TRUE(to.lines().contains(QStringLiteral("copy-data\tDeclaraTra: 3 registros"))) << to.lines().join('\n').toStdString();
  EXPECT_TRUE(to.lines().contains(QStringLiteral("copy-data\tCategorias: 0 registros"))) << to.lines().join('\n').toStdString();
  int verified = 0;
  for (const QString& l : to.lines()) verified += l.startsWith(QStringLiteral("verificado\t")) ? 1 : 0;
  EXPECT_EQ(7, verified);  // the five of the declaration, Paises and Categorias
  EXPECT_EQ(before, contents(server));

  // A schema holding records is not overwritten unless asked.
  const ToolRun again = tool(folder.path(), {"copy-data", "--to", server.server->uri()});
  EXPECT_EQ(1, again.exitCode);
  ASSERT_FALSE(again.lines().isEmpty());
  EXPECT_TRUE(again.lines().last().contains(QStringLiteral("ya tiene datos"))) << again.lines().last().toStdString();
  {
    auto ws = folder.workspace();
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = 2;
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  const auto changed = contents(folder);
  EXPECT_EQ(0, tool(folder.path(), {"copy-data", "--to", server.server->uri(), "--replace"}).exitCode);
  EXPECT_EQ(changed, contents(server));

  // Back into an empty folder; a folder with data files is refused.
  test::TestFolder back;
  const ToolRun from = tool(back.path(), {"copy-data", "--from", server.server->uri()});
  ASSERT_EQ(0, from.exitCode) << from.lines().join('\n').toStdString();
  EXPECT_EQ(changed, contents(back));
  const ToolRun refused = tool(back.path(), {"copy-data", "--from", server.server->uri()});
  EXPECT_EQ(1, refused.exitCode);
  EXPECT_EQ(changed, contents(back));
}

TEST(CopyData, aUriWithAPasswordOrNoDirectionIsAUsageError) {
  test::TestFolder folder;
  for (const QStringList& args : {QStringList{"copy-data", "--to", "postgresql://ana:secreto@127.0.0.1:1/x"},
                                  QStringList{"copy-data"}, QStringList{"copy-data", "--from"},
                                  QStringList{"copy-data", "--from", "postgresql://127.0.0.1:1/x", "--replace"}}) {
    const ToolRun r = tool(folder.path(), args);
    EXPECT_EQ(2, r.exitCode) << args.join(' ').toStdString();
  }
  const ToolRun global = tool(folder.path(), {"--database", "postgresql://ana:secreto@127.0.0.1:1/x", "dump", "Empresa"});
  EXPECT_EQ(2, global.exitCode);
  EXPECT_FALSE(global.lines().join('\n').contains(QStringLiteral("secreto")));
  EXPECT_EQ(QStringList{}, QDir(folder.path()).entryList(QDir::Files));
}

TEST(CopyData, theDatabaseOptionPutsACommandOnTheServerOverTheFoldersSetting) {
  test::TestFolder source;
  seed(source);
  const QString file = [&] {
    auto ws = source.workspace();
    EXPECT_TRUE(sample::load(*ws, sample::simple(3).head));
    source.desk.answer(Yes);
    return generateDeclaration(*ws, false).path;
  }();
  test::TestFolder server(test::Engine::Server);
  test::TestFolder folder;
  // The folder names another data set; the option wins.
  {
    QFile ini(folder.file(QStringLiteral("VT.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Datos]\nServidor=\"postgresql:///otra?host=/nonexistent-socket-folder\"\n");
  }
  const ToolRun r = tool(folder.path(), {"--database", server.server->uri(), "import", file});
  ASSERT_EQ(0, r.exitCode) << r.lines().join('\n').toStdString();
  EXPECT_EQ(QStringList{QStringLiteral("VT.INI")}, QDir(folder.path()).entryList(QDir::Files));
  auto ws = server.workspace();
  EXPECT_EQ(3u, sample::records(*ws, Label::DeclaraTra).size());
}
