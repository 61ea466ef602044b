/*
 * Keeps the request queues in a list, with an index from key to list position beside it. Both must
 * change together: additions go at the end and shift nothing, while a removal rebuilds the index.
 * Public positions start at 1, those in the index at 0.
 */
#include "DevicesCommands.h"
#include "CommonError.h"

qsizetype DevicesCommands::indexOfKey(const QString &key) const
{
    return m_positions.find(key);
}

void DevicesCommands::reindex()
{
    m_positions.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        // Entries without a key are left out, so Item and Remove reach them by position only.
        if (e.hasKey)
            m_positions.emplace(e.key, i);
    }
}

void DevicesCommands::Append(std::shared_ptr<DeviceCommands> objNuovo)
{
    if (!objNuovo)
        return;
    m_entries.append(Entry{false, QString(), std::move(objNuovo)});
}

void DevicesCommands::Add(const QString &strKey, std::shared_ptr<DeviceCommands> objNuovo)
{
    if (!objNuovo || indexOfKey(strKey) >= 0)
        return;
    // The size before the append is the new entry's position: with two entries present it is 2.
    m_positions.emplace(strKey, m_entries.size());
    m_entries.append(Entry{true, strKey, std::move(objNuovo)});
}

void DevicesCommands::Remove(qint32 Index)
{
    if (Index < 1 || Index > m_entries.size())
        throw CommonError(CommonError::Kind::InvalidArgument);
    m_entries.removeAt(Index - 1);
    // Later entries have moved down by one: removing Index 1 of three leaves the old third entry
    // at list position 1.
    reindex();
}

void DevicesCommands::Remove(const QString &Index)
{
    const qsizetype i = indexOfKey(Index);
    if (i < 0)
        throw CommonError(CommonError::Kind::InvalidArgument);
    m_entries.removeAt(i);
    reindex();
}

std::shared_ptr<DeviceCommands> DevicesCommands::Item(qint32 Index) const
{
    if (Index < 1 || Index > m_entries.size())
        return nullptr;
    return m_entries.at(Index - 1).table;
}

std::shared_ptr<DeviceCommands> DevicesCommands::Item(const QString &Index) const
{
    const qsizetype i = indexOfKey(Index);
    return i < 0 ? nullptr : m_entries.at(i).table;
}

QList<std::shared_ptr<DeviceCommands>> DevicesCommands::NewEnum() const
{
    QList<std::shared_ptr<DeviceCommands>> result;
    result.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        result.append(e.table);
    return result;
}
