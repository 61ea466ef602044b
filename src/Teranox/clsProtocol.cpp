#include "clsProtocol.h"
#include "CLogFile.h"
#include "CommonError.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"

#include "AnsiText.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "SerialControl.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <QHostAddress>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr char kStx = 2;
constexpr char kEtx = 3;
constexpr char kEsc = 27;
const QString kComId = QStringLiteral("COM:");

// An error inside a procedure, logged by the procedure's own trap.
class ProtocolFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString describe(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

// Frames and parameters go into log lines byte for byte.
QString text(const QByteArray &bytes)
{
    return platform::fromAnsi(bytes);
}

QString letter(quint8 c)
{
    return platform::fromAnsi(QByteArray(1, static_cast<char>(c)));
}

quint16 envPort(const char *name, quint16 fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v >= 0 && v <= 65535 ? static_cast<quint16>(v) : fallback;
}

// An STX that starts a frame: at the very start, or not right after an ESC.
bool isFrameStart(const QByteArray &b, qsizetype i)
{
    return b.at(i) == kStx && (i == 0 || b.at(i - 1) != kEsc);
}

// Position of the first ETX that ends a frame (from the second byte on, not
// escaped, or after ESC ESC), or -1.
qsizetype FindFrameEnd(const QByteArray &b)
{
    for (qsizetype i = 1; i < b.size(); ++i) {
        if (b.at(i) != kEtx)
            continue;
        if (b.at(i - 1) != kEsc || (i >= 2 && b.at(i - 2) == kEsc))
            return i;
    }
    return -1;
}

// Position of the last frame start before `end` (exclusive), or -1.
qsizetype lastFrameStartBefore(const QByteArray &b, qsizetype end)
{
    for (qsizetype i = std::min(end, b.size()) - 1; i >= 0; --i) {
        if (isFrameStart(b, i))
            return i;
    }
    return -1;
}

// Whether the buffer holds a frame start at all.
bool SkipToFrameStart(const QByteArray &b)
{
    return lastFrameStartBefore(b, b.size()) >= 0;
}

// The frame as the log shows it: the lock code of a front-panel lock request
// ("00am", the level, six code characters) never reaches the log file.
QByteArray LoggedFrame(qint16 id, quint8 command, const QByteArray &parameters, const QByteArray &frame)
{
    if (command != 'x' || !parameters.startsWith("00am"))
        return frame;
    QByteArray masked = parameters;
    const qsizetype code = std::min<qsizetype>(6, masked.size() - 4);
    masked.replace(masked.size() - code, code, QByteArray(code, '*'));
    return ProtocolFrame::BuildFrame(id, static_cast<char>(command), masked);
}

// Marks a channel as waited for while a sender waits on it; nested sends on
// other channels mark theirs in turn.
class WaitingMark
{
public:
    WaitingMark(QObject *owner, std::vector<std::weak_ptr<CommChannel>> &list,
                const std::shared_ptr<CommChannel> &channel)
        : m_owner(owner), m_list(list), m_channel(channel.get())
    {
        m_list.push_back(channel);
    }
    ~WaitingMark()
    {
        if (!m_owner)
            return; // the list went with its owner during the wait
        // Remove one mark of this channel (the most recent) and any expired ones.
        for (auto it = m_list.end(); it != m_list.begin();) {
            --it;
            if (it->lock().get() == m_channel) {
                m_list.erase(it);
                break;
            }
        }
        std::erase_if(m_list, [](const std::weak_ptr<CommChannel> &w) { return w.expired(); });
    }
    WaitingMark(const WaitingMark &) = delete;
    WaitingMark &operator=(const WaitingMark &) = delete;

private:
    QPointer<QObject> m_owner;
    std::vector<std::weak_ptr<CommChannel>> &m_list;
    const CommChannel *m_channel;
};

} // namespace

clsProtocol::clsProtocol(QObject *parent)
    : QObject(parent)
{
    m_defaultLocalPort = envPort("CORVANTA_UDP_LOCAL_PORT", m_defaultLocalPort);
    m_defaultRemotePort = envPort("CORVANTA_UDP_REMOTE_PORT", m_defaultRemotePort);
    if (qEnvironmentVariableIsSet("CORVANTA_UDP_BROADCAST"))
        m_broadcastAddress = qEnvironmentVariable("CORVANTA_UDP_BROADCAST").trimmed();
    m_netQuery = &platform::systemNetworkAlive();

    m_ownCom = std::make_unique<platform::SerialControl>();
    setNewCom(m_ownCom.get());
    m_Sock = new platform::UdpSocketControl(this);
    connect(m_Sock, &platform::UdpSocketControl::DataArrival, this, &clsProtocol::onSocketData);
    connect(m_Sock, &platform::UdpSocketControl::Error, this, &clsProtocol::onSocketError);
    m_blnRaiseEvents = true;
    Inizializza_Com(0); // fails quietly where there is no port 1
    m_logFile = nullptr;
    m_objCommChannels = std::make_shared<CommChannels>();
}

