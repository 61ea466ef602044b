#include "clsProtocol.h"
#include "CLogFile.h"
#include "CommonError.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"

#include "AnsiText.h"
#include "Clock.h"
#include "SerialControl.h"
#include "Wait.h"

#include <QScopeGuard>
#include <algorithm>
#include <limits>

namespace {

const QString &kComId = SerialLink::Identifier;
// Counted setting tries of one amplifier kept awaiting their acknowledgement.
constexpr std::size_t kMostAwaitedTries = 64;

QString describe(CommonError::Kind kind)
{
    return QString::fromLatin1(CommonError::descriptionOf(kind));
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

bool isDecimalId(QByteArrayView idText)
{
    return std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

clsProtocol::clsProtocol(QObject *parent)
    : QObject(parent)
    , m_serial(std::make_unique<SerialLink>(m_log, this))
    , m_udp(std::make_unique<UdpLink>(m_log, this, [this](const QString &d) { onSocketError(d); }))
{
    m_defaultLocalPort = envPort("CORVANTA_UDP_LOCAL_PORT", m_defaultLocalPort);
    m_defaultRemotePort = envPort("CORVANTA_UDP_REMOTE_PORT", m_defaultRemotePort);
    if (qEnvironmentVariableIsSet("CORVANTA_UDP_BROADCAST"))
        m_broadcastAddress = qEnvironmentVariable("CORVANTA_UDP_BROADCAST").trimmed();

    const auto receive = [this](const QByteArray &bytes, const QString &channelId) {
        ProcessReceivedData(bytes, channelId);
    };
    m_serial->setReceiver(receive);
    m_udp->setReceiver(receive);
    m_serial->setGoneHandler([this] {
        m_life.guard([&](WaitScope &scope) {
            if (m_serial->isOpen())
                LoseCom(static_cast<int>(platform::SerialControl::Error::ReadFailed), scope);
        });
    });
    m_ownCom = std::make_unique<platform::SerialControl>();
    m_serial->setControl(m_ownCom.get());
    m_blnRaiseEvents = true;
    m_objCommChannels = std::make_shared<CommChannels>();
    Inizializza_Com(0); // fails quietly where there is no port 1
}

clsProtocol::~clsProtocol()
{
    // Calls of this object still on the stack (this may run inside one of
    // its handlers) end without touching it from here on. Closing needs no
    // pause: nothing is read from either transport any more.
    m_life.end();
    m_udp->close();
    if (platform::SerialControl *c = m_serial->control(); c && c->PortOpen())
        c->setPortOpen(false);
    m_serial->setControl(nullptr);
}

clsProtocol::SendBatch::SendBatch(clsProtocol &protocol)
    : m_hold(&protocol.m_udp->control())
{
}

CommChannels &clsProtocol::channels()
{
    if (!m_objCommChannels)
        m_objCommChannels = std::make_shared<CommChannels>();
    return *m_objCommChannels;
}

void clsProtocol::setNetworkAliveQuery(platform::NetworkAliveQuery *query)
{
    m_udp->setNetworkAliveQuery(query);
}

quint16 clsProtocol::boundLocalPort() const
{
    return m_udp->localPort();
}

// ---------------------------------------------------------------------------
// Transports

bool clsProtocol::Inizializza_Com(qint16 NumComPort)
{
    platform::SerialControl *c = m_serial->control();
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
    if (!c->setPortOpen(true))
        return false;
    // The line's channel is there before anything is sent: the first reply
    // on the line is matched against its request like every later one, and
    // the line can be held before it has spoken.
    const std::shared_ptr<CommChannel> line = OpenChannel(kComId);
    if (m_comLost) {
        // Half a frame from before the loss would spoil the first reply.
        m_comLost = false;
        line->setBuffer(QByteArray());
        m_log.write(LogLevels::Errors, [&] {
            return QStringLiteral("COM") + QString::number(c->CommPort()) + QStringLiteral(" open again");
        });
        // From the event loop: this may run inside a send.
        QMetaObject::invokeMethod(this, [this] { emit ComRestored(); }, Qt::QueuedConnection);
    }
    return true;
}

bool clsProtocol::ReopenCom(bool now)
{
    if (m_serial->isOpen())
        return true;
    platform::SerialControl *c = m_serial->control();
    if (!c)
        return false;
    const qint64 t = platform::monotonicMs();
    if (!now && m_comLastTry >= 0 && t - m_comLastTry < ComRetryMs)
        return false;
    m_comLastTry = t;
    return Inizializza_Com(c->CommPort());
}

bool clsProtocol::RetryLostCom()
{
    if (!m_comLost)
        return m_serial->isOpen();
    return ReopenCom(false);
}

void clsProtocol::setOnLine(bool v)
{
    const bool goingOnLine = v && !m_blnOnLine;
    m_blnOnLine = v;
    if (goingOnLine && m_serial->control() && !m_serial->isOpen())
        ReopenCom(true);
}

void clsProtocol::LoseCom(int errorNumber, WaitScope &scope)
{
    platform::SerialControl *c = m_serial->control();
    if (c && c->PortOpen())
        c->setPortOpen(false);
    m_log.write(LogLevels::Errors, [&] { return QStringLiteral("CommError: ") + QString::number(errorNumber); });
    if (m_comLost)
        return;
    m_comLost = true;
    // The device is gone this moment: the first try waits its turn.
    m_comLastTry = platform::monotonicMs();
    scope.runForeign([&] { emit ComError(); });
}

void clsProtocol::NoteUnsentRequest(qint16 intIdDevice, quint8 bytCMD, WaitScope &scope)
{
    if (intIdDevice < 0 || intIdDevice >= kTotalsRow)
        return;
    const qint64 t = platform::monotonicMs();
    // The default time-out of a request on the line, for each amplifier: its
    // fault countdown goes on as if its requests had been sent and lost.
    qint64 &last = m_comLastUnsentNotice[static_cast<size_t>(intIdDevice)];
    if (last >= 0 && t - last < RequestTimeOutMs)
        return;
    last = t;
    scope.runForeign([&] { emit Timeout(intIdDevice, letter(bytCMD)); });
}

bool clsProtocol::Inizializza_Sock(qint32 portNumber, qint32 remotePortNumber)
{
    if (portNumber < 0 || portNumber > 65535 || remotePortNumber < 0 || remotePortNumber > 65535) {
        m_log.write(LogLevels::Errors, [&] {
            return QStringLiteral("Errore in Inizializza_Sock: invalid port %1 / %2")
                .arg(portNumber)
                .arg(remotePortNumber);
        });
        return false;
    }
    if (!m_udp->open(static_cast<quint16>(portNumber), static_cast<quint16>(remotePortNumber))) {
        m_log.write(LogLevels::Errors, [&] {
            return QStringLiteral("Errore in Inizializza_Sock: ") + m_udp->lastError();
        });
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
    if (m_serial->control() == c)
        return;
    m_serial->setControl(c);
    if (m_ownCom && m_ownCom.get() != c)
        m_ownCom.release()->deleteLater();
}

void clsProtocol::ComStatus(qint16 &intNumComInUse, bool &blnOpen) const
{
    const platform::SerialControl *c = m_serial->control();
    intNumComInUse = c ? c->CommPort() : 0;
    blnOpen = c && c->PortOpen();
}

void clsProtocol::onSocketError(const QString &description)
{
    m_log.write(LogLevels::Errors, [&] { return QStringLiteral("m_Sock_Error: ") + description; });
}

// ---------------------------------------------------------------------------
// Receive side

void clsProtocol::ProcessReceivedData(const QByteArray &data, const QString &identifier)
{
    m_life.guard([&](WaitScope &) {
        const QString id = identifier.isEmpty() ? kComId : identifier;
        const std::shared_ptr<CommChannel> channel = OpenChannel(id);
        // Taken out of the channel while it is cut, so that it is neither
        // copied for the cut nor for the bytes added.
        QByteArray buffer = channel->takeBuffer();
        if (buffer.isEmpty())
            buffer = data;
        else
            buffer.append(data);
        channel->setBuffer(std::move(buffer));

        // Every complete frame is handled now: with bytes arriving in chunks, a
        // frame left for the next receive notice might never see one. The
        // reply's handlers may receive more on this channel meanwhile.
        for (;;) {
            buffer = channel->takeBuffer();
            bool overflowed = false;
            const std::optional<QByteArray> frame = ProtocolFrame::TakeFrame(buffer, MaxChannelBuffer, &overflowed);
            channel->setBuffer(std::move(buffer));
            if (overflowed)
                m_log.write(LogLevels::Debugging, [&] {
                    return QStringLiteral("Receive buffer of ") + id + QStringLiteral(" overflowed: discarded");
                });
            if (!frame)
                return;
            ComandoArrivato(*frame, channel);
        }
    });
}

void clsProtocol::ComandoArrivato(const QByteArray &strBuffer, const std::shared_ptr<CommChannel> &objCommChannel)
{
    m_life.guard([&](WaitScope &scope) {
        const QByteArray frame = ProtocolFrame::DeEscapeProtocollString(strBuffer);
        if (const std::optional<QString> error = HandleReply(frame, objCommChannel, scope)) {
            m_log.write(LogLevels::Errors, [&] {
                return QStringLiteral("Errore in ComandoArrivato: Buffer: ") + text(frame) + QStringLiteral(" Err:")
                       + *error;
            });
        }
    });
}

std::optional<QString> clsProtocol::HandleReply(const QByteArray &frame, const std::shared_ptr<CommChannel> &channel,
                                                WaitScope &scope)
{
    if (!channel)
        return describe(CommonError::Kind::ObjectNotSet);
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    if (!ProtocolFrame::VerifyChecksum(frame)) {
        EndWithBadReply(T, scope);
        return std::nullopt;
    }
    m_log.write(LogLevels::All, [&] { return QStringLiteral("Command  Arrival: ") + text(frame); });
    if (frame.size() < 6)
        return describe(CommonError::Kind::InvalidArgument);
    const auto replyLetter = static_cast<quint8>(frame.at(3));
    const QByteArrayView idText = QByteArrayView(frame).sliced(1, 2);
    if (!isDecimalId(idText))
        return describe(CommonError::Kind::TypeMismatch);
    const qint16 replyId = static_cast<qint16>((idText.at(0) - '0') * 10 + (idText.at(1) - '0'));

    const bool inFlight = T->TrasmissionInProgress();
    const bool matchesRequest = inFlight && T->Command() == replyLetter
                                && (T->IDDevice() == replyId || T->IDDevice() == ProtocolConst::C_BROADCAST_ID);
    const bool unsolicited =
        !matchesRequest && (replyLetter == 'I' || replyLetter == 'S') && (!inFlight || T->Command() == 0);
    const auto drop = [&](const char *why) {
        m_log.write(LogLevels::Debugging, [&] {
            return QStringLiteral("Reply dropped (") + QLatin1String(why) + QStringLiteral("): ") + text(frame)
                   + QStringLiteral(" ON ") + channel->Identifier();
        });
        return std::nullopt;
    };
    // A late reply, or one of another amplifier, is no answer of the request
    // in flight: taken, it would end that request and its own time-out would
    // never count, so a channel would run one request behind without a word.
    if (!matchesRequest && !unsolicited) {
        // Still the acknowledgement of a try the amplifier took.
        NoteSettingAck(replyId, replyLetter, ProtocolFrame::GetReplyParameters(frame), channel->Identifier());
        return drop("not the request in flight");
    }
    if (!MayTakeFrom(channel, replyId))
        return drop("the device answers on another channel");
    const QByteArray params = ProtocolFrame::GetReplyParameters(frame);
    if (m_replyCheck && !m_replyCheck(replyId, replyLetter, params)) {
        m_log.write(LogLevels::Debugging, [&] { return QStringLiteral("Reply refused: ") + text(frame); });
        if (matchesRequest)
            EndWithBadReply(T, scope);
        return std::nullopt;
    }
    if (matchesRequest) {
        const qint16 answered = T->IDDevice() == ProtocolConst::C_BROADCAST_ID ? replyId : T->IDDevice();
        if (answered >= 0 && answered < kTotalsRow)
            m_badReplies[static_cast<size_t>(answered)] = 0;
        const bool inDoubt = AckInDoubt(replyId, replyLetter, channel->Identifier());
        NoteSettingAck(replyId, replyLetter, params, channel->Identifier());
        if (inDoubt) {
            // The acknowledgement names no frame: taken for this level's, a
            // late one of an earlier level would let the unmute after it
            // play the amplifier's own level, and one of an earlier standby
            // would claim a switch-on the amplifier may not hold. The try
            // ends at once, neither taken nor lost, and a status tells what
            // the amplifier holds.
            T->setTrasmissionInProgress(false);
            T->setParametriRitorno(params);
            T->setUltimoEsito(ProtocolConst::UNCONFIRMED);
            return std::nullopt;
        }
    }
    // An unsolicited status or information answers no request: the last
    // request of the channel, ended just before it came (refused, timed out),
    // keeps its result and reply for a waiter that has not looked yet.
    const bool answers = matchesRequest || !T->Awaited(T->Ticket());
    T->setTrasmissionInProgress(false);
    if (answers)
        T->setParametriRitorno(params);
    // Only the request in flight is judged by its acknowledgement flags: an
    // unsolicited status or information is data, never an acknowledgement.
    if (matchesRequest && T->ControllaAck()) {
        if (T->DSPCommand()) {
            const QByteArray tag = params.mid(2, 4);
            const qint16 pos = (tag == "00ar" || tag == "00am") ? 7 : 6;
            T->setUltimoEsito(CodificaACK(params, pos));
        } else {
            T->setUltimoEsito(CodificaACK(params, static_cast<qint16>(params.size())));
        }
        return std::nullopt;
    }
    if (matchesRequest && Refusal(replyLetter, params)) {
        // Counted as taken, a refused mute would let the louder level after
        // it go, a refused level the unmute: the try ends as refused, and
        // the command's tries go on.
        T->setUltimoEsito(CodificaACK(params, 1));
        return std::nullopt;
    }
    const bool outer = m_replySolicited;
    const std::optional<quint32> outerTick = m_replyRequestTick;
    m_replySolicited = matchesRequest;
    m_replyRequestTick = matchesRequest ? std::optional<quint32>(static_cast<quint32>(T->TickOn())) : std::nullopt;
    const auto restore = qScopeGuard([&] {
        if (!scope.gone()) {
            m_replySolicited = outer;
            m_replyRequestTick = outerTick;
        }
    });
    DispatchReply(frame, params, replyId, channel, answers, scope);
    return std::nullopt;
}

void clsProtocol::EndWithBadReply(const std::shared_ptr<TrasmissionStatus> &T, WaitScope &scope)
{
    const bool inFlight = T->TrasmissionInProgress();
    T->setUltimoEsito(ProtocolConst::CHECKSUM_ERROR);
    T->setTrasmissionInProgress(false);
    const qint16 dev = T->IDDevice();
    if (!inFlight || dev < 0 || dev >= kTotalsRow)
        return;
    // A noisy line spoils many replies of amplifiers that work: a bad reply is
    // no failure of its own, only a long run of them is.
    int &run = m_badReplies[static_cast<size_t>(dev)];
    run = std::min(run + 1, std::numeric_limits<int>::max() - 1);
    const int inARow = run;
    const QString command = letter(static_cast<quint8>(T->Command()));
    scope.runForeign([&] { emit BadReply(dev, command, inARow); });
}

bool clsProtocol::MayTakeFrom(const std::shared_ptr<CommChannel> &channel, qint16 intIdDevice) const
{
    if (!m_objCommChannels)
        return true;
    const std::shared_ptr<CommChannel> bound = m_objCommChannels->FindCommChannelByConnectedDevice(intIdDevice);
    // An amplifier answering where it is bound is never moved by a datagram
    // from elsewhere (a stray, a crossed sender): only an unbound or lost one.
    if (!bound || bound->Identifier() == channel->Identifier())
        return true;
    return !m_rebindCheck || m_rebindCheck(intIdDevice);
}

namespace {
using ReplyEvent = void (clsProtocol::*)(qint16, const QByteArray &);
// The event of each reply letter; the replies to set commands raise none.
constexpr std::pair<quint8, ReplyEvent> kReplyEvents[] = {
    {'L', &clsProtocol::LevmonArrival},       {'S', &clsProtocol::StatusArrival},
    {'I', &clsProtocol::InformationArrival},  {'T', &clsProtocol::TechInformationArrival},
    {'N', &clsProtocol::LifeTimeArrival},     {'A', &clsProtocol::NumTurnOnArrival},
    {'P', &clsProtocol::NumProt},             {'B', &clsProtocol::TemperatureArrival},
    {'U', &clsProtocol::LastEventArrival},    {'E', &clsProtocol::EventAddrArrival},
    {'d', &clsProtocol::GetSamplesArrival},   {'D', &clsProtocol::GetVoltCurrArrival},
    {'Y', &clsProtocol::FlashReadCharArrival},
};
} // namespace

void clsProtocol::DispatchReply(const QByteArray &frame, const QByteArray &params, qint16 id,
                                const std::shared_ptr<CommChannel> &channel, bool answers, WaitScope &scope)
{
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    const quint64 ticket = T->Ticket();
    const auto replyLetter = static_cast<quint8>(frame.at(3));
    if ((replyLetter == 'I' || replyLetter == 'S') && !channel->Identifier().isEmpty()) {
        try {
            channels().AssociateDeviceToCommChannel(channel->Identifier(), id);
        } catch (const CommonError &) {
            // A device that cannot be bound keeps its channel; its reply is still handed on.
        }
    }
    // The reply completes its request whatever the handlers do, also when
    // one of them destroyed this object (the record is the channel's). A
    // handler may have sent on this channel, over the record the waiting
    // sender has yet to read: the reply is kept for it, and the later
    // request's record is left alone.
    const auto complete = qScopeGuard([&] {
        if (answers)
            T->Complete(ticket, ProtocolConst::OK, params);
    });
    if (m_blnRaiseEvents && !syncStatusAwaited(replyLetter, id, channel->Identifier())) {
        scope.runForeign([&] {
            if (replyLetter == 'x') {
                emit DSPStatusArrival(id, T->LastQueriedChannel(), params);
                return;
            }
            for (const auto &[letter, event] : kReplyEvents) {
                if (letter == replyLetter) {
                    emit(this->*event)(id, params);
                    return;
                }
            }
        });
    }
}

// ---------------------------------------------------------------------------
// Frame helpers

qint16 clsProtocol::CodificaACK(const QByteArray &strBuffer, qint16 intAckPos)
{
    bool outOfRange = false;
    const qint16 r = ProtocolFrame::CodificaACK(strBuffer, intAckPos, &outOfRange);
    if (outOfRange)
        m_log.write(LogLevels::Errors, [&] {
            return QStringLiteral("Errore in CodificaACK: ") + describe(CommonError::Kind::InvalidArgument);
        });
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
    // The id field holds two digits: an id outside 0-99 (other than the
    // broadcast id) would reach another amplifier, so it never leaves here.
    if ((intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        && intIdDevice != ProtocolConst::C_BROADCAST_ID) {
        m_log.write(LogLevels::Errors, [&] {
            return QStringLiteral("Errore in InviaStringaDiProtocollo: invalid device id ")
                   + QString::number(intIdDevice);
        });
        return ProtocolConst::ID_NOT_CONNECTED;
    }
    return m_life.guard(ProtocolConst::CANCELLED_FROM_USER, [&](WaitScope &scope) -> qint16 {
        OutgoingFrame out;
        out.frame = frameOf(intIdDevice, static_cast<char>(bytCMD), strParameters);
        out.command = bytCMD;
        out.timeOut = intTimeOut;
        m_strLastSentPacket = out.frame;
        if (!m_blnOnLine)
            return ProtocolConst::OK; // nothing goes out while off line

        Route route = ChooseChannel(intIdDevice, blnUseSocket, blnUseCom);
        if (const std::optional<qint16> refused =
                HoldChannel(route, bytCMD, intIdDevice, blnControllaAck, intQueriedChannel, scope))
            return *refused;

        if (m_log.file())
            out.logged = LoggedFrame(intIdDevice, bytCMD, strParameters, out.frame);
        const bool serial = route.endpoint.isEmpty() || route.endpoint == kComId;
        ProtocolLink &link = serial ? static_cast<ProtocolLink &>(*m_serial) : *m_udp;
        if (!link.send(out, route.endpoint)) {
            m_log.write(LogLevels::Errors, [&] {
                return QStringLiteral("Errore in InviaStringaDiProtocollo: ") + link.lastError();
            });
            if (serial) {
                // Nothing went out, so no reply can come: the line is not
                // held for one. A device gone under the port loses it.
                route.channel->TxStatus()->setTrasmissionInProgress(false);
                platform::SerialControl *c = m_serial->control();
                if (c && (c->DeviceLost() || !c->PortOpen()))
                    LoseCom(static_cast<int>(platform::SerialControl::Error::WriteFailed), scope);
            }
            return -1;
        }
        CountRequest(intIdDevice);
        if (CountedSetting(bytCMD, strParameters) && intIdDevice >= 0 && intIdDevice <= ProtocolConst::NUM_MAX_DEVICE) {
            SettingTries &tries = m_settingTries[static_cast<std::size_t>(intIdDevice)];
            std::deque<SettingTries::Try> &awaited = tries.awaited;
            for (SettingTries::Try &t : awaited) {
                if (LevelSuperseded(t, bytCMD, strParameters))
                    t.superseded = true;
            }
            awaited.push_back({bytCMD, route.channel->Identifier(), platform::GetTickCount(), strParameters});
            awaited.back().sequence = ++tries.sent;
            if (awaited.size() > kMostAwaitedTries)
                awaited.pop_front();
            if ((bytCMD == 'm' || bytCMD == 'p') && !strParameters.isEmpty()) {
                const std::size_t i = switchIndex(bytCMD, strParameters.back() == '1');
                tries.lastSwitchSent[i] = platform::GetTickCount();
                tries.lastSwitchSequence[i] = tries.sent;
            }
            if (bytCMD == 'v' || bytCMD == 'w' || bytCMD == 'm' || bytCMD == 'p') {
                std::deque<SettingTries::Try> &unanswered =
                    m_settingTries[static_cast<std::size_t>(intIdDevice)].unanswered;
                unanswered.push_back(awaited.back());
                if (unanswered.size() > kMostAwaitedTries)
                    unanswered.pop_front();
            }
        }

        const std::shared_ptr<TrasmissionStatus> T = route.channel->TxStatus();
        T->setLastTimeOut(intTimeOut != 0 ? intTimeOut : LinkTimeOut(T->DSPCommand() ? 'x' : bytCMD));
        T->setUltimoEsito(ProtocolConst::UNKNOW_RESULT);
        if (intTimeOut == 0)
            return T->UltimoEsito(); // not waited for
        return AwaitReply(route.channel, intIdDevice, strReturnParam, scope);
    });
}

QByteArray clsProtocol::frameOf(qint16 intIdDevice, char command, const QByteArray &parameters)
{
    if (!parameters.isEmpty() || (command != 'L' && command != 'S') || intIdDevice < 0 || intIdDevice >= 100)
        return ProtocolFrame::BuildFrame(intIdDevice, command, parameters);
    QByteArray &built = m_pollFrames[static_cast<std::size_t>(2 * intIdDevice + (command == 'S' ? 1 : 0))];
    if (built.isEmpty())
        built = ProtocolFrame::BuildFrame(intIdDevice, command, parameters);
    return built;
}

std::shared_ptr<CommChannel> clsProtocol::OpenChannel(const QString &identifier)
{
    if (std::shared_ptr<CommChannel> channel = channels().Item(identifier))
        return channel;
    auto channel = std::make_shared<CommChannel>();
    channel->setBuffer(QByteArray());
    channel->setIdentifier(identifier);
    channel->SetTimerListener(this);
    channels().Append(channel);
    return channel;
}

clsProtocol::Route clsProtocol::ChooseChannel(qint16 intIdDevice, bool blnUseSocket, bool blnUseCom)
{
    // A broadcast, and any request sent on a channel of no collection, can be
    // completed by no reply: replies are matched on their sender's channel.
    if ((intIdDevice >= 255 || blnUseSocket) && !blnUseCom)
        return {std::make_shared<CommChannel>(), m_broadcastAddress};
    if (!blnUseCom) {
        if (std::shared_ptr<CommChannel> bound = channels().FindCommChannelByConnectedDevice(intIdDevice))
            return {bound, bound->Identifier()};
    }
    // No channel yet for a port never opened here: HoldChannel opens it.
    return {channels().Item(kComId), QString()};
}

std::optional<qint16> clsProtocol::HoldChannel(Route &route, quint8 bytCMD, qint16 intIdDevice,
                                               bool blnControllaAck, qint16 intQueriedChannel, WaitScope &scope)
{
    if (intIdDevice != ProtocolConst::C_BROADCAST_ID) {
        if (m_arrCounters[kTotalsRow].lngNumComandi <= 1)
            m_arrCounters[kTotalsRow].lngNumTimeOut = 0;
        if (intIdDevice >= 1 && m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumComandi == 0)
            m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumTimeOut = 0;
    }

    // One request in flight per channel; one found expired is ended, and the
    // channel is free for the next send.
    if (route.channel && route.channel->TxStatus()->TrasmissionInProgress()) {
        const std::shared_ptr<TrasmissionStatus> T = route.channel->TxStatus();
        if (expired(*T)) {
            try {
                HandleTimeOut(route.channel, scope);
            } catch (const ObjectGone &) {
                throw ObjectGone{ProtocolConst::TRASMISSION_IN_PROGRESS};
            }
            m_log.write(LogLevels::Debugging, [&] {
                return QStringLiteral("TimeOutOccurred on InviaStringaDiProtocollo Esito=TX_IN_PROGRESS Id:")
                       + QString::number(T->IDDevice()) + QStringLiteral(" ON ") + route.channel->Identifier();
            });
        }
        return ProtocolConst::TRASMISSION_IN_PROGRESS;
    }

    // A closed port is tried again, also for a device bound to the line
    // (whose host is "COM:"): after a lost device every amplifier on the line
    // is bound to it, and without this the port would never open again.
    const bool serial = route.endpoint.isEmpty() || route.endpoint == kComId;
    if (serial && !m_serial->isOpen()) {
        // A device known on the line cannot be reached while it stays closed.
        if (!ReopenCom(false) && !route.endpoint.isEmpty())
            NoteUnsentRequest(intIdDevice, bytCMD, scope);
        return ProtocolConst::COM_NOT_READY;
    }

    // A port opened by its owner rather than here has no channel yet: the
    // request opens it, where the reply will arrive (on a channel of its own
    // it could never meet its reply).
    if (!route.channel)
        route.channel = OpenChannel(kComId);
    const std::shared_ptr<TrasmissionStatus> T = route.channel->TxStatus();
    T->NextTicket();
    T->setTrasmissionInProgress(true);
    T->setCommand(bytCMD);
    T->setIDDevice(intIdDevice);
    T->setControllaAck(blnControllaAck);
    T->setParametriRitorno(QByteArray());
    T->setTickOn(static_cast<qint32>(platform::GetTickCount()));
    if (intQueriedChannel != -1)
        T->setLastQueriedChannel(intQueriedChannel);
    T->setDSPCommand(bytCMD == 'x');
    return std::nullopt;
}

bool clsProtocol::Refusal(quint8 letter, const QByteArray &params)
{
    // The one-letter set commands answer with their letter and one
    // acknowledgement byte. Only a lone NAK or ENQ tells a refusal: peers
    // answer a set taken with other bytes too (or none), which stay taken.
    if (!QByteArrayView("pmcltvrwReoify").contains(static_cast<char>(letter)) || params.size() != 1)
        return false;
    return params.at(0) == AckByte::NAK || params.at(0) == AckByte::ENQ;
}

bool clsProtocol::CountedSetting(quint8 bytCMD, const QByteArray &strParameters)
{
    // A processor's parameter set: target (two characters), then 'H'.
    if (bytCMD == 'x')
        return strParameters.size() >= 3 && strParameters.at(2) == 'H';
    return QByteArrayView("pmvwRZ").contains(static_cast<char>(bytCMD));
}

bool clsProtocol::LevelSuperseded(const SettingTries::Try &earlier, quint8 letter, const QByteArray &params)
{
    // A channel's level in a volume ("1" + two digits; channel 0 is every
    // channel) or in the volumes (two digits a channel, from channel 1).
    const auto level = [](quint8 l, const QByteArray &p, int channel) -> std::optional<QByteArray> {
        if (l == 'v' && p.size() >= 3) {
            const QByteArray named = p.chopped(2);
            if (named == QByteArray::number(channel) || named == "0")
                return p.right(2);
        } else if (l == 'w' && p.size() >= 2 * channel) {
            return p.mid(2 * (channel - 1), 2);
        }
        return std::nullopt;
    };
    for (int channel = 1; channel <= 6; ++channel) {
        const std::optional<QByteArray> before = level(earlier.letter, earlier.params, channel);
        const std::optional<QByteArray> after = level(letter, params, channel);
        if (before && after && *before != *after)
            return true;
    }
    return false;
}

quint64 clsProtocol::SettingFramesTaken(qint16 intIdDevice) const
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        return 0;
    return m_settingTries[static_cast<std::size_t>(intIdDevice)].taken;
}

int clsProtocol::CountAwaited(qint16 intIdDevice, const std::function<bool(const SettingTries &, const SettingTries::Try &)> &also) const
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        return 0;
    const quint32 now = platform::GetTickCount();
    const SettingTries &tries = m_settingTries[static_cast<std::size_t>(intIdDevice)];
    return static_cast<int>(std::count_if(tries.awaited.begin(), tries.awaited.end(), [&](const SettingTries::Try &t) {
        return platform::tickElapsed(t.tick, now) <= static_cast<quint32>(LateAckMs) && (!also || also(tries, t));
    }));
}

int clsProtocol::SettingTriesAwaited(qint16 intIdDevice) const
{
    return CountAwaited(intIdDevice, nullptr);
}

int clsProtocol::SettingTriesDenied(qint16 intIdDevice, bool muted, bool on) const
{
    return CountAwaited(intIdDevice, [&](const SettingTries &tries, const SettingTries::Try &t) {
        if (t.params.isEmpty() || (t.letter != 'm' && t.letter != 'p'))
            return false;
        const bool shown = t.letter == 'm' ? muted : on;
        if ((t.params.back() == '1') == shown)
            return false;
        return tries.lastSwitchSequence[switchIndex(t.letter, shown)] < t.sequence;
    });
}

void clsProtocol::NoteSettingAck(qint16 intIdDevice, quint8 letter, const QByteArray &params, const QString &channel)
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE || params.isEmpty())
        return;
    // A processor's reply repeats the model prefix, the target and the
    // operation before its answer byte: only a parameter set's counts.
    const bool counted = letter == 'x' ? params.size() == 6 && params.at(4) == 'H'
                                       : QByteArrayView("pmvwRZ").contains(static_cast<char>(letter));
    if (!counted)
        return;
    SettingTries &tries = m_settingTries[static_cast<std::size_t>(intIdDevice)];
    const quint32 now = platform::GetTickCount();
    // Past this an acknowledgement is no longer told from one of a later
    // try the line delivered twice.
    const auto tooLate = [&](const SettingTries::Try &t) {
        return platform::tickElapsed(t.tick, now) > static_cast<quint32>(LateAckMs);
    };
    while (!tries.awaited.empty() && tooLate(tries.awaited.front()))
        tries.awaited.pop_front();
    const auto mayBeOf = [&](const SettingTries::Try &t) { return t.letter == letter && t.channel == channel; };
    const auto it = std::find_if(tries.awaited.begin(), tries.awaited.end(), mayBeOf);
    if (it == tries.awaited.end())
        return;
    // An acknowledgement does not tell which try of its letter it answers:
    // where one of them carried a level a later try changed, the amplifier
    // may have taken that one last, and the PC's level is not what it holds.
    const bool superseded = std::any_of(tries.awaited.begin(), tries.awaited.end(), [&](const SettingTries::Try &t) {
        return mayBeOf(t) && t.superseded;
    });
    tries.awaited.erase(it);
    if (!superseded && ProtocolFrame::CodificaACK(params, static_cast<qint16>(params.size())) == ProtocolConst::OK)
        ++tries.taken;
}

std::optional<quint32> clsProtocol::LastSwitchSent(qint16 intIdDevice, quint8 letter, bool on) const
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE || (letter != 'm' && letter != 'p'))
        return std::nullopt;
    return m_settingTries[static_cast<std::size_t>(intIdDevice)].lastSwitchSent[switchIndex(letter, on)];
}

