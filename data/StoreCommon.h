#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

#include "data/Layouts.h"
#include "data/SqlBuilder.h"
#include "data/Workspace.h"

namespace vt {

// What every record engine keeps for itself beside a file's table, in the
// same form, so that the engines agree on a file's identity.

// The storage class of a field: "TEXT", "REAL" or "INTEGER".
QString storageType(const FieldDef& f);
// The layout a table was written for: its name, its fields and their
// storage classes; of its first `fields` fields, for a table stored before
// the later ones were added at the end of its record.
QString layoutSignature(const LabelDef& d, int fields = -1);
// A fresh random salt, as hex.
QByteArray newSalt();
// The salted verifier of a password (hex); the password itself is never kept.
QByteArray passwordVerifier(const QByteArray& salt, const QString& password);
// True when the stored verifier (with its hex salt) is the owner password's.
// Verifiers already checked in this process are remembered.
bool ownerVerifierMatches(const QByteArray& hexSalt, const QByteArray& stored);

// True when the text holds only ASCII (the same bytes in UTF-8 and
// Windows-1252), so that it passes between record and table as it is.
bool isAscii(std::string_view s);

// Stores a column's UTF-8 text into a text field of `record`, converted to
// Windows-1252 and cut to the field's width. False when the field does not
// hold the column's text exactly (a character Windows-1252 lacks, written
// as "?", or a text longer than the field), so the reader knows the row
// is not read back as stored.
bool storeColumnText(char* record, const FieldDef& f, std::string_view utf8);

// A cursor of a store that reads in key order through the store's own
// keyset query, `keyset(file, key, seek, record, rowid, limit, out, stored)`.
template <class Store>
class KeysetCursor final : public Cursor {
 public:
  KeysetCursor(Store& s, DiskFile f, KeyNo k) : m_store(s), m_file(f), m_key(k) {}
  Status forward(const Row* from, int n, std::vector<Row>& out) override {
    if (!from) return m_store.keyset(m_file, m_key, Seek::First, nullptr, 0, n, out);
    return m_store.keyset(m_file, m_key, Seek::After, from->record.data(), from->rowid, n, out, from->stored.get());
  }
  Status backward(const Row* from, int n, std::vector<Row>& out) override {
    if (!from) return m_store.keyset(m_file, m_key, Seek::Last, nullptr, 0, n, out);
    return m_store.keyset(m_file, m_key, Seek::Before, from->record.data(), from->rowid, n, out, from->stored.get());
  }
  Status seek(const char* record, int n, std::vector<Row>& out) override {
    return m_store.keyset(m_file, m_key, Seek::AtOrAfter, record, 0, n, out);
  }
  Status seekBack(const char* record, int n, std::vector<Row>& out) override {
    return m_store.keyset(m_file, m_key, Seek::AtOrBefore, record, 0, n, out);
  }

 private:
  Store& m_store;
  DiskFile m_file;
  KeyNo m_key;
};

}  // namespace vt
