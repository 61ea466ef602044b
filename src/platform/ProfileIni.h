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
//
// Each write saves the whole file. What one operator action writes (a
// programme for every listed amplifier, a page of settings) goes through a
// ProfileIni::Batch instead: one save, so that a kill or a full disk leaves
// the old file or the new one, never a mix, and one failure to report.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace platform {

// A file's contents held in memory for many writes: each write gives the same
// bytes as ProfileIni::withValue on the whole text would, but works on its own
// section only, so that writing every key of a large file costs about one
// pass over it rather than one per key.
class ProfileIniDocument
{
public:
    explicit ProfileIniDocument(const QByteArray &contents = QByteArray());

    // As ProfileIni::findValue on contents().
    bool findValue(const QByteArray &section, const QByteArray &key, QByteArray *value) const;
    // contents() := ProfileIni::withValue(contents(), ...); true when that
    // changed anything.
    bool setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    QByteArray contents() const;
    // As ProfileIni::isUtf8Text on contents().
    bool isUtf8Text() const { return m_notUtf8 == 0; }

private:
    // The text cut before every section line: the first piece holds what comes
    // before the first section, each other one a section line and the lines up
    // to the next. Every piece but the last ends in a line break, so a piece
    // reads alone as it reads in the whole text.
    struct Piece
    {
        QByteArray bytes;
        bool utf8 = true;
    };
    void split(const QByteArray &contents);
    // Whether a piece still holds exactly one section line, at its start (none
    // in the first piece).
    bool wellFormed(qsizetype index) const;
    void setPiece(qsizetype index, QByteArray bytes);
    // The first piece of each section name, folded as names compare.
    QList<Piece> m_pieces;
    QHash<QString, qsizetype> m_first;
    qsizetype m_notUtf8 = 0;
};

class ProfileIni
{
public:
    class Batch;
    class Snapshot;

    explicit ProfileIni(const QString &fileName = QString());
    // A copy takes the file name and settings, never an open batch.
    ProfileIni(const ProfileIni &other);
    ProfileIni &operator=(const ProfileIni &other);
    ~ProfileIni();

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
    friend class Batch;
    // The open batch, when it is on the file this ini names now.
    Batch *openBatch() const;

    QString m_fileName;
    QString m_error;
    bool m_readsUtf8Text = false;
    Batch *m_batch = nullptr;
};

// Many writes of one ini, one save. While a batch lives, the ini's writes go
// into the file's contents in memory and its reads see them; commit() saves
// them in one replacement of the file. A batch that is not committed saves
// nothing: an action cut short (an exception, a refused value) leaves the old
// file as it was.
//
// The batch reads the file once, when it begins. A change made meanwhile
// other than through this ini is not seen, and the commit replaces it:
// nothing that waits (and so lets other code write the file) belongs inside
// a batch. Scoped like a guard: begun and committed in one function.
class ProfileIni::Batch
{
public:
    explicit Batch(ProfileIni &ini) : Batch(ini, false) {}
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // Saves the batch's writes in one go and ends the batch (later writes go
    // to the file one by one again). True when they are on the disk, or when
    // there was nothing to save. False when the file could not be read when
    // the batch began, a write in it was refused or the save failed:
    // errorString() (and the ini's) names the file and the reason once, and
    // the old file stays byte for byte.
    //
    // A batch begun while another of the same ini is open is part of that
    // one: its commit saves nothing and tells whether the outer batch can
    // still be saved.
    bool commit();
    QString errorString() const { return m_error; }

protected:
    Batch(ProfileIni &ini, bool snapshot);

private:
    friend class ProfileIni;
    bool spoiled() const { return !m_error.isEmpty(); }
    void spoil(const QString &why);
    void detach();

    ProfileIni *m_ini;
    const bool m_snapshot;
    Batch *m_outer = nullptr;    // the batch this one is part of
    Batch *m_previous = nullptr; // the ini's batch before this one, back when this one ends
    bool m_open = true;
    QString m_fileName;          // the ini's name when the batch began
    QString m_path;              // the file it saves
    ProfileIniDocument m_document;
    bool m_wrote = false;        // a write was asked for
    bool m_changed = false;      // ... and changed the contents
    QString m_readError;         // the file could not be read when the batch began
    QString m_error;
};

// Many reads of one ini, one read of the file: while it lives the ini's reads
// come from the contents read when it began. Its writes still go to the file
// at once, each saved as outside (so a write made by whatever runs while the
// reader waits is never held back), and the snapshot sees them; so does it a
// batch begun inside it, once that is committed. Begun inside a batch, it is
// part of the batch and sees its writes.
class ProfileIni::Snapshot : private ProfileIni::Batch
{
public:
    explicit Snapshot(ProfileIni &ini) : Batch(ini, true) {}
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