bool clsProtocol::AckInDoubt(qint16 intIdDevice, quint8 letter, const QString &channel)
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        return false;
    std::deque<SettingTries::Try> &tries = m_settingTries[static_cast<std::size_t>(intIdDevice)].unanswered;
    const quint32 now = platform::GetTickCount();
    // Past LateAckMs a try's acknowledgement is no longer expected; it is
    // kept as long again for UnmuteMayLand, which counts to a request that
    // went out before.
    const auto older = [&](const SettingTries::Try &t, qint32 ms) {
        return platform::tickElapsed(t.tick, now) > static_cast<quint32>(ms);
    };
    std::erase_if(tries, [&](const SettingTries::Try &t) { return older(t, 2 * LateAckMs); });
    const auto ofLetter = [&](const SettingTries::Try &t) {
        return t.letter == letter && t.channel == channel && !older(t, LateAckMs);
    };
    const auto current = std::find_if(tries.rbegin(), tries.rend(), ofLetter);
    if (current == tries.rend())
        return false;
    // An earlier try of the same frame answered late tells the same: the
    // amplifier took that frame either way. A mute's may as well be the
    // late one of an earlier unmute, or of another channel's mute: taken,
    // it would let the levels after it reach a channel still playing. Not
    // of a mute of every channel: taken, that left this one muted too. An
    // unmute's is taken as it comes: if it is a mute's, the channel only
    // stays muted, and a status shows it. A switch-on's or a standby's may
    // be the other's: either way the PC would claim a power state the
    // amplifier may not hold, and give nothing again.
    const bool mute = letter == 'm';
    const bool doubted = !mute || current->params.endsWith('1');
    const auto mutesItToo = [&](const SettingTries::Try &t) {
        return mute && t.params.size() == 2 && t.params.at(0) == '0' && t.params.at(1) == '1';
    };
    const bool inDoubt = doubted && std::any_of(std::next(current), tries.rend(), [&](const SettingTries::Try &t) {
        return ofLetter(t) && t.params != current->params && !mutesItToo(t);
    });
    // A doubtful acknowledgement answers no try for sure: each may still be
    // answered late.
    if (!inDoubt)
        tries.erase(std::next(current).base());
    return inDoubt;
}

