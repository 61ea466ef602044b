#pragma once
// The protocol object's channels, in the order they were appended, each under
// the identifier it had when appended (keys compare without regard to letter
// case), together with the table that binds each amplifier id 0 to 99 to the
// identifier of the one channel over which it is reached.
#include "CommChannel.h"
#include "FoldedKey.h"

#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class CommChannels
{
public:
    // Ids 0 to 99 have an entry in the device table.
    static constexpr qint16 DeviceTableSize = 100;

    // Adds the channel under its identifier. A channel whose identifier is
    // already a key (or a null channel) is not added; the one there stays.
    void Append(std::shared_ptr<CommChannel> objNuovo);

    // Removes the channel under strIdentifier; the device table stays as it is.
    // Throws CommonError (InvalidArgument) for an unknown identifier.
    void RemoveByIdentifier(const QString &strIdentifier);

    // Unbinds every amplifier that the channel lists and removes the channel;
    // does nothing when no channel is under strId.
    void RemoveByConnectedDevice(const QString &strId);

    // The channel at a position from 1 or under an identifier; nullptr when none.
    std::shared_ptr<CommChannel> Item(qint32 Index) const;
    std::shared_ptr<CommChannel> Item(const QString &Index) const;

    // Binds the amplifier to the channel named strCommChannelId, moving its flag
    // from the channel it was bound to. Never throws.
    void AssociateDeviceToCommChannel(const QString &strCommChannelId, qint16 intIdDevice);
    // Unbinds the amplifier from whatever channel its table entry names; the
    // first argument is not consulted. Never throws.
    void RemoveDeviceFromCommChannel(const QString &strCommChannelId, qint16 intIdDevice);
    // The channel the amplifier is bound to, or nullptr. Never throws.
    std::shared_ptr<CommChannel> FindCommChannelByConnectedDevice(qint16 intIdDevice) const;

    qint32 Count() const { return static_cast<qint32>(m_entries.size()); }

    // Empties the collection and the device table.
    void Clear();

    // The channels in collection order. A copy of the list, so walking it stays
    // safe when a handler run inside a wait changes the collection. Const, so
    // that a loop over it reads the list shared with this collection rather
    // than copying it.
    const QList<std::shared_ptr<CommChannel>> NewEnum() const;

    // A new collection of copies of the channels (sharing their request records)
    // with the bindings of ids 1 to 99.
    std::shared_ptr<CommChannels> Clone() const;

    // What Clone would make now, made once and shared by every caller while
    // neither this collection nor the copy changed since: the poll walks
    // the channels on every tick, and they rarely change. A caller that
    // changes the copy it was given gets a fresh one next time.
    std::shared_ptr<CommChannels> SharedClone() const;

    // The device table entry of an id 0 to 99; empty outside that range.
    QString deviceTableEntry(qint16 intIdDevice) const;

private:
    struct Entry
    {
        QString key;
        std::shared_ptr<CommChannel> channel;
    };
    qsizetype indexOfKey(const QString &key) const;
    static bool inTable(qint16 id) { return id >= 0 && id < DeviceTableSize; }

    void reindex();
    void changed() { ++m_changes; }

    QList<Entry> m_entries;
    // Position of each key: the poll looks channels up by identifier several
    // times per tick of each of up to 99 channels.
    folded_key::Positions m_positions;
    std::array<QString, DeviceTableSize> m_deviceTable;
    // Counts the changes of the entries and the device table.
    quint64 m_changes = 0;

    // The copy SharedClone hands out, with what it was made from: the
    // channels of both sides as they were then, and the change counts.
    struct Shared
    {
        std::shared_ptr<CommChannels> copy;
        quint64 changes = 0;
        quint64 copyChanges = 0;
        std::vector<std::shared_ptr<CommChannel>> from;
        std::vector<CommChannel::Snapshot> fromAsWas;
        std::vector<CommChannel::Snapshot> copyAsWas;
    };
    bool sharedStillHolds() const;
    mutable Shared m_shared;

    // What NewEnum last handed out, shared with its callers (the poll asks on
    // every tick) until the entries change.
    mutable QList<std::shared_ptr<CommChannel>> m_enumerated;
    mutable quint64 m_enumeratedAt = 0;
    mutable bool m_enumeratedValid = false;
};
