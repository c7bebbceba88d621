/*
 * Writes a table as a Word document: a title paragraph and one bordered table on landscape A4.
 * documentXml() builds the main part in memory, passing each cell's text through cell(), run() and
 * xmlSafe(), and write() packs it with two fixed parts into a zip archive through libzip. Errors
 * come back as a Spanish message and success as an empty string, which saveThrough() relies on to
 * decide whether to rename the temporary file over the target.
 */
#include <QXmlStreamWriter>
#include <zip.h>

#include "export/ExportWriters.h"

namespace vt {
namespace {

// The WordprocessingML namespace. Elements and attributes are written with this URI, and the
// writer turns it into the "w" prefix declared in documentXml().
const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Declares the content type of each part in the package. The part name here, the target in kRels
// and the entry name in write() must agree, or Word cannot find the document.
const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

// The package's root relationship, which leads a reader to the main document part.
const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Landscape A4 in twentieths of a point, with half-inch margins.
constexpr int kPageW = 16838, kPageH = 11906, kMargin = 720;

// Drops control characters except the tab, since XML 1.0 cannot hold most of them. Line breaks go
// too, so "a\nb" comes out as "ab".
QString xmlSafe(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    if (c.unicode() >= 0x20 || c == u'\t') out.push_back(c);
  }
  return out;
}

// Sizes are in half points, so 28 is 14 pt and 16 is 8 pt. The properties have to come before the
// text inside a run.
void run(QXmlStreamWriter& w, const QString& text, bool bold, int halfPoints) {
  w.writeStartElement(W, QStringLiteral("r"));
  w.writeStartElement(W, QStringLiteral("rPr"));
  if (bold) w.writeEmptyElement(W, QStringLiteral("b"));
  w.writeEmptyElement(W, QStringLiteral("sz"));
  // After writeEmptyElement() an attribute still belongs to that empty element, so it must follow
  // at once, before anything else is written.
  w.writeAttribute(W, QStringLiteral("val"), QString::number(halfPoints));
  w.writeEndElement();
  w.writeStartElement(W, QStringLiteral("t"));
  // Without this Word drops spaces at the start and end of the text.
  w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
  w.writeCharacters(xmlSafe(text));
  w.writeEndElement();
  w.writeEndElement();
}

void cell(QXmlStreamWriter& w, const QString& text, int width, bool bold, bool right) {
  w.writeStartElement(W, QStringLiteral("tc"));
  w.writeStartElement(W, QStringLiteral("tcPr"));
  w.writeEmptyElement(W, QStringLiteral("tcW"));
  w.writeAttribute(W, QStringLiteral("w"), QString::number(width));
  w.writeAttribute(W, QStringLiteral("type"), QStringLiteral("dxa"));
  w.writeEndElement();
  // The paragraph is written even for an empty text, because Word treats a table cell without one
  // as damaged; only the run inside is left out.
  w.writeStartElement(W, QStringLiteral("p"));
  if (right) {
    w.writeStartElement(W, QStringLiteral("pPr"));
    w.writeEmptyElement(W, QStringLiteral("jc"));
    w.writeAttribute(W, QStringLiteral("val"), QStringLiteral("right"));
    w.writeEndElement();
  }
  if (!text.isEmpty()) run(w, text, bold, 16);
  w.writeEndElement();
  w.writeEndElement();
}

}  // namespace

