/*
 * Turns the text of a CSV file into field values of fixed-layout records, refusing what the fields
 * cannot take. readCsvRows drives the work: it opens the file, has readHeader bind each cell
 * position to a declared column with the checks of its field, then hands each non-blank row to the
 * caller's handler, which can pass it to readRow. Faults in the data go to CsvProblems as Spanish
 * messages and reading goes on; failures to read a file travel as a Status and stop it. The header
 * must be read before any row, since readRow, has and copyPresent work from the bindings it
 * leaves.
 */
#include "data/CsvColumns.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "core/Cp1252.h"
#include "core/Dates.h"
#include "core/Picture.h"
#include "data/Choices.h"
#include "data/RecordStore.h"
#include "data/Relations.h"
#include "data/Workspace.h"

namespace vt {

namespace {

bool isControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }

QString number(double v) { return QString::fromStdString(shortestDecimal(v)); }

// A whole number of at most 12 digits, optionally signed.
std::optional<int64_t> parseWhole(const QString& s) {
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  const qsizetype digits = s.size() - i;
  // An empty text or a lone sign has no digits and stops here, before s[0] is looked at below.
  // Twelve digits also stay exact when readCell carries the value in a double.
  if (digits < 1 || digits > 12) return std::nullopt;
  int64_t v = 0;
  for (qsizetype k = i; k < s.size(); ++k) {
    if (s[k] < u'0' || s[k] > u'9') return std::nullopt;
    v = v * 10 + (s[k].unicode() - u'0');
  }
  return s[0] == u'-' ? -v : v;
}

// The digits of s[from, to) as a number; -1 unless they are 1 to `most`
// digits.
int digitsAt(const QString& s, qsizetype from, qsizetype to, int most) {
  // Callers pass a `most` of 2 or 4, so the sum cannot overflow an int. An empty part, as in
  // "5//2024", gives -1.
  if (to - from < 1 || to - from > most) return -1;
  int v = 0;
  for (qsizetype k = from; k < to; ++k) {
    if (s[k] < u'0' || s[k] > u'9') return -1;
    v = v * 10 + (s[k].unicode() - u'0');
  }
  return v;
}

// An amount without thousands separators and at most two decimals: "." as
// the decimal point, and "," too when the file is separated by ";".
std::optional<double> parseAmount(QString s, QChar separator) {
  // With ";" as separator "1,5" becomes "1.5", while "1.234,56" becomes "1.234.56" and fails the
  // pattern. "1.234" fails too, having three decimals, so a thousands point is not read as a
  // decimal one.
  if (separator == u';') s.replace(u',', u'.');
  static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]{1,12}(\\.[0-9]{0,2})?|\\.[0-9]{1,2})$"));
  if (!re.match(s).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// dd/mm/yyyy (one or two digits for day and month) or yyyy-mm-dd, both as
// spreadsheets write dates.
std::optional<int32_t> parseDate(const QString& s) {
  const bool slashes = s.count(u'/') == 2;
  const QChar sep = slashes ? u'/' : u'-';
  if (!slashes && s.count(u'-') != 2) return std::nullopt;
  const qsizetype a = s.indexOf(sep);
  const qsizetype b = s.indexOf(sep, a + 1);
  int day, month, year;
  if (slashes) {
    day = digitsAt(s, 0, a, 2);
    month = digitsAt(s, a + 1, b, 2);
    // The year must be exactly four characters in both forms: "5/3/2024" passes, "5/3/24" gives -1
    // and no date.
    year = b + 5 == s.size() ? digitsAt(s, b + 1, s.size(), 4) : -1;
  } else {
    year = a == 4 ? digitsAt(s, 0, a, 4) : -1;
    month = digitsAt(s, a + 1, b, 2);
    day = digitsAt(s, b + 1, s.size(), 2);
  }
  if (day < 0 || month < 0 || year < 0) return std::nullopt;
  return makeDate(day, month, year);
}

// The range a whole-number field can hold by its storage type.
FileLimit typeRange(FieldType t) {
  switch (t) {
    case FieldType::Byte: return {0, 255};
    case FieldType::UShort: return {0, 65535};
    default: return {double(INT32_MIN), double(INT32_MAX)};
  }
}

// The code file a field refers to: the parent of a relation whose child
// field it is, when that parent is one of the code files.
const Relation* codeFileOf(Label l, int field) {
  // Relations are declared on the main label, so an alias is first taken to its main one. Only
  // single-link relations count, because a cell holds one code; the link's first is the parent's
  // field, its second the child's.
  const Label main = labelDef(l).main;
  for (const Relation& r : relations()) {
    if (r.child != main || r.links.size() != 1 || r.links.front().second != field) continue;
    if (r.parent == Label::Paises || r.parent == Label::Categorias || r.parent == Label::CausalBaja) return &r;
  }
  return nullptr;
}

QString header(QString name) {
  name = name.trimmed();
  if (name.startsWith(QChar(0xFEFF))) name.remove(0, 1);
  return name;
}

}  // namespace

