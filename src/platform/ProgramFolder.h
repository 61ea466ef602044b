#pragma once
// The folder "next to the program" where settings, logs and working files live:
// the executable's folder when it is writable, otherwise a per-user data folder.
// The environment variable CORVANTA_PROGRAM_DIR overrides both (tests use it).
#include <QString>

namespace platform {

QString programFolder();                       // without a trailing slash
QString programFilePath(const QString &name);  // programFolder() + "/" + name

// Finds a file in a folder whatever the case of its name ("Settings.ini" for
// "settings.ini"); returns the path of the one that exists, or folder/name.
QString resolveCaseInsensitive(const QString &folder, const QString &name);

} // namespace platform