void clsProtocol::CountRequest(qint16 intIdDevice)
{
    if (intIdDevice == ProtocolConst::C_BROADCAST_ID)
        return;
    const auto tick = static_cast<qint32>(platform::GetTickCount());
    if (intIdDevice > 0)
        m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumComandi += 1;
    m_arrCounters[kTotalsRow].lngNumComandi += 1;
    m_arrCounters[kTotalsRow].lngTickUltimoComando = tick;
    if (intIdDevice > 0)
        m_arrCounters[static_cast<size_t>(intIdDevice)].lngTickUltimoComando = tick;
}

qint16 clsProtocol::AwaitReply(const std::shared_ptr<CommChannel> &channel, qint16 intIdDevice,
                               QByteArray &strReturnParam, WaitScope &scope)
{
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    // Whatever runs in the same event processing as the reply may send on
    // this channel before the wait looks again: the request's own ticket
    // keeps its result from that later request.
    const quint64 ticket = T->Ticket();
    const qint16 command = T->Command();
    T->Await(ticket);
    const auto release = qScopeGuard([&] { T->Release(ticket); });
    const auto result = [&] { return T->ResultOf(ticket); };
    // The result goes to the caller even when a handler destroyed this object
    // meanwhile: the record is the channel's, not the object's.
    const auto handOver = [&] {
        qint16 r = result();
        if (scope.gone() && r == ProtocolConst::UNKNOW_RESULT)
            r = ProtocolConst::CANCELLED_FROM_USER; // gone before its request ended
        strReturnParam = T->ParametriOf(ticket);
        T->setUltimoEsito(ProtocolConst::UNKNOW_RESULT);
        return r;
    };
    try {
        if (intIdDevice != ProtocolConst::C_BROADCAST_ID) {
            m_waiting.push_back(channel);
            scope.onExit([this, marked = channel.get()] {
                // One mark of this channel (the most recent) and any expired ones.
                for (auto it = m_waiting.end(); it != m_waiting.begin();) {
                    --it;
                    if (it->lock().get() == marked) {
                        m_waiting.erase(it);
                        break;
                    }
                }
                std::erase_if(m_waiting, [](const std::weak_ptr<CommChannel> &w) { return w.expired(); });
            });
            // Replies end the wait as they come; the record's time-out is read
            // on every turn, so a change of it takes effect at once.
            const quint32 start = platform::GetTickCount();
            const auto left = [&] {
                return static_cast<qint64>(T->LastTimeOut()) - platform::tickElapsed(start, platform::GetTickCount());
            };
            const auto waiting = [&] {
                return !scope.gone() && result() == ProtocolConst::UNKNOW_RESULT && left() > 0;
            };
            scope.runForeign([&] {
                while (waiting())
                    platform::waitUntil([&] { return !waiting(); }, std::max<qint64>(left(), 1));
                // One last look before the time-out: on a busy machine the
                // program may be paused past its time with the reply already
                // unread in the socket, and that reply is no time-out.
                if (!scope.gone() && result() == ProtocolConst::UNKNOW_RESULT)
                    platform::processPendingEvents();
            });
        }
        if (result() == ProtocolConst::UNKNOW_RESULT && ticket != T->Ticket()) {
            // Given up without a result (the channel freed under the wait) and
            // a later request on the record: its time is up all the same, but
            // the later request is not ended by it.
            T->Complete(ticket, ProtocolConst::TIME_OUT, QByteArray());
            CountTimeOut(intIdDevice, static_cast<quint8>(command));
            scope.runForeign([&] { emit Timeout(intIdDevice, letter(static_cast<quint8>(command))); });
        } else if (result() == ProtocolConst::UNKNOW_RESULT) {
            HandleTimeOut(channel, scope);
            m_log.write(LogLevels::Debugging, [&] {
                return QStringLiteral("TimeOutOccurred on InviaStringaDiProtocollo Esito=Unknow Id:")
                       + QString::number(T->IDDevice()) + QStringLiteral(" ON ") + channel->Identifier();
            });
        }
    } catch (const ObjectGone &) {
        throw ObjectGone{handOver()};
    }
    return handOver();
}

