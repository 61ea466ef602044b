/*
 * Keeps an ordered list of channels, an index from identifier to list position, and a table from
 * amplifier id to channel identifier. The table holds names, not pointers, so a binding is
 * resolved by a key lookup at each use and may name a channel that is not in the list. Changes to
 * the list or the table advance a counter, by which NewEnum and SharedClone judge their cached
 * results. Channels also change on their own, so SharedClone compares snapshots of them as well.
 */
#include "CommChannels.h"
#include "CommonError.h"

qsizetype CommChannels::indexOfKey(const QString &key) const
{
    return m_positions.find(key);
}

void CommChannels::reindex()
{
    // A removal shifts the later entries down, so the positions are rebuilt: after removing index
    // 1 of four entries, the one at index 3 is at 2.
    m_positions.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_positions.emplace(m_entries.at(i).key, i);
}

void CommChannels::Append(std::shared_ptr<CommChannel> objNuovo)
{
    if (!objNuovo)
        return;
    const QString key = objNuovo->Identifier();
    if (indexOfKey(key) >= 0)
        return;
    // The size before the append is the index the new entry is about to get, so this must come
    // first.
    m_positions.emplace(key, m_entries.size());
    m_entries.append(Entry{key, std::move(objNuovo)});
    changed();
}

void CommChannels::RemoveByIdentifier(const QString &strIdentifier)
{
    const qsizetype i = indexOfKey(strIdentifier);
    if (i < 0)
        throw CommonError(CommonError::Kind::InvalidArgument);
    m_entries.removeAt(i);
    reindex();
    changed();
}

void CommChannels::RemoveByConnectedDevice(const QString &strId)
{
    const qsizetype i = indexOfKey(strId);
    if (i < 0)
        return;
    const std::shared_ptr<CommChannel> channel = m_entries.at(i).channel;
    // The list can include id 100, which has a flag in the channel but no entry in the table.
    for (qint16 id : channel->ConnectedDevice()) {
        if (inTable(id))
            m_deviceTable[static_cast<size_t>(id)].clear();
    }
    m_entries.removeAt(i);
    reindex();
    changed();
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
        // This comparison is case-sensitive while key lookup is not. Rebinding from "com:" to
        // "COM:" therefore goes on, and both names lead to the same channel.
        if (entry == strCommChannelId)
            return;
        changed();
        // The old flag must be cleared before the new one is set: when both names lead to one
        // channel, the reverse order would leave its flag off.
        if (auto old = entry.isEmpty() ? nullptr : Item(entry))
            old->RemoveConnectedDevice(intIdDevice);
    }
    // An id beyond the table may still be one the channel keeps a flag for (100).
    if (!inTable(intIdDevice))
        changed();
    if (auto channel = Item(strCommChannelId)) {
        // AddConnectedDevice throws outside this range, so the test is what keeps this method from
        // throwing.
        if (intIdDevice >= 0 && intIdDevice <= CommChannel::MaxDeviceId)
            channel->AddConnectedDevice(intIdDevice);
    }
    // The name is stored even when no channel is under it; lookups give nullptr until one is
    // appended.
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
    changed();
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
    changed();
}

const QList<std::shared_ptr<CommChannel>> CommChannels::NewEnum() const
{
    // Both counters start at 0, so the valid flag is needed to force the first build.
    if (m_enumeratedAt != m_changes || !m_enumeratedValid) {
        QList<std::shared_ptr<CommChannel>> list;
        list.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            list.append(e.channel);
        m_enumerated = std::move(list);
        m_enumeratedAt = m_changes;
        m_enumeratedValid = true;
    }
    return m_enumerated;
}

std::shared_ptr<CommChannels> CommChannels::Clone() const
{
    auto copy = std::make_shared<CommChannels>();
    for (const Entry &e : m_entries)
        copy->Append(e.channel->Clone());
    // Runs after the appends so that the names can find the copied channels, whose flags the call
    // sets along with the table entries.
    for (qint16 id = 1; id < DeviceTableSize; ++id) {
        const QString &entry = m_deviceTable[static_cast<size_t>(id)];
        if (!entry.isEmpty())
            copy->AssociateDeviceToCommChannel(entry, id);
    }
    return copy;
}

std::shared_ptr<CommChannels> CommChannels::SharedClone() const
{
    if (m_shared.copy && sharedStillHolds())
        return m_shared.copy;
    Shared made;
    made.copy = Clone();
    made.changes = m_changes;
    // Read after Clone has finished, because its appends and bindings have already advanced the
    // copy's own counter.
    made.copyChanges = made.copy->m_changes;
    made.from.reserve(static_cast<size_t>(m_entries.size()));
    made.fromAsWas.reserve(static_cast<size_t>(m_entries.size()));
    for (const Entry &e : m_entries) {
        // Holding the source channels keeps their addresses from being reused, so the pointer
        // comparison in sharedStillHolds cannot take a new channel for an old one.
        made.from.push_back(e.channel);
        made.fromAsWas.push_back(e.channel->snapshot());
    }
    made.copyAsWas.reserve(static_cast<size_t>(made.copy->m_entries.size()));
    for (const Entry &e : made.copy->m_entries)
        made.copyAsWas.push_back(e.channel->snapshot());
    m_shared = std::move(made);
    return m_shared.copy;
}

bool CommChannels::sharedStillHolds() const
{
    // The channels change without the collection hearing of it (flags,
    // buffers): each is compared with what it was, on both sides.
    const Shared &s = m_shared;
    // Needs a copy to be present, which SharedClone tests before calling. The counts go first
    // because they settle most changes without walking the channels.
    if (s.changes != m_changes || s.copyChanges != s.copy->m_changes)
        return false;
    if (s.from.size() != static_cast<size_t>(m_entries.size())
        || s.copyAsWas.size() != static_cast<size_t>(s.copy->m_entries.size()))
        return false;
    for (size_t i = 0; i < s.from.size(); ++i) {
        const CommChannel &live = *m_entries.at(static_cast<qsizetype>(i)).channel;
        if (&live != s.from[i].get() || !live.unchangedSince(s.fromAsWas[i]))
            return false;
    }
    for (size_t i = 0; i < s.copyAsWas.size(); ++i) {
        if (!s.copy->m_entries.at(static_cast<qsizetype>(i)).channel->unchangedSince(s.copyAsWas[i]))
            return false;
    }
    return true;
}

QString CommChannels::deviceTableEntry(qint16 intIdDevice) const
{
    return inTable(intIdDevice) ? m_deviceTable[static_cast<size_t>(intIdDevice)] : QString();
}