QString quoteCell(const QString& cell) {
  QString shown = cell.left(kQuotedChars);
  for (QChar& c : shown)
    if (isControl(c)) c = u' ';
  if (cell.size() > kQuotedChars) shown += QChar(0x2026);
  return u'"' + shown + u'"';
}

void CsvProblems::add(int line, const QString& text) {
  // Counted before the cap is tested, so count() stays exact when the text is dropped. readRow
  // depends on that to tell whether a row added problems.
  ++m_count;
  if (m_texts.size() >= m_keep) return;
  // The text goes in last, so a "%1" inside a quoted cell is not taken for a placeholder.
  m_texts << (line > 0 ? QStringLiteral("Línea %1: %2").arg(line).arg(text) : text);
}

QStringList CsvProblems::listed(int shown) const {
  QStringList out = m_texts.mid(0, shown);
  // The remainder covers both kept texts not shown and those only counted: with 1200 problems,
  // 1000 kept and 20 shown, it says 1180.
  if (m_count > out.size()) out << QStringLiteral("(y %1 problemas más)").arg(m_count - out.size());
  return out;
}

CsvColumns::CsvColumns(std::vector<CsvColumn> columns, QString what)
    : m_columns(std::move(columns)), m_what(std::move(what)) {}

void CsvColumns::readHeader(const QStringList& cells, int line, CsvProblems& problems) {
  // Bindings of an earlier header are dropped, so one object can read several files in turn. Each
  // Bound points into m_columns, which must therefore not change while bindings are in use.
  m_bound.clear();
  m_unnamed.clear();
  m_width = int(cells.size());
  std::set<const CsvColumn*> seen;
  for (int i = 0; i < cells.size(); ++i) {
    const QString name = header(cells[i]);
    if (name.isEmpty()) {
      // The position is remembered so that readRow can refuse a value standing under no name.
      m_unnamed.push_back(i);
      continue;
    }
    const CsvColumn* column = nullptr;
    for (const CsvColumn& c : m_columns)
      if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) column = &c;
    if (!column) {
      problems.add(line, QStringLiteral("la columna %1 no es %2").arg(quoteCell(name), m_what));
      continue;
    }
    // The first cell with the name keeps its binding; the repeated one is reported and not bound.
    if (!seen.insert(column).second) {
      problems.add(line, QStringLiteral("la columna %1 está repetida").arg(QLatin1String(column->name)));
      continue;
    }
    // An ignored column is still bound, with field -1: has() finds it, while readRow and
    // copyPresent pass over it.
    const int field = column->use == ColumnUse::Ignored
                          ? -1
                          : labelDef(column->label).fieldIndex(column->field ? column->field : column->name);
    Bound b{column, field, i};
    if (field >= 0) {
      const char* fieldName = labelDef(column->label).field(field).name;
      b.choices = fieldChoices(column->label, fieldName);
      b.width = typedWidth(column->label, fieldName);
      b.limit = fileLimit(column->label, fieldName);
      b.codeFile = codeFileOf(column->label, field);
    }
    m_bound.push_back(b);
  }
  for (const CsvColumn& c : m_columns)
    if ((c.use == ColumnUse::Required || c.use == ColumnUse::RequiredColumn) && !seen.count(&c))
      problems.add(line, QStringLiteral("falta la columna %1").arg(QLatin1String(c.name)));
}

