#pragma once

#include <QByteArray>
#include <QString>

#include "Layouts.h"

namespace vt {

// What every record engine keeps for itself beside a file's table, in the
// same form, so that the engines agree on a file's identity.

// The storage class of a field: "TEXT", "REAL" or "INTEGER".
QString storageType(const FieldDef& f);
// The layout a table was written for: its name, its fields and their
// storage classes.
QString layoutSignature(const LabelDef& d);
// A fresh random salt, as hex.
QByteArray newSalt();
// The salted verifier of a password (hex); the password itself is never kept.
QByteArray passwordVerifier(const QByteArray& salt, const QString& password);
// True when the stored verifier (with its hex salt) is the owner password's.
// Verifiers already checked in this process are remembered.
bool ownerVerifierMatches(const QByteArray& hexSalt, const QByteArray& stored);

}  // namespace vt
