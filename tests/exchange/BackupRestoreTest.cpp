#include <gtest/gtest.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <chrono>
#include <functional>
#include <csignal>
#include <map>
#include <thread>

#include "data/Backup.h"
#include "data/BackupArchive.h"
#include "data/Restore.h"
#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ToolRun.h"

using namespace vt;
using namespace vt::exchange;
using test::ToolRun;

// Backups of a whole data set and their restore, on both engines.

namespace {

ToolRun tool(const QString& folder, const QStringList& args) {
  return test::runTool(folder, args, test::ToolErrors::Merged, 300000);
}

std::string joined(const ToolRun& r) { return r.lines().join('\n').toStdString(); }

// Lines per declaration: the full 9,999 a declaration may hold when
// VANTU_BACKUP_TEST_LINES says so (by hand, about a minute), fewer in the
// test run.
int linesPerDeclaration() {
  const int n = qEnvironmentVariableIntValue("VANTU_BACKUP_TEST_LINES");
  return n > 0 ? n : 600;
}

constexpr int kDeclarations = 10;

// One company with `lines` workers, each declared in ten months, and a few
// codes: every kind of data file holds records.
void seed(test::TestFolder& t, int lines) {
  auto ws = t.workspace();
  Transaction tx(*ws, {Label::Empresa, Label::Trabajadores, Label::TrabEmpre, Label::Declaracion, Label::DeclaraTra,
                       Label::Paises, Label::Categorias},
                 2, true);
  ASSERT_TRUE(tx.ok());
  const sample::Declaration base = sample::simple(lines);
  ASSERT_TRUE(sample::store(*ws, Label::Empresa, base.empresa));
  for (const Trabajadores& w : base.workers) ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, w));
  for (const TrabEmpre& l : base.links) ASSERT_TRUE(sample::store(*ws, Label::TrabEmpre, l));
  for (int m = 0; m < kDeclarations; ++m) {
    sample::Declaration d = base;
    d.head.MES = sample::month(m + 1, 2014);
    for (DeclaraTra& l : d.lines) {
      l.MES = d.head.MES;
      l.HABERES += m;
      l.TOTALIMPONIBLE += m;
    }
    sample::recount(d);
    ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d.head));
    for (const DeclaraTra& l : d.lines) ASSERT_TRUE(sample::store(*ws, Label::DeclaraTra, l));
  }
  Paises p;
  p.CODPAIS = 1;
  p.PAIS = "Uruguay";
  ASSERT_TRUE(sample::store(*ws, Label::Paises, p));
  Categorias c;
  c.CODCAT = 3;
  c.CATEGORIA = "Pe\xF3n";
  ASSERT_TRUE(sample::store(*ws, Label::Categorias, c));
  ASSERT_TRUE(tx.commit());
}

using Dump = std::map<Label, std::vector<std::string>>;

// Every record of every data file, in key order.
Dump dump(const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  Dump out;
  for (int i = 0; i < kDiskFileCount; ++i) {
    const Label l = fileDef(DiskFile(i)).label;
    out[l] = sample::records(ws, l);
  }
  return out;
}

