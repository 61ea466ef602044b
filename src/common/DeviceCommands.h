#pragma once
// The request queue of one communication channel: 100 slots numbered 1 to 100,
// each holding its own Command for the table's whole life. The network control
// runs it first in, first out: a slot whose ProtCmd is ProtocolCmd_NoCOMMAND is
// free, slot 1 is the head.
#include "Command.h"

#include <QList>
#include <array>
#include <memory>

class DeviceCommands
{
public:
    static constexpr qint16 SlotCount = 100;

    DeviceCommands();

    // The slots' own objects (not copies): element i is slot i, 1 to 100;
    // element 0 is empty (nullptr) so that slot numbers index it directly.
    QList<std::shared_ptr<Command>> GetCommandRequests() const;

    // The slot's own object; changes made through it change the slot.
    // Throws CommonError (SubscriptOutOfRange) for an index outside 1 to 100.
    std::shared_ptr<Command> GetCommandRequest(qint16 intIndex) const;

    // Copies IDDevice, Param1 and ProtCmd of obj into the slot's own object;
    // the slot does not keep obj. Throws CommonError (SubscriptOutOfRange) for
    // an index outside 1 to 100, changing nothing.
    void SetCommandRequest(qint16 intIndex, const Command &obj);

    qint16 GetTotalCommands() const { return SlotCount; }

private:
    std::array<std::shared_ptr<Command>, SlotCount> m_slots;
};
