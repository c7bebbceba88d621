#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <string>

#include "core/Sha256.h"

using namespace vt;

// The digest of the published test messages, of a large input given in
// pieces of every size as Qt's own digest gives it, read in the middle
// without disturbing what follows, and after a reset.
TEST(Sha256, digestsAsTheStandardSaysWhateverThePieces) {
  Sha256 h;
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", h.hex().toStdString());
  h.add("a");
  (void)h.hex();
  h.add("bc");
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", h.hex().toStdString());
  h.reset();
  h.add("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
  EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1", h.hex().toStdString());

  std::string big;
  for (int i = 0; big.size() < 3'000'000; ++i) big += std::to_string(i * 7919) + "\r\n";
  h.reset();
  for (size_t at = 0, piece = 1; at < big.size(); at += piece, piece = piece * 3 % 8191 + 1)
    h.add(std::string_view(big).substr(at, piece));
  const QByteArray qt = QCryptographicHash::hash(QByteArrayView(big.data(), qsizetype(big.size())),
                                                 QCryptographicHash::Sha256).toHex();
  EXPECT_EQ(QString::fromLatin1(qt), h.hex());
}
