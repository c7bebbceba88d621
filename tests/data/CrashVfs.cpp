/*
 * Puts a thin layer between SQLite and its default file system and ends the process when a
 * countdown of writes, syncs and deletes runs out. Each opened file is a ShimFile with the real
 * file behind it in the same memory; file calls go through the shim's method table to the real
 * methods, and the file system calls go to g_real. installCrashVfs has to run before connections
 * are opened, and armCrash then starts the countdown that tick lowers.
 */
#include "tests/data/CrashVfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vt::test {
namespace {

// Also serves as the mark that installation has been done.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the registered pointer, so this must live as long as the process.
sqlite3_vfs g_vfs;
// Operations left until the exit; 0 means disarmed.
int g_left = 0;
int g_seen = 0;
int g_exitCode = 0;

// With k = 3 two operations pass and the third ends the process. While disarmed nothing is
// counted, so g_seen keeps its value. _exit runs no destructors or exit handlers, so no connection
// gets to close or roll back in an orderly way.
void tick() {
  if (g_left <= 0) return;
  ++g_seen;
  if (--g_left == 0) _exit(g_exitCode);
}

// `base` must stay the first member: SQLite knows the file only as a sqlite3_file pointer, which
// realOf casts back to this struct.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int xClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  // Without methods the real file was never opened and there is nothing to close.
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xRead(r, buf, n, off);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  // Runs ahead of the real write, so the fatal one leaves no bytes behind.
  tick();
  sqlite3_file* r = realOf(f);
  return r->pMethods->xWrite(r, buf, n, off);
}
// Passed on without a tick, so truncating is not a crash point and does not shift the count.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xTruncate(r, size);
}
int xSync(sqlite3_file* f, int flags) {
  tick();
  sqlite3_file* r = realOf(f);
  return r->pMethods->xSync(r, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xFileSize(r, size);
}
int xLock(sqlite3_file* f, int l) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xLock(r, l);
}
int xUnlock(sqlite3_file* f, int l) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xUnlock(r, l);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xCheckReservedLock(r, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xFileControl(r, op, arg);
}
int xSectorSize(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xSectorSize(r);
}
int xDeviceCharacteristics(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xDeviceCharacteristics(r);
}
int xShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** out) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xShmMap(r, pg, sz, ext, out);
}
int xShmLock(sqlite3_file* f, int off, int n, int flags) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xShmLock(r, off, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file* f, int del) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xShmUnmap(r, del);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xFetch(r, off, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  sqlite3_file* r = realOf(f);
  return r->pMethods->xUnfetch(r, off, p);
}

// Versions 1 and 2 of the file methods, for real files that offer fewer
// (the unix file system's own offers 3).
sqlite3_io_methods g_methods[3];

// SQLite decides by iVersion which methods it may call: shared memory needs version 2, and
// memory-mapped fetches need version 3. The table for version v sits at index v - 1, and the
// methods it lacks stay null.
void makeMethods() {
  for (int v = 1; v <= 3; ++v) {
    sqlite3_io_methods& m = g_methods[v - 1];
    std::memset(&m, 0, sizeof m);
    m.iVersion = v;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (v >= 2) {
      m.xShmMap = xShmMap;
      m.xShmLock = xShmLock;
      m.xShmBarrier = xShmBarrier;
      m.xShmUnmap = xShmUnmap;
    }
    if (v >= 3) {
      m.xFetch = xFetch;
      m.xUnfetch = xUnfetch;
    }
  }
}

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  ShimFile* s = reinterpret_cast<ShimFile*>(f);
  // The real file starts right behind the shim; szOsFile in installCrashVfs reserves room for
  // both.
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  // Cleared beforehand so that the test after xOpen never reads an undefined pointer.
  s->real->pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
  // SQLite calls xClose whenever the methods are set, even after a failed open, so the shim has
  // methods exactly when the real file does.
  if (s->real->pMethods) {
    const int v = s->real->pMethods->iVersion;
    // Offers no more than the real file can do: version 2 gives index 1, and a version above 3 is
    // held to index 2.
    s->base.pMethods = &g_methods[(v < 1 ? 1 : v > 3 ? 3 : v) - 1];
  } else {
    s->base.pMethods = nullptr;
  }
  return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir) {
  // Deleting a rollback journal is what completes a commit in SQLite's delete mode, so it is a
  // crash point of its own.
  tick();
  return g_real->xDelete(g_real, name, syncDir);
}
// Here and below g_real is passed as the first argument, since the real methods expect their own
// object and not the shim.
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* vDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void vDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int vSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int vCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

void installCrashVfs() {
  if (g_real) return;
  g_real = sqlite3_vfs_find(nullptr);
  if (!g_real) std::abort();
  makeMethods();
  std::memset(&g_vfs, 0, sizeof g_vfs);
  // Version 2 covers xCurrentTimeInt64 and leaves out the system call methods of version 3.
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "vt_crash";
  g_vfs.xOpen = vOpen;
  g_vfs.xDelete = vDelete;
  g_vfs.xAccess = vAccess;
  g_vfs.xFullPathname = vFullPathname;
  g_vfs.xDlOpen = vDlOpen;
  g_vfs.xDlError = vDlError;
  g_vfs.xDlSym = vDlSym;
  g_vfs.xDlClose = vDlClose;
  g_vfs.xRandomness = vRandomness;
  g_vfs.xSleep = vSleep;
  g_vfs.xCurrentTime = vCurrentTime;
  g_vfs.xGetLastError = vGetLastError;
  g_vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
  // The 1 makes it the default, so connections that name no file system use it.
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) std::abort();
}

void armCrash(int k, int exitCode) {
  g_left = k > 0 ? k : 0;
  g_seen = 0;
  g_exitCode = exitCode;
}

// Armed with a k too high to be reached, the shim only counts, which tells how many crash points a
// piece of work has.
int crashCount() { return g_seen; }

}  // namespace vt::test
