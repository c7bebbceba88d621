// A declaration file is whole or not written: a full disk, generations at
// once, a kill at any moment and a planted link never leave a fragment under
// the declaration's name nor destroy the earlier file.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;
using Outcome = GenerateResult::Outcome;

namespace {

const QString kName = QStringLiteral("2143256-052014.txt");
const QByteArray kEarlier = "<VANTUINI>\r\nthe earlier file\r\n<VANTUFIN>\r\n";

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& b) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

// Everything in the folder that is a temporary of the declaration's file.
QStringList temporaries(const QString& folder) {
  QStringList out;
  for (const QString& e : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (e.startsWith(u'.' + kName) && e.endsWith(".tmp")) out << e;
  return out;
}

// A declaration of `n` complete lines whose header follows them.
void storeLines(Workspace& ws, int n) {
  sample::Declaration s = sample::simple(n);
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(ws, s));
  ASSERT_TRUE(sample::load(ws, s.head));
}

// The whole file of the declaration stored in `folder`, generated once.
QByteArray reference(test::TestFolder& t) {
  auto ws = t.workspace();
  ws->rec<Label::Declaracion>() = sample::simple(0).head;
  EXPECT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES));
  t.desk.answer(Yes);
  EXPECT_EQ(Outcome::Generated, generateDeclaration(*ws, false).outcome);
  return bytes(t.file(kName));
}

QProcess* startTool(const QString& folder) {
  auto* p = new QProcess;
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QStringLiteral(VANTU_TOOL), {"--dir", folder, "generate", "2143256", "05/2014"});
  return p;
}

// Waits, without any limit on how the program does, until `ready` holds or
// the process has ended.
template <class F>
void waitFor(QProcess& p, F ready) {
  while (!ready() && p.state() != QProcess::NotRunning) {
    p.waitForFinished(1);
  }
}

}  // namespace

// A small file system of its own, mounted for the test: writing stops where
// the disk is full, at whatever point of the file that falls.
TEST(GenerationAtomicity, aFullDiskKeepsTheEarlierFileAndRemovesTheTemporary) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  struct Case {
    qint64 freeBytes;  // left free before generating
  };
  for (const Case c : {Case{0}, Case{8 * 1024}, Case{72 * 1024}}) {
    test::TestFolder t;
    const QString folder = t.file("small");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "tmpfs cannot be mounted here";
    // Unmounted however the case ends, so the test folder can go.
    struct Unmount {
      QByteArray path;
      ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(folder)};
    {
      ScriptedDesk desk;
      Workspace ws(folder, desk);
      storeLines(ws, 600);  // a file of about 230 KB
      put(QDir(folder).filePath(kName), kEarlier);
      // Fill the disk, then give back what the case leaves free.
      const QString filler = QDir(folder).filePath("filler");
      {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        f.close();
        ASSERT_TRUE(f.resize(std::max<qint64>(0, QFileInfo(filler).size() - c.freeBytes)));
      }
      desk.answer(Yes);
      const GenerateResult r = generateDeclaration(ws, false);
      EXPECT_EQ(Outcome::Refused, r.outcome) << c.freeBytes;
      EXPECT_EQ(kEarlier, bytes(QDir(folder).filePath(kName))) << c.freeBytes;
      EXPECT_TRUE(temporaries(folder).isEmpty()) << temporaries(folder).join(' ').toStdString();
      ASSERT_FALSE(desk.messages.empty());
      EXPECT_TRUE(desk.messages.back().text.startsWith("No se pudo escribir el archivo " + kName + "|"))
          << desk.messages.back().text.toStdString();
      EXPECT_TRUE(desk.messages.back().text.endsWith("|El archivo anterior queda como estaba"));
      for (const Message& m : desk.messages) EXPECT_NE("Archivo Generado", m.text);
    }
  }
}

TEST(GenerationAtomicity, generationsAtOnceEachLeaveAWholeFile) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    storeLines(*ws, 400);
  }
  const QByteArray whole = reference(t);
  ASSERT_TRUE(whole.endsWith("<VANTUFIN>\r\n"));
  for (int round = 0; round < 3; ++round) {
    put(t.file(kName), kEarlier);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 4; ++i) runs.emplace_back(startTool(t.path()));
    for (auto& p : runs) {
      ASSERT_TRUE(p->waitForFinished(60000));
      EXPECT_EQ(0, p->exitCode()) << p->readAll().toStdString();
      EXPECT_TRUE(QString::fromLocal8Bit(p->readAll()).contains("ATENCION\tArchivo Generado\n"));
    }
    EXPECT_EQ(whole, bytes(t.file(kName))) << "round " << round;
    EXPECT_TRUE(temporaries(t.path()).isEmpty());
  }
}

