#pragma once

#include <QString>

namespace vt {

// The data folder the desktop program works in, and what finding it did.
struct DataFolder {
  QString path;       // absolute; empty when none could be used
  bool made = false;  // the folder did not exist and was made now
  QString error;      // why no folder could be used (Spanish), else empty
};

// The data folder for a start of the desktop program:
//  - `given` (a folder named on the command line, relative to `current`),
//    made when it does not exist;
//  - else `current` when it holds a data set (its catalog "VT.db");
//  - else the folder used last (rememberDataFolder), while it exists;
//  - else "VANTU" in the user's documents folder, made on first use.
DataFolder chooseDataFolder(const QString& given, const QString& current);

// The folder used last, kept in the user's own settings (not in a data
// folder), or empty.
QString rememberedDataFolder();
void rememberDataFolder(const QString& path);

// The user's documents folder, as the desktop names it.
QString documentsFolder();

}  // namespace vt
