#pragma once
// The link to the amplifiers: one serial port, one UDP socket, one channel per
// path (the serial line "COM:", or "<ip>:<port>" of an amplifier reached over
// UDP), the assembly of received bytes into frames, the matching of a reply
// against the request in flight on its channel, and the replies raised as
// signals. A request is sent and waited for by InviaStringaDiProtocollo; the
// wait runs the event loop, so replies, timers and user input are handled
// inside it (and may call back into this object).
//
// Destruction closes the socket and the port with a pause of 1000 ms after
// each, running the event loop (tests that create many objects destroy them
// under a platform::FakeClock, which makes the pauses instant).
#include "CLogFile.h"
#include "CommChannels.h"
#include "CommonEnums.h"
#include "ITimerListener.h"
#include "SerialControl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace platform {
class UdpSocketControl;
class NetworkAliveQuery;
} // namespace platform

class clsProtocol : public QObject, public ITimerListener
{
    Q_OBJECT
public:
    explicit clsProtocol(QObject *parent = nullptr);
    ~clsProtocol() override;

    // ---- object, transports (reply side) ----

    // The last frame built by InviaStringaDiProtocollo, escaped, STX to ETX.
    QByteArray LastSentPacket() const { return m_strLastSentPacket; }

    // Where every log line goes; nothing is logged while it is not set.
    CLogFile *LogFile() const { return m_logFile; }
    void setLogFile(CLogFile *log) { m_logFile = log; }

    // (Re)opens the UDP socket on the local port; the remote port is the
    // default port of the amplifiers. False (and logged) when the port cannot
    // be bound.
    bool Inizializza_Sock(qint32 portNumber, qint32 remotePortNumber);
    // (Re)opens the serial port (port 1 for 0) at "19200,n,8,1".
    bool Inizializza_Com(qint16 NumComPort);

    // Handles one received frame (as cut from its channel's buffer, still
    // escaped) on the channel it came from.
    void ComandoArrivato(const QByteArray &strBuffer, const std::shared_ptr<CommChannel> &objCommChannel);

    // ---- send and wait ----

    qint16 InviaStringaDiProtocollo(quint8 bytCMD, qint16 intIdDevice, const QByteArray &strParameters,
                                    qint32 intTimeOut, QByteArray &strReturnParam, bool blnControllaAck = false,
                                    bool blnUseSocket = false, bool blnUseCom = false,
                                    qint16 intQueriedChannel = -1);

    // ---- frame helpers ----

    qint16 CodificaACK(const QByteArray &strBuffer, qint16 intAckPos);
    QByteArray Byte2StrHex(qint16 num) const;
    QByteArray Int2StrHex(qint16 num) const;

    // ---- channel arbitration ----

    bool StatusReady(qint16 intIdDevice);
    // Throws CommonError when the device has no channel and no serial channel exists.
    void setStatusReady(qint16 intIdDevice, bool value);
    bool EngageDeviceChannel(qint16 intIdDevice);
    bool EngageCom();
    bool ReleaseCom();
    bool EngageChannel(const QString &strChannelIdentifier);
    void ReleaseChannel(const QString &strChannelIdentifier);
    void NewReq(qint16 intIdDevice);
    void ReleaseDeviceChannel(qint16 intIdDevice);
    bool ChannelStatusReady(const QString &strChannelId);

    // Replaces the serial-port control; its receive notices then come here.
    // The object is not taken over: its owner keeps it.
    void setNewCom(platform::SerialControl *com);
    void ComStatus(qint16 &intNumComInUse, bool &blnOpen) const;

    // Counters of a device id 0 to 99, or of all devices (100). Throw CommonError
    // (SubscriptOutOfRange) for another row.
    qint32 NumComandi(qint16 intIdDevice) const;
    qint32 NumTimeOut(qint16 intIdDevice) const;
    qint32 TickUltimoComando(qint16 intIdDevice) const;

    void StopTrasmissionInProgress();
    void StopQueryTimer();
    void StartQueryTimer();
    // Cancels every request in flight: each ends with CANCELLED_FROM_USER.
    void StopLastOperation();

    bool OnLine() const { return m_blnOnLine; }
    void setOnLine(bool v) { m_blnOnLine = v; }

    bool UseSocket() const { return m_blnUseSocket; }
    // True also (re)opens the socket on the default local and remote ports.
    void setUseSocket(bool v);

    // ITimerListener
    void QueryRemoteDeviceTimerOccurred(const QString &strRemoteDeviceId) override;

    // ---- settings of this build (all have the product's defaults) ----

