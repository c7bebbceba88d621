// A second process for the engine tests: runs one piece of work on a data
// folder and reports on stdout, so that a test can watch a crash, a lock
// held elsewhere or a run under another user.
//
//   EngineChild readonly FOLDER   open Empresa, read it, try an add
//   EngineChild nocreate FOLDER   open Trabajadores (missing), then Empresa
//   EngineChild crash FOLDER K    the crash scenario, ended at the K-th write,
//                                 sync or delete of its commit (0: never)
//   EngineChild hold FOLDER       take the data set's writer lock until stdin ends
#include <sqlite3.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/data/CrashScenario.h"
#include "tests/data/CrashVfs.h"
#include "data/RecordStore.h"
#include "core/ScriptedDesk.h"
#include "data/Workspace.h"

using namespace vt;

namespace {

constexpr int kCrashExit = 75;

void printMessages(const ScriptedDesk& desk) {
  for (const QString& l : desk.lines()) std::cout << "message: " << l.toStdString() << "\n";
}

int countRecords(Workspace& ws, Label l) {
  int n = 0;
  ws.clear(l);
  if (!ws.set(l)) return -1;
  while (ws.next(l)) ++n;
  return n;
}

int readOnly(const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  const Status s = ws.open(Label::Empresa);
  printMessages(desk);
  std::cout << "open: " << s.code << "\n";
  std::cout << "readonly: " << ws.isReadOnly(Label::Empresa) << "\n";
  std::cout << "read: " << countRecords(ws, Label::Empresa) << "\n";
  ws.clear(Label::Empresa);
  ws.rec<Label::Empresa>().BPS = "999";
  std::cout << "add: " << ws.add(Label::Empresa).code << "\n";
  return 0;
}

int noCreate(const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  const Status t = ws.open(Label::Trabajadores);
  std::cout << "trabajadores: " << t.code << "\n";
  const Status e = ws.open(Label::Empresa);
  std::cout << "empresa: " << e.code << "\n";
  std::cout << "read: " << countRecords(ws, Label::Empresa) << "\n";
  printMessages(desk);
  return 0;
}

int crash(const QString& folder, int k) {
  test::installCrashVfs();
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  for (Label l : test::scenarioLabels()) {
    if (!ws.open(l)) return 3;
  }
  const Status s = test::runScenario(ws, [k] { test::armCrash(k > 0 ? k : 1 << 30, kCrashExit); });
  std::cout << "operations: " << test::crashCount() << "\n";
  std::cout << "commit: " << s.code << "\n";
  return s.ok() ? 0 : 2;
}

// Takes the data set's writer lock through the engine, as another station's
// transaction does, whichever engine the folder uses.
int hold(const QString& folder) {
  ScriptedDesk desk;
  Workspace ws(folder, desk);
  if (!ws.lock(Label::Empresa, 1)) return 4;
  std::cout << "locked" << std::endl;
  for (int c; (c = std::getchar()) != EOF;) {
  }
  ws.store().rollback();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: EngineChild readonly|nocreate|crash|hold FOLDER [K]\n";
    return 64;
  }
  const std::string what = argv[1];
  const QString folder = QString::fromLocal8Bit(argv[2]);
  if (what == "readonly") return readOnly(folder);
  if (what == "nocreate") return noCreate(folder);
  if (what == "crash" && argc > 3) return crash(folder, std::atoi(argv[3]));
  if (what == "hold") return hold(folder);
  return 64;
}
