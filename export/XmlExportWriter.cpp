/*
 * Renders a table as an XML document in memory: first a description of the columns, then the rows,
 * with one element per cell. Both sections take their names from a single elementNames() list, so
 * a reader can match a cell's element to the original heading through "elemento" and "nombre".
 */
#include <QSet>
#include <QXmlStreamWriter>

#include "export/ExportWriters.h"

namespace vt {
namespace {

// XML 1.0 has no form for most control characters, not even escaped.
QString xmlSafe(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    // Unlike the Word writer's function of the same name, this one keeps line breaks.
    if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') out.push_back(c);
  }
  return out;
}

}  // namespace

// Returns one name per column, in column order, so that render() can index the list by column.
// "Fecha Alta" becomes "Fecha_Alta"; characters such as "%" are dropped.
QStringList XmlExportWriter::elementNames(const ExportTable& table) {
  QStringList names;
  QSet<QString> used;
  for (size_t i = 0; i < table.columnCount(); ++i) {
    QString n;
    for (QChar c : table.columns()[i].header.trimmed()) {
      if (c.isLetterOrNumber() || c == u'_') n.push_back(c);
      else if (c == u' ' || c == u'-' || c == u'.') n.push_back(u'_');
    }
    // An element name cannot start with a digit, and names beginning with "xml" are reserved. "1er
    // pago" in the third column therefore becomes "Columna3".
    if (n.isEmpty() || !(n[0].isLetter() || n[0] == u'_') ||
        n.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive))
      n = QStringLiteral("Columna%1").arg(i + 1);
    QString unique = n;
    // A second "Fecha_Alta" becomes "Fecha_Alta_2". The loop also steps past names that a heading
    // produced by itself.
    for (int k = 2; used.contains(unique); ++k) unique = n + QStringLiteral("_%1").arg(k);
    used.insert(unique);
    names << unique;
  }
  return names;
}

QByteArray XmlExportWriter::render(const ExportTable& table) {
  QByteArray bytes;
  QXmlStreamWriter w(&bytes);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("exportacion"));
  w.writeAttribute(QStringLiteral("titulo"), xmlSafe(table.title()));
  w.writeStartElement(QStringLiteral("columnas"));
  const QStringList names = elementNames(table);
  for (size_t c = 0; c < table.columnCount(); ++c) {
    const ExportColumn& col = table.columns()[c];
    w.writeStartElement(QStringLiteral("columna"));
    w.writeAttribute(QStringLiteral("elemento"), names[int(c)]);
    w.writeAttribute(QStringLiteral("nombre"), xmlSafe(col.header));
    w.writeAttribute(QStringLiteral("picture"), col.picture.text());
    w.writeAttribute(QStringLiteral("longitud"), QString::number(col.longitud));
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("filas"));
  for (size_t r = 0; r < table.rowCount(); ++r) {
    w.writeStartElement(QStringLiteral("fila"));
    for (size_t c = 0; c < table.columnCount(); ++c)
      w.writeTextElement(names[int(c)], xmlSafe(table.text(r, c)));
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return bytes;
}

}  // namespace vt