clsProtocol::~clsProtocol()
{
    Terminate();
}

void clsProtocol::Terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_Sock)
        m_Sock->close();
    platform::waitMs(1000);
    if (m_com && m_com->PortOpen())
        m_com->setPortOpen(false);
    if (m_Sock) {
        m_Sock->disconnect(this);
        delete m_Sock;
        m_Sock = nullptr;
    }
    platform::waitMs(1000);
    if (m_com)
        m_com->disconnect(this);
    m_com = nullptr;
    m_ownCom.reset();
}

void clsProtocol::log(const QString &line, LogLevels level) const
{
    if (m_logFile)
        m_logFile->AddLog(line, level);
}

CommChannels &clsProtocol::channels()
{
    if (!m_objCommChannels)
        m_objCommChannels = std::make_shared<CommChannels>();
    return *m_objCommChannels;
}

void clsProtocol::setNetworkAliveQuery(platform::NetworkAliveQuery *query)
{
    m_netQuery = query ? query : &platform::systemNetworkAlive();
}

quint16 clsProtocol::boundLocalPort() const
{
    return m_Sock ? m_Sock->localPort() : 0;
}

// ---------------------------------------------------------------------------
// Transports

bool clsProtocol::Inizializza_Com(qint16 NumComPort)
{
    platform::SerialControl *c = com();
    if (!c)
        return false;
    if (c->PortOpen() && !c->setPortOpen(false))
        return false;
    qint16 port = 1;
    if (NumComPort != 0)
        port = NumComPort;
    if (!c->setCommPort(port))
        return false;
    if (!c->setInBufferSize(4096))
        return false;
    c->setRTSEnable(true);
    if (!c->setSettings(QStringLiteral("19200,n,8,1")))
        return false;
    if (!c->setRThreshold(1))
        return false;
    return c->setPortOpen(true);
}

bool clsProtocol::Inizializza_Sock(qint32 portNumber, qint32 remotePortNumber)
{
    if (portNumber < 0 || portNumber > 65535 || remotePortNumber < 0 || remotePortNumber > 65535) {
        log(QStringLiteral("Errore in Inizializza_Sock: invalid port %1 / %2").arg(portNumber).arg(remotePortNumber),
            LogLevels::Errors);
        return false;
    }
    m_intLocalPort = static_cast<quint16>(portNumber);
    m_intRemotePort = static_cast<quint16>(remotePortNumber);
    if (!m_Sock) {
        m_Sock = new platform::UdpSocketControl(this);
        connect(m_Sock, &platform::UdpSocketControl::DataArrival, this, &clsProtocol::onSocketData);
        connect(m_Sock, &platform::UdpSocketControl::Error, this, &clsProtocol::onSocketError);
    }
    m_Sock->close();
    m_Sock->setRemotePort(m_intRemotePort);
    if (!m_Sock->bind(m_intLocalPort)) {
        log(QStringLiteral("Errore in Inizializza_Sock: ") + m_Sock->lastErrorString(), LogLevels::Errors);
        return false;
    }
    return true;
}

void clsProtocol::setUseSocket(bool v)
{
    m_blnUseSocket = v;
    if (v)
        Inizializza_Sock(m_defaultLocalPort, m_defaultRemotePort);
}

void clsProtocol::setNewCom(platform::SerialControl *c)
{
    if (m_com == c)
        return;
    if (m_com)
        m_com->disconnect(this);
    m_com = c;
    if (m_com)
        connect(m_com, &platform::SerialControl::OnComm, this, &clsProtocol::onSerialReceive);
    if (m_ownCom && m_ownCom.get() != c)
        m_ownCom.release()->deleteLater();
}

void clsProtocol::ComStatus(qint16 &intNumComInUse, bool &blnOpen) const
{
    if (!m_com) {
        intNumComInUse = 0;
        blnOpen = false;
        return;
    }
    intNumComInUse = m_com->CommPort();
    blnOpen = m_com->PortOpen();
}

void clsProtocol::onSerialReceive()
{
    platform::SerialControl *c = com();
    if (!c)
        return;
    bool ok = false;
    if (c->InBufferCount(&ok) <= 0 || !ok)
        return;
    const QByteArray data = c->Input();
    if (data.isEmpty())
        return;
    log(QStringLiteral("DataArrival from COM: ") + text(data), LogLevels::Debugging);
    try {
        ProcessReceivedData(data, QString());
    } catch (const std::exception &) {
        // a receive error is cleared and ignored
    }
}

