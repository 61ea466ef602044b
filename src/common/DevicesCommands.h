#pragma once
// The network control's request queues, one DeviceCommands per communication
// channel, kept in insertion order at positions from 1, each with or without
// a key; keys compare without regard to letter case.
#include "DeviceCommands.h"
#include "FoldedKey.h"

#include <QList>
#include <QString>
#include <memory>

class DevicesCommands
{
public:
    // Adds the table without a key. A null table is ignored.
    void Append(std::shared_ptr<DeviceCommands> objNuovo);
    // Adds the table under strKey; a key already present (or a null table)
    // adds nothing and reports nothing.
    void Add(const QString &strKey, std::shared_ptr<DeviceCommands> objNuovo);

    // Remove the entry at a position from 1 or under a key. Throws CommonError
    // (InvalidArgument) when there is no such entry, changing nothing.
    void Remove(qint32 Index);
    void Remove(const QString &Index);

    // The entry at a position from 1 or under a key, or nullptr when there is none.
    std::shared_ptr<DeviceCommands> Item(qint32 Index) const;
    std::shared_ptr<DeviceCommands> Item(const QString &Index) const;

    qint32 Count() const { return static_cast<qint32>(m_entries.size()); }
    void Clear()
    {
        m_entries.clear();
        m_positions.clear();
    }

    // The entries in collection order. A copy of the list, so walking it stays
    // safe when a handler run inside a wait changes the collection.
    QList<std::shared_ptr<DeviceCommands>> NewEnum() const;

private:
    struct Entry
    {
        bool hasKey = false;
        QString key;
        std::shared_ptr<DeviceCommands> table;
    };
    qsizetype indexOfKey(const QString &key) const;
    void reindex();

    QList<Entry> m_entries;
    // Position of each keyed entry: the poll looks its channel's queue up on
    // every tick of each of up to 99 channels.
    folded_key::Positions m_positions;
};
