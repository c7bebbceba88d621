#pragma once

#include <QString>
#include <sys/types.h>

namespace vt {

// What the program makes: a file or a folder.
enum class Made { File, Folder };

// The mode of everything the program creates for a data folder: its data
// files (whose journals take their file's mode), the catalog, generated
// declaration files, PDFs, exports, backups and the folders it makes. They
// are their owner's alone, 0600 for a file and 0700 for a folder, unless
// the folder's VT.INI asks for the group too with [Datos] Permisos=grupo:
// then 0660, and 2770 for a folder, so that what is made in it takes the
// folder's group. Any other value, or none, is the owner's mode. This is
// the one place that decides it.
mode_t createdMode(const QString& dataFolder, Made what = Made::File);

// Gives `path`, which the program has just made, the mode createdMode()
// says for it (a folder's mode when it is a folder). False when the mode
// could not be set.
bool giveCreatedMode(const QString& path, const QString& dataFolder);

// Creates `path` as a new empty file with createdMode(), for a writer that
// opens it by name afterwards and keeps the mode of what it finds. False
// when something already stands under the name or it cannot be made.
bool createEmptyFile(const QString& path, const QString& dataFolder);

// The data folder of writers that have no workspace at hand (the export,
// the PDF of a print): the program works in its data folder, its current
// folder.
QString currentDataFolder();

}  // namespace vt