// Killed at any moment, the name holds the earlier file or the new whole
// one; what the killed generation left is removed by the next one.
TEST(GenerationAtomicity, aKillLeavesTheEarlierFileOrTheWholeNewOne) {
  test::TestFolder t;
  {
    auto ws = t.workspace();
    storeLines(*ws, 4000);
  }
  const QByteArray whole = reference(t);
  const QString folder = t.path();
  struct Moment {
    const char* name;
    std::function<bool()> reached;
  };
  const Moment moments[] = {
      {"at the start", [] { return true; }},
      {"once the temporary exists", [&] { return !temporaries(folder).isEmpty(); }},
      {"once the temporary holds lines",
       [&] {
         const QStringList tmp = temporaries(folder);
         return !tmp.isEmpty() && QFileInfo(QDir(folder).filePath(tmp[0])).size() > 100000;
       }},
      {"once the name has changed", [&] { return bytes(QDir(folder).filePath(kName)) != kEarlier; }},
  };
  for (const Moment& m : moments) {
    for (int again = 0; again < 3; ++again) {
      put(t.file(kName), kEarlier);
      std::unique_ptr<QProcess> p(startTool(folder));
      ASSERT_TRUE(p->waitForStarted());
      waitFor(*p, m.reached);
      // A finished child has no pid any more: kill(0) would hit the whole
      // process group, the test runner with it.
      if (const qint64 pid = p->processId(); pid > 0) ::kill(pid_t(pid), SIGKILL);
      p->waitForFinished(60000);
      const QByteArray now = bytes(t.file(kName));
      EXPECT_TRUE(now == kEarlier || now == whole) << m.name << ": " << now.size() << " bytes";
    }
    // The next generation finishes the job and leaves nothing behind.
    EXPECT_EQ(whole, reference(t)) << m.name;
    EXPECT_TRUE(temporaries(folder).isEmpty()) << m.name;
  }
}

// A temporary is removed by the next generation only when nobody writes it
// any more; one still held by a live generation is left alone.
TEST(GenerationAtomicity, onlyAbandonedTemporariesAreRemoved) {
  struct Case {
    const char* name;
    bool held;
    int ageSeconds;
    bool removed;
  };
  const Case cases[] = {
      {".2143256-052014.txt.1f2e3d4c.tmp", false, 0, true},
      {".2143256-052014.txt.1f2e3d4c.tmp", true, 0, false},
      {".2143256-062014.txt.1f2e3d4c.tmp", false, 0, false},  // another declaration's
      {"2143256-052014.txt.tmp", false, 0, false},             // not a temporary
      // Made but not yet locked: its writer may be about to lock it, unless
      // it is old.
      {".2143256-052014.txt.1f2e3d4c.new", false, 0, false},
      {".2143256-052014.txt.1f2e3d4c.new", false, 120, true},
      {".2143256-052014.txt.1f2e3d4c.new", true, 120, false},
  };
  for (const Case& c : cases) {
    test::TestFolder t;
    auto ws = t.workspace();
    storeLines(*ws, 2);
    put(t.file(c.name), "left behind");
    if (c.ageSeconds > 0) {
      QFile f(t.file(c.name));
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
    }
    int fd = -1;
    if (c.held) {
      fd = ::open(QFile::encodeName(t.file(c.name)).constData(), O_RDWR);
      ASSERT_EQ(0, ::flock(fd, LOCK_EX));
    }
    t.desk.answer(Yes);
    EXPECT_EQ(Outcome::Generated, generateDeclaration(*ws, false).outcome);
    EXPECT_EQ(!c.removed, QFileInfo::exists(t.file(c.name))) << c.name << (c.held ? " held" : "");
    if (fd >= 0) ::close(fd);
  }
}

TEST(GenerationAtomicity, aPlantedLinkIsReplacedNotFollowed) {
  test::TestFolder t;
  auto ws = t.workspace();
  storeLines(*ws, 3);
  const QString target = t.file("elsewhere.txt");
  put(target, "not the declaration's");
  ASSERT_TRUE(QFile::link(target, t.file(kName)));
  t.desk.answer(Yes);
  EXPECT_EQ(Outcome::Generated, generateDeclaration(*ws, false).outcome);
  EXPECT_EQ("not the declaration's", bytes(target));
  EXPECT_FALSE(QFileInfo(t.file(kName)).isSymLink());
  EXPECT_TRUE(bytes(t.file(kName)).endsWith("<VANTUFIN>\r\n"));
}

