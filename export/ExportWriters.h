#pragma once

#include <QByteArray>
#include <QString>

#include "export/ExportTable.h"

namespace vt {

// One small writer per format. The text formats render bytes, which
// writeExport puts in place; the zipped formats write a file themselves.
// Each returns or reports failure as a Spanish text; none shows a window.

// An HTML page, declared UTF-8, with the title and a table of the headers
// and the values as their pictures show them, escaped.
class HtmlExportWriter {
 public:
  static QByteArray render(const ExportTable& table);
};

// One line per row (after a line of headers), fields as their pictures show
// them, separated by the table's separator, quoted where a field holds the
// separator, a quote or a line break; a text that a spreadsheet would run
// as a formula gets a leading apostrophe so that it stays text. UTF-8, lines
// ending in CR LF.
class AsciiExportWriter {
 public:
  static QByteArray render(const ExportTable& table);
  // One field as it stands in a line.
  static QString field(const QString& value, const QString& separator, bool textColumn);
};

// An XML document: <exportacion titulo="..."> holding <columnas> (one
// <columna> per column with its header, picture and width) and one <fila>
// per row with one element per column, named after its header.
class XmlExportWriter {
 public:
  static QByteArray render(const ExportTable& table);
  // The element name of each column: its header reduced to the letters,
  // digits and "_" an XML name allows, "Columna" and its number when that
  // leaves nothing, and made unique with "_2", "_3" ...
  static QStringList elementNames(const ExportTable& table);
};

// An .xlsx workbook: a bold header row, then one row per row; amounts and
// whole numbers as numbers with their decimals, dates and months as dates,
// texts as text; column widths from LONGITUD.
class ExcelExportWriter {
 public:
  static QString write(const ExportTable& table, const QString& path);
};

// A .docx document: the title, then the rows as a table with a header row
// repeated on every page, landscape.
class WordExportWriter {
 public:
  static QString write(const ExportTable& table, const QString& path);
  static QByteArray documentXml(const ExportTable& table);
};

}  // namespace vt