// The declaration file of each month, as generation writes it.
std::vector<QByteArray> generated(test::TestFolder& t) {
  std::vector<QByteArray> out;
  auto ws = t.workspace();
  for (int m = 0; m < kDeclarations; ++m) {
    Declaracion key = sample::simple(0).head;
    key.MES = sample::month(m + 1, 2014);
    EXPECT_TRUE(sample::load(*ws, key));
    t.desk.answer(Yes);
    const GenerateResult g = generateDeclaration(*ws, false);
    EXPECT_EQ(GenerateResult::Outcome::Generated, g.outcome);
    QFile f(g.path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    out.push_back(f.readAll());
  }
  return out;
}

// The backup made last in the folder's backups folder.
QString lastBackup(const QString& folder) {
  const QDir dir(QDir(folder).filePath("respaldos"));
  const QFileInfoList found = dir.entryInfoList({"VANTU-*.zip"}, QDir::Files, QDir::Time);
  return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

// Workers and lines of the previous version, as it left them.
void previousVersion(test::TestFolder& t, int workers, int lines) {
  auto ws = t.workspace();
  for (int i = 0; i < workers; ++i) {
    ws->clear(Label::Trabajant);
    auto& w = ws->rec<Label::Trabajant>();
    w.PAIS = 1;
    w.TIPO = "DO";
    w.DOCUMENTO = std::to_string(1000001 + i).c_str();
    w.APELLIDO1 = "P\xE9rez";
    ASSERT_TRUE(ws->add(Label::Trabajant));
  }
  for (int i = 0; i < lines; ++i) {
    ws->clear(Label::DeclaraTraAnt);
    auto& d = ws->rec<Label::DeclaraTraAnt>();
    d.BPS = "100";
    d.MES = sample::month(3, 2012);
    d.DOCUMENTO = std::to_string(1000001 + i).c_str();
    d.HABERES = d.TOTALIMPONIBLE = 1000.5 + i;
    ASSERT_TRUE(ws->add(Label::DeclaraTraAnt));
  }
}

}  // namespace

VT_ON_BOTH_ENGINES(BackupRestore);

// A data set backed up from either engine comes back whole into an empty
// folder and into an empty schema: the same records in every file, and
// the same declaration files generated from them.
TEST_P(BackupRestore, aDataSetComesBackWholeIntoAnEmptyFolderAndAnEmptySchema) {
  test::TestFolder source(GetParam());
  seed(source, linesPerDeclaration());
  const Dump before = dump(source.path());
  ASSERT_EQ(size_t(kDeclarations * linesPerDeclaration()), before.at(Label::DeclaraTra).size());

  const ToolRun b = tool(source.path(), {"backup"});
  ASSERT_EQ(0, b.exitCode) << joined(b);
  const QString archive = lastBackup(source.path());
  ASSERT_FALSE(archive.isEmpty()) << joined(b);
  EXPECT_TRUE(b.lines().contains(QStringLiteral("backup\tDeclaraTra: %1 registros").arg(kDeclarations * linesPerDeclaration())))
      << joined(b);
  Manifest m;
  ASSERT_TRUE(readManifest(archive, m));
  EXPECT_EQ(GetParam() == test::Engine::Server ? "PostgreSQL" : "SQLite", m.engine);
  EXPECT_EQ(QLatin1String(VT_VERSION), m.version);
  EXPECT_EQ(kDeclarations, m.records(DiskFile::Declaracion));
  const std::vector<QByteArray> files = generated(source);

  for (test::Engine target : {test::Engine::Embedded, test::Engine::Server}) {
    SCOPED_TRACE(target == test::Engine::Server ? "into a schema" : "into a folder");
    test::TestFolder t(target);
    const ToolRun r = tool(t.path(), {"restore", archive});
    ASSERT_EQ(0, r.exitCode) << joined(r);
    int verified = 0;
    for (const QString& l : r.lines()) verified += l.startsWith("verificado\t");
    EXPECT_EQ(int(m.files.size()), verified) << joined(r);
    EXPECT_EQ(before, dump(t.path()));
    EXPECT_EQ(files, generated(t));
  }
}

// Every reason an archive cannot be restored is found before anything is
// written: the data set, and the folder around it, stay as they were, and
// no backup of what is there is made for nothing.
TEST(BackupRestore, aDamagedCutForeignOrNewerArchiveIsRefusedBeforeAnythingIsWritten) {
  test::TestFolder source;
  seed(source, 50);
  ASSERT_EQ(0, tool(source.path(), {"backup", "copia.zip"}).exitCode);
  QFile good(source.file("copia.zip"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();

  test::TestFolder work;
  const QString bad = work.file("mala.zip");
  auto write = [&](const QByteArray& b) {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
  };
  // An archive rebuilt with a manifest of its own, or with an extra member.
  auto rebuilt = [&](const std::function<void(zip_t*)>& change) {
    QFile::remove(bad);
    ASSERT_TRUE(QFile::copy(source.file("copia.zip"), bad));
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(bad).constData(), 0, &e);
    ASSERT_NE(nullptr, z);
    change(z);
    ASSERT_EQ(0, zip_close(z));
  };
  Manifest m;
  ASSERT_TRUE(readManifest(source.file("copia.zip"), m));

  struct Case {
    const char* what;
    std::function<void()> make;
    const char* says;
  };
  static QByteArray keep;  // libzip reads a buffer source at its close
  const std::vector<Case> cases = {
      {"one byte changed in a data file", [&] { QByteArray b = bytes; b[b.size() / 2] = char(b[b.size() / 2] ^ 0x20); write(b); },
       "dañado"},
      {"one byte changed in the manifest", [&] { QByteArray b = bytes; b[60] = char(b[60] ^ 0x01); write(b); }, ""},
      {"cut in half", [&] { write(bytes.left(bytes.size() / 2)); }, "no es un archivo zip completo"},
      {"a foreign zip",
       [&] {
         rebuilt([](zip_t* z) {
           zip_delete(z, zip_uint64_t(zip_name_locate(z, kManifestName, 0)));
         });
       },
       "no tiene manifiesto"},
      {"a member the manifest does not name",
       [&] {
         rebuilt([](zip_t* z) {
           static const char text[] = "hola";
           zip_file_add(z, "otro.txt", zip_source_buffer(z, text, 4, 0), 0);
         });
       },
       "no nombra: otro.txt"},
      {"made by a newer version",
       [&] {
         Manifest newer = m;
         newer.version = "99.1";
         keep = manifestJson(newer);
         rebuilt([](zip_t* z) {
           zip_file_replace(z, zip_uint64_t(zip_name_locate(z, kManifestName, 0)),
                            zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0), 0);
         });
       },
       "versión 99.1 del programa, más nueva que esta"},
      {"records that are not what the manifest counts",
       [&] {
         Manifest lying = m;
         for (ArchivedFile& a : lying.files) {
           if (a.file == DiskFile::Paises) a.records = 2;
         }
         keep = manifestJson(lying);
         rebuilt([](zip_t* z) {
           zip_file_replace(z, zip_uint64_t(zip_name_locate(z, kManifestName, 0)),
                            zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0), 0);
         });
       },
       "Paises dañado: sus registros no coinciden"},
  };

  // A folder with data of its own (restored over only with --replace) and
  // an empty one.
  test::TestFolder full, empty;
  seed(full, 3);
  auto state = [](const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      QFile f(p);
      files[p] = f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "dir";
    }
    return files;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    for (test::TestFolder* target : {&full, &empty}) {
      const auto was = state(target->path());
      const ToolRun r = tool(target->path(), {"restore", bad, "--replace"});
      EXPECT_EQ(1, r.exitCode) << joined(r);
      ASSERT_FALSE(r.lines().isEmpty());
      EXPECT_TRUE(r.lines().last().startsWith("ERROR\t")) << joined(r);
      EXPECT_TRUE(r.lines().last().contains(QString::fromUtf8(c.says))) << joined(r);
      EXPECT_EQ(was, state(target->path()));
    }
  }
}

