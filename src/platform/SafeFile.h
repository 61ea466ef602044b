#pragma once
// Every file the program saves is written to a temporary file in the same folder
// and renamed over the old one, so a failed write never loses the old file.
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Replaces the file's contents. Returns false (and the reason in *error) when
// anything failed; the old file is then untouched.
bool saveFileAtomically(const QString &path, const QByteArray &contents, QString *error = nullptr);

// For tests: runs with the path once the new contents are in the temporary
// file and before it replaces the old one, so that a test can end the process
// there as a crash or a kill would. An empty function removes it.
void setSaveInterruptionForTests(std::function<void(const QString &path)> hook);

// Reads a whole file; false when it does not exist or cannot be read.
bool readWholeFile(const QString &path, QByteArray &contents);

} // namespace platform