void clsProtocol::onSocketData(const QByteArray &datagram, const QString &address, quint16 port)
{
    log(QStringLiteral("DataArrivalSocket from IP: ") + address + QStringLiteral(" DATA ") + text(datagram),
        LogLevels::All);
    try {
        ProcessReceivedData(datagram, address + QLatin1Char(':') + QString::number(port));
    } catch (const std::exception &) {
    }
}

void clsProtocol::onSocketError(const QString &description)
{
    log(QStringLiteral("m_Sock_Error: ") + description, LogLevels::Errors);
}

// ---------------------------------------------------------------------------
// Receive side

void clsProtocol::ProcessReceivedData(const QByteArray &data, const QString &identifier)
{
    const QString id = identifier.isEmpty() ? kComId : identifier;
    std::shared_ptr<CommChannel> channel = channels().Item(id);
    if (!channel) {
        channel = std::make_shared<CommChannel>();
        channel->setBuffer(QByteArray());
        channel->setIdentifier(id);
        channel->SetTimerListener(this);
        channels().Append(channel);
    }
    channel->setBuffer(channel->Buffer() + data);

    // Every complete frame is handled now: with bytes arriving in chunks, a
    // frame left for the next receive notice might never see one.
    for (;;) {
        QByteArray buffer = channel->Buffer();
        if (!SkipToFrameStart(buffer)) {
            channel->setBuffer(QByteArray());
            return;
        }
        const qsizetype end = FindFrameEnd(buffer);
        if (end < 0) {
            // Whatever stands ahead of the last frame start can never be part
            // of a frame; a frame start that runs on without end is dropped
            // once it passes any sensible frame size.
            const qsizetype start = lastFrameStartBefore(buffer, buffer.size());
            if (start > 0)
                buffer.remove(0, start);
            if (buffer.size() > MaxChannelBuffer) {
                log(QStringLiteral("Receive buffer of ") + id + QStringLiteral(" overflowed: discarded"),
                    LogLevels::Debugging);
                buffer.clear();
            }
            channel->setBuffer(buffer);
            return;
        }
        // Line noise or padding ahead of the frame is dropped by starting the
        // frame at the last frame start before its end.
        const qsizetype start = std::max<qsizetype>(lastFrameStartBefore(buffer, end), 0);
        const QByteArray frame = buffer.mid(start, end - start + 1);
        channel->setBuffer(buffer.mid(end + 1));
        const QPointer<clsProtocol> alive(this);
        ComandoArrivato(frame, channel);
        if (!alive)
            return; // a handler destroyed this object
        // The reply's handlers may have received more on this channel meanwhile.
        if (channel->Buffer().isEmpty())
            return;
    }
}

