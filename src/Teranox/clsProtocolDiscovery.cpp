// How clsProtocol learns over which channel each amplifier answers, and what
// the network control asks it about channels. A status or information request
// is all discovery needs: the receive side binds whoever answers it to the
// channel the answer came on.
#include "clsProtocol.h"
#include "CommonError.h"

namespace {

const QString &kComId = SerialLink::Identifier;

} // namespace

void clsProtocol::FindEthAmplifier(qint16 intIdDevice)
{
    if (!m_blnUseSocket)
        return;
    QByteArray returned;
    InviaStringaDiProtocollo('S', intIdDevice, QByteArray(), 0, returned, false, true, false, -1);
}

void clsProtocol::FindCOMAmplifier(qint16 intIdDevice)
{
    QByteArray returned;
    InviaStringaDiProtocollo('S', intIdDevice, QByteArray(), 100, returned, false, false, true, -1);
}

void clsProtocol::FindAmplifiers()
{
    if (!m_blnUseSocket)
        return;
    QByteArray returned;
    InviaStringaDiProtocollo('S', 255, QByteArray(), 0, returned, false, true, false, -1);
}

void clsProtocol::DiscoveryAmpCommChannel(qint16 intIdDevice)
{
    m_life.guard([&](WaitScope &) {
        QByteArray returned;
        if (EngageCom()) {
            InviaStringaDiProtocollo('I', intIdDevice, QByteArray(), 200, returned, false, false, true, -1);
            ReleaseCom();
        }
        if (m_blnUseSocket)
            InviaStringaDiProtocollo('I', intIdDevice, QByteArray(), 200, returned, false, true, false, -1);
    });
}

QList<qint16> clsProtocol::GetDevicesForChannel(const QString &strChannelId)
{
    QList<qint16> devices{0};
    if (const std::shared_ptr<CommChannel> channel = channels().Item(strChannelId))
        devices += channel->ConnectedDevice();
    return devices;
}

qint16 clsProtocol::FirstDeviceForChannel(const QString &strChannelId)
{
    const std::shared_ptr<CommChannel> channel = channels().Item(strChannelId);
    return channel ? channel->FirstConnectedDevice() : qint16(-1);
}

bool clsProtocol::DeviceExistForChannel(const QString &strChannelId, qint16 intDeviceId)
{
    const std::shared_ptr<CommChannel> channel = channels().Item(strChannelId);
    return channel && channel->ExistConnectedDevice(intDeviceId);
}

QString clsProtocol::GetChannelForDevice(qint16 intDeviceId)
{
    const std::shared_ptr<CommChannel> channel = channels().FindCommChannelByConnectedDevice(intDeviceId);
    return channel ? channel->Identifier() : QString();
}

bool clsProtocol::ChannelForDeviceIsCom(qint16 intDeviceId)
{
    const std::shared_ptr<CommChannel> channel = channels().FindCommChannelByConnectedDevice(intDeviceId);
    return channel && channel->Identifier() == kComId;
}

bool clsProtocol::ChannelIsCom(const QString &strChannelIdentifier)
{
    const std::shared_ptr<CommChannel> channel = channels().Item(strChannelIdentifier);
    return channel && channel->Identifier() == kComId;
}

std::shared_ptr<CommChannels> clsProtocol::GetAvailableCommChannels()
{
    // The loop of the poll needs a copy on every tick: the one made last
    // serves while nothing it copied has changed.
    return channels().SharedClone();
}

void clsProtocol::RemoveDeviceFromChannel(qint16 intIdDevice)
{
    m_life.guard([&](WaitScope &) {
        const QString channelId = GetChannelForDevice(intIdDevice);

        // Only a reservation made here is given back here: a channel that a
        // command already holds stays held for it.
        const std::shared_ptr<CommChannel> before = channels().Item(channelId);
        const bool heldAlready = before && before->TimerStopped();
        const bool engaged = EngageChannel(channelId) && before && !heldAlready;

        channels().RemoveDeviceFromCommChannel(channelId, intIdDevice);

        // Engaging may have run reply handlers; the channel is looked up afresh.
        const std::shared_ptr<CommChannel> channel = channels().Item(channelId);
        if (!channel)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        if (channel->ConnectedDeviceCount() != 0) {
            if (engaged)
                ReleaseChannel(channelId);
        } else {
            channels().RemoveByIdentifier(channelId);
        }
    });
}
