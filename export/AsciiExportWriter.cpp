#include "export/ExportWriters.h"

namespace vt {

QString AsciiExportWriter::field(const QString& value, const QString& separator,
                                 bool textColumn) {
  QString v = value;
  bool quote = v.contains(separator) || v.contains(u'"') || v.contains(u'\n') ||
               v.contains(u'\r');
  // A spreadsheet opening the file would run such a text as a formula; the
  // apostrophe keeps it text. Numbers are left alone: "-5" is a number.
  if (textColumn && !v.isEmpty() &&
      (v[0] == u'=' || v[0] == u'+' || v[0] == u'-' || v[0] == u'@' || v[0] == u'\t' ||
       v[0] == u'\r')) {
    v.prepend(u'\'');
    quote = true;
  }
  if (!quote) return v;
  v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + v + u'"';
}

QByteArray AsciiExportWriter::render(const ExportTable& table) {
  const QString& sep = table.separator();
  QString out;
  for (size_t c = 0; c < table.columnCount(); ++c) {
    if (c > 0) out += sep;
    out += field(table.columns()[c].header, sep, true);
  }
  out += QStringLiteral("\r\n");
  for (size_t r = 0; r < table.rowCount(); ++r) {
    for (size_t c = 0; c < table.columnCount(); ++c) {
      if (c > 0) out += sep;
      out += field(table.text(r, c), sep, !table.isValueColumn(c));
    }
    out += QStringLiteral("\r\n");
  }
  return out.toUtf8();
}

}  // namespace vt
