#pragma once

// Bare SQLite work on the records of the data folder, for the bare side of
// the benchmarks: prepared inserts of whole records and the reads a
// declaration's file is written from.

#include <sqlite3.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "bench/BareSqlite.h"
#include "data/Layouts.h"

namespace vt::bench {

// The files a declaration's records live in besides Empresa.tps, the file
// a BareDb over the folder opens first.
inline QStringList declarationFiles(const QString& folder) {
  QStringList files;
  for (const char* f : {"Trabaj2.tps", "TrabEm.tps", "Declara.tps", "DecTra35.tps"}) files << QDir(folder).filePath(f);
  return files;
}

// Binds text that stays where it is until the statement has been stepped.
inline void bindText(sqlite3_stmt* s, int i, std::string_view v) {
  sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
}

// Reads every column of the current row, as the engine does for a record.
inline int64_t readRow(sqlite3_stmt* s) {
  int64_t sum = 0;
  const int n = sqlite3_column_count(s);
  for (int i = 0; i < n; ++i) {
    if (sqlite3_column_type(s, i) == SQLITE_TEXT) sum += sqlite3_column_bytes(s, i) + *sqlite3_column_text(s, i);
    else sum += sqlite3_column_int64(s, i);
  }
  return sum;
}

// Reads every row of `s`, then resets it.
inline int64_t stepAll(sqlite3_stmt* s) {
  int64_t sum = 0;
  while (sqlite3_step(s) == SQLITE_ROW) sum += readRow(s);
  sqlite3_reset(s);
  return sum;
}

// A prepared insert of every column of a label's table.
inline sqlite3_stmt* insertOf(BareDb& db, Label l) {
  const LabelDef& d = labelDef(l);
  std::string cols, marks;
  for (int i = 0; i < d.fieldCount(); ++i) {
    cols += std::string(i ? "," : "") + d.field(i).name;
    marks += std::string(i ? "," : "") + "?";
  }
  return db.prepare(std::string("INSERT INTO ") + d.table + "(" + cols + ") VALUES(" + marks + ")");
}

// Inserts the record `r` of `l` through its prepared insert.
template <class R>
void insert(sqlite3_stmt* s, Label l, const R& r) {
  const LabelDef& d = labelDef(l);
  const char* rec = reinterpret_cast<const char*>(&r);
  for (int i = 0; i < d.fieldCount(); ++i) {
    const FieldDef& f = d.field(i);
    if (f.type == FieldType::String) bindText(s, i + 1, fieldText(rec, f));
    else if (f.type == FieldType::Real) sqlite3_bind_double(s, i + 1, fieldReal(rec, f));
    else sqlite3_bind_int64(s, i + 1, fieldInt(rec, f));
  }
  sqlite3_step(s);
  sqlite3_reset(s);
}

// The rows the file of the declaration `d` (no contracting company) is
// written from, read through prepared statements: its header, its company
// (twice, as generation reads it), its lines in key order and each line's
// worker and link. Returns a sum of what was read.
inline int64_t declarationReads(BareDb& db, const Declaracion& d) {
  sqlite3_stmt* head = db.prepare("SELECT * FROM Declaracion WHERE BPS=?1 AND BPSSUB=?2 AND MES=?3");
  sqlite3_stmt* company = db.prepare("SELECT * FROM Empresa WHERE BPS=?1 AND RUT=?2");
  sqlite3_stmt* lines = db.prepare(
      "SELECT * FROM DeclaraTra WHERE BPS=?1 AND BPSSUB=?2 AND MES=?3 ORDER BY BPS,BPSSUB,MES,PAIS,TIPO,DOCUMENTO");
  sqlite3_stmt* worker = db.prepare("SELECT * FROM Trabajadores WHERE PAIS=?1 AND TIPO=?2 AND DOCUMENTO=?3");
  sqlite3_stmt* link = db.prepare("SELECT * FROM TrabEmpre WHERE PAIS=?1 AND TIPO=?2 AND DOCUMENTO=?3 AND BPS=?4");
  int64_t sum = 0;
  bindText(head, 1, d.BPS.trimmed());
  bindText(head, 2, "");
  sqlite3_bind_int(head, 3, d.MES);
  sum += stepAll(head);
  bindText(company, 1, d.BPS.trimmed());
  bindText(company, 2, d.RUT.trimmed());
  sum += stepAll(company);
  sum += stepAll(company);
  bindText(lines, 1, d.BPS.trimmed());
  bindText(lines, 2, "");
  sqlite3_bind_int(lines, 3, d.MES);
  std::string tipo, number;
  while (sqlite3_step(lines) == SQLITE_ROW) {
    sum += readRow(lines);
    const int pais = sqlite3_column_int(lines, 3);
    tipo.assign(reinterpret_cast<const char*>(sqlite3_column_text(lines, 4)));
    number.assign(reinterpret_cast<const char*>(sqlite3_column_text(lines, 5)));
    sqlite3_bind_int(worker, 1, pais);
    bindText(worker, 2, tipo);
    bindText(worker, 3, number);
    sum += stepAll(worker);
    sqlite3_bind_int(link, 1, pais);
    bindText(link, 2, tipo);
    bindText(link, 3, number);
    bindText(link, 4, d.BPS.trimmed());
    sum += stepAll(link);
  }
  sqlite3_reset(lines);
  for (sqlite3_stmt* s : {head, company, lines, worker, link}) sqlite3_finalize(s);
  return sum;
}

}  // namespace vt::bench