void clsProtocol::CountTimeOut(qint16 dev, quint8 command)
{
    m_arrCounters[kTotalsRow].lngNumTimeOut += 1;
    if (dev >= 0 && dev < kTotalsRow)
        m_arrCounters[static_cast<size_t>(dev)].lngNumTimeOut += 1;
    if (command == 'S' && dev >= 0 && dev <= ProtocolConst::NUM_MAX_DEVICE)
        m_statusUnanswered[static_cast<std::size_t>(dev)] = platform::GetTickCount();
}

bool clsProtocol::StatusMayComeLate(qint16 intIdDevice) const
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        return false;
    const std::optional<quint32> &at = m_statusUnanswered[static_cast<std::size_t>(intIdDevice)];
    return at && platform::tickElapsed(*at, platform::GetTickCount()) <= static_cast<quint32>(LateAckMs);
}

bool clsProtocol::UnmuteMayLand(qint16 intIdDevice, int channel) const
{
    if (intIdDevice < 0 || intIdDevice > ProtocolConst::NUM_MAX_DEVICE)
        return false;
    const quint32 now = platform::GetTickCount();
    const quint32 sinceRequest = m_replyRequestTick ? platform::tickElapsed(*m_replyRequestTick, now) : 0;
    // Not the tries awaited: an acknowledgement of a later mute takes the
    // place of an older unmute's there, which may land all the same.
    const std::deque<SettingTries::Try> &tries = m_settingTries[static_cast<std::size_t>(intIdDevice)].unanswered;
    return std::any_of(tries.begin(), tries.end(), [&](const SettingTries::Try &t) {
        if (t.letter != 'm' || t.params.size() < 2 || t.params.back() != '0'
            || platform::tickElapsed(t.tick, now) > static_cast<quint32>(LateAckMs) + sinceRequest)
            return false;
        const int named = t.params.chopped(1).toInt();
        return named == 0 || named == channel;
    });
}