namespace {

enum class Damage { Garbage, OtherPassword, DamagedPages };

// Spoils the disk file of `l` in `folder` as `d` says.
void spoil(const QString& folder, Label l, Damage d) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(labelDef(l).diskName));
  switch (d) {
    case Damage::Garbage: put(path, QByteArray(8192, 'x')); break;
    case Damage::OtherPassword: {
      ASSERT_TRUE(QFile::remove(path));
      qputenv("VANTU_OWNER_PASSWORD", "otra clave");
      {
        ScriptedDesk desk;
        Workspace ws(folder, desk);
        EXPECT_TRUE(ws.open(l));
      }
      qunsetenv("VANTU_OWNER_PASSWORD");
      break;
    }
    case Damage::DamagedPages: {
      // The file's first pages (its header and table list) stay; the rows'
      // pages are overwritten.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      const qint64 size = f.size();
      ASSERT_GT(size, 4 * 4096);
      f.seek(2 * 4096);
      f.write(QByteArray(int(size - 2 * 4096), char(0x5a)));
      break;
    }
  }
}

}  // namespace

// Any file generation reads that cannot be read stops it with its message:
// no file is written from missing data, and the earlier file stays.
TEST(GenerationReads, aFileThatCannotBeReadStopsGeneration) {
  struct Case {
    Label label;
    Damage damage;
    const char* named;  // the file the last message names
  };
  const Case cases[] = {
      {Label::Empresa, Damage::Garbage, "Empresa"},
      {Label::Empresa, Damage::OtherPassword, "Empresa"},
      {Label::Trabajadores, Damage::OtherPassword, "Trabajadores"},
      {Label::TrabEmpre, Damage::Garbage, "TrabEmpre"},
      {Label::DeclaraTra, Damage::DamagedPages, "DeclaraTra"},
  };
  for (const Case& c : cases) {
    test::TestFolder t;
    Declaracion head;
    {
      auto ws = t.workspace();
      storeLines(*ws, 400);
      head = ws->rec<Label::Declaracion>();
    }
    spoil(t.path(), c.label, c.damage);
    put(t.file(kName), kEarlier);
    auto ws = t.workspace();
    ws->rec<Label::Declaracion>() = head;  // as the list loaded it
    t.desk.answer(Yes);
    EXPECT_EQ(Outcome::Refused, generateDeclaration(*ws, false).outcome) << c.named;
    EXPECT_EQ(kEarlier, bytes(t.file(kName))) << c.named;
    EXPECT_TRUE(temporaries(t.path()).isEmpty());
    ASSERT_GE(t.desk.messages.size(), 2u) << c.named;
    EXPECT_TRUE(t.desk.messages.back().text.startsWith(QString("No se pudieron leer los datos de ") + c.named))
        << t.desk.messages.back().text.toStdString();
    for (const Message& m : t.desk.messages) EXPECT_FALSE(m.text.startsWith("Archivo Generado")) << c.named;
  }
}

// A company file the user may not read, as an ordinary user (root reads
// every file): generation stops with its message and writes nothing.
TEST(GenerationReads, aCompanyFileTheUserMayNotReadStopsGeneration) {
  const QString setpriv = QStandardPaths::findExecutable("setpriv");
  if (geteuid() != 0 || setpriv.isEmpty()) GTEST_SKIP() << "needs root and setpriv to run as another user";
  QTemporaryDir shared;
  const QString tool = QDir(shared.path()).filePath("vantu-tool");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VANTU_TOOL), tool));
  test::TestFolder t;
  {
    auto ws = t.workspace();
    storeLines(*ws, 3);
  }
  put(t.file(kName), kEarlier);
  for (const QString& dir : {shared.path(), t.path()}) ::chmod(QFile::encodeName(dir).constData(), 0777);
  ::chmod(QFile::encodeName(tool).constData(), 0755);
  for (const QString& f : QDir(t.path()).entryList(QDir::Files))
    ASSERT_EQ(0, ::chown(QFile::encodeName(t.file(f)).constData(), 65534, 65534));
  ASSERT_EQ(0, ::chmod(QFile::encodeName(t.file("Empresa.tps")).constData(), 0));

  QProcess p;
  p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", tool, "--dir", t.path(), "generate", "2143256",
                    "05/2014"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_EQ(1, p.exitCode()) << out.toStdString();
  EXPECT_TRUE(out.contains("ATENCION\tNo se pudieron leer los datos de Empresa")) << out.toStdString();
  EXPECT_FALSE(out.contains("Archivo Generado")) << out.toStdString();
  EXPECT_EQ(kEarlier, bytes(t.file(kName)));
  EXPECT_TRUE(temporaries(t.path()).isEmpty());
}