QByteArray WordExportWriter::documentXml(const ExportTable& table) {
  // Column widths in proportion to LONGITUD, fitted to the page.
  std::vector<int> widths;
  double sum = 0;
  // Columns narrower than 4 count as 4, so that a short one stays readable. With LONGITUD 2 and 12
  // the sum is 16, and the usable 16838 - 1440 = 15398 splits into 3849 and 11548; rounding down
  // keeps the total within the page.
  for (const ExportColumn& c : table.columns()) sum += std::max(c.longitud, 4);
  const double usable = kPageW - 2 * kMargin;
  for (const ExportColumn& c : table.columns())
    widths.push_back(int(usable * std::max(c.longitud, 4) / std::max(sum, 1.0)));

  QByteArray bytes;
  QXmlStreamWriter w(&bytes);
  w.writeStartDocument(QStringLiteral("1.0"), true);
  // Called before the first element, so the prefix is declared on the root and holds for
  // everything inside it.
  w.writeNamespace(W, QStringLiteral("w"));
  w.writeStartElement(W, QStringLiteral("document"));
  w.writeStartElement(W, QStringLiteral("body"));

  w.writeStartElement(W, QStringLiteral("p"));
  run(w, table.title(), true, 28);
  w.writeEndElement();

  w.writeStartElement(W, QStringLiteral("tbl"));
  w.writeStartElement(W, QStringLiteral("tblPr"));
  w.writeEmptyElement(W, QStringLiteral("tblW"));
  w.writeAttribute(W, QStringLiteral("w"), QString::number(int(usable)));
  w.writeAttribute(W, QStringLiteral("type"), QStringLiteral("dxa"));
  w.writeStartElement(W, QStringLiteral("tblBorders"));
  // The schema fixes this order of the sides. Border sizes count eighths of a point, so 4 is half
  // a point.
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    w.writeEmptyElement(W, QString::fromLatin1(side));
    w.writeAttribute(W, QStringLiteral("val"), QStringLiteral("single"));
    w.writeAttribute(W, QStringLiteral("sz"), QStringLiteral("4"));
    w.writeAttribute(W, QStringLiteral("space"), QStringLiteral("0"));
    w.writeAttribute(W, QStringLiteral("color"), QStringLiteral("808080"));
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeStartElement(W, QStringLiteral("tblGrid"));
  for (int width : widths) {
    w.writeEmptyElement(W, QStringLiteral("gridCol"));
    w.writeAttribute(W, QStringLiteral("w"), QString::number(width));
  }
  w.writeEndElement();

  w.writeStartElement(W, QStringLiteral("tr"));
  w.writeStartElement(W, QStringLiteral("trPr"));
  // Repeats the heading row at the top of each page the table runs on to.
  w.writeEmptyElement(W, QStringLiteral("tblHeader"));
  w.writeEndElement();
  for (size_t c = 0; c < table.columnCount(); ++c)
    cell(w, table.columns()[c].header, widths[c], true, false);
  w.writeEndElement();
  for (size_t r = 0; r < table.rowCount(); ++r) {
    w.writeStartElement(W, QStringLiteral("tr"));
    // Value columns are aligned right; their headings stay on the left like the others.
    for (size_t c = 0; c < table.columnCount(); ++c)
      cell(w, table.text(r, c), widths[c], false, table.isValueColumn(c));
    w.writeEndElement();
  }
  w.writeEndElement();  // tbl

  // The section properties must be the last child of the body. Width and height are already given
  // in landscape order; "orient" states it but does not swap them.
  w.writeStartElement(W, QStringLiteral("sectPr"));
  w.writeEmptyElement(W, QStringLiteral("pgSz"));
  w.writeAttribute(W, QStringLiteral("w"), QString::number(kPageW));
  w.writeAttribute(W, QStringLiteral("h"), QString::number(kPageH));
  w.writeAttribute(W, QStringLiteral("orient"), QStringLiteral("landscape"));
  w.writeEmptyElement(W, QStringLiteral("pgMar"));
  for (const char* side : {"top", "right", "bottom", "left"})
    w.writeAttribute(W, QString::fromLatin1(side), QString::number(kMargin));
  w.writeAttribute(W, QStringLiteral("header"), QStringLiteral("0"));
  w.writeAttribute(W, QStringLiteral("footer"), QStringLiteral("0"));
  w.writeAttribute(W, QStringLiteral("gutter"), QStringLiteral("0"));
  w.writeEndElement();

  w.writeEndElement();  // body
  w.writeEndElement();  // document
  w.writeEndDocument();
  return bytes;
}

QString WordExportWriter::write(const ExportTable& table, const QString& path) {
  const QByteArray document = documentXml(table);
  int err = 0;
  // Truncating matters because the path may name a file that already exists: saveThrough() creates
  // the empty temporary file before calling here.
  zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return QStringLiteral("No se pudo crear el documento de Word.");
  struct Part {
    const char* name;
    const char* data;
    size_t size;
  };
  const Part parts[] = {
      {"[Content_Types].xml", kContentTypes, strlen(kContentTypes)},
      {"_rels/.rels", kRels, strlen(kRels)},
      {"word/document.xml", document.constData(), size_t(document.size())},
  };
  for (const Part& p : parts) {
    // The buffers live until zip_close below, which reads them.
    zip_source_t* s = zip_source_buffer(z, p.data, p.size, 0);
    if (!s || zip_file_add(z, p.name, s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      // libzip takes over the source only when the add succeeds, so after a failure it has to be
      // freed here. zip_discard() then drops the archive without writing it.
      if (s) zip_source_free(s);
      zip_discard(z);
      return QStringLiteral("No se pudo armar el documento de Word.");
    }
  }
  // The archive is really written at this point, so a full disk shows up here. A failed close
  // leaves the handle open, and the error text must be read before zip_discard() frees it.
  if (zip_close(z) != 0) {
    const QString why = QString::fromUtf8(zip_strerror(z));
    zip_discard(z);
    return QStringLiteral("No se pudo escribir el documento de Word (%1).").arg(why);
  }
  return QString();
}

}  // namespace vt