void clsProtocol::HandleTimeOut(const std::shared_ptr<CommChannel> &channel, WaitScope &scope, bool cancelled)
{
    if (!channel)
        return;
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();

    // 1. Bytes waiting on the serial line may hold the reply.
    const QString id = channel->Identifier();
    platform::SerialControl *c = m_serial->control();
    if ((id.isEmpty() || id == kComId) && c && c->PortOpen()) {
        bool ok = false;
        const qint32 waiting = c->InBufferCount(&ok);
        if (ok && waiting > 0) {
            scope.runForeign([&] { m_serial->receive(); });
            if (!cancelled || !T->TrasmissionInProgress())
                return;
        } else if (!ok) {
            LoseCom(static_cast<int>(c->lastError()), scope);
        }
    }

    // 2. Counted.
    const qint16 dev = T->IDDevice();
    CountTimeOut(dev, static_cast<quint8>(T->Command()));

    // 3-5.
    T->setUltimoEsito(cancelled ? ProtocolConst::CANCELLED_FROM_USER : ProtocolConst::TIME_OUT);
    T->setTrasmissionInProgress(false);
    scope.runForeign([&] { emit Timeout(dev, letter(static_cast<quint8>(T->Command()))); });
}

// ---------------------------------------------------------------------------
// Arbitration

