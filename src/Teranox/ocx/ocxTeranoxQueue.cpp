// The per-channel request queue: requests that others want sent on a
// device's channel wait there, one queue per channel identifier, until the
// channel's poll tick sends the first of them. And the plain presence test.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "DeviceCommands.h"
#include "DevicesCommands.h"
#include "clsProtocol.h"

namespace {

// Takes a request off a queue: the pending requests behind it move up by
// one, in order.
void removeAt(DeviceCommands &queue, qint16 from)
{
    qint16 slot = from;
    for (; slot < DeviceCommands::SlotCount; ++slot) {
        const std::shared_ptr<Command> next = queue.GetCommandRequest(static_cast<qint16>(slot + 1));
        if (next->ProtCmd() == ProtocolCmd::ProtocolCmd_NoCOMMAND)
            break;
        queue.SetCommandRequest(slot, *next);
    }
    queue.GetCommandRequest(slot)->setProtCmd(ProtocolCmd::ProtocolCmd_NoCOMMAND);
}

void removeHead(DeviceCommands &queue)
{
    removeAt(queue, 1);
}

// Puts a request back in front of the others, unless it is pending again
// already or the queue is full.
void putBackAtHead(DeviceCommands &queue, const Command &request)
{
    qint16 used = 0;
    for (qint16 slot = 1; slot <= DeviceCommands::SlotCount; ++slot) {
        const std::shared_ptr<Command> c = queue.GetCommandRequest(slot);
        if (c->ProtCmd() == ProtocolCmd::ProtocolCmd_NoCOMMAND)
            break;
        if (c->IDDevice() == request.IDDevice() && c->ProtCmd() == request.ProtCmd()
            && c->Param1() == request.Param1())
            return;
        used = slot;
    }
    if (used == DeviceCommands::SlotCount)
        return;
    for (qint16 slot = static_cast<qint16>(used + 1); slot > 1; --slot)
        queue.SetCommandRequest(slot, *queue.GetCommandRequest(static_cast<qint16>(slot - 1)));
    queue.SetCommandRequest(1, request);
}

// The queue of a channel, made on first use.
std::shared_ptr<DeviceCommands> queueOf(std::unique_ptr<DevicesCommands> &queues, const QString &channel)
{
    if (!queues)
        queues = std::make_unique<DevicesCommands>();
    std::shared_ptr<DeviceCommands> queue = queues->Item(channel);
    if (!queue) {
        queue = std::make_shared<DeviceCommands>();
        queues->Add(channel, queue);
    }
    return queue;
}

} // namespace

std::shared_ptr<DeviceCommands> ocxTeranox::deviceQueue(qint16 intIdDevice)
{
    const QString channel = proto().GetChannelForDevice(intIdDevice);
    if (channel.isEmpty())
        return nullptr;
    return queueOf(m_objDevicesCommands, channel);
}

