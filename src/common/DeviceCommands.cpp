/*
 * Gives every slot a Command at construction, then hands out or overwrites those same objects by
 * slot number. No slot pointer is replaced later, so SetCommandRequest writes through it without a
 * null check, and earlier holders see the new values.
 */
#include "DeviceCommands.h"
#include "CommonError.h"

DeviceCommands::DeviceCommands()
{
    for (auto &slot : m_slots)
        slot = std::make_shared<Command>();
}

QList<std::shared_ptr<Command>> DeviceCommands::GetCommandRequests() const
{
    QList<std::shared_ptr<Command>> result;
    result.reserve(SlotCount + 1);
    result.append(nullptr);
    for (const auto &slot : m_slots)
        result.append(slot);
    return result;
}

std::shared_ptr<Command> DeviceCommands::GetCommandRequest(qint16 intIndex) const
{
    if (intIndex < 1 || intIndex > SlotCount)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    // Slot 1 is array element 0 and slot 100 is element 99.
    return m_slots[static_cast<size_t>(intIndex - 1)];
}

void DeviceCommands::SetCommandRequest(qint16 intIndex, const Command &obj)
{
    if (intIndex < 1 || intIndex > SlotCount)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    Command &slot = *m_slots[static_cast<size_t>(intIndex - 1)];
    slot.setIDDevice(obj.IDDevice());
    slot.setParam1(obj.Param1());
    slot.setProtCmd(obj.ProtCmd());
}
