#pragma once

#include <QString>
#include <optional>

#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::exchange {

// What the register of generated files says of a declaration file: whether
// this data set generated it (its SHA-256 is a row's), when, and whether
// the declaration would now give another file.
struct GeneratedMatch {
  enum class Kind {
    Unknown,     // no row of the register has the file's digest
    Current,     // generated here; the stored data give the same file now
    Changed,     // generated here; the stored data would give another file
    Gone,        // generated here; the declaration is no longer stored
    WithErrors,  // generated here with errors (an empty file)
    Unreadable,  // the file or the data could not be read; `text` says why
  };
  Kind kind = Kind::Unknown;
  std::optional<Generados> row;  // the row matched
  // The sentence shown: "Archivo generado el 03/06/2015 14:02 ...|la
  // declaración cambió después de generarlo", "Este archivo no fue
  // generado con estos datos", ...
  QString text;
};

// Looks the file at `path` up in the register of `ws`'s data set by its
// SHA-256. Among several rows of that digest, the last one of the same file
// name is taken, else the last one. The file the declaration would give now
// is worked out in memory and compared, never written.
GeneratedMatch matchGenerated(Workspace& ws, const QString& path);

// The same sentence for a data set that has no register at all.
GeneratedMatch notGeneratedHere();

}  // namespace vt::exchange