bool ocxTeranox::AsyncCmd(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1)
{
    bool result = false;
    trapped("AsyncCmd", [&] {
        const std::shared_ptr<DeviceCommands> queue = deviceQueue(intIdDevice);
        if (!queue)
            return;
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

bool ocxTeranox::AsyncCmdFirst(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1)
{
    bool result = false;
    trapped("AsyncCmdFirst", [&] {
        const std::shared_ptr<DeviceCommands> queue = deviceQueue(intIdDevice);
        if (!queue)
            return;
        Command request;
        request.setIDDevice(intIdDevice);
        request.setProtCmd(ProtCmd);
        request.setParam1(vrtParameter1);
        putBackAtHead(*queue, request);
        const std::shared_ptr<Command> head = queue->GetCommandRequest(1);
        result = head->IDDevice() == intIdDevice && head->ProtCmd() == ProtCmd && head->Param1() == vrtParameter1;
    });
    return result;
}

void ocxTeranox::DropQueued(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1)
{
    trapped("DropQueued", [&] {
        const auto queue = m_objDevicesCommands ? m_objDevicesCommands->Item(proto().GetChannelForDevice(intIdDevice))
                                                : nullptr;
        if (!queue)
            return;
        for (qint16 slot = 1; slot <= DeviceCommands::SlotCount; ++slot) {
            const std::shared_ptr<Command> c = queue->GetCommandRequest(slot);
            if (c->ProtCmd() == ProtocolCmd::ProtocolCmd_NoCOMMAND)
                return;
            if (c->IDDevice() == intIdDevice && c->ProtCmd() == ProtCmd && c->Param1() == vrtParameter1) {
                removeAt(*queue, slot);
                return;
            }
        }
    });
}

bool ocxTeranox::SearchDevice(qint16 intIdDevice)
{
    bool result = false;
    trapped("SearchDevice", [&] { result = survive([&] { return proto().SearchId(intIdDevice); }) == 1; });
    return result;
}

bool ocxTeranox::ManageAsincCommand(const QString &strChannelId)
{
    bool result = false;
    trapped("ManageAsincCommand", [&] {
        if (!m_objDevicesCommands)
            m_objDevicesCommands = std::make_unique<DevicesCommands>();
        const std::shared_ptr<DeviceCommands> queue = m_objDevicesCommands->Item(strChannelId);
        if (!queue || queue->GetCommandRequest(1)->ProtCmd() == ProtocolCmd::ProtocolCmd_NoCOMMAND)
            return;
        Command request;
        const std::shared_ptr<Command> head = queue->GetCommandRequest(1);
        request.setIDDevice(head->IDDevice());
        request.setProtCmd(head->ProtCmd());
        request.setParam1(head->Param1());
        const qint16 id = request.IDDevice();
        // A device that moved to another channel takes nothing from this queue.
        if (!proto().DeviceExistForChannel(strChannelId, id)) {
            removeHead(*queue);
            return;
        }
        result = true;
        // Taken off before it is sent: a tick run inside the request's wait
        // (once its reply is in) finds the next request at the head, not this
        // one again, and nothing removes a request that was never sent.
        removeHead(*queue);
        try {
            survive([&] { sendQueuedRequest(request); });
        } catch (const ControlGone &) {
            throw;
        } catch (const std::exception &) {
            putBackAtHead(*queue, request); // tried again at the channel's next poll tick
            throw;
        }
    });
    return result;
}

void ocxTeranox::sendQueuedRequest(const Command &request)
{
    const qint16 id = request.IDDevice();
    qint16 param = request.Param1();
    // The information and counter requests wait for their reply; their
    // replies are relayed by the information handlers.
    switch (request.ProtCmd()) {
    case ProtocolCmd::ProtocolCmd_NoCOMMAND: break;
    case ProtocolCmd::ProtocolCmd_GetTechInformation: GetTechInformation(id); break;
    case ProtocolCmd::ProtocolCmd_GetInfomation: GetInfomation(id); break;
    case ProtocolCmd::ProtocolCmd_GetLifeTime: GetLifeTime(id); break;
    case ProtocolCmd::ProtocolCmd_GetNumTurnOn: GetNumTurnOn(id); break;
    case ProtocolCmd::ProtocolCmd_GetNumProt: GetNumProt(id); break;
    case ProtocolCmd::ProtocolCmd_GetLastEvent: GetLastEvent(id); break;
    case ProtocolCmd::ProtocolCmd_GetEventAddr: GetEventAddr(id, param); break;
    case ProtocolCmd::ProtocolCmd_GetMeanTemperature: GetMeanTemperature(id); break;
    case ProtocolCmd::ProtocolCmd_GetStatus: GetStatus(id); break;
    case ProtocolCmd::ProtocolCmd_GetDspStatus: dsp().ReadDspSettingsAsinck(id, param); break;
    case ProtocolCmd::protocolCmd_GetDspGainReduction: dsp().GetGainreductionAsinck(id, param); break;
    case ProtocolCmd::protocolCmd_GetAmpNickName: dsp().ReadAmpNickNameAsynk(id); break;
    case ProtocolCmd::protocolCmd_GetAmpLockLevel: dsp().ReadAmpProtectionLevelAsync(id); break;
    case ProtocolCmd::ProtocolCmd_GetTAVODspStatus:
        dsp().ReadTAVOSettingsAsinck(id, param);
        log(QStringLiteral("AsincCommand: ReadTAVOSettingsAsinck for device ") + QString::number(id)
                + QStringLiteral(" Channel ") + QString::number(param),
            LogLevels::Debugging);
        break;
    }
}