bool CsvColumns::has(const char* name) const {
  // Compares letter case too, unlike the header match: callers give the name as declared, whatever
  // the file wrote.
  return std::any_of(m_bound.begin(), m_bound.end(),
                     [&](const Bound& b) { return std::strcmp(b.column->name, name) == 0; });
}

bool CsvColumns::blank(const CsvRow& row) {
  // A row with no cells at all counts as blank too.
  return std::all_of(row.fields.begin(), row.fields.end(), [](const QString& c) { return c.trimmed().isEmpty(); });
}

Status CsvColumns::readRow(const CsvRow& row, QChar separator, const std::function<char*(Label)>& record,
                           CsvProblems& problems, bool* good, std::vector<const char*>* faulty) {
  const int before = problems.count();
  Status read;
  // Values past the header's last column no longer stand under a name;
  // empty cells there are a spreadsheet's empty columns.
  qsizetype used = row.fields.size();
  while (used > 0 && row.fields[used - 1].trimmed().isEmpty()) --used;
  // The values may have slid under the wrong names, so no cell of the row is read and each bound
  // column is reported as faulty.
  if (used > m_width) {
    problems.add(row.line, QStringLiteral("tiene %1%2 campos y la cabecera %3")
                               .arg(row.cut ? QStringLiteral("más de ") : QString())
                               .arg(used)
                               .arg(m_width));
    if (faulty)
      for (const Bound& b : m_bound) faulty->push_back(b.column->name);
  } else {
    for (int i : m_unnamed)
      if (i < row.fields.size() && !row.fields[i].trimmed().isEmpty())
        problems.add(row.line, QStringLiteral("la columna %1 no tiene nombre y tiene el valor %2")
                                   .arg(i + 1)
                                   .arg(quoteCell(row.fields[i].trimmed())));
    for (const Bound& b : m_bound) {
      if (b.field < 0) continue;
      // A row shorter than the header reads as if its missing cells were empty, so a required
      // column there reports a missing value.
      const QString cell = b.cell < row.fields.size() ? row.fields[b.cell].trimmed() : QString();
      const bool cut = std::find(row.cutCells.begin(), row.cutCells.end(), b.cell) != row.cutCells.end();
      const QString p = readCell(b, cell, cut, separator, record(b.column->label), read);
      // Tested before the text, because a failed code file read returns an empty text, as a good
      // cell does. `good` is left unset on this path, so the caller looks at the status first.
      if (!read) return read;
      if (p.isEmpty()) continue;
      problems.add(row.line, QLatin1String(b.column->name) + QStringLiteral(": ") + p);
      if (faulty) faulty->push_back(b.column->name);
    }
  }
  if (good) *good = problems.count() == before;
  return read;
}

