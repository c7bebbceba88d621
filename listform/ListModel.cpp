/*
 * Feeds a table view from a deque of rows read a page at a time through one cursor. The refills
 * (reload, reloadAt, last) read rows, cut them at the range with clip and pass them to fill, which
 * resets the view and drops what was kept for the old rows; fetchBack and fetchForward only add
 * rows at one end. All of them keep m_atStart and m_atEnd true to what was read, since position
 * and further fetching depend on these flags. Cell texts and joined records are worked out when
 * asked for and cached by row id.
 */
#include "listform/ListModel.h"

#include "listform/KeyScale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>

namespace vt {

ListModel::ListModel(Workspace& ws, const ListDecl& decl, QObject* parent)
    : QAbstractTableModel(parent), m_ws(ws), m_decl(decl), m_def(vt::labelDef(decl.label)) {
  for (const ColumnDecl& c : decl.columns) {
    Column col;
    // A joined column takes its fields from the related file's label; at() throws when the
    // declaration names a join that does not exist.
    col.def = c.join >= 0 ? &vt::labelDef(decl.joins.at(size_t(c.join)).label) : &m_def;
    if (c.field) col.field = col.def->fieldIndex(c.field);
    col.picture = Picture::parse(columnPicture(decl, c));
    m_columns.push_back(col);
  }
  if (Status s = ws.open(decl.label); !s) m_status = s;
  if (!decl.joins.empty()) m_joiner = std::make_unique<RowJoiner>(ws, decl.joins);
}

ListModel::~ListModel() = default;

// -1 stands for the stored order, also for a list without tabs. Callers test the index before they
// ask m_def for the key.
KeyNo ListModel::key() const {
  if (m_decl.tabs.empty()) return KeyNo{-1};
  return KeyNo{m_decl.tabs[size_t(m_tab)].key};
}

int ListModel::locatorField() const {
  if (m_decl.tabs.empty() || !m_decl.tabs[size_t(m_tab)].locator) return -1;
  return m_def.fieldIndex(m_decl.tabs[size_t(m_tab)].locator);
}

// The one place that replaces all the rows. The caches are keyed by row id, so they must go too,
// or a changed record would keep showing its old joined and computed values. Clearing m_bounds
// makes the next position estimate read the ends again.
void ListModel::fill(std::vector<Row>&& rows, bool atStart, bool atEnd) {
  beginResetModel();
  m_joined.clear();
  m_kept.clear();
  m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  m_atStart = atStart;
  m_atEnd = atEnd;
  m_bounds = false;
  endResetModel();
}

void ListModel::setTab(int tab) {
  if (tab < 0 || (!m_decl.tabs.empty() && tab >= int(m_decl.tabs.size()))) return;
  m_tab = tab;
  // A cursor belongs to one order, so the new tab needs its own before reload reads through it.
  m_cursor = m_ws.cursor(m_decl.label, key());
  reload();
}

// Leaves m_probe and m_rangeFields empty when there is no range or the order has no key; the other
// methods take an empty m_probe to mean that the whole file is listed.
void ListModel::makeProbe() {
  m_probe.clear();
  m_rangeFields.clear();
  if (m_decl.rangeComponents <= 0 || !m_decl.range || key().index < 0) return;
  m_probe.resize(m_def.size);
  clearRecord(m_def, m_probe.data());
  m_decl.range(m_ws, m_probe.data());
  const KeyDef& k = m_def.key(key());
  for (int i = 0; i < m_decl.rangeComponents && i < int(k.components.size()); ++i)
    m_rangeFields.push_back(k.components[size_t(i)]);
}

bool ListModel::inRange(const char* record) const {
  return sameKeyValues(m_def, m_rangeFields, record, m_probe.data());
}

// Expects the rows in reading order, nearest first, whichever way they were read, and cuts at the
// first one outside the range. If row 20 of 32 is the first outside, rows 0 to 19 stay and the
// result is true, which callers take as the end of the list on that side.
bool ListModel::clip(std::vector<Row>& rows) const {
  if (m_rangeFields.empty()) return false;
  size_t n = 0;
  while (n < rows.size() && inRange(rows[n].record.data())) ++n;
  const bool clipped = n < rows.size();
  rows.resize(n);
  return clipped;
}

void ListModel::reload() {
  if (!m_cursor) m_cursor = m_ws.cursor(m_decl.label, key());
  makeProbe();
  std::vector<Row> rows;
  m_status = m_probe.empty() ? m_cursor->forward(nullptr, kPage, rows) : m_cursor->seek(m_probe.data(), kPage, rows);
  // Fewer rows than asked for also means the end. A file of exactly 32 rows gives a full page, so
  // the end is only found by the next fetch, which brings nothing.
  const bool end = clip(rows) || int(rows.size()) < kPage;
  fill(std::move(rows), true, end);
}

// Reads forward from the record first, then backward from the first row found, and joins the two
// parts. The row id matters in the stored order and for finding the very record among equal keys;
// the key values in the record decide the place in a keyed order.
int ListModel::reloadAt(const char* record, int64_t rowid) {
  if (!m_cursor) m_cursor = m_ws.cursor(m_decl.label, key());
  makeProbe();
  std::vector<Row> after;
  if (key().index < 0) {
    // Stored order: rows from the record's place on.
    Row from;
    from.record.assign(record, record + m_def.size);
    // Reading goes on after the given row, so one less than the row id lets the record itself come
    // first.
    from.rowid = rowid - 1;
    m_status = m_cursor->forward(&from, kPage, after);
  } else {
    m_status = m_cursor->seek(record, kPage, after);
  }
  const bool clippedAfter = clip(after);
  if (after.empty()) {
    // Nothing at or after the record (in the range): show the end.
    std::vector<Row> before;
    if (m_probe.empty()) {
      m_status = m_cursor->backward(nullptr, kPage, before);
    } else {
      Row from;
      from.record.assign(record, record + m_def.size);
      // The highest row id puts the starting point after all records with the same key values, so
      // that reading backward leaves none of them out.
      from.rowid = INT64_MAX;
      m_status = m_cursor->backward(&from, kPage, before);
    }
    const bool start = clip(before) || int(before.size()) < kPage;
    // Rows read backward come nearest first; the reversed iterators put them in list order.
    std::vector<Row> rows(std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
    fill(std::move(rows), start, true);
    return int(m_rows.size()) - 1;
  }
  const bool end = clippedAfter || int(after.size()) < kPage;
  // Rows before it, so that it shows in its place among the others: a few,
  // or enough to fill a page when the file ends soon after it.
  const int wanted = std::max(kPage / 4, kPage - int(after.size()));
  // With a full page of 32 after the record, 8 rows before it are wanted; with only 5 after it, 27
  // are, which again makes 32.
  std::vector<Row> before;
  m_cursor->backward(&after.front(), wanted, before);
  const bool start = clip(before) || int(before.size()) < wanted;
  std::vector<Row> rows(std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
  // The rows read backward stand first, so their number is the index of the first row at or after
  // the record.
  const int first = int(rows.size());
  rows.insert(rows.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  fill(std::move(rows), start, end);
  for (int i = first; i < int(m_rows.size()); ++i)
    if (m_rows[size_t(i)].rowid == rowid) return i;
  // The record is gone, or the caller gave no row id of its own: the next row in the order takes
  // the highlight.
  return first;
}

// Moves to the first row whose locator field is at or after the typed character, by seeking with a
// record that holds just that value. On a numeric field 5 seeks the value 5, not the numbers that
// begin with 5, though a highlighted 57 counts as a match and stays.
int ListModel::locate(QChar c, int current) {
  const int fi = locatorField();
  if (fi < 0 || !c.isPrint() || key().index < 0) return current;
  const FieldDef& f = m_def.field(fi);
  const bool text = f.type == FieldType::String;
  if (!text && !c.isDigit()) return current;
  if (const Row* r = row(current)) {
    if (text) {
      const QString v = fromCp1252(fieldText(r->record.data(), f));
      if (v.startsWith(c, Qt::CaseInsensitive)) return current;
    } else if (QString::number(fieldInt(r->record.data(), f)).startsWith(c)) {
      return current;
    }
  }
  std::vector<char> probe(m_def.size);
  clearRecord(m_def, probe.data());
  if (!m_probe.empty()) probe = m_probe;  // the locator moves inside the range
  if (text) {
    // A character that the files' code page cannot hold cannot begin a stored value, so the
    // highlight stays.
    const auto enc = toCp1252(QString(c.toUpper()));
    if (!enc) return current;
    setFieldText(probe.data(), f, *enc);
  } else {
    setFieldInt(probe.data(), f, c.digitValue());
  }
  return reloadAt(probe.data(), 0);
}

int ListModel::fetchBack() {
  if (m_atStart || !m_cursor) return 0;
  std::vector<Row> before;
  m_status = m_cursor->backward(m_rows.empty() ? nullptr : &m_rows.front(), kPage, before);
  // clip must run before the size is tested: it shortens the rows at the range's edge.
  if (clip(before) || int(before.size()) < kPage) m_atStart = true;
  if (before.empty()) return 0;
  const int n = int(before.size());
  beginInsertRows(QModelIndex(), 0, n - 1);
  // The rows come nearest first, so pushing them to the front one by one leaves them in list
  // order.
  for (Row& r : before) m_rows.push_front(std::move(r));
  endInsertRows();
  return n;
}

// Row numbers already given out stay valid here, as rows are only added below; fetchBack shifts
// them all.
int ListModel::fetchForward() {
  if (!canFetchForward()) return 0;
  std::vector<Row> more;
  m_status = m_cursor->forward(m_rows.empty() ? nullptr : &m_rows.back(), kPage, more);
  if (clip(more) || int(more.size()) < kPage) m_atEnd = true;
  if (more.empty()) return 0;
  const int first = int(m_rows.size());
  const int n = int(more.size());
  beginInsertRows(QModelIndex(), first, first + n - 1);
  for (Row& r : more) m_rows.push_back(std::move(r));
  endInsertRows();
  return n;
}

const Row* ListModel::row(int i) const {
  if (i < 0 || i >= int(m_rows.size())) return nullptr;
  return &m_rows[size_t(i)];
}

const char* ListModel::joined(int r, int join) const {
  const Row* rw = row(r);
  if (!rw || !m_joiner || join < 0 || join >= int(m_decl.joins.size())) return nullptr;
  auto it = m_joined.find(rw->rowid);
  // One read serves all joins of the row. The pointer returned stays good until the next fill,
  // because an unordered_map does not move its elements when it grows.
  if (it == m_joined.end()) it = m_joined.emplace(rw->rowid, m_joiner->read(rw->record.data())).first;
  return it->second[size_t(join)].data();
}

// The value comes from the column's function if it has one, otherwise from a field of the listed
// or joined record. A column with neither shows nothing.
QString ListModel::text(int r, int column) const {
  const Row* rw = row(r);
  if (!rw || column < 0 || column >= int(m_columns.size())) return QString();
  const ColumnDecl& c = m_decl.columns[size_t(column)];
  const char* rec = rw->record.data();
  if (c.value && c.keep) {
    const std::pair<int64_t, int> at{rw->rowid, column};
    auto it = m_kept.find(at);
    if (it == m_kept.end()) it = m_kept.emplace(at, c.value(m_ws, rec)).first;
    return it->second;
  }
  if (c.value) return c.value(m_ws, rec);
  const Column& col = m_columns[size_t(column)];
  if (col.field < 0) return QString();
  if (c.join >= 0) rec = joined(r, c.join);
  if (!rec) return QString();
  const FieldDef& f = col.def->field(col.field);
  if (f.type == FieldType::String) {
    const QString v = fromCp1252(fieldText(rec, f));
    return col.picture ? col.picture->formatText(v) : v;
  }
  if (!col.picture) {
    return f.type == FieldType::Real ? QString::fromStdString(shortestDecimal(fieldReal(rec, f)))
                                     : QString::number(fieldInt(rec, f));
  }
  // A date is stored as a whole number, and its picture needs that number rather than a double.
  if (col.picture->kind() == Picture::Kind::Date) return col.picture->formatDate(int32_t(fieldInt(rec, f)));
  const double v = f.type == FieldType::Real ? fieldReal(rec, f) : double(fieldInt(rec, f));
  // The column's alignment places the number, so blanks from the picture are dropped.
  return col.picture->format(v).trimmed();
}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_decl.columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  if (role == Qt::DecorationRole) {
    const ColumnDecl& c = m_decl.columns[size_t(index.column())];
    if (!c.icon) return {};
    const QIcon icon = c.icon(m_rows[size_t(index.row())].record.data());
    // A null icon becomes an invalid variant, which tells the view that the cell has no
    // decoration.
    return icon.isNull() ? QVariant() : QVariant(icon);
  }
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(m_decl.columns[size_t(index.column())].align | Qt::AlignVCenter));
  return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ColumnDecl& c = m_decl.columns[size_t(section)];
  if (role == Qt::DisplayRole) return QString::fromUtf8(c.header);
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment a = c.headerAlign ? c.headerAlign : c.align;
    return QVariant::fromValue(Qt::Alignment(a | Qt::AlignVCenter));
  }
  return {};
}

QString ListModel::group(int column) const {
  if (column < 0 || column >= columnCount()) return QString();
  const char* g = m_decl.columns[size_t(column)].group;
  return g ? QString::fromUtf8(g) : QString();
}

bool ListModel::hasGroups() const {
  for (const ColumnDecl& c : m_decl.columns)
    if (c.group) return true;
  return false;
}

// ---- the ends of the order and the position in it ----

std::vector<char> ListModel::rangeEnd() const {
  std::vector<char> r = m_probe;
  const KeyDef& k = m_def.key(key());
  for (size_t i = m_rangeFields.size(); i < k.components.size(); ++i)
    setHighest(r.data(), m_def.field(k.components[i]));
  return r;
}

int ListModel::first() {
  reload();
  return m_rows.empty() ? -1 : 0;
}

int ListModel::last() {
  if (!m_cursor) m_cursor = m_ws.cursor(m_decl.label, key());
  makeProbe();
  std::vector<Row> before;
  // Without a range, reading starts at the end of the file; with one, it starts from a record
  // placed after all those of the range.
  m_status = m_probe.empty() ? m_cursor->backward(nullptr, kPage, before)
                             : m_cursor->seekBack(rangeEnd().data(), kPage, before);
  const bool start = clip(before) || int(before.size()) < kPage;
  std::vector<Row> rows(std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
  fill(std::move(rows), start, true);
  // Gives -1 for an empty list without a case of its own.
  return int(m_rows.size()) - 1;
}

void ListModel::readBounds() {
  if (m_bounds || !m_cursor) return;
  // Set before reading, so that the ends are read at most once between two fills, even if nothing
  // is found.
  m_bounds = true;
  m_first.reset();
  m_last.reset();
  std::vector<Row> a, b;
  if (m_probe.empty()) {
    m_cursor->forward(nullptr, 1, a);
    m_cursor->backward(nullptr, 1, b);
  } else {
    m_cursor->seek(m_probe.data(), 1, a);
    m_cursor->seekBack(rangeEnd().data(), 1, b);
    clip(a);
    clip(b);
  }
  if (!a.empty()) m_first = std::move(a.front());
  if (!b.empty()) m_last = std::move(b.front());
}

// Needs m_first and m_last. The first key component that differs between them decides; those
// before it are equal at both ends and tell nothing about the place.
double ListModel::keyFraction(const Row& r) const {
  const char* lo = m_first->record.data();
  const char* hi = m_last->record.data();
  if (key().index >= 0) {
    for (int c : m_def.key(key()).components) {
      if (auto s = KeyScale::of(m_def.field(c), lo, hi)) return s->fraction(r.record.data());
    }
  }
  // The stored order, or one key value throughout: the order of the row ids.
  if (m_last->rowid <= m_first->rowid) return 0.5;
  // With row ids from 10 to 110, row id 35 lies at 0.25.
  return double(r.rowid - m_first->rowid) / double(m_last->rowid - m_first->rowid);
}

double ListModel::position(int i) {
  const Row* r = row(i);
  if (!r) return 0;
  const int n = int(m_rows.size());
  if (i == 0 && m_atStart) return 0;
  if (i == n - 1 && m_atEnd) return 1;
  // At least two rows are held here, since a single row that is both ends has returned above; row
  // 1 of 5 gives 0.25.
  if (holdsAll()) return double(i) / double(n - 1);
  readBounds();
  // Strictly between the ends, whatever the estimate says.
  constexpr double kInside = 1e-9;
  if (!m_first || !m_last) return 0.5;
  return std::clamp(keyFraction(*r), kInside, 1 - kInside);
}

// Builds a record that lies at about the fraction between the two ends and refills around it. It
// walks the key components just as keyFraction does, so that both work on the same component.
int ListModel::seekPosition(double fraction) {
  if (fraction <= 0) return first();
  if (fraction >= 1) return last();
  if (!m_cursor) m_cursor = m_ws.cursor(m_decl.label, key());
  makeProbe();
  readBounds();
  if (!m_first || !m_last) return first();
  // Copies, because a refill resets the model and whoever listens may call position, which
  // replaces m_first and m_last.
  const std::vector<char> lo = m_first->record, hi = m_last->record;
  if (key().index >= 0) {
    const KeyDef& k = m_def.key(key());
    std::vector<char> probe(m_def.size);
    clearRecord(m_def, probe.data());
    for (int c : k.components) {
      const FieldDef& f = m_def.field(c);
      if (auto s = KeyScale::of(f, lo.data(), hi.data())) {
        s->set(probe.data(), fraction);
        return reloadAt(probe.data(), 0);
      }
      // Equal at both ends: the same in every record between them.
      std::memcpy(probe.data() + f.offset, lo.data() + f.offset, f.width);
    }
  }
  // Between row ids 10 and 110, 0.5 gives 60; in the stored order the list then opens at the first
  // record from 60 on.
  const int64_t id = m_first->rowid + int64_t(std::floor(fraction * double(m_last->rowid - m_first->rowid)));
  return reloadAt(lo.data(), id);
}

}  // namespace vt
