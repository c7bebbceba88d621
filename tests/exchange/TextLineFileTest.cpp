/*
 * Checks how TextLineFile cuts a file into records, writes and replaces files, and digests what it
 * reads. Each test works in a TestFolder of its own. Input goes to disk byte for byte through
 * writeBytes or as lines through sample::writeFile, and readAll brings it back through open and
 * next for comparison.
 */
#include <gtest/gtest.h>

#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "data/TextLineFile.h"

using namespace vt;

namespace {

// Trims each record so it compares with plain text; the expected " x" below shows that leading
// blanks survive this.
std::vector<std::string> readAll(const QString& path) {
  TextLineFile f(path);
  std::vector<std::string> out;
  EXPECT_TRUE(f.open());
  ArchivoTXT rec;
  while (f.next(rec)) out.emplace_back(rec.TEXTO.trimmed());
  return out;
}

// Without the Text flag, Qt writes CR and LF as given, and the explicit size lets a NUL byte
// through.
void writeBytes(const QString& path, const std::string& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes.data(), qint64(bytes.size()));
}

}  // namespace

TEST(TextLineFile, readsLinesEndedByCrLfOrLfAndCutsAt255) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string l254(254, 'a'), l255(255, 'b'), l256(256, 'c');
  // The 65535 case puts its CR at offset 65535 and its LF at 65536, on either side of a 64 KiB
  // boundary. The NUL case passes lengths because a plain literal would end at the NUL.
  const Case cases[] = {
      {"", {}},
      {"uno\r\ndos\nlast", {"uno", "dos", "last"}},
      {"\r\n\n x\r\n", {"", "", " x"}},
      {l254 + "\r\n" + l255 + "\r\n" + l256 + "\n", {l254, l255, l256.substr(0, 255)}},
      {l255 + "\r\r\n", {l255}},                            // a CR past the record goes with the rest
      {std::string(100000, 'z') + "\nfin", {std::string(255, 'z'), "fin"}},  // across the buffer
      {std::string(65535, 'y') + "\r\nfin\r\n", {std::string(255, 'y'), "fin"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    test::TestFolder t;
    writeBytes(t.file("f.txt"), c.bytes);
    EXPECT_EQ(c.lines, readAll(t.file("f.txt"))) << c.bytes.size();
  }
}

TEST(TextLineFile, longFilesSplitCorrectlyAtEveryBufferBoundary) {
  test::TestFolder t;
  std::vector<std::string> lines;
  // The longest line has 5 digits and 239 dashes, 244 characters, so none is cut at 255. The
  // changing lengths make line ends fall at many different offsets over more than 3 MB.
  for (int i = 0; i < 30000; ++i) lines.push_back(std::to_string(i) + std::string(size_t(i % 240), '-'));
  sample::writeFile(t.file("big.txt"), lines);
  EXPECT_EQ(lines, readAll(t.file("big.txt")));
}

TEST(TextLineFile, createReplacesAndEmptyDiscardsWhatWasWritten) {
  test::TestFolder t;
  writeBytes(t.file("f.txt"), "old contents\r\n");
  TextLineFile f(t.file("f.txt"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.add("uno"));
  ASSERT_TRUE(f.add("dos"));
  ASSERT_TRUE(f.empty());
  ASSERT_TRUE(f.add("tres"));
  ArchivoTXT rec;
  rec.TEXTO = "cuatro";
  ASSERT_TRUE(f.add(rec));
  // Closed before the file is read back by name.
  ASSERT_TRUE(f.close());
  bool crlf = false;
  EXPECT_EQ((std::vector<std::string>{"tres", "cuatro"}), sample::fileLines(t.file("f.txt"), &crlf));
  EXPECT_TRUE(crlf);
  TextLineFile missing(t.file("none.txt"));
  EXPECT_EQ(err::NoFile, missing.open().code);
  // Unlike open on a missing file, create fails here because of the folder, which it does not
  // make.
  TextLineFile nowhere(t.file("no/such/folder.txt"));
  EXPECT_EQ(err::PathNotFound, nowhere.create().code);
}

// A replacement shows under the name only when committed, whole; ended in
// any other way it leaves the name as it was and no temporary behind.
TEST(TextLineFile, aReplacementIsSeenOnlyWhenCommitted) {
  enum class End { Commit, Abandon, Close, Destroy };
  struct Case {
    End end;
    bool replaced;
  };
  for (const Case c : {Case{End::Commit, true}, Case{End::Abandon, false}, Case{End::Close, false},
                       Case{End::Destroy, false}}) {
    test::TestFolder t;
    writeBytes(t.file("f.txt"), "old\r\n");
    {
      TextLineFile f(t.file("f.txt"));
      ASSERT_TRUE(f.createReplacing());
      ASSERT_TRUE(f.add("new"));
      // Flushed so that the second reader, which opens the temporary by name, finds the line
      // there.
      ASSERT_TRUE(f.flush());
      EXPECT_EQ(std::vector<std::string>{"old"}, readAll(t.file("f.txt")));
      EXPECT_EQ(std::vector<std::string>{"new"}, readAll(f.temporaryName()));
      switch (c.end) {
        case End::Commit: EXPECT_TRUE(f.commit()); break;
        case End::Abandon: f.abandon(); break;
        case End::Close: f.close(); break;
        // Nothing is called here: the end of the enclosing block destroys `f`, and that alone has
        // to drop the replacement.
        case End::Destroy: break;
      }
    }
    EXPECT_EQ(std::vector<std::string>{c.replaced ? "new" : "old"}, readAll(t.file("f.txt")));
    // Hidden files are listed too, so a leftover temporary with a dot name would also fail this.
    EXPECT_EQ(QStringList{"f.txt"}, QDir(t.path()).entryList(QDir::Files | QDir::Hidden));
  }
}

// Two reads of the same bytes give the same digest; one changed byte does
// not. Without hashing there is no digest.
TEST(TextLineFile, theDigestFollowsTheBytesRead) {
  test::TestFolder t;
  auto digestOf = [&](const std::string& bytes, bool hashing) {
    writeBytes(t.file("d.txt"), bytes);
    TextLineFile f(t.file("d.txt"));
    f.setHashing(hashing);
    EXPECT_TRUE(f.open());
    ArchivoTXT rec;
    while (f.next(rec)) {
    }
    return f.digest();
  };
  const std::string text = "<VANTUINI>\r\n" + std::string(300000, 'x') + "\r\n<VANTUFIN>\r\n";
  std::string changed = text;
  // The first line takes 12 bytes, so offset 200000 lies inside the run of x. Both texts give the
  // same records, and only a digest of the raw bytes can tell them apart.
  changed[200000] = 'y';  // past what a 255-character record keeps
  EXPECT_EQ(digestOf(text, true), digestOf(text, true));
  EXPECT_NE(digestOf(text, true), digestOf(changed, true));
  EXPECT_TRUE(digestOf(text, false).isEmpty());
}