void clsProtocol::ComandoArrivato(const QByteArray &strBuffer, const std::shared_ptr<CommChannel> &objCommChannel)
{
    QByteArray frame;
    try {
        if (!objCommChannel)
            throw ProtocolFailure("Object variable or With block variable not set");
        const std::shared_ptr<TrasmissionStatus> T = objCommChannel->TxStatus();
        frame = ProtocolFrame::DeEscapeProtocollString(strBuffer);
        if (!ProtocolFrame::VerifyChecksum(frame)) {
            T->setUltimoEsito(ProtocolConst::CHECKSUM_ERROR);
            T->setTrasmissionInProgress(false);
            return;
        }
        log(QStringLiteral("Command  Arrival: ") + text(frame), LogLevels::All);
        if (frame.size() < 6)
            throw ProtocolFailure("Invalid procedure call or argument");
        const auto replyLetter = static_cast<quint8>(frame.at(3));
        const QByteArray idText = frame.mid(1, 2);
        if (!std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw ProtocolFailure("Type mismatch");
        const qint16 replyId = static_cast<qint16>(idText.toInt());

        const bool matchesRequest = T->TrasmissionInProgress() && T->Command() == replyLetter
                                    && (T->IDDevice() == replyId || T->IDDevice() == ProtocolConst::C_BROADCAST_ID);
        const bool unsolicited = (replyLetter == 'I' || replyLetter == 'S')
                                 && (!T->TrasmissionInProgress() || T->Command() == 0);
        if (!matchesRequest && !unsolicited) {
            T->setUltimoEsito(ProtocolConst::UNKNOW_CODE);
            T->setTrasmissionInProgress(false);
            return;
        }
        T->setTrasmissionInProgress(false);
        const QByteArray params = ProtocolFrame::GetReplyParameters(frame);
        T->setParametriRitorno(params);
        if (T->DSPCommand() && T->ControllaAck()) {
            const QByteArray tag = params.mid(2, 4);
            const qint16 pos = (tag == "00ar" || tag == "00am") ? 7 : 6;
            T->setUltimoEsito(CodificaACK(params, pos));
        } else if (T->ControllaAck()) {
            T->setUltimoEsito(CodificaACK(params, static_cast<qint16>(params.size())));
        } else {
            DispatchReply(frame, objCommChannel);
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Errore in ComandoArrivato: Buffer: ") + text(frame) + QStringLiteral(" Err:") + describe(e),
            LogLevels::Errors);
    }
}

void clsProtocol::DispatchReply(const QByteArray &frame, const std::shared_ptr<CommChannel> &channel)
{
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    try {
        const auto replyLetter = static_cast<quint8>(frame.at(3));
        const qint16 id = static_cast<qint16>(frame.mid(1, 2).toInt());
        const QByteArray params = ProtocolFrame::GetReplyParameters(frame);
        if ((replyLetter == 'I' || replyLetter == 'S') && !channel->Identifier().isEmpty()) {
            try {
                channels().AssociateDeviceToCommChannel(channel->Identifier(), id);
            } catch (const std::exception &) {
            }
        }
        if (m_blnRaiseEvents && !syncStatusAwaited(replyLetter, id, channel->Identifier())) {
            switch (replyLetter) {
            case 'L': emit LevmonArrival(id, params); break;
            case 'S': emit StatusArrival(id, params); break;
            case 'I': emit InformationArrival(id, params); break;
            case 'T': emit TechInformationArrival(id, params); break;
            case 'N': emit LifeTimeArrival(id, params); break;
            case 'A': emit NumTurnOnArrival(id, params); break;
            case 'P': emit NumProt(id, params); break;
            case 'B': emit TemperatureArrival(id, params); break;
            case 'U': emit LastEventArrival(id, params); break;
            case 'E': emit EventAddrArrival(id, params); break;
            case 'd': emit GetSamplesArrival(id, params); break;
            case 'D': emit GetVoltCurrArrival(id, params); break;
            case 'Y': emit FlashReadCharArrival(id, params); break;
            case 'x': emit DSPStatusArrival(id, T->LastQueriedChannel(), params); break;
            default: break;
            }
        }
        // A handler may have sent on this channel, over the record the
        // waiting sender has yet to read: the reply is put back for it.
        T->setParametriRitorno(params);
        T->setUltimoEsito(ProtocolConst::OK);
    } catch (const std::exception &) {
        T->setUltimoEsito(ProtocolConst::UNKNOW_PARAMETER_FORMAT);
    }
}

bool clsProtocol::IsNetworkAvailable()
{
    const quint32 now = platform::GetTickCount();
    if (platform::tickElapsed(lngLastNetCheck, now) > 2000 && platform::tickElapsed(now, lngLastNetCheck) > 2000) {
        if (!m_netQuery->isNetworkAlive()) {
            lngNetDownSince = now;
            blnNetAvailable = false;
        } else if (lngNetDownSince == 0 || platform::tickElapsed(lngNetDownSince, now) > 15000) {
            blnNetAvailable = true;
            lngNetDownSince = 0;
        }
        lngLastNetCheck = now;
    }
    return blnNetAvailable;
}

// ---------------------------------------------------------------------------
// Frame helpers

qint16 clsProtocol::CodificaACK(const QByteArray &strBuffer, qint16 intAckPos)
{
    bool outOfRange = false;
    const qint16 r = ProtocolFrame::CodificaACK(strBuffer, intAckPos, &outOfRange);
    if (outOfRange)
        log(QStringLiteral("Errore in CodificaACK: Invalid procedure call or argument"), LogLevels::Errors);
    return r;
}

QByteArray clsProtocol::Byte2StrHex(qint16 num) const
{
    return ProtocolFrame::Byte2StrHex(num);
}

QByteArray clsProtocol::Int2StrHex(qint16 num) const
{
    return ProtocolFrame::Int2StrHex(num);
}

void clsProtocol::QueryRemoteDeviceTimerOccurred(const QString &strRemoteDeviceId)
{
    emit QueryRemoteDeviceTick(strRemoteDeviceId);
}

// ---------------------------------------------------------------------------
// Send and wait

bool clsProtocol::expired(const TrasmissionStatus &t) const
{
    if (!t.TrasmissionInProgress())
        return false;
    const quint32 elapsed = platform::tickElapsed(static_cast<quint32>(t.TickOn()), platform::GetTickCount());
    return static_cast<qint64>(elapsed) > static_cast<qint64>(t.LastTimeOut());
}

std::shared_ptr<CommChannel> clsProtocol::deviceChannel(qint16 intIdDevice)
{
    if (intIdDevice > 254)
        return std::make_shared<CommChannel>();
    if (auto bound = channels().FindCommChannelByConnectedDevice(intIdDevice))
        return bound;
    return channels().Item(kComId);
}

qint16 clsProtocol::InviaStringaDiProtocollo(quint8 bytCMD, qint16 intIdDevice, const QByteArray &strParameters,
                                             qint32 intTimeOut, QByteArray &strReturnParam, bool blnControllaAck,
                                             bool blnUseSocket, bool blnUseCom, qint16 intQueriedChannel)
{
    qint16 result = -1;
    // The id field holds two digits: an id outside 0-99 (other than the
    // broadcast id) would reach another amplifier, so it never leaves here.
    if ((intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        && intIdDevice != ProtocolConst::C_BROADCAST_ID) {
        log(QStringLiteral("Errore in InviaStringaDiProtocollo: invalid device id ") + QString::number(intIdDevice),
            LogLevels::Errors);
        return ProtocolConst::ID_NOT_CONNECTED;
    }
    std::shared_ptr<CommChannel> channel;
    try {
        // 1. The frame.
        const QByteArray frame = ProtocolFrame::BuildFrame(intIdDevice, static_cast<char>(bytCMD), strParameters);
        const QByteArray logged = LoggedFrame(intIdDevice, bytCMD, strParameters, frame);
        m_strLastSentPacket = frame;

        // 2. Nothing goes out while off line.
        if (!m_blnOnLine) {
            result = ProtocolConst::OK;
            return result;
        }

        // 3. Channel, host and port.
        QString host;
        QString port;
        if ((intIdDevice >= 255 || blnUseSocket) && !blnUseCom) {
            host = m_broadcastAddress;
            port = QString::number(m_intRemotePort);
            channel = std::make_shared<CommChannel>();
        } else {
            std::shared_ptr<CommChannel> bound =
                blnUseCom ? nullptr : channels().FindCommChannelByConnectedDevice(intIdDevice);
            if (bound) {
                channel = bound;
                host = bound->Identifier();
            } else {
                channel = channels().Item(kComId);
                if (!channel)
                    channel = std::make_shared<CommChannel>();
            }
        }
        const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();

        // 4. Counter housekeeping.
        if (intIdDevice != ProtocolConst::C_BROADCAST_ID) {
            if (m_arrCounters[kTotalsRow].lngNumComandi <= 1)
                m_arrCounters[kTotalsRow].lngNumTimeOut = 0;
            if (intIdDevice >= 1 && m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumComandi == 0)
                m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumTimeOut = 0;
        }

        // 5. One request in flight per channel.
        if (T->TrasmissionInProgress()) {
            result = ProtocolConst::TRASMISSION_IN_PROGRESS;
            if (expired(*T)) {
                const QPointer<clsProtocol> alive(this);
                HandleTimeOut(channel);
                if (!alive)
                    return result;
                log(QStringLiteral("TimeOutOccurred on InviaStringaDiProtocollo Esito=TX_IN_PROGRESS Id:")
                        + QString::number(T->IDDevice()) + QStringLiteral(" ON ") + channel->Identifier(),
                    LogLevels::Debugging);
            }
            return result;
        }

        // 6. The serial port must be open.
        if (host.isEmpty() && !(m_com && m_com->PortOpen())) {
            result = ProtocolConst::COM_NOT_READY;
            Inizializza_Com(m_com ? m_com->CommPort() : 0);
            return result;
        }

        // 7. In flight.
        T->setTrasmissionInProgress(true);
        T->setCommand(bytCMD);
        T->setIDDevice(intIdDevice);
        T->setControllaAck(blnControllaAck);
        T->setParametriRitorno(QByteArray());
        T->setTickOn(static_cast<qint32>(platform::GetTickCount()));
        if (intQueriedChannel != -1)
            T->setLastQueriedChannel(intQueriedChannel);
        T->setDSPCommand(bytCMD == 'x');

        // 8. Out it goes.
        const QString timeoutText = QStringLiteral(" - Timeout ") + QString::number(intTimeOut);
        if (!host.isEmpty() && host != kComId) {
            const qsizetype colon = host.indexOf(QLatin1Char(':'));
            if (colon >= 0) {
                port = host.mid(colon + 1);
                host = host.left(colon);
            }
            bool numeric = false;
            const uint portNumber = port.trimmed().toUInt(&numeric);
            const quint16 remotePort = numeric && portNumber <= 65535 ? static_cast<quint16>(portNumber) : m_intRemotePort;
            log(QStringLiteral("Sending to IP") + host + QLatin1Char(':') + letter(bytCMD) + QStringLiteral(" : ")
                    + text(logged) + timeoutText,
                LogLevels::All);
            if (!IsNetworkAvailable()) {
                log(QStringLiteral("NETWORK UNAVAILABLE!!!"), LogLevels::All);
            } else {
                if (m_logFile) {
                    log(QStringLiteral("Setting Socket"), LogLevels::Debugging);
                    if (!m_Sock)
                        log(QStringLiteral("Socket is nothing!!!!"), LogLevels::Debugging);
                }
                if (!m_Sock) {
                    m_Sock = new platform::UdpSocketControl(this);
                    connect(m_Sock, &platform::UdpSocketControl::DataArrival, this, &clsProtocol::onSocketData);
                    connect(m_Sock, &platform::UdpSocketControl::Error, this, &clsProtocol::onSocketError);
                }
                m_Sock->setRemoteHost(host);
                m_Sock->setRemotePort(remotePort);
                log(QStringLiteral("Remote Host set"), LogLevels::All);
                m_Sock->SendData(frame); // a failure is reported by the socket's error notice
                log(QStringLiteral("SentCommand to IP") + host + QLatin1Char(':') + letter(bytCMD)
                        + QStringLiteral(" : ") + text(logged) + timeoutText,
                    LogLevels::All);
            }
        } else {
            if (!m_com)
                throw ProtocolFailure("Object variable or With block variable not set");
            const quint32 before = platform::GetTickCount();
            if (!m_com->Output(QByteArrayLiteral("xxx") + frame + QByteArrayLiteral("xx")))
                throw ProtocolFailure(m_com->lastErrorString().toStdString());
            if (platform::tickElapsed(before, platform::GetTickCount()) > 500)
                log(QStringLiteral("Error on COM_SEND"), LogLevels::Errors);
            log(QStringLiteral("SentCommand to COM:") + letter(bytCMD) + QStringLiteral(" : ") + text(logged),
                LogLevels::Debugging);
        }

        // 9. Counters.
        if (intIdDevice != ProtocolConst::C_BROADCAST_ID) {
            const auto tick = static_cast<qint32>(platform::GetTickCount());
            if (intIdDevice > 0)
                m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumComandi += 1;
            m_arrCounters[kTotalsRow].lngNumComandi += 1;
            m_arrCounters[kTotalsRow].lngTickUltimoComando = tick;
            if (intIdDevice > 0)
                m_arrCounters[static_cast<size_t>(intIdDevice)].lngTickUltimoComando = tick;
        }

        // 10.
        T->setLastTimeOut(intTimeOut != 0 ? intTimeOut : (T->DSPCommand() ? 1000 : 600));
        T->setUltimoEsito(ProtocolConst::UNKNOW_RESULT);

        // 11. Not waited for.
        if (intTimeOut == 0) {
            result = T->UltimoEsito();
            return result;
        }

        // 12. Wait, running the event loop; replies end the wait as they come.
        // A handler may destroy this object meanwhile: the wait then ends,
        // and nothing of the object is touched any more.
        const QPointer<clsProtocol> alive(this);
        if (intIdDevice != ProtocolConst::C_BROADCAST_ID) {
            WaitingMark mark(this, m_waiting, channel);
            const quint32 start = platform::GetTickCount();
            const auto waiting = [&] {
                return alive && T->UltimoEsito() == ProtocolConst::UNKNOW_RESULT
                       && static_cast<qint64>(platform::tickElapsed(start, platform::GetTickCount()))
                              < static_cast<qint64>(T->LastTimeOut());
            };
            while (waiting()) {
                const qint64 left = static_cast<qint64>(T->LastTimeOut())
                                    - platform::tickElapsed(start, platform::GetTickCount());
                platform::waitUntil([&] { return !waiting(); }, std::max<qint64>(left, 1));
            }
        }

        // 13. No answer.
        if (alive && T->UltimoEsito() == ProtocolConst::UNKNOW_RESULT) {
            HandleTimeOut(channel);
            if (alive) {
                log(QStringLiteral("TimeOutOccurred on InviaStringaDiProtocollo Esito=Unknow Id:")
                        + QString::number(T->IDDevice()) + QStringLiteral(" ON ") + channel->Identifier(),
                    LogLevels::Debugging);
            }
        }

        // 14.
        result = T->UltimoEsito();
        if (!alive && result == ProtocolConst::UNKNOW_RESULT)
            result = ProtocolConst::CANCELLED_FROM_USER; // gone before its request ended
        strReturnParam = T->ParametriRitorno();
        T->setUltimoEsito(ProtocolConst::UNKNOW_RESULT);
        return result;
    } catch (const std::exception &e) {
        log(QStringLiteral("Errore in InviaStringaDiProtocollo: ") + describe(e), LogLevels::Errors);
        return result;
    }
}

void clsProtocol::HandleTimeOut(const std::shared_ptr<CommChannel> &channel, bool cancelled)
{
    if (!channel)
        return;
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();

    // 1. Bytes waiting on the serial line may hold the reply.
    const QString id = channel->Identifier();
    if ((id.isEmpty() || id == kComId) && m_com && m_com->PortOpen()) {
        bool ok = false;
        const qint32 waiting = m_com->InBufferCount(&ok);
        if (ok && waiting > 0) {
            const QPointer<clsProtocol> alive(this);
            onSerialReceive();
            if (!alive || !cancelled || !T->TrasmissionInProgress())
                return;
        } else if (!ok) {
            const int number = static_cast<int>(m_com->lastError());
            m_com->setPortOpen(false);
            log(QStringLiteral("CommError: ") + QString::number(number), LogLevels::Errors);
            const QPointer<clsProtocol> alive(this);
            emit ComError();
            if (!alive)
                return;
        }
    }

    // 2. Counted.
    m_arrCounters[kTotalsRow].lngNumTimeOut += 1;
    const qint16 dev = T->IDDevice();
    if (dev >= 0 && dev < kTotalsRow)
        m_arrCounters[static_cast<size_t>(dev)].lngNumTimeOut += 1;

    // 3-5.
    T->setUltimoEsito(cancelled ? ProtocolConst::CANCELLED_FROM_USER : ProtocolConst::TIME_OUT);
    T->setTrasmissionInProgress(false);
    emit Timeout(dev, letter(static_cast<quint8>(T->Command())));
}

// ---------------------------------------------------------------------------
// Arbitration

bool clsProtocol::StatusReady(qint16 intIdDevice)
{
    try {
        const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice);
        if (!channel)
            return true;
        const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
        if (!T->TrasmissionInProgress())
            return true;
        if (!expired(*T))
            return false;
        const QPointer<clsProtocol> alive(this);
        HandleTimeOut(channel);
        if (!alive)
            return true;
        log(QStringLiteral("TimeOutOccurred on StatusReady Id:") + QString::number(intIdDevice) + QStringLiteral(" ON ")
                + channel->Identifier(),
            LogLevels::Debugging);
        return true;
    } catch (const std::exception &e) {
        log(QStringLiteral("Errore in StatusReady: ") + describe(e), LogLevels::Errors);
        return false;
    }
}

void clsProtocol::setStatusReady(qint16 intIdDevice, bool value)
{
    const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice);
    if (!channel)
        throw CommonError(CommonError::Kind::InvalidArgument);
    channel->TxStatus()->setTrasmissionInProgress(!value);
}

