// Every include of the program names its folder from the source root, and a
// folder includes only from itself and the layers below it, so that the
// layer a header comes from shows where it is used and nothing reaches up.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

namespace {

// Each folder of the program with the folders it may include from, besides
// itself. Tests and benchmarks may include from any of them.
const std::map<QString, std::set<QString>>& layers() {
  static const std::map<QString, std::set<QString>> m = {
      {"core", {}},
      {"data", {"core"}},
      {"exchange", {"core", "data"}},
      {"desk", {"core"}},
      {"report", {"core", "data", "desk"}},
      {"export", {"core", "data", "desk"}},
      {"listform", {"core", "data", "desk", "export"}},
      {"windows", {"core", "data", "exchange", "desk", "report", "export", "listform"}},
      {"app", {"core", "data", "exchange", "desk", "report", "export", "listform", "windows"}},
      {"tools", {"core", "data", "exchange", "desk", "report"}},
  };
  return m;
}

struct Include {
  QString file;
  int line;
  QString target;
};

std::vector<Include> includesOf(const QString& folder) {
  std::vector<Include> out;
  static const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
  QDirIterator it(QStringLiteral(VT_SOURCE_DIR "/") + folder, {"*.h", "*.cpp"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    int n = 0;
    while (!f.atEnd()) {
      const QString text = QString::fromUtf8(f.readLine());
      ++n;
      const auto m = quoted.match(text);
      if (m.hasMatch()) out.push_back({path.mid(int(sizeof(VT_SOURCE_DIR))), n, m.captured(1)});
    }
  }
  return out;
}

TEST(Layers, EveryIncludeNamesAnExistingHeaderFromTheSourceRoot) {
  for (const QString folder : {"core", "data", "exchange", "desk", "report", "export", "listform", "windows",
                               "app", "tools", "tests", "bench"}) {
    for (const Include& inc : includesOf(folder)) {
      EXPECT_TRUE(QFile::exists(QStringLiteral(VT_SOURCE_DIR "/") + inc.target))
          << inc.file.toStdString() << ":" << inc.line << " includes \"" << inc.target.toStdString() << "\"";
    }
  }
}

TEST(Layers, NoFolderIncludesFromALayerAboveIt) {
  for (const auto& [folder, below] : layers()) {
    for (const Include& inc : includesOf(folder)) {
      const QString from = inc.target.section(QLatin1Char('/'), 0, 0);
      EXPECT_TRUE(from == folder || below.count(from))
          << inc.file.toStdString() << ":" << inc.line << " includes \"" << inc.target.toStdString() << "\"";
    }
  }
}

}  // namespace
