#pragma once
// Ini files read and written the way the original platform's profile functions
// (GetPrivateProfileString / WritePrivateProfileString) did, because several of
// our files are shared with that format and with code that relies on its quirks:
//
// - a section starts at a line "[name]"; a key line is "name=value" (a line
//   without "=" is no key);
// - section and key names are matched without regard to case; blanks around the
//   names (in the file and asked for) are ignored; the first matching section
//   and, in it, the first matching key win;
// - a value is read with the blanks around it removed and one pair of matching
//   surrounding quotes (" or ') stripped, cut to the caller's buffer size minus
//   one; a missing file, section or key gives the caller's default, while a key
//   with an empty value gives the empty text;
// - a write replaces the value of an existing key in place, adds a missing key
//   after the last non-blank line of its section and a missing section at the end
//   of the file, and creates a missing file; every other byte of the file
//   (comments, blank lines, line ends, text after the last section) stays as it
//   was; new lines end in CR LF;
// - the file is single-byte text: bytes 0-255 pass through untouched; the QString
//   calls convert with Windows-1252 (AnsiText.h). A file may also be read as
//   UTF-8 where another tool wrote it so (setReadsUtf8Text); what the calls
//   write stays Windows-1252;
// - a UTF-8 byte order mark at the start of the file is no part of its first
//   line (text editors put one before "[section]").
//
// Unlike the original, a write never loses the old file (temporary file renamed
// over it) and a failed write is reported. The file name may use '\' as the
// folder separator, and its last part is matched without regard to case against
// the files that exist ("Settings.ini" finds "settings.ini").
#include <QByteArray>
#include <QHash>
#include <QString>

namespace platform {

class ProfileIni
{
public:
    explicit ProfileIni(const QString &fileName = QString());

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // The path the calls use right now (see the note on file names above).
    QString resolvedPath() const;

    // GetPrivateProfileString: the value of the key, or defaultValue when the file,
    // the section or the key is missing; at most bufferSize - 1 bytes come back
    // (nothing for a buffer size below 1).
    QByteArray readBytes(const QByteArray &section, const QByteArray &key,
                         const QByteArray &defaultValue, int bufferSize) const;
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue, int bufferSize) const;

    // WritePrivateProfileString. Returns false when the file could not be read or
    // written; errorString() then tells why and the old file is untouched. The
    // value is written as it is (leading blanks dropped, as the original did); it
    // must not hold line breaks, which would split the line.
    bool writeBytes(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    // Also false, with nothing written, for a text holding a character the
    // code page cannot (it is never written as '?').
    bool writeString(const QString &section, const QString &key, const QString &value);
    // Why writeString refuses an entry, naming it and its first such
    // character; empty when the code page holds all of it.
    static QString unwritableEntry(const QString &section, const QString &key, const QString &value);

    QString errorString() const { return m_error; }

    // Whether readString takes a file that is valid UTF-8 as a whole as UTF-8
    // text (a file another tool wrote, with names outside the code page);
    // other files are read as Windows-1252 all the same. Off unless set: a
    // file of this program's own, in Windows-1252, might by chance be valid
    // UTF-8.
    void setReadsUtf8Text(bool on) { m_readsUtf8Text = on; }
    // True when the bytes are valid UTF-8 text (pure ASCII reads alike either way).
    static bool isUtf8Text(const QByteArray &contents);

    // The same rules on a file's contents in memory.
    // True and the value (trimmed, quotes stripped, not cut) when the key exists.
    static bool findValue(const QByteArray &contents, const QByteArray &section,
                          const QByteArray &key, QByteArray *value);
    // The contents with the key written.
    static QByteArray withValue(const QByteArray &contents, const QByteArray &section,
                                const QByteArray &key, const QByteArray &value);

private:
    QString m_fileName;
    QString m_error;
    bool m_readsUtf8Text = false;
};

// A file's contents parsed once, answering lookups by the same rules as
// ProfileIni::findValue: for readers of many keys of one file, where a scan of
// the whole text per key would grow with the square of the file.
class ProfileIniContents
{
public:
    explicit ProfileIniContents(const QByteArray &contents);

    // True and the value (trimmed, quotes stripped, not cut) when the key exists.
    bool findValue(const QByteArray &section, const QByteArray &key, QByteArray *value) const;
    bool hasSection(const QByteArray &section) const;

private:
    // Section and key names folded as the lookups compare them; the first
    // section of a name and, in it, the first key of a name win.
    QHash<QString, QHash<QString, QByteArray>> m_sections;
};

} // namespace platform