bool clsProtocol::ChannelStatusReady(const QString &strChannelId)
{
    try {
        const std::shared_ptr<CommChannel> channel = channels().Item(strChannelId);
        if (!channel)
            return false;
        const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
        if (!T->TrasmissionInProgress())
            return true;
        if (!expired(*T))
            return false;
        log(QStringLiteral("TimeOutOccurred on Id:") + QString::number(T->IDDevice()) + QStringLiteral(" ON ")
                + channel->Identifier() + QStringLiteral(" Last sent command:") + letter(static_cast<quint8>(T->Command())),
            LogLevels::Debugging);
        HandleTimeOut(channel);
        return true;
    } catch (const std::exception &e) {
        log(QStringLiteral("Errore in ChannelStatusReady: ") + describe(e), LogLevels::Errors);
        return false;
    }
}

clsProtocol::Engagement clsProtocol::TakeChannel(const std::shared_ptr<CommChannel> &channel)
{
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    if (!T->TrasmissionInProgress()) {
        channel->StopQueryTimer();
        return Engagement::Free;
    }
    if (!expired(*T))
        return Engagement::Busy;
    channel->StopQueryTimer();
    // Ending the old request raises its events, whose handlers may destroy us.
    const QPointer<clsProtocol> alive(this);
    HandleTimeOut(channel);
    return alive ? Engagement::TimedOut : Engagement::Gone;
}

