#pragma once

#include <QString>
#include <cstdint>

#include "data/DeclarationFormat.h"
#include "core/Desk.h"
#include "data/Status.h"
#include "data/TextLineFile.h"

namespace vt::exchange {

// Receives the lines of a declaration file that the block scan finds.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // One line of type 1 to 6 inside a block, blank-padded to 255 characters;
  // `number` is its place in the file, the first line being 1. Returning
  // false stops the scan.
  virtual bool line(const LineLayout& layout, const ArchivoTXT& text, int64_t number) = 0;
};

// How a scan ended.
struct ScanResult {
  enum class End { Done, Stopped, Cancelled, Unreadable };
  End end = End::Done;
  Status status;        // why the file could not be read (Unreadable)
  int64_t lines = 0;    // lines read
  int blocks = 0;       // start markers met
  // BLAKE2b digest of every byte of the file, when asked for and the file was read
  // to its end (Done):
  // two scans with the same digest read the same bytes.
  QByteArray digest;
  bool ok() const { return end == End::Done; }
};

// Follows the blocks of a declaration file a line at a time, as
// DeclarationReader::scan() walks them, and hands the sink every line of
// type 1 to 6 inside a block with its place in the file.
class BlockFollower {
 public:
  explicit BlockFollower(LineSink& sink) : m_sink(sink) {}
  // The file's next line; false when the sink stopped.
  bool take(const ArchivoTXT& rec);
  int64_t lines() const { return m_lines; }
  int blocks() const { return m_blocks; }

 private:
  LineSink& m_sink;
  int64_t m_lines = 0;
  int m_blocks = 0;
  bool m_inBlock = false;
};

// Walks a declaration file by blocks: a line "<VANTUINI>" (trailing blanks
// ignored) opens a block, which runs to "<VANTUFIN>" or the end of the file;
// lines outside blocks are skipped and the scan goes on looking for further
// blocks, so the lines of every block reach the sink together. Inside a
// block, lines whose first character is not "1" to "6" are skipped.
//
// A progress, when given, hears the lines read every few hundred lines
// (`stage` is its first text line); its cancel ends the scan as Cancelled.
// Any bytes are read without harm; a file that cannot be opened ends as
// Unreadable without a call to the sink.
class DeclarationReader {
 public:
  explicit DeclarationReader(const QString& path) : m_path(path) {}
  // With `digest`, the scan's result carries the digest of the bytes read.
  ScanResult scan(LineSink& sink, Progress* progress = nullptr, const QString& stage = QString(),
                  bool digest = false);

 private:
  QString m_path;
};

}  // namespace vt::exchange
