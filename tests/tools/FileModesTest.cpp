// Everything the program makes in a data folder is its owner's alone, or
// its group's too when the folder's VT.INI asks for it, whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "core/FileModes.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using test::runTool;

namespace {

struct Umask {
  mode_t before;
  explicit Umask(mode_t m) : before(::umask(m)) {}
  ~Umask() { ::umask(before); }
};

mode_t modeOf(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// Every file and folder under `folder` with its mode, by relative name.
std::map<QString, mode_t> modes(const QString& folder) {
  std::map<QString, mode_t> out;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[QDir(folder).relativeFilePath(path)] = modeOf(path);
  }
  return out;
}

// What a month's work makes: the start-up's files and catalog, the code
// tables, a declaration, its file for the fund, its print work files and
// its PDF; and the journal of a file while a transaction writes it.
mode_t makeEverything(test::TestFolder& t) {
  EXPECT_EQ(0, runTool(t.path(), {"init"}).exitCode);
  mode_t journal = 0;
  {
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(3);
    sample::recount(s);
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    Transaction tx(*ws, {Label::DeclaraTra}, 2);
    EXPECT_TRUE(tx.ok());
    ws->rec<Label::DeclaraTra>() = s.lines.front();
    EXPECT_TRUE(ws->add(Label::DeclaraTra));
    journal = modeOf(t.file("DecTra35.tps-journal"));
  }
  QFile csv(t.file("paises.csv"));
  EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("code;name\n1;Uruguay\n");
  csv.close();
  EXPECT_EQ(0, runTool(t.path(), {"load-codes", "Paises", "paises.csv"}).exitCode);
  for (const char* c : {"Categorias", "CausalBaja"}) {
    QFile f(t.file("codes.csv"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("code;name\n1;Uno\n");
    f.close();
    EXPECT_EQ(0, runTool(t.path(), {"load-codes", c, "codes.csv"}).exitCode);
  }
  EXPECT_EQ(0, runTool(t.path(), {"generate", "2143256", "05/2014"}).exitCode);
  EXPECT_EQ(0, runTool(t.path(), {"print", "2143256", "05/2014", "--pdf", "declaracion.pdf"}).exitCode);
  const test::ToolRun backup = runTool(t.path(), {"backup"});
  EXPECT_EQ(0, backup.exitCode) << backup.out.toStdString();
  return journal;
}

}  // namespace

TEST(FileModes, whatTheProgramMakesIsItsOwnersAloneUnderUmask022) {
  const Umask u(022);
  test::TestFolder t;
  const mode_t journal = makeEverything(t);
  EXPECT_EQ(0600u, journal);
  const std::map<QString, mode_t> made = modes(t.path());
  for (const char* name : {"VT.db", "Empresa.tps", "Trabaj2.tps", "TrabEm.tps", "Declara.tps", "DecTra35.tps", "DecTra.tps",
                           "Trabaj.tps", "Paises", "Categ.tps", "CauBaja.tps", "AuxDC.tps", "AuxDTN.tps",
                           "2143256-052014.txt", "declaracion.pdf"})
    EXPECT_TRUE(made.count(QString::fromLatin1(name))) << name;
  EXPECT_EQ(1, std::count_if(made.begin(), made.end(), [](const auto& m) { return m.first.endsWith(u".zip"); }));
  for (const auto& [name, mode] : made) {
    if (name.endsWith(QLatin1String(".csv"))) continue;  // the test's own
    const bool folder = QFileInfo(t.file(name)).isDir();
    EXPECT_EQ(folder ? 0700u : 0600u, mode) << name.toStdString() << " " << std::oct << mode;
  }
}

TEST(FileModes, withPermisosGrupoTheGroupMayUseThemToo) {
  const Umask u(022);
  test::TestFolder t;
  QFile ini(t.file("VT.INI"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Datos]\nPermisos=grupo\n");
  ini.close();
  const mode_t journal = makeEverything(t);
  EXPECT_EQ(0660u, journal);
  for (const auto& [name, mode] : modes(t.path())) {
    if (name.endsWith(QLatin1String(".csv")) || name == u"VT.INI") continue;  // the test's own
    const bool folder = QFileInfo(t.file(name)).isDir();
    EXPECT_EQ(folder ? mode_t(S_ISGID | 0770) : 0660u, mode) << name.toStdString() << " " << std::oct << mode;
  }
  // A folder the program makes takes the group to what is made in it.
  EXPECT_EQ(mode_t(S_ISGID | 0770), createdMode(t.path(), Made::Folder));
  EXPECT_EQ(0700u, createdMode(t.path() + QStringLiteral("/otra"), Made::Folder));
}
