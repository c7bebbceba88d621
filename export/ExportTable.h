#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "export/ExportList.h"
#include "core/Picture.h"

namespace vt {

// The formats the export component can write, in the order the parameter
// list offers them ("HTML|EXCEL|WORD|ASCII|XML|PRT|").
enum class ExportFormat { Html, Excel, Word, Ascii, Xml, Prt };

// The formats named in a "|"-terminated list such as parameter entry 8, in
// its order; unknown names are left out.
std::vector<ExportFormat> parseFormats(const QString& list);
// "HTML", "EXCEL", ...: the name of a format in that list.
QString formatName(ExportFormat f);
// The file suffix a format writes (".html", ".xlsx", ...); empty for PRT.
QString formatSuffix(ExportFormat f);

// One exported column: its header, its picture, LONGITUD and the field of
// the row it shows (0-based).
struct ExportColumn {
  QString header;
  Picture picture;
  int longitud = 0;
  int field = 0;
};

// The hand-over read once into what every writer needs: the title, the
// field separator and the columns with the row field each one shows. The
// rows are not copied; the table refers to them and must not outlive them.
class ExportTable {
 public:
  ExportTable(const std::vector<QHLEntry>& qhl, const std::vector<ExportRow>& rows,
              const QStringList& parameters, const QString& title);

  const QString& title() const { return m_title; }
  const QString& separator() const { return m_separator; }
  const std::vector<ExportColumn>& columns() const { return m_columns; }
  size_t rowCount() const { return m_rows.size(); }
  size_t columnCount() const { return m_columns.size(); }

  // The value of a cell; an empty text when the row does not hold the field.
  const ExportValue& value(size_t row, size_t column) const;
  // The cell's text as its picture shows it, without the picture's padding
  // blanks; a number wider than its picture shows whole, without grouping;
  // a number in a text column shows as its shortest decimal form, a text in
  // a number column as it stands.
  QString text(size_t row, size_t column) const;
  // True when the column's picture is a number or a date, which the
  // writers align right and the spreadsheet writes as a value.
  bool isValueColumn(size_t column) const;

 private:
  QString m_title;
  QString m_separator;
  std::vector<ExportColumn> m_columns;
  const std::vector<ExportRow>& m_rows;
};

// What writing an export gave: empty when it worked, else a Spanish text
// saying why not.
struct ExportOutcome {
  QString error;
  bool ok() const { return error.isEmpty(); }
};

// Writes the table in one of the file formats (not PRT) under `path`. The
// file is written under a temporary name in the same folder and renamed
// over `path` only when complete, so a failed export leaves no half-written
// file under the chosen name and an earlier file of that name untouched.
ExportOutcome writeExport(ExportFormat format, const ExportTable& table, const QString& path);

}  // namespace vt