QString CsvColumns::readCell(const Bound& b, const QString& cell, bool cut, QChar separator, char* rec,
                             Status& read) {
  // The checks run from the cell's form to its meaning: syntax, limits, storage type, offered
  // choices, then the code file. The result is the problem's text, empty when there is none.
  const Label l = b.column->label;
  const FieldDef& f = labelDef(l).field(b.field);
  if (cell.isEmpty()) {
    if (b.column->use == ColumnUse::Required) return QStringLiteral("falta el valor");
    return QString();  // blank, 0 or no date, as the record was cleared
  }
  const FieldChoices* choices = b.choices;

  if (f.type == FieldType::String) {
    // The cell was trimmed, so this finds control characters inside the text, such as a line break
    // within a quoted cell.
    for (QChar c : cell)
      if (isControl(c))
        return QStringLiteral("%1 tiene un salto de línea u otro carácter de control").arg(quoteCell(cell));
    const std::optional<std::string> enc = toCp1252(cell);
    if (!enc) {
      // Tries the characters one by one only to name the culprit; the general message below serves
      // when none fails alone.
      for (QChar c : cell)
        if (!toCp1252(QString(c)))
          return QStringLiteral("%1 tiene un carácter que no se puede guardar: \"%2\"").arg(quoteCell(cell), QString(c));
      return QStringLiteral("%1 tiene caracteres que no se pueden guardar").arg(quoteCell(cell));
    }
    if (choices && !choices->texts.empty()) {
      const std::optional<const char*> listed = matchChoice(*choices, cell);
      if (!listed) return QStringLiteral("%1 no es %2").arg(quoteCell(cell), QLatin1String(choices->what));
      // Stores the listed spelling, not the cell's, so records hold one form of each choice. The
      // width check is not reached for these fields.
      setFieldText(rec, f, *listed);
      return QString();
    }
    const int width = b.width;
    // The full length of a cut cell is unknown, so the message gives the reader's limit instead of
    // a count.
    if (cut)
      return QStringLiteral("%1 tiene más de %2 caracteres y caben %3").arg(quoteCell(cell)).arg(kCsvCellBytes).arg(width);
    // Measured on the encoded text, one byte per character in Windows-1252, so "ñ" counts as one.
    if (qsizetype(enc->size()) > width)
      return QStringLiteral("%1 tiene %2 caracteres y caben %3").arg(quoteCell(cell)).arg(enc->size()).arg(width);
    setFieldText(rec, f, *enc);
    return QString();
  }

  if (f.kind == FieldKind::Date) {
    const std::optional<int32_t> d = parseDate(cell);
    if (!d) return QStringLiteral("%1 no es una fecha (dd/mm/aaaa o aaaa-mm-dd)").arg(quoteCell(cell));
    setFieldInt(rec, f, *d);
    return QString();
  }
  if (f.kind == FieldKind::Month) {
    const std::optional<int32_t> m = Picture::of("@d14").parseDate(cell);
    // A parsed 0 is refused as well: leaving the cell empty is the way to give no month.
    if (!m || *m == 0) return QStringLiteral("%1 no es un mes (mm/aaaa)").arg(quoteCell(cell));
    setFieldInt(rec, f, *m);
    return QString();
  }

  double value = 0;
  if (f.type == FieldType::Real) {
    const std::optional<double> v = parseAmount(cell, separator);
    if (!v)
      return QStringLiteral("%1 no es un importe (sin separador de miles, dos decimales a lo sumo)").arg(quoteCell(cell));
    value = *v;
  } else {
    const std::optional<int64_t> v = parseWhole(cell);
    if (!v) return QStringLiteral("%1 no es un número entero").arg(quoteCell(cell));
    value = double(*v);
  }
  // A column's own range replaces the file's limit instead of adding to it, so a declared range
  // must itself lie within that limit.
  if (b.column->range) {
    if (value < b.column->range->min || value > b.column->range->max)
      return QStringLiteral("%1 no está entre %2 y %3")
          .arg(number(value), number(b.column->range->min), number(b.column->range->max));
  } else if (const std::optional<FileLimit>& lim = b.limit) {
    if (value < lim->min || value > lim->max)
      return QStringLiteral("%1 está fuera de lo que el archivo admite (%2 a %3)")
          .arg(number(value), number(lim->min), number(lim->max));
  }
  // Runs even when a range or limit passed. It keeps the conversions to int below exact for whole
  // numbers: 70000 in a UShort field stops here.
  if (f.type != FieldType::Real) {
    const FileLimit t = typeRange(f.type);
    if (value < t.min || value > t.max)
      return QStringLiteral("%1 no está entre %2 y %3").arg(number(value), number(t.min), number(t.max));
  }
  if (choices && !choices->numbers.empty() &&
      std::none_of(choices->numbers.begin(), choices->numbers.end(),
                   [&](const auto& c) { return c.first == int(value); }))
    return QStringLiteral("%1 no es %2").arg(number(value), QLatin1String(choices->what));

  // The value is written before its code is looked up, so a record can hold a code that is then
  // reported as not found. Callers must not save a row that had problems.
  if (f.type == FieldType::Real) setFieldReal(rec, f, value);
  else setFieldInt(rec, f, int64_t(value));

  if (const Relation* r = m_ws && value != 0 ? b.codeFile : nullptr) {
    const auto key = std::make_pair(int(r->parent), int(value));
    // Both answers are remembered for the life of the object, so a code repeated over many rows
    // costs one search. A code added to its file meanwhile is not noticed once a miss is stored.
    auto it = m_codes.find(key);
    if (it == m_codes.end()) {
      const LabelDef& parent = labelDef(r->parent);
      std::vector<char> probe(parent.size);
      clearRecord(parent, probe.data());
      setFieldInt(probe.data(), parent.field(r->links.front().first), int64_t(value));
      const KeyNo byCode{0};
      if (Status s = m_ws->open(r->parent); !s) {
        read = s;
        m_failedCodeFile = r->parent;
        return QString();
      }
      Row found;
      const Status s = m_ws->store().find(parent.file, byCode, 1, probe.data(), found);
      // Not found is an answer about the cell; any other failure concerns the code file. It goes
      // out through `read` and is not remembered, so a later row searches again.
      if (!s && s.code != err::NotFound) {
        read = s;
        m_failedCodeFile = r->parent;
        return QString();
      }
      it = m_codes.emplace(key, s.ok()).first;
    }
    if (!it->second) return QStringLiteral("%1 no está en %2").arg(number(value), QLatin1String(labelDef(r->parent).name));
  }
  return QString();
}