bool clsProtocol::StatusReady(qint16 intIdDevice)
{
    return m_life.guard(true, [&](WaitScope &scope) {
        const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice);
        if (!channel)
            return true;
        const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
        if (!T->TrasmissionInProgress())
            return true;
        if (!expired(*T))
            return false;
        HandleTimeOut(channel, scope);
        m_log.write(LogLevels::Debugging, [&] {
            return QStringLiteral("TimeOutOccurred on StatusReady Id:") + QString::number(intIdDevice)
                   + QStringLiteral(" ON ") + channel->Identifier();
        });
        return true;
    });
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
    return m_life.guard(true, [&](WaitScope &scope) {
        const std::shared_ptr<CommChannel> channel = channels().Item(strChannelId);
        if (!channel)
            return false;
        const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
        if (!T->TrasmissionInProgress())
            return true;
        if (!expired(*T))
            return false;
        m_log.write(LogLevels::Debugging, [&] {
            return QStringLiteral("TimeOutOccurred on Id:") + QString::number(T->IDDevice()) + QStringLiteral(" ON ")
                   + channel->Identifier() + QStringLiteral(" Last sent command:")
                   + letter(static_cast<quint8>(T->Command()));
        });
        HandleTimeOut(channel, scope);
        return true;
    });
}

