#pragma once
// Access to one ini file of the program (settings.ini, Users.pwd, the schedule
// and layout stores, the system file and its companions). The object holds only
// the file's name; every call reads or writes the file itself.
#include "ProfileIni.h"

#include <QString>

class clsIni
{
public:
    // The writes made while it lives are saved in one go by commit(); see
    // platform::ProfileIni::Batch.
    class Batch : public platform::ProfileIni::Batch
    {
    public:
        explicit Batch(clsIni &ini) : platform::ProfileIni::Batch(ini.m_ini) {}
    };
    // Many reads, one read of the file; see platform::ProfileIni::Snapshot.
    class Snapshot : public platform::ProfileIni::Snapshot
    {
    public:
        explicit Snapshot(clsIni &ini) : platform::ProfileIni::Snapshot(ini.m_ini) {}
    };

    // Values are read into a buffer of this many characters, so at most one less
    // comes back.
    static constexpr int ValueBufferSize = 100;

    clsIni() = default;
    explicit clsIni(const QString &fileName) : m_ini(fileName) {}

    QString FileName() const { return m_ini.fileName(); }
    void setFileName(const QString &fileName) { m_ini.setFileName(fileName); }

    // The key's value (at most 99 characters). True only when a non-empty value
    // was read; a missing file, section or key and an empty value all give false
    // and an empty value, and the caller applies its default.
    bool GetKey(const QString &section, const QString &key, QString &value) const;

    // Writes the key, creating the file, the section or the key as needed. True
    // when it was written; false when the file could not be written, and then the
    // old file stays as it was (errorString() tells why). Callers that ignore the
    // result lose nothing they did not lose before.
    bool SetKey(const QString &section, const QString &key, const QString &value);

    QString errorString() const { return m_ini.errorString(); }

    // See ProfileIni::setReadsUtf8Text.
    void setReadsUtf8Text(bool on) { m_ini.setReadsUtf8Text(on); }

private:
    platform::ProfileIni m_ini;
};