namespace {

void copyFolder(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDir().mkpath(to);
  for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f));
}

// Runs the restore in a child that stops at every step; at the first step
// starting with `trigger` it is let go on and killed `delayUs` later.
// Returns the last step it reached.
QString restoreAndKill(const QString& folder, const QString& archive, const QString& trigger, int delayUs) {
  QProcess child;
  child.start(QStringLiteral(VT_RESTORE_CHILD), {folder, archive, "--replace"});
  EXPECT_TRUE(child.waitForStarted());
  QString last;
  while (child.state() == QProcess::Running) {
    if (!child.canReadLine() && !child.waitForReadyRead(20000)) break;
    while (child.canReadLine()) {
      last = QString::fromUtf8(child.readLine()).trimmed();
      child.write("\n");
      child.waitForBytesWritten();
      if (!last.startsWith(trigger)) continue;
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      ::kill(pid_t(child.processId()), SIGKILL);
      child.waitForFinished();
      return last;
    }
  }
  child.waitForFinished();
  return last;
}

}  // namespace

// A restore over a folder's data, killed at any step, leaves the folder as
// it was or whole; a restore killed while it put its files in place is
// finished by the next use of the folder.
TEST(BackupRestore, aRestoreKilledAtAnyMomentLeavesTheFolderAsItWasOrWhole) {
  test::TestFolder source;
  seed(source, 300);
  ASSERT_EQ(0, tool(source.path(), {"backup", "copia.zip"}).exitCode);
  const Dump whole = dump(source.path());
  test::TestFolder pristine;
  seed(pristine, 5);
  const Dump was = dump(pristine.path());
  ASSERT_NE(was, whole);

  struct Moment {
    const char* trigger;
    int delayUs;
  };
  const Moment moments[] = {{"Comprobando", 0},        {"Restaurando DeclaraTra", 0}, {"Restaurando DeclaraTra", 3000},
                            {"Poniendo", 0},           {"Poniendo", 200},             {"Poniendo", 1000},
                            {"Poniendo", 3000},        {"Poniendo", 10000},           {"Verificando", 0}};
  test::TestFolder work;
  int asItWas = 0, restored = 0;
  for (const Moment& m : moments) {
    copyFolder(pristine.path(), work.path());
    const QString last = restoreAndKill(work.path(), source.file("copia.zip"), m.trigger, m.delayUs);
    SCOPED_TRACE((QString(m.trigger) + " +" + QString::number(m.delayUs) + "us, last: " + last).toStdString());
    EXPECT_TRUE(last.startsWith(m.trigger));
    const Dump now = dump(work.path());
    EXPECT_TRUE(now == was || now == whole);
    (now == was ? asItWas : restored) += 1;
    // Nothing of the restore is left beside the data.
    EXPECT_EQ(QStringList{}, QDir(work.path()).entryList({".restauracion*"}, QDir::AllEntries | QDir::Hidden));
    if (QString(m.trigger) != "Poniendo") {
      EXPECT_EQ(QString(m.trigger) == "Verificando", now == whole);
    }
  }
  EXPECT_GE(asItWas, 3);
  EXPECT_GE(restored, 1);
}

