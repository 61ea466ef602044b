/*
 * Keeps the state of one communication path and gives it a fresh mark when something other than
 * the buffer changes. Marks come from one counter shared by all channels, so comparing a mark and
 * the buffer is enough to tell whether a channel is still as it was.
 */
#include "CommChannel.h"
#include "CommonError.h"

#include <atomic>

namespace {
std::atomic<quint64> g_lastMark{0};
} // namespace

void CommChannel::touch()
{
    // fetch_add returns the previous value, so the first mark is 1, and 0 stays the mark of a
    // default Snapshot. Relaxed order is enough because only uniqueness counts; no other data is
    // published through the counter.
    m_mark = g_lastMark.fetch_add(1, std::memory_order_relaxed) + 1;
}

CommChannel::CommChannel()
    : m_txStatus(std::make_shared<TrasmissionStatus>())
{
    touch();
}

void CommChannel::AddConnectedDevice(qint16 intIdDevice)
{
    if (intIdDevice < 0 || intIdDevice > MaxDeviceId)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    bool &flag = m_devices[static_cast<size_t>(intIdDevice)];
    // Setting a flag that is already set takes no mark, so earlier snapshots stay valid.
    if (!flag)
        touch();
    flag = true;
}

void CommChannel::RemoveConnectedDevice(qint16 intIdDevice)
{
    if (intIdDevice < 0 || intIdDevice > MaxDeviceId)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    bool &flag = m_devices[static_cast<size_t>(intIdDevice)];
    if (flag)
        touch();
    flag = false;
}

bool CommChannel::ExistConnectedDevice(qint16 intIdDevice) const
{
    if (intIdDevice < 0 || intIdDevice > MaxDeviceId)
        return false;
    return m_devices[static_cast<size_t>(intIdDevice)];
}

QList<qint16> CommChannel::ConnectedDevice() const
{
    QList<qint16> ids;
    for (qint16 id = 1; id <= MaxDeviceId; ++id) {
        if (m_devices[static_cast<size_t>(id)])
            ids.append(id);
    }
    return ids;
}

qint16 CommChannel::FirstConnectedDevice() const
{
    for (qint16 id = 1; id <= MaxDeviceId; ++id) {
        if (m_devices[static_cast<size_t>(id)])
            return id;
    }
    return -1;
}

qint16 CommChannel::ConnectedDeviceCount() const
{
    return static_cast<qint16>(ConnectedDevice().size());
}

std::shared_ptr<CommChannel> CommChannel::Clone() const
{
    auto copy = std::make_shared<CommChannel>();
    copy->m_identifier = m_identifier;
    copy->m_buffer = m_buffer;
    copy->m_txStatus = m_txStatus;
    // These direct writes take no mark: the one from the constructor will do, as nobody can hold a
    // snapshot of the copy yet.
    for (size_t id = 1; id <= static_cast<size_t>(MaxDeviceId); ++id)
        copy->m_devices[id] = m_devices[id];
    copy->m_timerListener = m_timerListener;
    copy->m_timerStopped = m_timerStopped;
    return copy;
}
