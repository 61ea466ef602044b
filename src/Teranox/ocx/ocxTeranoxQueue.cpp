// The per-channel request queue: requests that others want sent on a
// device's channel wait there, one queue per channel identifier, until the
// channel's poll tick sends the first of them. And the plain presence test.
#include "ocxTeranox.h"

#include "DeviceCommands.h"
#include "DevicesCommands.h"
#include "clsProtocol.h"

bool ocxTeranox::AsyncCmd(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1)
{
    bool result = false;
    trapped("AsyncCmd", [&] {
        const QString channel = proto().GetChannelForDevice(intIdDevice);
        if (channel.isEmpty())
            return;
        if (!m_objDevicesCommands)
            m_objDevicesCommands = std::make_unique<DevicesCommands>();
        std::shared_ptr<DeviceCommands> queue = m_objDevicesCommands->Item(channel);
        if (!queue) {
            queue = std::make_shared<DeviceCommands>();
            m_objDevicesCommands->Add(channel, queue);
        }
        for (qint16 slot = 1; slot <= DeviceCommands::SlotCount; ++slot) {
            const std::shared_ptr<Command> pending = queue->GetCommandRequest(slot);
            if (pending->ProtCmd() == ProtocolCmd::ProtocolCmd_NoCOMMAND) {
                pending->setIDDevice(intIdDevice);
                pending->setProtCmd(ProtCmd);
                pending->setParam1(vrtParameter1);
                result = true;
                return;
            }
            if (pending->IDDevice() == intIdDevice && pending->ProtCmd() == ProtCmd
                && pending->Param1() == vrtParameter1)
                return; // already pending
        }
    });
    return result;
}

bool ocxTeranox::SearchDevice(qint16 intIdDevice)
{
    bool result = false;
    trapped("SearchDevice", [&] { result = survive([&] { return proto().SearchId(intIdDevice); }) == 1; });
    return result;
}