void CsvColumns::copyPresent(Label label, const char* from, char* to) const {
  for (const Bound& b : m_bound) {
    // A present column is copied even when its cell was empty, so a blank in `from` replaces the
    // stored value. Both buffers must have the layout of `label`.
    if (b.field < 0 || b.column->label != label) continue;
    const FieldDef& f = labelDef(label).field(b.field);
    std::memcpy(to + f.offset, from + f.offset, f.width);
  }
}

CsvPass readCsvRows(Workspace& ws, const QString& path, CsvColumns& columns, CsvProblems& problems,
                    const CsvPassOptions& options, const std::function<Status(const CsvRow& row, QChar separator)>& row) {
  CsvPass pass;
  CsvReader reader(path, options.maxRows);
  // Without a title, or on a smaller file, no window is made; pass.progress stays null and the
  // reading cannot be cancelled.
  if (QFileInfo(path).size() >= options.progressFrom && !options.title.isEmpty()) {
    pass.progress = ws.desk().progress(options.title, true);
    pass.progress->setText(QStringLiteral("Revisando el archivo"));
  }
  // The check of the whole file takes the first part of the bar.
  const Status opened = reader.open([&](int percent) {
    if (!pass.progress) return true;
    // The check fills 0 to 25 % and the rows the rest: halfway through the rows the bar stands at
    // 25 + 50 * 3 / 4 = 62.
    pass.progress->setPercent(percent / 4);
    return !pass.progress->poll();
  });
  // Looked at before the status, so that a cancel is not reported as an unreadable file.
  if (reader.cancelled()) {
    pass.cancelled = true;
    return pass;
  }
  if (!opened) {
    if (reader.tooManyRows()) {
      // The status stays ok here, as with a bad header, so a loader must look at `problems` as
      // well as pass.ok().
      problems.add(reader.overLimitLine(), options.tooMany);
    } else {
      pass.status = opened;
      pass.unreadable = true;
    }
    return pass;
  }
  columns.readHeader(reader.header(), reader.headerLine(), problems);
  // Tests the whole collection, so problems the caller had put in beforehand would also stop the
  // reading here.
  if (!problems.empty()) return pass;
  if (pass.progress) pass.progress->setText(QStringLiteral("Revisando las líneas"));
  CsvRow r;
  int n = 0;
  while (reader.next(r)) {
    // The window is polled once every 64 rows, so a cancel takes effect at the next multiple of
    // 64.
    if (pass.progress && ++n % 64 == 0) {
      pass.progress->setPercent(25 + reader.percent() * 3 / 4);
      if (pass.progress->poll()) {
        pass.cancelled = true;
        return pass;
      }
    }
    if (CsvColumns::blank(r)) continue;
    ++pass.rows;
    // Only a failed status from the handler ends the loop; a row with problems should return ok
    // for the next ones to be checked. The failing row is already in pass.rows.
    if (Status s = row(r, reader.separator()); !s) {
      pass.status = s;
      return pass;
    }
  }
  // next() gives false at the end and on a read error alike; the reader's status tells them apart,
  // so a file broken midway is not taken as complete.
  if (!reader.status()) {
    pass.status = reader.status();
    pass.unreadable = true;
    return pass;
  }
  // Blank rows were not counted, so a header followed only by empty rows is reported here too, on
  // the header's line.
  if (pass.rows == 0) problems.add(reader.headerLine(), QStringLiteral("el archivo no tiene líneas"));
  return pass;
}

}  // namespace vt
