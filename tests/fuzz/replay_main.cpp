// Replays files through the fuzz target with the normal compiler: every
// file given, or every file of every folder given, once. Exit 0 when all
// ran (a crash ends the process with a signal).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    QStringList paths;
    const QFileInfo info(QString::fromLocal8Bit(argv[i]));
    if (info.isDir()) {
      for (const QFileInfo& f : QDir(info.filePath()).entryInfoList(QDir::Files, QDir::Name)) paths << f.filePath();
    } else {
      paths << info.filePath();
    }
    for (const QString& p : paths) {
      QFile f(p);
      if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", p.toLocal8Bit().constData());
        return 1;
      }
      const QByteArray bytes = f.readAll();
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
      ++files;
    }
  }
  std::printf("%d files replayed\n", files);
  return files > 0 ? 0 : 1;
}
