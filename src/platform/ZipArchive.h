#pragma once
// Zip archiving in place of the original's zip DLL: one file into a standard zip
// archive, deflated at level 9, no password, no comment, stored under its own
// name without any folder.
#include <QString>

namespace platform {

// Returns 0 when the archive was written, a non-zero error code otherwise
// (the archive is then not left half-written). An existing archive at the path
// is replaced.
int zipArchiveFile(const QString &archivePath, const QString &filePath, int level = 9,
                   QString *error = nullptr);

} // namespace platform
