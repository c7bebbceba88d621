/*
 * Writes an export table as an Excel workbook with one sheet: bold headers in the first row, then
 * the rows with typed cells. Each column's picture picks both its cell format and how its values
 * are written, as number, date or text. The first library error stops the writing loops, but
 * control still reaches the closing of the workbook. An empty result means success; otherwise it
 * is the message to show.
 */
#include <xlsxwriter.h>

#include "core/Dates.h"
#include "export/ExportWriters.h"

namespace vt {
namespace {

// Excel's sheet names: at most 31 characters, none of []:*?/\ .
QByteArray sheetName(const QString& title) {
  QString n;
  for (QChar c : title) {
    if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20) n.push_back(c);
  }
  // Trimmed before the cut, so leading blanks don't use up the 31 places. "Altas/Bajas" becomes
  // "AltasBajas", and a title with nothing left becomes "Hoja1".
  n = n.trimmed().left(31);
  if (n.startsWith(u'\'')) n.remove(0, 1);
  return (n.isEmpty() ? QStringLiteral("Hoja1") : n).toUtf8();
}

// Number format of a numeric picture: its decimals, grouped as the picture
// groups them.
QByteArray numberFormat(const Picture& p) {
  // Skips the "@n" and a minus sign. With width 10 and 2 decimals "@n-10.2" gives "#,##0.00";
  // "@n3", of width 3, has no thousands to group and gives "0". A leading underscore or zero also
  // turns grouping off.
  QStringView rest = QStringView(p.text()).mid(2);
  if (rest.startsWith(u'-')) rest = rest.mid(1);
  const bool grouped = p.width() > 3 && !rest.startsWith(u'_') && !rest.startsWith(u'0');
  QByteArray f = grouped ? "#,##0" : "0";
  if (p.decimals() > 0) f += "." + QByteArray(p.decimals(), '0');
  return f;
}

QString errorText(lxw_error e) {
  return QStringLiteral("No se pudo escribir el libro de Excel (%1).")
      .arg(QString::fromUtf8(lxw_strerror(e)));
}

}  // namespace

QString ExcelExportWriter::write(const ExportTable& table, const QString& path) {
  // A sheet holds 1,048,576 rows, the first being the headers.
  if (table.rowCount() > LXW_ROW_MAX - 1)
    return QStringLiteral("Una hoja de Excel admite a lo sumo %1 filas; la lista tiene %2.")
        .arg(LXW_ROW_MAX - 1)
        .arg(table.rowCount());
  lxw_workbook_options options{};
  // In this mode a row cannot be changed once a later one is begun, so cells must be written row
  // by row from the top, as the loops below do.
  options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
  const QByteArray file = path.toUtf8();
  lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
  if (!wb) return QStringLiteral("No se pudo crear el libro de Excel.");

  const QByteArray title = table.title().toUtf8();
  lxw_doc_properties props{};
  // The library's field is a non-const char*, hence the cast; workbook_set_properties makes its
  // own copy of the text.
  props.title = const_cast<char*>(title.constData());
  workbook_set_properties(wb, &props);

  lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName(table.title()).constData());
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);

  // One cell format per column, by its picture.
  std::vector<lxw_format*> formats(table.columnCount(), nullptr);
  // Text columns keep a null format, which the library takes as the default one.
  for (size_t c = 0; c < table.columnCount(); ++c) {
    const Picture& p = table.columns()[c].picture;
    if (p.kind() == Picture::Kind::Text) continue;
    lxw_format* f = workbook_add_format(wb);
    if (p.kind() == Picture::Kind::Number) {
      format_set_num_format(f, numberFormat(p).constData());
    } else {
      format_set_num_format(f, p.dateStyle() == 14 ? "mm/yyyy"
                               : p.dateStyle() == 5 ? "dd/mm/yy"
                                                    : "dd/mm/yyyy");
    }
    formats[c] = f;
  }
  for (size_t c = 0; c < table.columnCount(); ++c) {
    // A LONGITUD of 60 gives a column 30 characters wide; zero or less gives 8.43, Excel's usual
    // width.
    const int longitud = table.columns()[c].longitud;
    // LONGITUD is half a width in dialog units, a character being four.
    worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), longitud > 0 ? longitud / 2.0 : 8.43,
                         nullptr);
  }

  lxw_error e = LXW_NO_ERROR;
  for (size_t c = 0; c < table.columnCount() && !e; ++c)
    e = worksheet_write_string(ws, 0, lxw_col_t(c), table.columns()[c].header.toUtf8().constData(),
                               bold);
  QByteArray utf8;
  for (size_t r = 0; r < table.rowCount() && !e; ++r) {
    // Sheet row 0 holds the headers, so table row 0 goes to sheet row 1.
    const lxw_row_t row = lxw_row_t(r + 1);
    for (size_t c = 0; c < table.columnCount() && !e; ++c) {
      const lxw_col_t col = lxw_col_t(c);
      const ExportValue& v = table.value(r, c);
      const Picture& p = table.columns()[c].picture;
      const double* number = std::get_if<double>(&v);
      if (number && p.kind() == Picture::Kind::Number) {
        // Rounded to the picture's decimals, so the cell holds the value it shows: 3.14159 with
        // two decimals is stored as 3.14.
        e = worksheet_write_number(ws, row, col, roundTo(*number, p.decimals()), formats[c]);
      } else if (number && p.kind() == Picture::Kind::Date) {
        const Ymd d = splitDate(int32_t(*number));
        // A zero date, or one that splits to year 0, leaves the cell empty.
        if (*number == 0 || d.year == 0) continue;
        if (d.year >= 1900) {
          lxw_datetime dt{d.year, d.month, d.day, 0, 0, 0};
          e = worksheet_write_datetime(ws, row, col, &dt, formats[c]);
        } else {
          // Excel has no dates before 1900: such a date stays text.
          utf8 = p.formatDate(int32_t(*number)).toUtf8();
          e = worksheet_write_string(ws, row, col, utf8.constData(), nullptr);
        }
      } else {
        // Text, and values that don't fit the column's picture kind, go as the table's own text.
        // Written as a string, a text starting with "=" is not run as a formula.
        const QString text = table.text(r, c);
        if (text.isEmpty()) continue;
        utf8 = text.toUtf8();
        e = worksheet_write_string(ws, row, col, utf8.constData(), nullptr);
      }
    }
  }
  // Closing writes the file and frees the workbook with its sheet and formats, so it is done even
  // after an error and none of them may be used afterwards. An earlier error is reported before
  // one from closing.
  const lxw_error closed = workbook_close(wb);
  if (e) return errorText(e);
  if (closed) return errorText(closed);
  return QString();
}

}  // namespace vt
