/*
 * Builds the whole HTML page in one string, with the title, a header row and one table row per
 * data row, and returns it as UTF-8 bytes.
 */
#include "export/ExportWriters.h"

namespace vt {

QByteArray HtmlExportWriter::render(const ExportTable& table) {
  QString out;
  // Escaped once and used for both the page title and the heading.
  const QString title = table.title().toHtmlEscaped();
  out += QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>") +
         title +
         QStringLiteral(
             "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid "
             "#888;padding:2px 6px}td.n{text-align:right}</style>\n</head>\n<body>\n<h1>") +
         title + QStringLiteral("</h1>\n<table>\n<thead>\n<tr>");
  for (const ExportColumn& c : table.columns())
    out += QStringLiteral("<th>") + c.header.toHtmlEscaped() + QStringLiteral("</th>");
  out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
  for (size_t r = 0; r < table.rowCount(); ++r) {
    out += QStringLiteral("<tr>");
    for (size_t c = 0; c < table.columnCount(); ++c) {
      out += table.isValueColumn(c) ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>");
      // Escaped after the picture is applied, so that "<" or "&" in a cell shows as text and
      // cannot break the table.
      out += table.text(r, c).toHtmlEscaped();
      out += QStringLiteral("</td>");
    }
    out += QStringLiteral("</tr>\n");
  }
  out += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
  // The encoding has to match the charset declared in the head, or accented letters would show
  // wrongly.
  return out.toUtf8();
}

}  // namespace vt
