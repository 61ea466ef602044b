#pragma once
// Every file the program saves is written to a temporary file in the same folder
// and renamed over the old one, so a failed write never loses the old file.
//
// Only regular files are read or written: a device, a fifo, a socket or a
// folder in a file's place (or at the end of a symbolic link) is refused at
// once, before anything opens it, and a read never takes more than
// MaxReadSize bytes into memory.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// The largest file readWholeFile takes. The largest files the program writes
// are system files (about 1 KB per amplifier and its presets, 71 KB for 99
// amplifiers); settings, users and schedule files stay far smaller. A file
// beyond this is not one of ours, and reading it would only fill memory.
inline constexpr qint64 MaxReadSize = 32 * 1024 * 1024;

// Why a file was not read or written.
enum class FileFailure {
    None,
    Missing,        // no file of that name (reads only)
    NotRegularFile, // a folder, device, fifo or socket, directly or through a link
    TooLarge,       // larger than the read allows
    SystemError,    // the system refused (reason from the system: "No space left on device")
};

struct FileOutcome
{
    FileFailure failure = FileFailure::None;
    QString reason; // the system's or our reason, without the file's name; empty when it worked

    explicit operator bool() const { return failure == FileFailure::None; }
};

// Replaces the file's contents. Returns false (and the reason in *error) when
// anything failed; the old file is then untouched. A symbolic link is followed:
// the regular file it leads to is replaced and the link stays.
bool saveFileAtomically(const QString &path, const QByteArray &contents, QString *error = nullptr);
FileOutcome saveFile(const QString &path, const QByteArray &contents);

// For tests: runs with the path once the new contents are in the temporary
// file and before it replaces the old one, so that a test can end the process
// there as a crash or a kill would. An empty function removes it.
void setSaveInterruptionForTests(std::function<void(const QString &path)> hook);

// Reads a whole file; false when it does not exist, is no regular file, is
// larger than maxSize or cannot be read (the reason in *error).
bool readWholeFile(const QString &path, QByteArray &contents, QString *error = nullptr);
FileOutcome readFile(const QString &path, QByteArray &contents, qint64 maxSize = MaxReadSize);

// Why the path cannot be one of the program's files: empty when it is a
// regular file (through any links) or does not exist, else the reason
// ("Not a regular file: it is a character device").
QString notRegularFileReason(const QString &path);

// Removes what interrupted saves left in a folder: the temporary files that
// saveFileAtomically makes beside a file ("settings.ini.saving-Ab3dE9"), and
// those that earlier versions left beside the files named in savedNames
// (matched without regard to case, "settings.ini.QpONKT"). Only regular files
// of exactly these forms are removed. Returns the names removed.
QStringList removeInterruptedSaves(const QString &folder, const QStringList &savedNames = {});

// The name of the temporary file a save of `fileName` uses, for the given
// six-character tag; what removeInterruptedSaves recognises.
QString temporarySaveName(const QString &fileName, const QString &tag);

} // namespace platform