    // Ports that UseSocket opens the socket with (8001 local, 8002 remote) and
    // the address of broadcasts (255.255.255.255). Their initial values can be
    // overridden by CORVANTA_UDP_LOCAL_PORT, CORVANTA_UDP_REMOTE_PORT and
    // CORVANTA_UDP_BROADCAST.
    quint16 DefaultLocalPort() const { return m_defaultLocalPort; }
    void setDefaultLocalPort(quint16 p) { m_defaultLocalPort = p; }
    quint16 DefaultRemotePort() const { return m_defaultRemotePort; }
    void setDefaultRemotePort(quint16 p) { m_defaultRemotePort = p; }
    QString BroadcastAddress() const { return m_broadcastAddress; }
    void setBroadcastAddress(const QString &a) { m_broadcastAddress = a; }

    // Where "is the network alive" is asked (the system by default). Not owned.
    void setNetworkAliveQuery(platform::NetworkAliveQuery *query);

    // The local port the socket is bound to (0 when not bound).
    quint16 boundLocalPort() const;

    // Largest number of bytes a channel keeps while waiting for the end of a frame.
    static constexpr qsizetype MaxChannelBuffer = 65536;

signals:
    void LevmonArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void InformationArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void TechInformationArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void LifeTimeArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void NumTurnOnArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void NumProt(qint16 intIdDevice, const QByteArray &strReturn);
    void TemperatureArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void LastEventArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void EventAddrArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void GetSamplesArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void GetVoltCurrArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void FlashReadCharArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void DSPStatusArrival(qint16 intIdDevice, qint16 intChannel, const QByteArray &strReturn);
    // Part of the interface; never raised.
    void NewDSPStatusArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void CommChannelFree();
    void TimeSetted(qint16 intIdDevice, const QByteArray &strReturn);
    void OnOffSetted(qint16 intIdDevice, const QByteArray &strReturn);
    void ResetSetted(qint16 intIdDevice, const QByteArray &strReturn);
    void MuteSetted(qint16 intIdDevice, const QByteArray &strReturn);
    void VolumeSetted(qint16 intIdDevice, const QByteArray &strReturn);
    // The serial port failed while a request was being ended (it is now closed).
    void ComError();
    void QueryRemoteDeviceTick(const QString &strRemoteDeviceId);
    // A request timed out or was cancelled; strCommand is its command letter.
    void Timeout(qint16 intIdDevice, const QString &strCommand);

protected:
    // Cleared only while a synchronous status read wants replies without events.
    bool m_blnRaiseEvents = true;

private:
    friend class clsProtocolProbe; // tests look at the channels through it

    struct udtDeviceCounter
    {
        qint32 lngNumComandi = 0;
        qint32 lngNumTimeOut = 0;
        qint32 lngTickUltimoComando = 0;
    };
    static constexpr int kTotalsRow = 100;

    void log(const QString &text, LogLevels level) const;
    CommChannels &channels();
    std::shared_ptr<CommChannel> deviceChannel(qint16 intIdDevice);
    bool expired(const TrasmissionStatus &t) const;
    // Ends the channel's request by time-out, or as cancelled by the user.
    void HandleTimeOut(const std::shared_ptr<CommChannel> &channel, bool cancelled = false);

    void onSerialReceive();
    void onSocketData(const QByteArray &datagram, const QString &address, quint16 port);
    void onSocketError(const QString &description);
    void ProcessReceivedData(const QByteArray &text, const QString &identifier);
    void DispatchReply(const QByteArray &frame, const std::shared_ptr<CommChannel> &channel);
    bool IsNetworkAvailable();
    void Terminate();

    platform::SerialControl *com() const { return m_com; }

    QPointer<platform::SerialControl> m_com;
    std::unique_ptr<platform::SerialControl> m_ownCom;
    platform::UdpSocketControl *m_Sock = nullptr;
    std::shared_ptr<CommChannels> m_objCommChannels;
    bool m_blnOnLine = false;
    bool m_blnUseSocket = false;
    std::array<udtDeviceCounter, kTotalsRow + 1> m_arrCounters{};
    QByteArray m_strLastSentPacket;
    QPointer<CLogFile> m_logFile;
    quint16 m_intLocalPort = 0;
    quint16 m_intRemotePort = 0;
    quint32 lngLastNetCheck = 0;
    bool blnNetAvailable = false;
    quint32 lngNetDownSince = 0;

    quint16 m_defaultLocalPort = 8001;
    quint16 m_defaultRemotePort = 8002;
    QString m_broadcastAddress = QStringLiteral("255.255.255.255");
    platform::NetworkAliveQuery *m_netQuery = nullptr;

    // Channels on which a sender is waiting right now (also those of no
    // collection), so that a cancellation reaches every request in flight.
    std::vector<std::weak_ptr<CommChannel>> m_waiting;
    bool m_terminated = false;
};
