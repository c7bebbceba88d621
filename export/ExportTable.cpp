/*
 * Gives the writers one view of the exported data: which row field each column shows and how its
 * value reads as text. The constructor resolves the column selection and the pictures once; after
 * that value finds the raw cell and text formats it by the column's picture. The format functions
 * tie the names in the parameter list to the enum and to file suffixes.
 */
#include "export/ExportTable.h"

namespace vt {
namespace {

const ExportValue& emptyValue() {
  // Static because value returns a reference, which must stay valid after the call.
  static const ExportValue v{QString()};
  return v;
}

Picture pictureOf(const QString& text) {
  if (auto p = Picture::parse(text)) return *p;
  // A picture that cannot be parsed does not stop the export; the column falls back to this one.
  return Picture::of("@s255");
}

}  // namespace

std::vector<ExportFormat> parseFormats(const QString& list) {
  std::vector<ExportFormat> out;
  for (const QString& name : list.split(u'|', Qt::SkipEmptyParts)) {
    for (ExportFormat f : {ExportFormat::Html, ExportFormat::Excel, ExportFormat::Word,
                           ExportFormat::Ascii, ExportFormat::Xml, ExportFormat::Prt}) {
      // Blanks around a name and its case do not matter, so " excel |FOO|" gives just Excel. A
      // name listed twice is kept twice.
      if (name.trimmed().compare(formatName(f), Qt::CaseInsensitive) == 0) out.push_back(f);
    }
  }
  return out;
}

QString formatName(ExportFormat f) {
  switch (f) {
    case ExportFormat::Html: return QStringLiteral("HTML");
    case ExportFormat::Excel: return QStringLiteral("EXCEL");
    case ExportFormat::Word: return QStringLiteral("WORD");
    case ExportFormat::Ascii: return QStringLiteral("ASCII");
    case ExportFormat::Xml: return QStringLiteral("XML");
    case ExportFormat::Prt: return QStringLiteral("PRT");
  }
  return QString();
}

QString formatSuffix(ExportFormat f) {
  switch (f) {
    case ExportFormat::Html: return QStringLiteral(".html");
    case ExportFormat::Excel: return QStringLiteral(".xlsx");
    case ExportFormat::Word: return QStringLiteral(".docx");
    case ExportFormat::Ascii: return QStringLiteral(".txt");
    case ExportFormat::Xml: return QStringLiteral(".xml");
    // Nothing is written under a name for PRT, so startingName leaves the base without a suffix.
    case ExportFormat::Prt: return QString();
  }
  return QString();
}

ExportTable::ExportTable(const std::vector<QHLEntry>& qhl, const std::vector<ExportRow>& rows,
                         const QStringList& parameters, const QString& title)
    : m_title(title), m_rows(rows) {
  // Entry 1 names, for each column, the row field it shows; a column it
  // does not reach shows the field of its own number.
  std::vector<int> selection;
  if (!parameters.isEmpty()) {
    for (const QString& n : parameters[0].split(u',', Qt::SkipEmptyParts)) {
      bool ok = false;
      const int v = n.trimmed().toInt(&ok);
      // Stored from 0: "3,1,x" gives fields 2, 0 and 2, since an entry that is not a positive
      // number takes its own position. Empty entries are skipped and take no position.
      selection.push_back(ok && v > 0 ? v - 1 : int(selection.size()));
    }
  }
  m_separator = parameters.size() > 1 && !parameters[1].isEmpty() ? parameters[1]
                                                                  : QStringLiteral(";");
  m_columns.reserve(qhl.size());
  for (size_t i = 0; i < qhl.size(); ++i) {
    ExportColumn c;
    c.header = qhl[i].NOMBRE;
    c.picture = pictureOf(qhl[i].PICT);
    c.longitud = qhl[i].LONGITUD;
    c.field = i < selection.size() ? selection[i] : int(i);
    m_columns.push_back(std::move(c));
  }
}

// The row and the column must be in range, as neither is checked; only a field number beyond the
// row's end is caught, and it reads as an empty text.
const ExportValue& ExportTable::value(size_t row, size_t column) const {
  const ExportRow& r = m_rows[row];
  const size_t f = size_t(m_columns[column].field);
  return f < r.size() ? r[f] : emptyValue();
}

// Decided by the picture and not by the cells, so a column is aligned one way even if some of its
// cells hold text.
bool ExportTable::isValueColumn(size_t column) const {
  return m_columns[column].picture.kind() != Picture::Kind::Text;
}

QString ExportTable::text(size_t row, size_t column) const {
  const ExportValue& v = value(row, column);
  const Picture& p = m_columns[column].picture;
  // A text goes through formatText whatever the picture's kind; past this line the variant can
  // only hold a double, so the get cannot throw.
  if (const QString* s = std::get_if<QString>(&v)) return p.formatText(*s);
  const double d = std::get<double>(v);
  switch (p.kind()) {
    case Picture::Kind::Number: {
      bool fits = true;
      const QString shown = p.format(d, &fits).trimmed();
      if (fits) return shown;
      // The list shows "#" for a value wider than its column; the export
      // writes the value itself.
      const Decimal dec = roundDecimal(d, p.decimals());
      // Put together by hand without grouping: a negative value with integer part 1234567 and
      // fraction 50 gives "-1234567.50".
      QString digits = QString::fromStdString((dec.negative ? "-" : "") + dec.integer);
      if (p.decimals() > 0) digits += u'.' + QString::fromStdString(dec.fraction);
      return digits;
    }
    // The double holds a day number, and the cast drops any fraction.
    case Picture::Kind::Date: return p.formatDate(int32_t(d));
    case Picture::Kind::Text: break;
  }
  return p.formatText(QString::fromStdString(shortestDecimal(d)));
}

}  // namespace vt
