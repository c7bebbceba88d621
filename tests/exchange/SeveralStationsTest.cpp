/*
 * Runs the same eight jobs twice on a server, first as child processes all at once and then one by
 * one on a second data set, which serves as the reference. The generated files must agree station
 * by station and the tables record by record. The input files are made beforehand in a separate
 * folder, and a child finds its data set through the VT.INI copied into its own folder. Each child
 * reports on its standard output, which finish collects and the test reads line by line.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

// Eight stations of an office on one data set of a server, at once: each
// imports a declaration, saves a record and generates its declaration.

namespace {

constexpr int kStations = 8;
constexpr int kLines = 300;
// The tables that contents compares; a difference in a table not listed here would go unnoticed.
const Label kData[] = {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra,
                       Label::Paises};

// The exit code stays at -1 when the child times out or crashes, so 0 always means a normal end.
struct StationRun {
  int exitCode = -1;
  QStringList lines;
  QByteArray generated;
};

// The declaration files of the stations, one month each.
std::vector<QString> declarationFiles(test::TestFolder& source) {
  std::vector<QString> files;
  auto ws = source.workspace();
  for (int m = 1; m <= kStations; ++m) {
    sample::Declaration s = sample::simple(kLines, sample::month(m, 2014));
    sample::recount(s);
    // EXPECT and not ASSERT, here and in stationFolders, because ASSERT can only be used in
    // functions that return void.
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    EXPECT_TRUE(sample::load(*ws, s.head));
    source.desk.answer(Yes);
    files.push_back(generateDeclaration(*ws, false).path);
  }
  return files;
}

// A folder of its own per station, all naming the data set of `shared`.
std::vector<std::unique_ptr<QTemporaryDir>> stationFolders(const test::TestFolder& shared) {
  // Each folder is deleted together with its QTemporaryDir, so the caller keeps this vector until
  // the children have ended.
  std::vector<std::unique_ptr<QTemporaryDir>> out;
  for (int i = 0; i < kStations; ++i) {
    out.push_back(std::make_unique<QTemporaryDir>());
    EXPECT_TRUE(QFile::copy(shared.file(QStringLiteral("VT.INI")), out.back()->filePath(QStringLiteral("VT.INI"))));
  }
  return out;
}

// Returns without waiting for the child, which is what lets the stations overlap. The last two
// arguments differ by station: the first gets 1 and 100, the eighth 8 and 107.
std::unique_ptr<QProcess> startStation(const QString& folder, const QString& file, int i) {
  auto p = std::make_unique<QProcess>();
  // Errors go straight to the test's own error output, so the standard output holds just the lines
  // that finish reads.
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(QStringLiteral(VT_STATION_CHILD), {folder, file, QString::number(i + 1), QString::number(100 + i)});
  return p;
}

StationRun finish(QProcess& p) {
  StationRun r;
  if (!p.waitForFinished(300000)) {
    p.kill();
    // Waits for the killed process to be gone before its QProcess is destroyed.
    p.waitForFinished();
    return r;
  }
  // After a crash exitCode has no valid meaning, so it is not passed on.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  for (const QString& l : r.lines) {
    if (!l.startsWith(QStringLiteral("generated "))) continue;
    // The path starts after the 10 characters of the prefix. The file is read now, while the
    // station's folder still exists.
    QFile f(l.mid(10));
    if (f.open(QIODevice::ReadOnly)) r.generated = f.readAll();
  }
  return r;
}

std::map<Label, std::vector<std::string>> contents(test::TestFolder& t) {
  std::map<Label, std::vector<std::string>> out;
  auto ws = t.workspace();
  for (Label l : kData) {
    out[l] = sample::records(*ws, l);
    // Stations at once store their records in an order that varies from run to run, so it is
    // sorted away.
    std::sort(out[l].begin(), out[l].end());
  }
  return out;
}

}  // namespace

TEST(SeveralStations, eightStationsAtOnceLoseNothingAndEndAsASerialRun) {
  test::TestFolder source;
  const std::vector<QString> files = declarationFiles(source);
  ASSERT_EQ(size_t(kStations), files.size());

  // At once.
  test::TestFolder together(test::Engine::Server);
  ASSERT_TRUE(together.server->available());
  const auto folders = stationFolders(together);
  std::vector<std::unique_ptr<QProcess>> running;
  // All are started before the first is waited for; waiting inside this loop would make the run
  // serial.
  for (int i = 0; i < kStations; ++i) running.push_back(startStation(folders[size_t(i)]->path(), files[size_t(i)], i));
  std::vector<StationRun> parallel;
  for (auto& p : running) parallel.push_back(finish(*p));

  // One after another, on a data set of its own.
  test::TestFolder alone(test::Engine::Server);
  const auto serialFolders = stationFolders(alone);
  std::vector<StationRun> serial;
  for (int i = 0; i < kStations; ++i) {
    auto p = startStation(serialFolders[size_t(i)]->path(), files[size_t(i)], i);
    serial.push_back(finish(*p));
  }

  int refusals = 0;
  for (int i = 0; i < kStations; ++i) {
    const StationRun& r = parallel[size_t(i)];
    ASSERT_EQ(0, r.exitCode) << "station " << i << ": " << r.lines.join('\n').toStdString();
    ASSERT_EQ(QStringLiteral("done"), r.lines.last());
    ASSERT_EQ(0, serial[size_t(i)].exitCode) << serial[size_t(i)].lines.join('\n').toStdString();
    // Alone, nothing is refused.
    EXPECT_EQ(2, serial[size_t(i)].lines.size()) << serial[size_t(i)].lines.join('\n').toStdString();
    for (const QString& l : r.lines) {
      if (!l.startsWith(QStringLiteral("refused "))) continue;
      ++refusals;
      // Every refusal comes after the lock wait of its operation (1 second).
      const QStringList f = l.split(u' ');
      ASSERT_GE(f.size(), 4) << l.toStdString();
      // The third word is the wait in milliseconds; 900 leaves a small margin below the full
      // second. The words after it form the message.
      EXPECT_GE(f[2].toLongLong(), 900) << l.toStdString();
      EXPECT_EQ(QStringLiteral("Transaction cancelled"), f.mid(3).join(u' ')) << l.toStdString();
    }
    EXPECT_FALSE(r.generated.isEmpty());
    EXPECT_EQ(serial[size_t(i)].generated, r.generated) << "station " << i;
  }
  // How many refusals occur depends on timing, so the number is recorded and not checked.
  RecordProperty("refusals", refusals);

  const auto once = contents(alone);
  // The reference is counted first, 8 declarations and 8 * 300 = 2400 lines, so that two runs
  // lacking the same records cannot pass as equal.
  EXPECT_EQ(size_t(kStations), once.at(Label::Declaracion).size());
  EXPECT_EQ(size_t(kStations * kLines), once.at(Label::DeclaraTra).size());
  EXPECT_EQ(size_t(kStations), once.at(Label::Paises).size());
  EXPECT_EQ(once, contents(together));
}
