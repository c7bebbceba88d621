#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "data/Layouts.h"

namespace vt {

// What the SQL of the record engines differs in; everything else about a
// record's statements follows from its declaration alone.
struct SqlDialect {
  // The sign of a numbered parameter: '?' (?1) or '$' ($1).
  char paramSign;
  // A column's declaration after its name, by storage class.
  const char* textColumn;
  const char* realColumn;
  const char* integerColumn;
  // A text key component, column or parameter (%1), as the keys compare it.
  const char* textKey;
  // A text column in an index.
  const char* textIndexColumn;
  // Casts that give a parameter its type, by storage class.
  const char* textCast;
  const char* realCast;
  const char* integerCast;
  // The row id is a column of its own, declared with the table (%1 the
  // table's name), rather than one every index holds: a duplicate key's
  // index adds it, and a unique key orders and seeks without it.
  const char* rowidColumn;  // nullptr when every index holds the row id
  // A write that would duplicate a unique key stores nothing and gives no
  // row back rather than failing, so that a transaction stays usable; a
  // write gives the row id back.
  bool conflictsAsNoRow;
  // Index names are the table's and the key's ("Empresa.CLAVEBPSRUT") in
  // the table's schema, rather than the key's in a schema of the file's.
  bool indexNamedByTable;

  static const SqlDialect& sqlite();
  static const SqlDialect& postgres();
  // The server's text keys as tables made by earlier versions index them
  // (translate() rather than lower()), read and written through the
  // indexes they have until their keys are rebuilt.
  static const SqlDialect& postgresTranslated();
};

// What an engine binds at each parameter of a statement, in order.
struct SqlParam {
  enum Kind : uint8_t {
    Field,  // the record's field `field` (or its stored value, going on after a row)
    RowId,  // a row id: the row written, read, left out or gone on after
    Limit,  // the most rows to read
  };
  Kind kind;
  int field = -1;
};

struct SqlStatement {
  QString text;
  std::vector<SqlParam> params;
};

// Where a keyset read starts: the first or last row, after or before a
// row, or at the first row at or after (last at or before) key values.
enum class Seek : uint8_t { First, After, Last, Before, AtOrAfter, AtOrBefore };

// The statements of one record's table, built from its declaration and a
// dialect. `schema` is the quoted schema that holds the table (an attached
// file's name, a server's schema). A table stored before fields were added
// at the end of its record holds only the first `storedFields`: reads give
// the others their default (blank or 0).
class SqlBuilder {
 public:
  SqlBuilder(const SqlDialect& dialect, const LabelDef& d, QString schema, int storedFields = -1);

  // The quoted table, qualified by its schema.
  QString table() const { return m_table; }
  // The column of field `i` as the table declares it.
  QString columnDecl(int i) const;
  // The table as the engine makes it; `name` (qualified) for another table
  // of the same form.
  QString createTable(const QString& name = QString()) const;
  QString createIndex(const KeyDef& k) const;
  // The index of a key as the engine keeps it, unqualified, for comparing
  // with the definition a file holds.
  QString indexDefinition(const KeyDef& k) const;
  // The quoted name of a key's index, qualified where the engine needs it
  // for dropping it.
  QString indexName(const KeyDef& k) const;
  // The columns (or expressions) of a key's index, as the index lists them.
  QString indexColumns(const KeyDef& k) const;
  // Adds field `i` to a table stored without it, with its default.
  QString addColumn(int i) const;

  SqlStatement insert() const;
  // Rewrites the row of a row id.
  SqlStatement update() const;
  SqlStatement remove() const;
  QString removeAll() const;
  QString count() const;
  // The row of a row id.
  SqlStatement read() const;
  // The first row, in key order, whose first `n` components equal the
  // record's, other than a row id.
  SqlStatement find(const KeyDef& k, int n) const;
  // Every row whose first `n` components equal the record's, in key order.
  SqlStatement findAll(const KeyDef& k, int n) const;
  // The number of those rows.
  SqlStatement countAll(const KeyDef& k, int n) const;
  // Up to a limit of rows in key order (`k` null: in stored order) from
  // where `seek` says, nearest first.
  SqlStatement keyset(const KeyDef* k, Seek seek) const;

  // The columns a read gives: the row id, then every field in record order.
  QString columns() const;

 private:
  QString param(int n) const;
  QString castParam(const FieldDef& f, int n) const;
  QString keyColumn(const FieldDef& f) const;
  QString keyParam(const FieldDef& f, int n) const;
  QString order(const KeyDef* k, bool desc) const;
  QString equals(const KeyDef& k, int n, SqlStatement& s) const;

  const SqlDialect& m_dialect;
  const LabelDef& m_d;
  QString m_schema;
  QString m_table;
  int m_stored;
};

// A quoted SQL name.
QString quotedName(const char* ident);
QString quotedName(const QString& ident);

}  // namespace vt
