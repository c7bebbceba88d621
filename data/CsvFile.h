#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/Status.h"

namespace vt {

// One record of a CSV file: its fields and the line of the file it starts
// on (the header is line 1), so that a check can point at it.
struct CsvRow {
  int line = 0;
  QStringList fields;
};

// A CSV file as read: the header's fields, the records after it, the
// separator the header uses and whether the text was read as UTF-8.
struct CsvTable {
  QStringList header;
  std::vector<CsvRow> rows;
  QChar separator;
  bool utf8 = false;
};

// Reads a CSV file as spreadsheets write it: separator ';' or ',' (the one
// the header line uses), quoted fields with doubled quotes and line breaks
// inside quotes, CR LF or LF, an optional UTF-8 byte-order mark; the text is
// UTF-8 when the whole file is valid UTF-8, Windows-1252 otherwise. Blank
// lines are skipped; spaces around an unquoted field are dropped, those
// inside quotes kept; a line break inside quotes becomes LF. A file that
// cannot be read (err::NoFile when it does not exist, err::NoAccess
// otherwise), or is not CSV (err::InvalidFile: empty, binary, a header
// without separator, a badly quoted field), gives a failed status with a
// text in Spanish and leaves `out` empty.
Status readCsv(const QString& path, CsvTable& out);

}  // namespace vt
