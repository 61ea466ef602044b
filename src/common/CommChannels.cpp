#include "CommChannels.h"
#include "CommonError.h"

qsizetype CommChannels::indexOfKey(const QString &key) const
{
    return m_positions.value(key.toCaseFolded(), -1);
}

void CommChannels::reindex()
{
    m_positions.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_positions.insert(m_entries.at(i).key.toCaseFolded(), i);
}

void CommChannels::Append(std::shared_ptr<CommChannel> objNuovo)
{
    if (!objNuovo)
        return;
    const QString key = objNuovo->Identifier();
    if (indexOfKey(key) >= 0)
        return;
    m_positions.insert(key.toCaseFolded(), m_entries.size());
    m_entries.append(Entry{key, std::move(objNuovo)});
}

void CommChannels::RemoveByIdentifier(const QString &strIdentifier)
{
    const qsizetype i = indexOfKey(strIdentifier);
    if (i < 0)
        throw CommonError(CommonError::Kind::InvalidArgument);
    m_entries.removeAt(i);
    reindex();
}

void CommChannels::RemoveByConnectedDevice(const QString &strId)
{
    const qsizetype i = indexOfKey(strId);
    if (i < 0)
        return;
    const std::shared_ptr<CommChannel> channel = m_entries.at(i).channel;
    for (qint16 id : channel->ConnectedDevice()) {
        if (inTable(id))
            m_deviceTable[static_cast<size_t>(id)].clear();
    }
    m_entries.removeAt(i);
    reindex();
}

std::shared_ptr<CommChannel> CommChannels::Item(qint32 Index) const
{
    if (Index < 1 || Index > m_entries.size())
        return nullptr;
    return m_entries.at(Index - 1).channel;
}

std::shared_ptr<CommChannel> CommChannels::Item(const QString &Index) const
{
    const qsizetype i = indexOfKey(Index);
    return i < 0 ? nullptr : m_entries.at(i).channel;
}

void CommChannels::AssociateDeviceToCommChannel(const QString &strCommChannelId, qint16 intIdDevice)
{
    if (inTable(intIdDevice)) {
        QString &entry = m_deviceTable[static_cast<size_t>(intIdDevice)];
        if (entry == strCommChannelId)
            return;
        if (auto old = entry.isEmpty() ? nullptr : Item(entry))
            old->RemoveConnectedDevice(intIdDevice);
    }
    // An id beyond the table may still be one the channel keeps a flag for (100).
    if (auto channel = Item(strCommChannelId)) {
        if (intIdDevice >= 0 && intIdDevice <= CommChannel::MaxDeviceId)
            channel->AddConnectedDevice(intIdDevice);
    }
    if (inTable(intIdDevice))
        m_deviceTable[static_cast<size_t>(intIdDevice)] = strCommChannelId;
}

void CommChannels::RemoveDeviceFromCommChannel(const QString &strCommChannelId, qint16 intIdDevice)
{
    Q_UNUSED(strCommChannelId);
    if (!inTable(intIdDevice))
        return;
    QString &entry = m_deviceTable[static_cast<size_t>(intIdDevice)];
    if (auto channel = entry.isEmpty() ? nullptr : Item(entry))
        channel->RemoveConnectedDevice(intIdDevice);
    entry.clear();
}

std::shared_ptr<CommChannel> CommChannels::FindCommChannelByConnectedDevice(qint16 intIdDevice) const
{
    if (!inTable(intIdDevice))
        return nullptr;
    const QString &entry = m_deviceTable[static_cast<size_t>(intIdDevice)];
    if (entry.isEmpty())
        return nullptr;
    return Item(entry);
}

void CommChannels::Clear()
{
    m_entries.clear();
    m_positions.clear();
    for (QString &entry : m_deviceTable)
        entry.clear();
}

QList<std::shared_ptr<CommChannel>> CommChannels::NewEnum() const
{
    QList<std::shared_ptr<CommChannel>> result;
    result.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        result.append(e.channel);
    return result;
}

std::shared_ptr<CommChannels> CommChannels::Clone() const
{
    auto copy = std::make_shared<CommChannels>();
    for (const Entry &e : m_entries)
        copy->Append(e.channel->Clone());
    for (qint16 id = 1; id < DeviceTableSize; ++id) {
        const QString &entry = m_deviceTable[static_cast<size_t>(id)];
        if (!entry.isEmpty())
            copy->AssociateDeviceToCommChannel(entry, id);
    }
    return copy;
}

QString CommChannels::deviceTableEntry(qint16 intIdDevice) const
{
    return inTable(intIdDevice) ? m_deviceTable[static_cast<size_t>(intIdDevice)] : QString();
}