bool clsProtocol::EngageDeviceChannel(qint16 intIdDevice)
{
    try {
        log(QStringLiteral("Engaging channel for device ") + QString::number(intIdDevice), LogLevels::Debugging);
        const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice);
        if (channel) {
            const Engagement taken = TakeChannel(channel);
            if (taken == Engagement::Busy)
                return false;
            if (taken == Engagement::Gone)
                return true;
            if (taken == Engagement::TimedOut)
                log(QStringLiteral("TimeOutOccurred on EngageDeviceChannel Id:") + QString::number(intIdDevice)
                        + QStringLiteral(" ON ") + channel->Identifier(),
                    LogLevels::Debugging);
        }
        log(QStringLiteral("CHANNEL ENGAGED ") + (channel ? channel->Identifier() : QString()), LogLevels::All);
        return true;
    } catch (const std::exception &e) {
        log(QStringLiteral("Errore in EngageDeviceChannel: ") + describe(e), LogLevels::Errors);
        return false;
    }
}

bool clsProtocol::EngageChannel(const QString &strChannelIdentifier)
{
    try {
        const std::shared_ptr<CommChannel> channel = channels().Item(strChannelIdentifier);
        if (channel) {
            const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
            const Engagement taken = TakeChannel(channel);
            if (taken == Engagement::Busy)
                return false;
            if (taken == Engagement::Gone)
                return true;
            if (taken == Engagement::TimedOut)
                log(QStringLiteral("TimeOutOccurred on EngageChannel Id:") + QString::number(T->IDDevice())
                        + QStringLiteral(" ON ") + channel->Identifier(),
                    LogLevels::Debugging);
        }
        log(QStringLiteral("CHANNEL ENGAGED ") + (channel ? channel->Identifier() : QString()), LogLevels::Debugging);
        return true;
    } catch (const std::exception &e) {
        log(QStringLiteral("Errore in EngageChannel: ") + describe(e), LogLevels::Errors);
        return false;
    }
}

