#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Layouts.h"
#include "data/Status.h"

namespace vt {

// The line text file `ArchivoTXT`: the declaration file is written and read
// through it one line (the 255-character record TXT:TEXTO) at a time.
//
// Lines end with CR LF when written; when read, a line may end with CR LF or
// with LF alone, and the last line needs no end at all. A line longer than
// the record is read as its first 255 characters. Any bytes are accepted.
// Reads and writes go through a buffer of their own, so a file of tens of
// thousands of lines costs a few system calls. Every write is checked: a
// write that puts fewer bytes on disk than it was given is a failure.
class TextLineFile {
 public:
  TextLineFile() = default;
  explicit TextLineFile(const QString& name) : m_name(name) {}
  ~TextLineFile();
  TextLineFile(const TextLineFile&) = delete;
  TextLineFile& operator=(const TextLineFile&) = delete;

  // The file's name; takes effect at the next create or open.
  void setName(const QString& name);
  const QString& name() const { return m_name; }
  // The mode of a file this makes (0600 unless set): a replacement gets it
  // whole, a new file of create() as far as the umask allows.
  void setMode(unsigned mode) { m_mode = mode; }

  // Makes a new empty file under the name, replacing any file of that name,
  // and opens it for reading and writing. err::NoAccess or err::PathNotFound
  // when it cannot be made.
  Status create();

  // Begins a replacement of the file under the name: the lines go to a new
  // temporary file in the same folder, and the name is left as it stands
  // until commit(). Temporary files of this name left by a writer that died
  // (nobody holds them any more) are removed first. err::NoAccess or
  // err::PathNotFound when the temporary cannot be made.
  Status createReplacing();
  // Ends a replacement: writes what is buffered, puts it on disk (fsync),
  // and renames the temporary over the name, which then holds the new file
  // whole; a link planted under the name is replaced, never followed. On any
  // failure the temporary is removed and the name keeps what it held.
  Status commit();
  // Ends a replacement without touching the name: the temporary goes.
  void abandon();
  // The temporary of a replacement under way (empty otherwise); it can be
  // read by name once flush() has been called.
  const QString& temporaryName() const { return m_temp; }

  // Opens an existing file for reading and appending; err::NoFile when it
  // does not exist.
  Status open();
  bool isOpen() const { return m_fd >= 0; }
  // Back to the first line.
  Status set();
  // Reads the next line into `rec`, padded with blanks. err::NoRecord after
  // the last line; nothing else is changed then.
  Status next(ArchivoTXT& rec);
  // Appends `line` and CR LF. Bytes are written as they stand.
  Status add(std::string_view line);
  // Appends the record without its trailing blanks.
  Status add(const ArchivoTXT& rec) { return add(rec.TEXTO.trimmed()); }
  // Removes every line, keeping the file open.
  Status empty();
  // Writes what is buffered.
  Status flush();
  // Writes what is buffered and closes; a failed write shows in the status.
  // A replacement not committed is abandoned.
  Status close();

  // Bytes read so far and the file's size, for a progress bar.
  int64_t bytesRead() const { return m_consumed; }
  int64_t size() const;
  // With hashing on (from the next set() or open), the BLAKE2b digest of every
  // byte read since the last set(), once the last line has been read: two
  // reads of a file that give the same digest read the same bytes. Empty
  // with hashing off, the default.
  void setHashing(bool on) { m_hashing = on; }
  QByteArray digest() const;

 private:
  Status fail(int code, int errnum) const;
  Status openFd(const QString& path, bool create, bool exclusive);
  void closeFd();
  Status writeAll(const char* data, size_t n);

  QString m_name;
  unsigned m_mode = 0600;
  QString m_temp;  // the temporary of a replacement under way
  int m_fd = -1;
  std::vector<char> m_in;  // read buffer
  size_t m_inPos = 0;
  size_t m_inEnd = 0;
  bool m_eof = false;
  int64_t m_consumed = 0;
  bool m_hashing = false;
  std::unique_ptr<QCryptographicHash> m_hash;
  std::string m_out;  // write buffer
  bool m_writeFailed = false;
  Status m_firstFailure;
};

}  // namespace vt
