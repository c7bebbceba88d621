#pragma once

#include <QChar>
#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "data/Status.h"

namespace vt {

// One record of a CSV file: its fields and the line of the file it starts
// on (the header is line 1), so that a check can point at it.
struct CsvRow {
  int line = 0;
  QStringList fields;
  // The record had a cell longer than kCsvCellBytes or more cells than
  // kCsvCellsKept: what it holds is only its beginning. No field of any
  // file is that wide, so such a record can only be refused.
  bool cut = false;
};

// What the reader keeps of a cell and of a record, so that memory stays
// bounded whatever the file holds.
constexpr int kCsvCellBytes = 4096;
constexpr int kCsvCellsKept = 512;

class CsvParser;

// Reads a CSV file as spreadsheets write it, one record at a time, in
// memory bounded by a few chunks of the file whatever its size: separator
// ';' or ',' (the one the header line uses most outside quotes, ';' on a
// tie), quoted fields with doubled quotes and line breaks inside quotes,
// CR LF, LF or CR, an optional UTF-8 byte-order mark. The text is UTF-8
// when the whole file is valid UTF-8, Windows-1252 otherwise. Blank lines
// are skipped; spaces around an unquoted field are dropped, those inside
// quotes kept; a CR LF inside quotes becomes LF.
//
// open() reads the file through once in chunks: that it can be read, that
// it is text (no NUL byte), its encoding, that every quote is closed as it
// should be, and how many records it has; then it reads the header.
// next() then gives the records after the header in file order.
class CsvReader {
 public:
  // `maxRows`: how many records after the header (blank lines and records
  // of blanks aside) the file may hold; 0 for no limit.
  explicit CsvReader(const QString& path, int maxRows = 0);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Fails, with a text in Spanish, when the file cannot be read
  // (err::NoFile when it does not exist, err::NoAccess otherwise), is not
  // CSV (err::InvalidFile: empty, binary, a header without separator, a
  // badly quoted field), or holds more than `maxRows` records
  // (err::InvalidFile and tooManyRows()). `progress`, when given, hears the
  // percentage of the file checked now and then; returning false stops the
  // check: open() fails and cancelled() is true.
  Status open(const std::function<bool(int percent)>& progress = {});

  const QStringList& header() const { return m_header; }
  int headerLine() const { return m_headerLine; }
  QChar separator() const { return m_separator; }
  bool utf8() const { return m_utf8; }
  bool tooManyRows() const { return m_overLine != 0; }
  // The line of the first record past `maxRows`.
  int overLimitLine() const { return m_overLine; }
  bool cancelled() const { return m_cancelled; }
  int maxRows() const { return m_maxRows; }

  // The next record after the header into `row`; false at the end of the
  // file, or when the file changed under the reader (status() says so).
  bool next(CsvRow& row);
  const Status& status() const { return m_status; }
  // How much of the file next() has gone through, 0 to 100.
  int percent() const;
  const QString& path() const { return m_path; }

 private:
  bool fill();
  CsvRow decoded(int line, const std::vector<std::string>& cells, size_t count, bool cut) const;

  QString m_path;
  int m_maxRows;
  QFile m_file;
  qint64 m_size = 0;
  qint64 m_read = 0;
  QByteArray m_chunk;
  qsizetype m_at = 0;
  bool m_eof = false;
  std::unique_ptr<CsvParser> m_parser;
  std::deque<CsvRow> m_ready;
  QStringList m_header;
  int m_headerLine = 0;
  QChar m_separator;
  bool m_utf8 = false;
  int m_overLine = 0;
  bool m_cancelled = false;
  bool m_opened = false;
  Status m_status;
};

// A CSV file read whole: its header and its records. For small files only
// (tests, callers that need every row at once); every loader streams.
struct CsvTable {
  QStringList header;
  std::vector<CsvRow> rows;
  QChar separator;
  bool utf8 = false;
};

// Reads the whole file through a CsvReader (see there for the failures).
Status readCsv(const QString& path, CsvTable& out, int maxRows = 0);

}  // namespace vt