bool clsProtocol::TakeChannel(const std::shared_ptr<CommChannel> &channel, bool &timedOut, WaitScope &scope)
{
    timedOut = false;
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    if (T->TrasmissionInProgress() && !expired(*T))
        return false;
    channel->StopQueryTimer();
    if (T->TrasmissionInProgress()) {
        HandleTimeOut(channel, scope);
        timedOut = true;
    }
    return true;
}

bool clsProtocol::EngageDeviceChannel(qint16 intIdDevice)
{
    return m_life.guard(true, [&](WaitScope &scope) {
        m_log.write(LogLevels::Debugging, [&] {
            return QStringLiteral("Engaging channel for device ") + QString::number(intIdDevice);
        });
        const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice);
        if (channel) {
            bool timedOut = false;
            if (!TakeChannel(channel, timedOut, scope))
                return false;
            if (timedOut)
                m_log.write(LogLevels::Debugging, [&] {
                    return QStringLiteral("TimeOutOccurred on EngageDeviceChannel Id:") + QString::number(intIdDevice)
                           + QStringLiteral(" ON ") + channel->Identifier();
                });
        }
        m_log.write(LogLevels::All, [&] {
            return QStringLiteral("CHANNEL ENGAGED ") + (channel ? channel->Identifier() : QString());
        });
        return true;
    });
}

