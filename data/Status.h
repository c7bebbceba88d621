#pragma once

#include <QString>

namespace vt {

// Outcome of a record-engine operation: a code and a text, tested by the
// caller. Nothing is thrown across the engine's interface.
struct Status {
  int code = 0;
  QString text;
  // The engine's own code and text behind the error, where it has one.
  int fileCode = 0;
  QString fileText;

  bool ok() const { return code == 0; }
  explicit operator bool() const { return ok(); }
  // What to tell the user: the engine's own text where it has one, else
  // the standard text of the code.
  QString said() const { return fileText.isEmpty() ? text : fileText; }
};

// Error codes of the record engine.
namespace err {
constexpr int NoError = 0;
constexpr int NoFile = 2;          // "File Not Found"
constexpr int PathNotFound = 3;    // "Path Not Found"
constexpr int NoAccess = 5;        // "Access Denied"
constexpr int IsLocked = 32;       // "File Is Already Locked"
constexpr int NoRecord = 33;       // "Record Not Available" (end of file, nothing read)
constexpr int NotFound = 35;       // "Record Not Found"
constexpr int NotOpen = 37;        // "File Not Open"
constexpr int DupKey = 40;         // "Creates Duplicate Key"
constexpr int BadKey = 46;         // "Key Files Must Be Rebuilt"
constexpr int InvalidFile = 47;    // "Invalid Record Declaration"
constexpr int BadPassword = 88;    // "Invalid Owner Password"
constexpr int FileSystem = 90;     // "File System Error"
constexpr int Transaction = 48;    // "Unable To Log Transaction"
constexpr int BadCatalog = 92;     // "Damaged Catalog": the folder's VT.db
}  // namespace err

// The standard text of a code.
QString errorText(int code);
Status makeStatus(int code, const QString& fileText = QString(), int fileCode = 0);
// A status of `code` whose text, the one the user reads, is `text` (the
// file's text too) instead of the code's standard text.
Status failureSaying(int code, const QString& text);

}  // namespace vt
