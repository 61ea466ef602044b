#pragma once
// Every file the program saves is written to a temporary file in the same folder
// and renamed over the old one, so a failed write never loses the old file.
//
// Only regular files are read or written: a device, a fifo, a socket or a
// folder in a file's place (or at the end of a symbolic link) is refused at
// once, before anything opens it, and a read never takes more than
// MaxReadSize bytes into memory.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <sys/types.h>

namespace platform {

class ProgramLock;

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

// For tests: what a save calls to sync a file, 0 or the system's error (as a
// file system would answer fsync). An empty function puts fsync back.
void setFileSyncForTests(std::function<int(int fd)> sync);

// Reads a whole file; false when it does not exist, is no regular file, is
// larger than maxSize or cannot be read (the reason in *error).
bool readWholeFile(const QString &path, QByteArray &contents, QString *error = nullptr);
FileOutcome readFile(const QString &path, QByteArray &contents, qint64 maxSize = MaxReadSize);

// Why the path cannot be one of the program's files: empty when it is a
// regular file (through any links) or does not exist, else the reason
// ("Not a regular file: it is a character device").
QString notRegularFileReason(const QString &path);
// The same reason for a file of that type (st_mode), not followed through
// links ("Not a regular file: it is a symbolic link").
QString notRegularFileReason(mode_t mode);

// The files the program saves in one folder, for the clean-up of what its
// interrupted saves left there: names given whole ("settings.ini"), and
// families of names (a system of any name, a report per amplifier), each a
// pattern of the whole name ("^Amp[1-9][0-9]?TechReport\.txt\z").
struct SavedNames
{
    QStringList names;
    QList<QRegularExpression> families;

    SavedNames() = default;
    SavedNames(QStringList whole, QList<QRegularExpression> patterns = {})
        : names(std::move(whole)), families(std::move(patterns))
    {
    }
    SavedNames(std::initializer_list<QString> whole) : names(whole) {}
};

// Removes what interrupted saves left in a folder: the temporary files that
// saveFileAtomically makes beside the files of `saved`, of exactly the names
// it gives them ("settings.ini.saving-Ab3dE9", in the same case), also where
// the file itself was never saved whole ("New.grp.saving-Qw3rTy" with no
// "New.grp", as a family's name). Only in a folder whose lock `lock` holds:
// another copy's save may be under way anywhere else. Anything else stays,
// whatever its name: an operator's "settings.ini.backup", another program's
// "notes.txt.saving-a1B2c3", and the "settings.ini.QpONKT" of earlier
// versions, which no name tells apart from an operator's "Show.grp.copy01".
// Only regular files are removed. Returns the names removed.
QStringList removeInterruptedSaves(const ProgramLock &lock, const QString &folder, const SavedNames &saved);

// The name of the temporary file a save of `fileName` uses, for the given
// six-character tag, in a folder whose names hold at most nameMax bytes: the
// name, ".saving-" and the tag; the name's end is left off, in whole
// characters, as far as needed for the whole to fit in nameMax bytes and
// never more than 255 (a name the folder takes can always be saved).
QString temporarySaveName(const QString &fileName, const QString &tag, long nameMax = 255);

} // namespace platform
