// Sharing a communication channel between commands and the poll: holding and
// releasing a device's channel, the fault countdown of a device, and the
// protocol object's time-out and communication-error events.
#include "ocxTeranox.h"

#include "Clock.h"
#include "CommChannels.h"
#include "Wait.h"
#include "clsProtocol.h"

#include <algorithm>

namespace {
const QString kCom = QStringLiteral("COM:");
}

ocxTeranox::ChannelHold::ChannelHold(ocxTeranox &control, qint16 intIdDevice)
    : m_control(&control), m_id(intIdDevice)
{
    m_channel = control.WaitEngageDeviceChannel(intIdDevice);
    m_held = true;
}

void ocxTeranox::ChannelHold::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_control)
        m_control->ReleaseCommDeviceChannel(m_id, m_channel);
}

QString ocxTeranox::WaitEngageDeviceChannel(qint16 intIdDevice)
{
    const QPointer<ocxTeranox> alive(this);
    // The wait ends when the request in flight is answered or outlives its
    // time-out (ending it counts a failure of its device, clsamp_Timeout).
    const auto engaged = [&] { return !alive || proto().EngageDeviceChannel(intIdDevice); };
    if (!engaged())
        platform::waitUntil(engaged, -1);
    if (!alive)
        throw ControlGone{};
    if (intIdDevice > 254)
        return QString(); // a channel of its own, gone with the request
    QString channel = proto().GetChannelForDevice(intIdDevice);
    if (channel.isEmpty() && proto().ChannelIsCom(kCom))
        channel = kCom;
    if (!channel.isEmpty())
        ++m_channelHolds[channel];
    return channel;
}

void ocxTeranox::ReleaseCommDeviceChannel(qint16 intIdDevice, const QString &strChannelId)
{
    try {
        if (strChannelId.isEmpty())
            return;
        const auto it = m_channelHolds.find(strChannelId);
        if (it != m_channelHolds.end()) {
            if (--it.value() > 0)
                return;
            m_channelHolds.erase(it);
        }
        if (!m_clsamp)
            return;
        const QString now = m_clsamp->GetChannelForDevice(intIdDevice);
        if (now == strChannelId || (now.isEmpty() && strChannelId == kCom))
            m_clsamp->ReleaseDeviceChannel(intIdDevice);
        else
            m_clsamp->ReleaseChannel(strChannelId); // the device moved meanwhile
    } catch (const std::exception &) {
    }
}

bool ocxTeranox::ChannelHeld(const QString &strChannelId) const
{
    if (m_channelHolds.value(strChannelId) > 0)
        return true;
    if (!m_clsamp)
        return false;
    for (const auto &channel : m_clsamp->GetAvailableCommChannels()->NewEnum()) {
        if (channel->Identifier() == strChannelId)
            return channel->TimerStopped();
    }
    return false;
}

void ocxTeranox::FailedRequest(qint16 intIdDevice)
{
    trapped("FailedRequest", [&] {
        // A request ended by a bad reply was answered: a noisy line is no
        // failure of the amplifier (clsamp_BadReply judges runs of them).
        if (const auto it = m_statusMemory.find(intIdDevice); it != m_statusMemory.end() && it->badPending) {
            it->badPending = false;
            return;
        }
        LowerCountdown(intIdDevice);
    });
}

void ocxTeranox::LowerCountdown(qint16 intIdDevice, Failure failure)
{
    Amplifiers *rec = findDevice(intIdDevice);
    if (!rec || rec->intConnected < 1)
        return;
    // A run of failures is silence, not chance, only once it has lasted:
    // until then the countdown waits at its last step.
    if (rec->intConnected == 1 && failure == Failure::Silence && !SilentLongEnough(intIdDevice))
        return;
    if (--rec->intConnected == 0) {
        rec->blnAnswering = false;
        raise(&ocxTeranox::DeviceNotConnected, intIdDevice);
    }
}

void ocxTeranox::NoteAnswer(qint16 intIdDevice, quint8 letter)
{
    if (!findDevice(intIdDevice))
        return;
    StatusMemory &m = m_statusMemory[intIdDevice];
    m.heardAt = platform::GetTickCount();
    if (letter == 'S')
        m.statusHeardAt = m.heardAt;
}

qint32 ocxTeranox::SilenceMs() const
{
    return (2 * std::max(m_intNumFaultConnected - 1, 0) + 1) * clsProtocol::RequestTimeOutMs;
}

bool ocxTeranox::SilentLongEnough(qint16 intIdDevice) const
{
    // A device never heard has no silence to time: its failures alone count.
    const auto it = m_statusMemory.constFind(intIdDevice);
    if (it == m_statusMemory.cend())
        return true;
    const std::optional<quint32> &heard = StatusesArrive(intIdDevice) ? it->heardAt : it->statusHeardAt;
    return !heard || platform::tickElapsed(*heard, platform::GetTickCount()) >= static_cast<quint32>(SilenceMs());
}

void ocxTeranox::clsamp_Timeout(qint16 intIdDevice, const QString &strCommand)
{
    trapped("clsamp_Timeout", [&] {
        if (m_LoadingPreset || !findDevice(intIdDevice))
            return;
        m_statusMemory[intIdDevice].badPending = false;
        if (strCommand == QLatin1String("S"))
            NoteStatusMissed(intIdDevice);
        CountTimeOut(intIdDevice);
    });
}

void ocxTeranox::CountTimeOut(qint16 intIdDevice, Failure failure)
{
    // An amplifier whose statuses do not arrive is not answering, whatever
    // else it answers: its countdown goes to its last step.
    if (Amplifiers *rec = findDevice(intIdDevice); rec && !StatusesArrive(intIdDevice) && rec->intConnected > 1)
        rec->intConnected = 1;
    survive([&] { LowerCountdown(intIdDevice, failure); });
    Amplifiers *rec = findDevice(intIdDevice);
    if (!rec)
        return; // removed by a handler of DeviceNotConnected
    log(QStringLiteral("Timeout IDDevice: ") + QString::number(intIdDevice) + QStringLiteral(" Connected ")
            + QString::number(rec->intConnected),
        LogLevels::Debugging);
    if (rec->intConnected < 0)
        ++rec->intConnected;
    if (rec->intConnected == 0) {
        rec->blnAnswering = false;
        rec->intConnected = static_cast<qint16>(-m_intNumFaultConnected);
        raise(&ocxTeranox::StatusChanged, intIdDevice, CloneAmp(intIdDevice));
    }
}

void ocxTeranox::clsamp_ComError()
{
    emit ComError();
}

void ocxTeranox::clsamp_ComRestored()
{
    emit ComRestored();
}

void ocxTeranox::Connect(qint16 intIdDevice, bool blnValue)
{
    trapped("Connect", [&] { device(intIdDevice).intConnected = blnValue ? m_intNumFaultConnected : qint16(0); });
}
