/*
 * Reads and writes single ini values through m_ini; a read succeeds only when its value is
 * non-empty.
 */
#include "clsIni.h"

bool clsIni::GetKey(const QString &section, const QString &key, QString &value) const
{
    value = m_ini.readString(section, key, QString(), ValueBufferSize);
    return !value.isEmpty();
}

bool clsIni::SetKey(const QString &section, const QString &key, const QString &value)
{
    return m_ini.writeString(section, key, value);
}
