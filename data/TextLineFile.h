#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Layouts.h"
#include "Status.h"

namespace vt {

// The line text file `ArchivoTXT`: the declaration file is written and read
// through it one line (the 255-character record TXT:TEXTO) at a time.
//
// Lines end with CR LF when written; when read, a line may end with CR LF or
// with LF alone, and the last line needs no end at all. A line longer than
// the record is read as its first 255 characters. Any bytes are accepted.
// Reads and writes go through a buffer of their own, so a file of tens of
// thousands of lines costs a few system calls.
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

  // Makes a new empty file under the name, replacing any file of that name,
  // and opens it for reading and writing. err::NoAccess or err::PathNotFound
  // when it cannot be made.
  Status create();
  // Opens an existing file for reading and appending; err::NoFile when it
  // does not exist.
  Status open();
  bool isOpen() const { return m_file.isOpen(); }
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
  // Writes what is buffered and closes; a failed write shows in the status.
  Status close();

  // Bytes read so far and the file's size, for a progress bar.
  int64_t bytesRead() const { return m_consumed; }
  int64_t size() const;

 private:
  Status flush();
  Status fail(int code) const;

  QString m_name;
  QFile m_file;
  std::vector<char> m_in;  // read buffer
  size_t m_inPos = 0;
  size_t m_inEnd = 0;
  bool m_eof = false;
  int64_t m_consumed = 0;
  std::string m_out;  // write buffer
  bool m_writeFailed = false;
};

}  // namespace vt
