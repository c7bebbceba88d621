/*
 * Builds layout signatures, makes and checks salted password verifiers, and converts UTF-8 column
 * text for fixed-width record fields. Verifiers that matched are held in a process-wide set
 * guarded by a mutex, so the slow derivation is not repeated for them.
 */
#include "data/StoreCommon.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <string>

#include "core/Cp1252.h"
#include "data/Workspace.h"

namespace vt {
namespace {
// Part of the verifier's definition: with another count, verifiers already stored no longer match.
constexpr int kVerifierRounds = 4096;
}  // namespace

QString storageType(const FieldDef& f) {
  return f.type == FieldType::String ? QStringLiteral("TEXT")
         : f.type == FieldType::Real ? QStringLiteral("REAL")
                                     : QStringLiteral("INTEGER");
}

QString layoutSignature(const LabelDef& d, int fields) {
  // A table T with a String A and a Real B gives "T(A:TEXT,B:REAL,)"; the last comma belongs to
  // the signature.
  const int n = fields < 0 ? d.fieldCount() : fields;
  QString s = QString::fromLatin1(d.table) + u'(';
  for (int i = 0; i < n; ++i) s += QString::fromLatin1(d.field(i).name) + u':' + storageType(d.field(i)) + u',';
  return s + u')';
}

QByteArray newSalt() {
  QByteArray salt(16, 0);
  for (char& c : salt) c = char(QRandomGenerator::global()->bounded(256));
  return salt.toHex();
}

// The salt is taken as raw bytes: ownerVerifierMatches decodes its hex first, so newSalt's result
// must be decoded too.
QByteArray passwordVerifier(const QByteArray& salt, const QString& password) {
  QByteArray h = salt + password.toUtf8();
  for (int i = 0; i < kVerifierRounds; ++i) {
    h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
  }
  return h.toHex();
}

bool ownerVerifierMatches(const QByteArray& hexSalt, const QByteArray& stored) {
  static QMutex mutex;
  static QSet<QByteArray> known;
  const QByteArray id = hexSalt + ':' + stored;
  {
    QMutexLocker lock(&mutex);
    if (known.contains(id)) return true;
  }
  // Derived outside the lock, so other threads need not wait; two threads inserting the same id do
  // no harm.
  if (passwordVerifier(QByteArray::fromHex(hexSalt), ownerPassword()) != stored) return false;
  QMutexLocker lock(&mutex);
  known.insert(id);
  return true;
}

bool isAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool storeColumnText(char* record, const FieldDef& f, std::string_view utf8) {
  if (isAscii(utf8)) {
    setFieldText(record, f, utf8);
    return utf8.size() <= f.width;
  }
  bool exact = true;
  std::string enc;
  for (QChar ch : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))) {
    const int b = cp1252Byte(ch.unicode());
    if (b < 0) exact = false;
    enc.push_back(b < 0 ? '?' : char(b));
  }
  // Width is checked after conversion, because "é" takes two bytes in UTF-8 but one here.
  if (enc.size() > f.width) exact = false;
  setFieldText(record, f, enc);
  return exact;
}

}  // namespace vt
