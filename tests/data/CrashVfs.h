#pragma once

namespace vt::test {

// An SQLite file system over the default one that ends the process, with
// _exit, at the k-th write, sync or delete after it is armed: the state a
// power cut or a kill leaves on disk at that point of a commit. Install it
// as the default before any connection is opened.
void installCrashVfs();
// Counts from now; the k-th write, sync or delete ends the process with
// `exitCode` before it is done. k <= 0 disarms.
void armCrash(int k, int exitCode);
// Writes, syncs and deletes seen since armed.
int crashCount();

}  // namespace vt::test
