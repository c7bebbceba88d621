#include <gtest/gtest.h>

#include "data/RecordStore.h"
#include "tests/support/TestFolder.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

Status addCountry(Workspace& ws, uint16_t code, const char* name) {
  ws.clear(Label::Paises);
  ws.rec<Label::Paises>().CODPAIS = code;
  ws.rec<Label::Paises>().PAIS = name;
  return ws.add(Label::Paises);
}

int64_t countries(Workspace& ws) {
  int64_t n = -1;
  EXPECT_TRUE(ws.count(Label::Paises, n));
  return n;
}

}  // namespace

VT_ON_BOTH_ENGINES(CreateMissing);

// A station finds a file missing; before it makes it, another station
// makes it and stores a record. The making keeps that file and opens it;
// the plain creation, asked for as such, replaces it.
TEST_P(CreateMissing, keepsTheFileAnotherWorkspaceMadeMeanwhile) {
  test::TestFolder t(GetParam());
  auto late = t.workspace();
  auto early = t.workspace();
  const DiskFile f = labelDef(Label::Paises).file;
  ASSERT_EQ(err::NoFile, late->openQuiet(Label::Paises).code);
  ASSERT_TRUE(addCountry(*early, 1, "Uruguay"));
  ASSERT_TRUE(late->store().createMissing(f));
  EXPECT_TRUE(late->store().isOpen(f));
  EXPECT_EQ(1, countries(*late));
  EXPECT_EQ(err::DupKey, addCountry(*late, 1, "Uruguay").code);
  ASSERT_TRUE(addCountry(*late, 2, "Argentina"));
  EXPECT_EQ(2, countries(*early));
  EXPECT_TRUE(t.desk.lines().isEmpty()) << t.desk.lines().join('\n').toStdString();

  ASSERT_TRUE(late->create(Label::Paises));
  EXPECT_EQ(0, countries(*late));
}

// With nobody before it, the making makes the file empty, with its keys.
TEST_P(CreateMissing, makesAFileNobodyMade) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  const DiskFile f = labelDef(Label::Paises).file;
  ASSERT_EQ(err::NoFile, ws->openQuiet(Label::Paises).code);
  ASSERT_TRUE(ws->store().createMissing(f));
  EXPECT_TRUE(t.holds("Paises"));
  EXPECT_EQ(0, countries(*ws));
  ASSERT_TRUE(addCountry(*ws, 1, "Uruguay"));
  EXPECT_EQ(err::DupKey, addCountry(*ws, 1, "Otro").code);
  EXPECT_TRUE(ws->checkKeys(Label::Paises));
}

// The plain creation replaces whatever stands under the name, also a file
// this workspace found missing and another made since.
TEST_P(CreateMissing, thePlainCreationReplacesAFileFoundMissingAndMadeSince) {
  test::TestFolder t(GetParam());
  auto late = t.workspace();
  auto early = t.workspace();
  ASSERT_EQ(err::NoFile, late->openQuiet(Label::Paises).code);
  ASSERT_TRUE(addCountry(*early, 1, "Uruguay"));
  ASSERT_TRUE(late->create(Label::Paises));
  EXPECT_EQ(0, countries(*late));
  ASSERT_TRUE(addCountry(*late, 1, "Uruguay"));
  EXPECT_EQ(1, countries(*late));
}
