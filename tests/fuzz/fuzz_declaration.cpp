// Fuzz target for the declaration file reader and verifier: any bytes, read
// as a declaration file, must be scanned, decoded and checked without a
// crash or undefined behaviour.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exchange/DeclarationCodec.h"
#include "exchange/DeclarationReader.h"
#include "exchange/Verifier.h"

namespace {

// A desk that answers every message with its default button.
class SilentDesk : public vt::Desk {
 public:
  vt::Button message(const vt::Message& m) override { return m.defaultButton; }
};

// Decodes every line into every record layout, as the import would.
class DecodingSink : public vt::exchange::LineSink {
 public:
  bool line(const vt::LineLayout& layout, const vt::ArchivoTXT& text, int64_t) override {
    for (const vt::LabelDef* d : vt::allLabels()) {
      std::vector<char> record(d->size);
      vt::clearRecord(*d, record.data());
      vt::exchange::decodeLine(layout, text, d->label, record.data(), (text.TEXTO.bytes[1] & 1) != 0);
    }
    return true;
  }
};

QString inputPath() {
  static const QString path =
      QDir::temp().filePath(QStringLiteral("vt-fuzz-%1.txt").arg(QCoreApplication::applicationPid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = inputPath();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  SilentDesk desk;
  vt::exchange::verifyFile(desk, path);
  DecodingSink sink;
  vt::exchange::DeclarationReader(path).scan(sink);
  return 0;
}
