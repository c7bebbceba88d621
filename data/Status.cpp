/*
 * Turns the engine's numeric codes into Status values that callers test. errorText supplies the
 * standard wording, makeStatus fills both the general and the file-level pair from it, and
 * failureSaying starts from makeStatus and then replaces the wording.
 */
#include "data/Status.h"

namespace vt {

QString errorText(int code) {
  switch (code) {
    case err::NoError: return QString();
    case err::NoFile: return QStringLiteral("File Not Found");
    case err::PathNotFound: return QStringLiteral("Path Not Found");
    case err::NoAccess: return QStringLiteral("Access Denied");
    case err::IsLocked: return QStringLiteral("File Is Already Locked");
    case err::NoRecord: return QStringLiteral("Record Not Available");
    case err::NotFound: return QStringLiteral("Record Not Found");
    case err::NotOpen: return QStringLiteral("File Not Open");
    case err::DupKey: return QStringLiteral("Creates Duplicate Key");
    case err::BadKey: return QStringLiteral("Invalid Key File");
    case err::InvalidFile: return QStringLiteral("Invalid Record Declaration");
    case err::Transaction: return QStringLiteral("Unable To Log Transaction");
    case err::BadPassword: return QStringLiteral("Invalid Data File Password");
    case err::FileSystem: return QStringLiteral("File System Error");
    case err::BadCatalog: return QStringLiteral("Damaged Catalog");
    default: return QStringLiteral("Error %1").arg(code);
  }
}

Status makeStatus(int code, const QString& fileText, int fileCode) {
  Status s;
  s.code = code;
  s.text = errorText(code);
  s.fileText = fileText.isEmpty() ? s.text : fileText;
  // Zero counts as not given: makeStatus(90) reports 90 in both codes, while a nonzero fileCode is
  // kept beside it.
  s.fileCode = fileCode ? fileCode : code;
  return s;
}

Status failureSaying(int code, const QString& text) {
  Status s = makeStatus(code, text);
  // makeStatus has already put a non-empty text into fileText; an empty one leaves the standard
  // text there.
  s.text = text;
  return s;
}

}  // namespace vt