bool clsProtocol::EngageChannel(const QString &strChannelIdentifier)
{
    return m_life.guard(true, [&](WaitScope &scope) {
        const std::shared_ptr<CommChannel> channel = channels().Item(strChannelIdentifier);
        if (channel) {
            bool timedOut = false;
            if (!TakeChannel(channel, timedOut, scope))
                return false;
            if (timedOut)
                m_log.write(LogLevels::Debugging, [&] {
                    return QStringLiteral("TimeOutOccurred on EngageChannel Id:")
                           + QString::number(channel->TxStatus()->IDDevice()) + QStringLiteral(" ON ")
                           + channel->Identifier();
                });
        }
        m_log.write(LogLevels::Debugging, [&] {
            return QStringLiteral("CHANNEL ENGAGED ") + (channel ? channel->Identifier() : QString());
        });
        return true;
    });
}

bool clsProtocol::EngageCom()
{
    return EngageChannel(kComId);
}

void clsProtocol::ReleaseChannel(const QString &strChannelIdentifier)
{
    if (const std::shared_ptr<CommChannel> channel = channels().Item(strChannelIdentifier)) {
        channel->StartQueryTimer();
        m_log.write(LogLevels::All, [&] { return QStringLiteral("CHANNEL RELEASED ") + channel->Identifier(); });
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
        m_log.write(LogLevels::Debugging, [&] {
            return QStringLiteral("CHANNEL RELEASED ") + channel->Identifier();
        });
    }
}

void clsProtocol::NewReq(qint16 intIdDevice)
{
    if (const std::shared_ptr<CommChannel> channel = deviceChannel(intIdDevice))
        channel->NewReq();
}

namespace {
void checkRow(qint16 row, int totals)
{
    if (row < 0 || row > totals)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
}
} // namespace

qint64 clsProtocol::NumComandi(qint16 intIdDevice) const
{
    checkRow(intIdDevice, kTotalsRow);
    return m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumComandi;
}

qint64 clsProtocol::NumTimeOut(qint16 intIdDevice) const
{
    checkRow(intIdDevice, kTotalsRow);
    return m_arrCounters[static_cast<size_t>(intIdDevice)].lngNumTimeOut;
}

qint32 clsProtocol::TickUltimoComando(qint16 intIdDevice) const
{
    checkRow(intIdDevice, kTotalsRow);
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
    m_life.guard([&](WaitScope &scope) {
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
        for (const auto &channel : targets) {
            const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
            if (!T->TrasmissionInProgress())
                continue;
            HandleTimeOut(channel, scope, true);
            m_log.write(LogLevels::Debugging, [&] {
                return QStringLiteral("TimeOutOccurred on StopLastOperation Id:") + QString::number(T->IDDevice())
                       + QStringLiteral(" ON ") + channel->Identifier();
            });
        }
    });
}
