/*
 * Checks which files a CSV of codes may be loaded into, and what a load does while another
 * workspace holds the target file locked. Each test writes a small CSV into its own test folder,
 * runs loadCodes through a workspace and judges the returned result. The locked case also counts
 * the stored records before and after the lock is released.
 */
#include "data/LoadCodes.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/TestFolder.h"

using namespace vt;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Counts through a workspace of its own, so the number is what is stored and not what the loading
// workspace holds. Starting n at -1 keeps a failed count from passing for an empty file.
int64_t count(test::TestFolder& t, Label l) {
  auto ws = t.workspace();
  int64_t n = -1;
  EXPECT_TRUE(ws->count(l, n));
  return n;
}

TEST(LoadCodes, onlyTheCodeFilesCanBeLoaded) {
  test::TestFolder t;
  writeFile(t.file("c.csv"), "code;name\n1;Uno\n");
  auto ws = t.workspace();
  for (Label l : {Label::Empresa, Label::Trabajadores, Label::DeclaraTra}) {
    const LoadCodesResult r = loadCodes(*ws, l, t.file("c.csv"), false);
    EXPECT_FALSE(r.stored());
    EXPECT_TRUE(r.status.text.contains(QStringLiteral("no es un archivo de códigos"))) << r.status.text.toStdString();
  }
  EXPECT_TRUE(isCodeLabel(Label::Paises) && isCodeLabel(Label::Categorias) && isCodeLabel(Label::CausalBaja));
}

TEST(LoadCodes, aFolderLockedByAnotherWriterStoresNothing) {
  test::TestFolder t;
  writeFile(t.file("c.csv"), "code;name\n1;Uno\n2;Dos\n");
  auto holder = t.workspace();
  ASSERT_TRUE(holder->lock(Label::Paises, 1));
  auto ws = t.workspace();
  const LoadCodesResult r = loadCodes(*ws, Label::Paises, t.file("c.csv"), true);
  EXPECT_FALSE(r.stored());
  EXPECT_EQ(err::IsLocked, r.status.code);
  EXPECT_TRUE(r.status.text.startsWith(QStringLiteral("No se pudo iniciar la transacción sobre ")))
      << r.status.text.toStdString();
  EXPECT_EQ(0, r.added);
  holder->unlock(Label::Paises);
  EXPECT_EQ(0, count(t, Label::Paises));
  // Once the other writer is done, the same file loads.
  const LoadCodesResult again = loadCodes(*ws, Label::Paises, t.file("c.csv"), true);
  EXPECT_TRUE(again.stored()) << again.status.text.toStdString();
  EXPECT_EQ(2, again.added);
  EXPECT_EQ(2, count(t, Label::Paises));
}

}  // namespace
