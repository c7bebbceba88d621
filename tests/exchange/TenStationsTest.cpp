#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "data/WriterTurn.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;

// Ten stations of an office adding the lines of a payroll file of 2,000
// rows each to ten declarations at the same moment: every one waits its
// turn for the data set's writer lock and succeeds, and the data set ends
// as after the ten one after another.

namespace {

constexpr int kStations = 10;
constexpr int kRows = 2000;

// Company 2143256 with kRows workers and their links, and an empty
// declaration for each month from January 2014 on; a payroll file per
// month in `files`, its amounts differing by month.
void prepare(test::TestFolder& t, const QString& files) {
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(kRows, sample::month(1, 2014));
  s.lines.clear();
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  for (int m = 2; m <= kStations; ++m) {
    Declaracion h = s.head;
    h.MES = sample::month(m, 2014);
    ASSERT_TRUE(sample::store(*ws, Label::Declaracion, h));
  }
  for (int m = 1; m <= kStations; ++m) {
    QFile f(QDir(files).filePath(QStringLiteral("planilla-%1.csv").arg(m)));
    if (f.exists()) continue;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray csv = "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,OTROSHABERES,"
                     "TIPOAPORTACION\r\n";
    for (int i = 0; i < kRows; ++i)
      csv += QStringLiteral("1,DO,%1,1,1,1,4,30,%2.%3,0,2\r\n").arg(1000001 + i).arg(1000 + m * 10 + i % 97).arg(i % 100, 2, 10, QChar(u'0')).toUtf8();
    f.write(csv);
  }
}

QStringList addLinesArgs(const QString& files, int m) {
  return {QStringLiteral("add-lines"), QStringLiteral("2143256"), QStringLiteral("%1/2014").arg(m, 2, 10, QChar(u'0')),
          QDir(files).filePath(QStringLiteral("planilla-%1.csv").arg(m))};
}

QString dumps(const QString& folder) {
  QString out;
  for (const char* label : {"Declaracion", "DeclaraTra"}) {
    const test::ToolRun r = test::runTool(folder, {QStringLiteral("dump"), QLatin1String(label)});
    EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
    out += r.out;
  }
  return out;
}

// The dumps after the ten files added one after another, in a folder.
const QString& serialDumps(const QString& files) {
  static const QString once = [&] {
    test::TestFolder t;
    prepare(t, files);
    for (int m = 1; m <= kStations; ++m) {
      const test::ToolRun r = test::runTool(t.path(), addLinesArgs(files, m));
      EXPECT_EQ(0, r.exitCode) << r.out.toStdString();
    }
    return dumps(t.path());
  }();
  return once;
}

QTemporaryDir& payrollFiles() {
  static QTemporaryDir dir;
  return dir;
}

}  // namespace

VT_ON_BOTH_ENGINES(TenStations);

TEST_P(TenStations, addingAtOnceAllSucceedEachInItsTurnAsOneAfterAnother) {
  const QString files = payrollFiles().path();
  test::TestFolder t(GetParam());
  prepare(t, files);
  // Another writer holds the data set's writer lock while the stations
  // start, so that each of them meets it, whatever their speed.
  auto holder = t.workspace();
  for (int i = 0; i < kLabelCount; ++i) ASSERT_TRUE(holder->open(Label(i)));  // every file made
  auto held = std::make_unique<Transaction>(*holder, std::initializer_list<Label>{Label::DeclaraTra}, 1, true);
  ASSERT_TRUE(held->ok()) << held->status().text.toStdString();
  // On a server every station has a folder of its own naming the data
  // set; on the embedded engine they share the one folder.
  std::vector<std::unique_ptr<QTemporaryDir>> folders;
  std::vector<std::unique_ptr<QProcess>> stations;
  for (int m = 1; m <= kStations; ++m) {
    QString folder = t.path();
    if (t.onServer()) {
      folders.push_back(std::make_unique<QTemporaryDir>());
      folder = folders.back()->path();
      EXPECT_TRUE(QFile::copy(t.file(QStringLiteral("VT.INI")), QDir(folder).filePath(QStringLiteral("VT.INI"))));
    }
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(VANTU_TOOL), QStringList{QStringLiteral("--dir"), folder} + addLinesArgs(files, m));
    stations.push_back(std::move(p));
  }
  // What each station has said so far, read as it comes so that none is
  // held by a full pipe.
  std::vector<QString> err(kStations);
  auto waiting = [&] {
    int n = 0;
    for (int i = 0; i < kStations; ++i) {
      QProcess& p = *stations[size_t(i)];
      p.waitForReadyRead(5);
      err[size_t(i)] += QString::fromUtf8(p.readAllStandardError());
      n += err[size_t(i)].contains(waitingText());
    }
    return n;
  };
  QDeadlineTimer deadline(120000);
  while (waiting() < kStations && !deadline.hasExpired()) {
  }
  EXPECT_EQ(kStations, waiting()) << err[0].toStdString();
  ASSERT_TRUE(held->commit());
  held.reset();
  holder.reset();
  for (int i = 0; i < kStations; ++i) {
    QProcess& p = *stations[size_t(i)];
    ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(120000)) << "station " << i;
    err[size_t(i)] += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(0, p.exitCode()) << "station " << i << ": " << p.readAllStandardOutput().toStdString()
                               << err[size_t(i)].toStdString();
  }
  EXPECT_EQ(serialDumps(files), dumps(t.path()));
}