// The automatic backups: one before a replacing load and before the
// start-up upgrades; only the newest ones are kept.
TEST(BackupRestore, aReplacingLoadAndTheUpgradesAreBackedUpFirst) {
  test::TestFolder t;
  seed(t, 2);
  QFile csv(t.file("paises.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("code;name\n1;Uruguay\n2;Argentina\n");
  csv.close();
  const ToolRun r = tool(t.path(), {"load-codes", "Paises", "paises.csv", "--replace"});
  ASSERT_EQ(0, r.exitCode) << joined(r);
  const QString made = lastBackup(t.path());
  ASSERT_TRUE(made.endsWith("-reemplazo.zip")) << made.toStdString();
  Manifest m;
  ASSERT_TRUE(readManifest(made, m));
  EXPECT_EQ(1, m.records(DiskFile::Paises));  // what was there before the load
  EXPECT_EQ(QStringLiteral("antes de reemplazar datos"), m.reason);

  // A folder of the previous version: its upgrade is backed up first, once
  // for both upgrades.
  test::TestFolder old;
  previousVersion(old, 4, 4);
  const ToolRun init = tool(old.path(), {"init"});
  ASSERT_EQ(0, init.exitCode) << joined(init);
  const QStringList backups = QDir(old.file("respaldos")).entryList({"*.zip"});
  ASSERT_EQ(1, backups.size());
  EXPECT_TRUE(backups[0].endsWith("-actualizacion.zip"));
  ASSERT_TRUE(readManifest(old.file("respaldos/" + backups[0]), m));
  EXPECT_EQ(4, m.records(DiskFile::Trabajant));
  EXPECT_EQ(0, m.records(DiskFile::Trabajadores));
  EXPECT_EQ(4, m.records(DiskFile::DeclaraTraAnt));
  EXPECT_EQ(0, m.records(DiskFile::DeclaraTra));
  EXPECT_EQ(4u, dump(old.path()).at(Label::Trabajadores).size());
}

TEST(BackupRestore, onlyTheNewestAutomaticBackupsAreKept) {
  for (int keep : {0, 3}) {
    SCOPED_TRACE(keep);
    test::TestFolder t;
    seed(t, 1);
    if (keep) QSettings(t.file("VT.INI"), QSettings::IniFormat).setValue("Respaldos/Conservar", keep);
    const int kept = keep ? keep : 10;
    // One asked for, which is never removed.
    ASSERT_TRUE(backUp(t.path(), QString(), t.desk).status);
    QStringList made;
    for (int i = 0; i < kept + 1; ++i) {
      ASSERT_TRUE(autoBackup(t.path(), BackupKind::BeforeReplace, t.desk));
      made << QFileInfo(lastBackup(t.path())).fileName();
    }
    QStringList automatic = QDir(t.file("respaldos")).entryList({"*-reemplazo.zip"});
    QStringList newest = made.mid(1);  // the oldest went
    std::sort(newest.begin(), newest.end());
    std::sort(automatic.begin(), automatic.end());
    EXPECT_EQ(newest, automatic);
    EXPECT_EQ(kept + 1, QDir(t.file("respaldos")).entryList({"*.zip"}).size());
  }
}

// A backup that cannot be written (a full disk) stops the step it was
// made for: nothing is replaced, and the reason is told.
TEST(BackupRestore, aBackupThatCannotBeWrittenStopsTheReplacingLoad) {
  test::TestFolder t;
  seed(t, 200);
  const QString disk = t.file("disco");
  QDir().mkpath(disk);
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
    GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
  struct Unmount {
    QString at;
    ~Unmount() { QProcess::execute("umount", {at}); }
  } unmount{disk};
  QSettings(t.file("VT.INI"), QSettings::IniFormat).setValue("Respaldos/Carpeta", disk);
  QFile csv(t.file("paises.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("code;name\n1;Uruguay\n2;Argentina\n");
  csv.close();
  const Dump before = dump(t.path());
  const ToolRun r = tool(t.path(), {"load-codes", "Paises", "paises.csv", "--replace"});
  EXPECT_EQ(1, r.exitCode) << joined(r);
  EXPECT_TRUE(r.out.contains("No se pudo hacer la copia de seguridad automática")) << joined(r);
  EXPECT_TRUE(r.out.contains("No se reemplazó nada.")) << joined(r);
  EXPECT_EQ(before, dump(t.path()));
  // Nothing of the failed backup is left on the disk.
  EXPECT_EQ(QStringList{}, QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// An archive of the previous version's files is restored, then upgraded as
// at a start.
TEST(BackupRestore, anArchiveOfThePreviousLayoutIsUpgradedAfterItsRestore) {
  test::TestFolder old;
  previousVersion(old, 3, 0);
  ASSERT_EQ(0, tool(old.path(), {"backup", "vieja.zip"}).exitCode);
  test::TestFolder t;
  const ToolRun r = tool(t.path(), {"restore", old.file("vieja.zip")});
  ASSERT_EQ(0, r.exitCode) << joined(r);
  EXPECT_TRUE(r.out.contains("se van a actualizar los trabajadores a la version 2")) << joined(r);
  EXPECT_EQ(3u, dump(t.path()).at(Label::Trabajadores).size());
  EXPECT_FALSE(QDir(t.file("respaldos")).exists());  // the archive is the backup of the upgrade
}
