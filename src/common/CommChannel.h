#pragma once
// One path over which the protocol object reaches amplifiers: the serial line
// ("COM:") or the network endpoint of one amplifier ("<ip>:<port>"). It holds
// the bytes received and not yet consumed, the record of the request in flight,
// the amplifier ids reached over it and the flag that keeps polling away.
#include "TrasmissionStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <utility>

class ITimerListener;

class CommChannel
{
public:
    // Highest amplifier id a channel keeps a flag for.
    static constexpr qint16 MaxDeviceId = 100;

    CommChannel();

    // The request record; shared with every copy of this channel.
    std::shared_ptr<TrasmissionStatus> TxStatus() const { return m_txStatus; }
    void setTxStatus(std::shared_ptr<TrasmissionStatus> v)
    {
        if (v != m_txStatus)
            touch();
        m_txStatus = std::move(v);
    }

    QString Identifier() const { return m_identifier; }
    void setIdentifier(const QString &v)
    {
        if (v != m_identifier)
            touch();
        m_identifier = v;
    }

    // Throw CommonError (SubscriptOutOfRange) for an id outside 0 to 100,
    // changing no flag.
    void AddConnectedDevice(qint16 intIdDevice);
    void RemoveConnectedDevice(qint16 intIdDevice);
    // False for an id outside 0 to 100; never throws.
    bool ExistConnectedDevice(qint16 intIdDevice) const;

    // The ids 1 to 100 whose flag is set, ascending (id 0 is never listed).
    QList<qint16> ConnectedDevice() const;
    qint16 ConnectedDeviceCount() const;
    // The key under which ConnectedDevice files an id: "ID7" for 7.
    static QString connectedDeviceKey(qint16 id) { return QStringLiteral("ID") + QString::number(id); }

    // Stored and handed on to copies, never called. Not owned: the listener is
    // the protocol object that owns the channels.
    void SetTimerListener(ITimerListener *obj)
    {
        if (obj != m_timerListener)
            touch();
        m_timerListener = obj;
    }
    ITimerListener *TimerListener() const { return m_timerListener; }

    QByteArray Buffer() const { return m_buffer; }
    void setBuffer(const QByteArray &v) { m_buffer = v; }
    void setBuffer(QByteArray &&v) { m_buffer = std::move(v); }
    // The buffer, leaving this channel's empty.
    QByteArray takeBuffer() { return std::exchange(m_buffer, QByteArray()); }

    // A new channel with the same identifier, buffer, listener, polling flag and
    // device flags 1 to 100, sharing this channel's request record.
    std::shared_ptr<CommChannel> Clone() const;

    // Whether the other holds the same identifier, buffer, request record,
    // listener, polling flag and device flags.
    bool sameState(const CommChannel &other) const
    {
        return m_timerStopped == other.m_timerStopped && m_txStatus == other.m_txStatus
               && m_timerListener == other.m_timerListener && m_devices == other.m_devices
               && m_identifier == other.m_identifier && m_buffer == other.m_buffer;
    }

    // What a channel was at one moment, to tell later whether it is still
    // the same (as sameState with the channel as it was) by reading only
    // its mark and its buffer: the poll asks this of every channel on every
    // tick, and the rest of a channel is out of the cache by then.
    struct Snapshot
    {
        quint64 mark = 0;
        QByteArray buffer;
    };
    Snapshot snapshot() const { return {m_mark, m_buffer}; }
    bool unchangedSince(const Snapshot &s) const { return m_mark == s.mark && m_buffer == s.buffer; }
    // The lowest id 1 to 100 whose flag is set (ConnectedDevice's first), or
    // -1 when none is.
    qint16 FirstConnectedDevice() const;

    void NewReq() {}

    void StopQueryTimer() { setTimerStopped(true); }
    void StartQueryTimer() { setTimerStopped(false); }
    bool TimerStopped() const { return m_timerStopped; }

private:
    // A mark no other state of any channel had: every change of anything
    // but the buffer takes a new one (copies keep theirs).
    void touch();
    void setTimerStopped(bool stopped)
    {
        if (stopped != m_timerStopped)
            touch();
        m_timerStopped = stopped;
    }

    // What the poll reads of every channel on every tick comes first, together.
    quint64 m_mark = 0;
    bool m_timerStopped = false;
    QByteArray m_buffer;
    QString m_identifier;
    std::shared_ptr<TrasmissionStatus> m_txStatus;
    std::array<bool, MaxDeviceId + 1> m_devices{};
    ITimerListener *m_timerListener = nullptr;
};
