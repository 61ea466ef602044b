#pragma once
// The link to the amplifiers: one serial port, one UDP socket, one channel per
// path (the serial line "COM:", or "<ip>:<port>" of an amplifier reached over
// UDP), the assembly of received bytes into frames, the matching of a reply
// against the request in flight on its channel, and the replies raised as
// signals. A request is sent and waited for by InviaStringaDiProtocollo; the
// wait runs the event loop, so replies, timers and user input are handled
// inside it (and may call back into this object).
//
// Every call that waits, or raises an event, runs under one lifetime rule
// (WaitScope.h): a handler may destroy this object meanwhile, and the calls of
// it on the stack then end without touching it. Destruction closes the socket
// and the port without running the event loop.
#include "CLogFile.h"
#include "CommChannels.h"
#include "CommonEnums.h"
#include "ITimerListener.h"
#include "ProtocolConst.h"
#include "ProtocolLink.h"
#include "SerialControl.h"
#include "WaitScope.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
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

    // Frames of the settings an amplifier counts in a change counter (power,
    // mute, volume(s), the R settings, the input selection and a processor
    // parameter set) that the amplifier (id 0-99) acknowledged as taken. A
    // try counts once its acknowledgement comes, also one that comes past
    // its time-out (while a later request waits, or none), within
    // LateAckMs; a refused try, or one never acknowledged, never counts.
    // Each acknowledgement counts one try at most: a reply the line
    // delivers twice counts once. Nor does one that may be of a level try
    // a later try gave another level since: held back on the line, it may
    // have landed after the later one, and the amplifier holds the older
    // level where the PC gave the newer.
    quint64 SettingFramesTaken(qint16 intIdDevice) const;
    static constexpr qint32 LateAckMs = 5000;
    // The device's counted tries still awaiting their acknowledgement,
    // sent less than LateAckMs ago: each may yet be found taken.
    int SettingTriesAwaited(qint16 intIdDevice) const;
    // Of those, the mute ('m', any channel) and power ('p') tries that a
    // status showing `muted` and `on` denies: each sets the other state, and
    // no frame that sets the shown one went out since. Taken before the
    // status, the amplifier would show it, unless a change the PC did not
    // make undid it there: either way it counted no change of the PC's that
    // the status shows.
    int SettingTriesDenied(qint16 intIdDevice, bool muted, bool on) const;
    // Whether a status request ('S') of the device went unanswered
    // less than LateAckMs ago: only then may a status reply be a late one,
    // from before what was acknowledged since.
    bool StatusMayComeLate(qint16 intIdDevice) const;
    // Whether an unmute try of the channel's (or of every channel's) whose
    // own answer is not known to have come may land after the request that
    // the reply being handled answers was taken: held back on the line, a
    // copy lands up to LateAckMs after it went. Outside a reply's event,
    // after now.
    bool UnmuteMayLand(qint16 intIdDevice, int channel) const;
    // The tick at which a mute ('m', any channel) or a power ('p') frame
    // carrying `on` (a mute's or a switch-on's 1, else 0) last went out to
    // the device, taken or not; none if none ever did.
    std::optional<quint32> LastSwitchSent(qint16 intIdDevice, quint8 letter, bool on) const;

    // Where every log line goes; nothing is logged while it is not set.
    CLogFile *LogFile() const { return m_log.file(); }
    void setLogFile(CLogFile *log) { m_log.setFile(log); }

    // (Re)opens the UDP socket on the local port; the remote port is the
    // default port of the amplifiers. False (and logged) when the port cannot
    // be bound.
    bool Inizializza_Sock(qint32 portNumber, qint32 remotePortNumber);
    // (Re)opens the serial port (port 1 for 0) at "19200,n,8,1"; an open
    // port has its channel "COM:".
    bool Inizializza_Com(qint16 NumComPort);

    // A serial port closed by a failure of its device (a USB adapter pulled
    // out) is lost until it opens again: ComError is raised as it is lost,
    // ComRestored as it comes back. While it is lost, sends on the line end at
    // once with COM_NOT_READY and try to open the same port again, at most
    // once every ComRetryMs; RetryLostCom tries the same without a send.
    bool ComLost() const { return m_comLost; }
    // Tries to open a lost port again, unless a try was made less than
    // ComRetryMs ago; true when the port is open.
    bool RetryLostCom();
    static constexpr qint64 ComRetryMs = 3000;

    // Handles one received frame (as cut from its channel's buffer, still
    // escaped) on the channel it came from.
    void ComandoArrivato(const QByteArray &strBuffer, const std::shared_ptr<CommChannel> &objCommChannel);

    // ---- send and wait ----

    // How long a request sent without a wait of its own stays in flight
    // before it ends as timed out: the link's own time-out for its command.
    static constexpr qint32 RequestTimeOutMs = 600;
    static constexpr qint32 DspRequestTimeOutMs = 1000;
    static constexpr qint32 LinkTimeOut(quint8 bytCMD)
    {
        return bytCMD == 'x' ? DspRequestTimeOutMs : RequestTimeOutMs;
    }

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
    // The request and time-out counts run for as long as the program does
    // (2,600 polls a second pass 2^31 in under ten days): 64-bit.
    qint64 NumComandi(qint16 intIdDevice) const;
    qint64 NumTimeOut(qint16 intIdDevice) const;
    qint32 TickUltimoComando(qint16 intIdDevice) const;

    void StopTrasmissionInProgress();
    void StopQueryTimer();
    void StartQueryTimer();
    // Cancels every request in flight: each ends with CANCELLED_FROM_USER.
    void StopLastOperation();

    bool OnLine() const { return m_blnOnLine; }
    // Going on line also tries a closed serial port again, at once.
    void setOnLine(bool v);

    bool UseSocket() const { return m_blnUseSocket; }
    // True also (re)opens the socket on the default local and remote ports.
    void setUseSocket(bool v);

    // ITimerListener
    void QueryRemoteDeviceTimerOccurred(const QString &strRemoteDeviceId) override;

    // ---- amplifier commands (clsProtocolCommands.cpp) ----
    // One method per command letter. Each returns the result of its last try
    // (1 = OK); the answer of a query arrives as the event of its reply letter.

    qint16 SetOnOff(qint16 intIdDevice, bool blnOn);
    qint16 SetTemperature(qint16 intIdDevice, qint16 intChannel, qint16 intStatus);
    // The status of the device, with its reply's parameters in strReturnedParams;
    // that reply raises no StatusArrival (other replies keep raising theirs).
    qint16 GetAmpSyncStatus(qint16 intIdDevice, QByteArray &strReturnedParams);
    qint16 SetLedTemperature(qint16 intIdDevice, qint16 intChannel, bool blnStatus);
    qint16 GetTechInformation(qint16 intIdDevice, qint32 intTimeOut);
    qint16 Reset(qint16 intIdDevice, qint16 intChannel);
    qint16 SetMute(qint16 intIdDevice, qint16 intChannel, bool blnMute);
    qint16 SetChOnOff(qint16 intIdDevice, qint16 intChannel, bool blnOnOff);
    qint16 SetVolume(qint16 intIdDevice, qint16 intChannel, qint16 intVolume);
    qint16 SetVolumes(qint16 intIdDevice, qint16 intChannel1, qint16 intChannel2, qint16 intChannel3,
                      qint16 intChannel4, qint16 intChannel5, qint16 intChannel6);
    qint16 SetRSettings(qint16 intIdDevice, qint16 intInGain1, qint16 intInGain2, qint16 intMaxOutVoltage1,
                        qint16 intMaxOutVoltage2, bool blnClipLimiter1, bool blnClipLimiter2, bool blnGate1,
                        bool blnGate2, qint16 intMaxMainsCurrent, qint16 intIdleTime);
    qint16 SearchId(qint16 intIdDevice);
    // 0 without sending when the device's channel has a request in flight.
    qint16 GetAmpStatus(qint16 intIdDevice, qint32 intTimeOut, bool blnForceUseCom);
    qint16 FlashReadChar(qint16 intIdDevice, qint16 intAddr);
    qint16 FlashWriteChar(qint16 intIdDevice, qint16 intAddr, quint8 val);
    qint16 GetLevmon(qint16 intIdDevice);
    qint16 SetTime(qint16 intIdDevice, const QByteArray &strTime);
    qint16 SetInformations(qint16 intIdDevice, const QByteArray &strInformations);
    qint16 ResetEEPROM(qint16 intIdDevice);
    qint16 GetInformations(qint16 intIdDevice);
    qint16 GetInformationsSync(qint16 intIdDevice, QByteArray &strReturn);
    qint16 LifeTime(qint16 intIdDevice);
    qint16 GetNumTurnOn(qint16 intIdDevice);
    qint16 GetNumProt(qint16 intIdDevice);
    qint16 GetTemperature(qint16 intIdDevice);
    qint16 LastEvent(qint16 intIdDevice);
    qint16 EventAddr(qint16 intIdDevice, qint16 Addr);
    qint16 GetSamples(qint16 intIdDevice, qint16 NumChannel, qint16 WaveType, qint16 Inp);
    qint16 GetVoltCurrSamples(qint16 intIdDevice, qint16 NumChannel, qint16 Frequency, qint16 Inp, qint16 Out,
                              bool blnDiv4);
    qint16 SetDefault(qint16 intIdDevice, qint16 V1, qint16 V2, qint16 V3, qint16 V4, qint16 V5, qint16 V6,
                      qint16 M, qint16 A);
    // The result is the amplifier's acknowledgement.
    qint16 SetInputSelect(qint16 intIdDevice, InputType enInputType);

    // ---- discovery and channel lookups (clsProtocolDiscovery.cpp) ----

    // Status requests that bind whoever answers to the channel it answers on.
    void FindEthAmplifier(qint16 intIdDevice);
    void FindCOMAmplifier(qint16 intIdDevice);
    void FindAmplifiers();
    // Information requests on the serial line and (with UseSocket) the network.
    void DiscoveryAmpCommChannel(qint16 intIdDevice);

    // 0 followed by the ids bound to the channel, ascending ({0} for an unknown channel).
    QList<qint16> GetDevicesForChannel(const QString &strChannelId);
    // Element 1 of GetDevicesForChannel without building the list; -1 when
    // there is none.
    qint16 FirstDeviceForChannel(const QString &strChannelId);
    bool DeviceExistForChannel(const QString &strChannelId, qint16 intDeviceId);
    // Identifier of the device's channel, empty when it has none.
    QString GetChannelForDevice(qint16 intDeviceId);
    bool ChannelForDeviceIsCom(qint16 intDeviceId);
    bool ChannelIsCom(const QString &strChannelIdentifier);
    // A copy of the channels (sharing their request records), safe to walk
    // while the collection changes.
    std::shared_ptr<CommChannels> GetAvailableCommChannels();
    // While it lasts, requests sent over the network wait and go out together,
    // in order, as the event loop next turns (a wait for a reply turns it): a
    // poll of every channel costs the system one call instead of one each.
    class SendBatch
    {
    public:
        explicit SendBatch(clsProtocol &protocol);

    private:
        platform::UdpSocketControl::SendHold m_hold;
    };
    // Unbinds the device; its channel goes when no device is left on it.
    // Throws CommonError (ObjectNotSet) when the device is bound to no channel.
    void RemoveDeviceFromChannel(qint16 intIdDevice);

    // ---- firmware transfer (clsProtocolFirmware.cpp) ----

    // A block of the image at its byte address; strDevice names the target
    // board ("" for the amplifier itself). Up to three tries; the result is
    // the amplifier's acknowledgement.
    qint16 CopyFwBlock(qint16 intDeviceId, qint32 lngBlockAddress, qint32 lngBlockSize, const QByteArray &strBlock,
                       const QByteArray &strDevice);
    // The commit: the image's total size and its CRC-16.
    qint16 WriteFw(qint16 intDeviceId, qint32 lngTotalSize, qint32 lngCheckSum, const QByteArray &strDevice);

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

    // ---- what is taken from the line ----
    // A reply is taken only as the answer of the request in flight on its
    // channel (its letter and id); any other is dropped and the request waits
    // on to its time-out. A status or information reply with nothing in
    // flight is still handed on (discovery binds by it), marked unsolicited.

    // Judges the parameters of a reply before anything of it is used; a reply
    // refused ends its request as a bad checksum would (CHECKSUM_ERROR,
    // nothing raised). No check: every reply is whole.
    using ReplyCheck = std::function<bool(qint16 intIdDevice, quint8 letter, const QByteArray &params)>;
    void setReplyCheck(ReplyCheck check) { m_replyCheck = std::move(check); }
    // Whether a device bound to another channel may be bound anew to the one a
    // reply in its name came on; refused, the reply is dropped whole. No
    // check: always.
    using RebindCheck = std::function<bool(qint16 intIdDevice)>;
    void setRebindCheck(RebindCheck check) { m_rebindCheck = std::move(check); }
    // While a reply's event runs: whether it answers the request in flight.
    bool ReplySolicited() const { return m_replySolicited; }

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
    // The serial port failed (it is now closed): raised once as it is lost.
    void ComError();
    // A lost serial port is open again.
    void ComRestored();
    void QueryRemoteDeviceTick(const QString &strRemoteDeviceId);
    // A request timed out or was cancelled; strCommand is its command letter.
    void Timeout(qint16 intIdDevice, const QString &strCommand);
    // A request ended by a bad reply (a wrong checksum, or refused by the
    // reply check); intInARow counts the device's requests in a row ended so,
    // this one included (a good reply starts it again).
    void BadReply(qint16 intIdDevice, const QString &strCommand, int intInARow);