bool clsProtocol::EngageCom()
{
    return EngageChannel(kComId);
}

void clsProtocol::ReleaseChannel(const QString &strChannelIdentifier)
{
    if (const std::shared_ptr<CommChannel> channel = channels().Item(strChannelIdentifier)) {
        channel->StartQueryTimer();
        log(QStringLiteral("CHANNEL RELEASED ") + channel->Identifier(), LogLevels::All);
    }
}

bool clsProtocol::ReleaseCom()
{
    ReleaseChannel(kComId);
    return false;
}

void clsProtocol::ReleaseDeviceChannel(qint16 intIdDevice)
{
    log(QStringLiteral("Releasing channel "), LogLevels::Debugging);
    if (const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice)) {
        channel->StartQueryTimer();
        log(QStringLiteral("CHANNEL RELEASED ") + channel->Identifier(), LogLevels::Debugging);
    }
}

void clsProtocol::NewReq(qint16 intIdDevice)
{
    if (const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice))
        channel->NewReq();
}

qint32 clsProtocol::NumComandi(qint16 intIdDevice) const
{
    if (intIdDevice < 0 || intIdDevice > kTotalsRow)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumComandi;
}

qint32 clsProtocol::NumTimeOut(qint16 intIdDevice) const
{
    if (intIdDevice < 0 || intIdDevice > kTotalsRow)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumTimeOut;
}

