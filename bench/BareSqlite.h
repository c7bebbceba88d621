#pragma once

// The bare side of the benchmarks: a plain SQLite connection opened as the
// record engine opens its own (one thread, no mutex), so that a ratio is the
// engine's own cost and nothing else.

#include <sqlite3.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vt::bench {

struct BareDb {
  sqlite3* db = nullptr;

  // Opens `path`, with the further files attached under schema names of
  // their own (their tables are found by name without a schema).
  explicit BareDb(const QString& path, const QStringList& attached = {}) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
      fail(path.toStdString());
    for (int i = 0; i < attached.size(); ++i) {
      sqlite3_stmt* s = prepare("ATTACH DATABASE ?1 AS a" + std::to_string(i));
      const QByteArray f = attached[i].toUtf8();
      sqlite3_bind_text(s, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(s) != SQLITE_DONE) fail("attach " + f.toStdString());
      sqlite3_finalize(s);
    }
  }
  ~BareDb() { sqlite3_close(db); }
  BareDb(const BareDb&) = delete;
  BareDb& operator=(const BareDb&) = delete;

  // A prepared statement; ends the benchmark with the error when it fails.
  sqlite3_stmt* prepare(const std::string& sql) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(sql);
    return s;
  }

  void exec(const std::string& sql) const {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "cannot open");
    std::exit(1);
  }
};

}  // namespace vt::bench