protected:
    // While False, replies are handled but raise no event.
    bool m_blnRaiseEvents = true;

private:
    friend class clsProtocolProbe; // tests look at the channels through it

    struct udtDeviceCounter
    {
        qint64 lngNumComandi = 0;
        qint64 lngNumTimeOut = 0;
        qint32 lngTickUltimoComando = 0;
    };
    static constexpr int kTotalsRow = 100;

    // Where a request goes: its channel (whose record it uses) and, for
    // UDP, the endpoint; an empty endpoint is the serial line, whose channel
    // is null only while its port has never been opened here.
    struct Route
    {
        std::shared_ptr<CommChannel> channel;
        QString endpoint;
    };

    void log(const QString &text, LogLevels level) const { m_log.write(level, text); }
    CommChannels &channels();
    std::shared_ptr<CommChannel> deviceChannel(qint16 intIdDevice);
    // The channel of that identifier, created and added when there is none.
    std::shared_ptr<CommChannel> OpenChannel(const QString &identifier);
    bool expired(const TrasmissionStatus &t) const;

    // ---- the send path: the steps of InviaStringaDiProtocollo ----
    Route ChooseChannel(qint16 intIdDevice, bool blnUseSocket, bool blnUseCom);
    // Marks the request in flight on its channel (opening the serial line's
    // channel if needed); a result code instead when the channel is busy or
    // the serial port is closed.
    std::optional<qint16> HoldChannel(Route &route, quint8 bytCMD, qint16 intIdDevice, bool blnControllaAck,
                                      qint16 intQueriedChannel, WaitScope &scope);
    void CountRequest(qint16 intIdDevice);
    // Whether a reply to a request not checked for its acknowledgement is
    // still the amplifier's refusal of a set command.
    static bool Refusal(quint8 letter, const QByteArray &params);
    // Whether an amplifier counts the request in a change counter.
    static bool CountedSetting(quint8 bytCMD, const QByteArray &strParameters);
    // A reply of the device on the channel, in time or late: the
    // acknowledgement of the oldest try of its letter still awaited there,
    // if it is one, counted when it tells the setting taken and no try it
    // may answer carried a level a later try changed.
    void NoteSettingAck(qint16 intIdDevice, quint8 letter, const QByteArray &params, const QString &channel);
    // Whether the acknowledgement of the level, mute or power request in
    // flight (the newest try of its letter on the channel) may be the late
    // one of an earlier try of another frame of that letter, which ends the
    // request UNCONFIRMED; when it is surely the request's own, the try is
    // answered.
    // An unmute's acknowledgement is never in doubt.
    bool AckInDoubt(qint16 intIdDevice, quint8 letter, const QString &channel);
    // Waits for the end of the request, times it out when no reply came, and
    // hands over its result and reply; the record is set back for the next.
    qint16 AwaitReply(const std::shared_ptr<CommChannel> &channel, qint16 intIdDevice, QByteArray &strReturnParam,
                      WaitScope &scope);

    // Frees a channel for an engagement: false while its request is within
    // its time-out; an expired request is timed out (*timedOut).
    bool TakeChannel(const std::shared_ptr<CommChannel> &channel, bool &timedOut, WaitScope &scope);
    // Ends the channel's request by time-out, or as cancelled by the user.
    void HandleTimeOut(const std::shared_ptr<CommChannel> &channel, WaitScope &scope, bool cancelled = false);
    // A time-out of a request (`command`) counted for the device and in the
    // totals; a status request's is noted (StatusMayComeLate).
    void CountTimeOut(qint16 dev, quint8 command);

    void onSocketError(const QString &description);
    // Closes the serial port whose device failed, logs the error number and,
    // the first time, reports the port lost.
    void LoseCom(int errorNumber, WaitScope &scope);
    // Opens a closed serial port again unless a try is less than ComRetryMs
    // old (any age when `now`); true when it is open.
    bool ReopenCom(bool now);
    // While the lost line keeps a device's requests from going out, its
    // failures still reach the fault countdown, at the pace of time-outs on
    // the line, as Timeout events (nothing is counted: nothing was sent).
    void NoteUnsentRequest(qint16 intIdDevice, quint8 bytCMD, WaitScope &scope);
    void ProcessReceivedData(const QByteArray &text, const QString &identifier);
    // Judges one de-escaped frame; the description of an error in it, if any.
    std::optional<QString> HandleReply(const QByteArray &frame, const std::shared_ptr<CommChannel> &channel,
                                       WaitScope &scope);
    // Ends the request in flight as answered by a bad reply.
    void EndWithBadReply(const std::shared_ptr<TrasmissionStatus> &T, WaitScope &scope);
    // Whether a reply in the name of the device may be taken on the channel
    // (it is bound there, to none, or may be bound anew).
    bool MayTakeFrom(const std::shared_ptr<CommChannel> &channel, qint16 intIdDevice) const;
    // params and id as HandleReply read them from the frame; `answers`: the
    // reply ends the channel's last request.
    void DispatchReply(const QByteArray &frame, const QByteArray &params, qint16 id,
                       const std::shared_ptr<CommChannel> &channel, bool answers, WaitScope &scope);

    // Sends a command until a try returns OK or UNCONFIRMED or `tries` were
    // made, and gives the last try's code (0 if none).
    qint16 sendTries(char letter, qint16 intIdDevice, const QByteArray &params, qint32 timeOut, int tries,
                     bool controllaAck = false, QByteArray *reply = nullptr);
    // Whether a status reply of the device on the channel is the one a
    // GetAmpSyncStatus waits for (it raises no event).
    bool syncStatusAwaited(quint8 letter, qint16 intIdDevice, const QString &channel) const;

    ProtocolLog m_log;
    std::unique_ptr<platform::SerialControl> m_ownCom;
    std::unique_ptr<SerialLink> m_serial;
    std::unique_ptr<UdpLink> m_udp;
    std::shared_ptr<CommChannels> m_objCommChannels;
    bool m_blnOnLine = false;
    bool m_blnUseSocket = false;
    std::array<udtDeviceCounter, kTotalsRow + 1> m_arrCounters{};
    // Each amplifier's counted setting tries not yet acknowledged (letter,
    // channel, when sent, what they carry), oldest first, and the tries it
    // took.
    struct SettingTries
    {
        struct Try
        {
            quint8 letter = 0;
            QString channel;
            quint32 tick = 0;
            QByteArray params;
            bool superseded = false; // a later try gave one of its levels another value
            quint64 sequence = 0;    // its place among the device's tries (sent)
        };
        std::deque<Try> awaited;
        quint64 taken = 0;
        // Level, mute and power tries (volume, volumes, mute, power) whose
        // own answer is not known to have come, the newest last: a late
        // acknowledgement of each may still arrive within LateAckMs.
        std::deque<Try> unanswered;
        // When a mute ('m', of any channel) or a power ('p') frame that sets
        // it off or on last went out, whatever became of it (switchIndex).
        std::array<std::optional<quint32>, 4> lastSwitchSent{};
        // The tries counted so far, and the place among them of each of those
        // last frames (0: none).
        quint64 sent = 0;
        std::array<quint64, 4> lastSwitchSequence{};
    };
    static constexpr std::size_t switchIndex(quint8 letter, bool on) { return (letter == 'p' ? 2 : 0) + (on ? 1 : 0); }
    // The device's tries still awaited (sent less than LateAckMs ago) that
    // `also`, where given, holds true of.
    int CountAwaited(qint16 intIdDevice,
                     const std::function<bool(const SettingTries &, const SettingTries::Try &)> &also) const;
    std::array<SettingTries, ProtocolConst::NUM_MAX_DEVICE + 1> m_settingTries{};
    // When a status request of each device last went unanswered.
    std::array<std::optional<quint32>, ProtocolConst::NUM_MAX_DEVICE + 1> m_statusUnanswered{};
    // Whether a level try (volume or volumes) sets a channel's level to
    // another value than a later try sets it.
    static bool LevelSuperseded(const SettingTries::Try &earlier, quint8 letter, const QByteArray &params);
    QByteArray m_strLastSentPacket;
    // The frames of the poll's two requests (level meters and status, without
    // parameters) of each id 0 to 99, built once and shared by every send.
    std::array<QByteArray, 2 * 100> m_pollFrames;
    QByteArray frameOf(qint16 intIdDevice, char command, const QByteArray &parameters);

    quint16 m_defaultLocalPort = 8001;
    quint16 m_defaultRemotePort = 8002;
    QString m_broadcastAddress = QStringLiteral("255.255.255.255");

    // Channels on which a sender is waiting right now (also those of no
    // collection), so that a cancellation reaches every request in flight.
    std::vector<std::weak_ptr<CommChannel>> m_waiting;
    // Device and channel of every GetAmpSyncStatus running (they may nest).
    std::vector<std::pair<qint16, QString>> m_syncStatusWaits;
    // The serial port's loss: lost since, the last try to open it again
    // (monotonic ms, -1 for none) and, for each amplifier, the last unsent
    // request reported.
    bool m_comLost = false;
    qint64 m_comLastTry = -1;
    std::array<qint64, kTotalsRow> m_comLastUnsentNotice = [] {
        std::array<qint64, kTotalsRow> never{};
        never.fill(-1);
        return never;
    }();

    ReplyCheck m_replyCheck;
    RebindCheck m_rebindCheck;
    // Requests of each device in a row ended by a bad reply.
    std::array<int, kTotalsRow> m_badReplies{};
    bool m_replySolicited = true;
    // While a solicited reply's event runs: when its request went out.
    std::optional<quint32> m_replyRequestTick;

    // Declared last: the first thing to go.
    Lifetime m_life;
};