qint32 clsProtocol::TickUltimoComando(qint16 intIdDevice) const
{
    if (intIdDevice < 0 || intIdDevice > kTotalsRow)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return m_arrCounters[static_cast<size_t>(intIdDevice)].lngTickUltimoComando;
}

void clsProtocol::StopTrasmissionInProgress()
{
    for (const auto &channel : channels().NewEnum())
        channel->TxStatus()->setTrasmissionInProgress(false);
}

void clsProtocol::StopQueryTimer()
{
    for (const auto &channel : channels().NewEnum())
        channel->StopQueryTimer();
}

void clsProtocol::StartQueryTimer()
{
    for (const auto &channel : channels().NewEnum())
        channel->StartQueryTimer();
}

void clsProtocol::StopLastOperation()
{
    // Every request in flight ends as cancelled: those on the collection's
    // channels, in collection order, then those a sender waits for on a
    // channel of no collection. Nothing stays armed for a later request.
    std::vector<std::shared_ptr<CommChannel>> targets;
    for (const auto &channel : channels().NewEnum())
        targets.push_back(channel);
    for (const auto &w : m_waiting) {
        if (auto channel = w.lock(); channel && std::find(targets.begin(), targets.end(), channel) == targets.end())
            targets.push_back(channel);
    }
    const QPointer<clsProtocol> alive(this);
    for (const auto &channel : targets) {
        const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
        if (!T->TrasmissionInProgress())
            continue;
        HandleTimeOut(channel, true);
        if (!alive)
            return;
        log(QStringLiteral("TimeOutOccurred on StopLastOperation Id:") + QString::number(T->IDDevice())
                + QStringLiteral(" ON ") + channel->Identifier(),
            LogLevels::Debugging);
    }
}
