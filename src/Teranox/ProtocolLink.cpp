/*
 * Carries frames out and received bytes in over a serial port or a UDP socket. Serial send()
 * returns false and sets m_error when a write fails, while UDP send() returns true and leaves
 * failures to the socket's error notice. Received bytes go straight to m_receiver with their
 * channel identifier; without a receiver they are read and dropped. The UDP side remembers the
 * endpoints and senders it has parsed and checks the network at intervals, not for each frame.
 * Connections run lambdas on the link under another object's context, so both destructors
 * disconnect them.
 */
#include "ProtocolLink.h"
#include "AnsiText.h"
#include "Clock.h"
#include "CommonError.h"
#include "NetworkAlive.h"
#include "SerialControl.h"
#include "UdpSocketControl.h"

namespace {

QString text(const QByteArray &bytes)
{
    return platform::fromAnsi(bytes);
}

QString letter(quint8 c)
{
    return platform::fromAnsi(QByteArray(1, static_cast<char>(c)));
}

QString timeoutText(const OutgoingFrame &out)
{
    return QStringLiteral(" - Timeout ") + QString::number(out.timeOut);
}

} // namespace

// ---------------------------------------------------------------------------
// Serial line

SerialLink::SerialLink(const ProtocolLog &log, QObject *context)
    : ProtocolLink(log)
    , m_context(context)
{
}

SerialLink::~SerialLink()
{
    // The context can outlive this link, and the connected lambdas hold `this`: a later notice
    // would otherwise run on a destroyed link.
    if (m_com)
        m_com->disconnect(m_context);
}

void SerialLink::setControl(platform::SerialControl *com)
{
    if (m_com == com)
        return;
    // The old control is not owned and may live on; still connected, its notices would make this
    // link read from the new one.
    if (m_com)
        m_com->disconnect(m_context);
    m_com = com;
    if (m_com) {
        QObject::connect(m_com, &platform::SerialControl::OnComm, m_context, [this] { receive(); });
        // Queued: the port is closed from the handler, which must not happen
        // inside the port's own error notice.
        QObject::connect(
            m_com, &platform::SerialControl::DeviceGone, m_context,
            [this] {
                if (m_onGone)
                    m_onGone();
            },
            Qt::QueuedConnection);
    }
}

bool SerialLink::isOpen() const
{
    return m_com && m_com->PortOpen();
}

bool SerialLink::send(const OutgoingFrame &out, const QString &)
{
    // Also reached when the control was destroyed elsewhere, since m_com is a QPointer and turns
    // null by itself.
    if (!m_com) {
        m_error = QString::fromLatin1(CommonError::descriptionOf(CommonError::Kind::ObjectNotSet));
        return false;
    }
    const quint32 before = platform::GetTickCount();
    if (!m_com->Output(QByteArrayLiteral("xxx") + out.frame + QByteArrayLiteral("xx"))) {
        m_error = m_com->lastErrorString();
        return false;
    }
    // A slow write is only logged: the frame was accepted, so the send still counts as done.
    if (platform::tickElapsed(before, platform::GetTickCount()) > 500)
        m_log.write(LogLevels::Errors, QStringLiteral("Error on COM_SEND"));
    m_log.write(LogLevels::Debugging, [&] {
        return QStringLiteral("SentCommand to COM:") + letter(out.command) + QStringLiteral(" : ") + text(out.logged);
    });
    return true;
}

// Runs on the port's notice and is also called directly when a request times out, so finding
// nothing left to read is a normal case.
void SerialLink::receive()
{
    if (!m_com)
        return;
    bool ok = false;
    if (m_com->InBufferCount(&ok) <= 0 || !ok)
        return;
    const QByteArray data = m_com->Input();
    if (data.isEmpty())
        return;
    m_log.write(LogLevels::Debugging, [&] { return QStringLiteral("DataArrival from COM: ") + text(data); });
    // Keep this the last step: the receiver handles complete frames before it returns, and their
    // handlers may destroy the object that owns this link.
    if (m_receiver)
        m_receiver(data, Identifier);
}

// ---------------------------------------------------------------------------
// UDP socket

UdpLink::UdpLink(const ProtocolLog &log, QObject *owner, ErrorHandler onError)
    : ProtocolLink(log)
    , m_owner(owner)
    , m_onError(std::move(onError))
    , m_netQuery(&platform::systemNetworkAlive())
{
    socket();
}

UdpLink::~UdpLink()
{
    close();
    // The socket is a child of the owner, which may be destroyed from inside
    // the socket's own notice: it goes with the owner, not before.
    if (m_socket)
        m_socket->disconnect(m_owner);
}

platform::UdpSocketControl &UdpLink::socket()
{
    // m_socket is never reset, so the socket is created and connected just once; a second
    // connection would hand on each datagram twice.
    if (!m_socket) {
        m_socket = new platform::UdpSocketControl(m_owner);
        QObject::connect(m_socket, &platform::UdpSocketControl::DataArrival, m_owner,
                         [this](const QByteArray &datagram, const QString &address, quint16 port) {
                             m_log.write(LogLevels::All, [&] {
                                 return QStringLiteral("DataArrivalSocket from IP: ") + address
                                        + QStringLiteral(" DATA ") + text(datagram);
                             });
                             if (m_receiver)
                                 m_receiver(datagram, channelOf(address, port));
                         });
        QObject::connect(m_socket, &platform::UdpSocketControl::Error, m_owner,
                         [this](const QString &description) { m_onError(description); });
    }
    return *m_socket;
}

bool UdpLink::open(quint16 localPort, quint16 defaultRemotePort)
{
    m_defaultRemotePort = defaultRemotePort;
    platform::UdpSocketControl &s = socket();
    // Closed first so that a repeated call can move to another port; when the bind then fails, the
    // socket stays closed.
    s.close();
    if (!s.bind(localPort)) {
        m_error = s.lastErrorString();
        return false;
    }
    return true;
}

void UdpLink::close()
{
    if (m_socket)
        m_socket->close();
}

bool UdpLink::isOpen() const
{
    return m_socket != nullptr;
}

quint16 UdpLink::localPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

void UdpLink::setNetworkAliveQuery(platform::NetworkAliveQuery *query)
{
    m_netQuery = query ? query : &platform::systemNetworkAlive();
}

// Asks the system at most about every two seconds and answers from the last result in between.
// After a failure the network counts as up again only when more than 15 seconds have passed since
// the last failed check: down at tick 10000, a good check at 20000 still gives false, one at 25500
// gives true. With no failure noted, the first good check is enough.
bool UdpLink::networkAvailable()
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

namespace {
// Beyond this many endpoints the texts are read afresh: a program that
// reaches ever new endpoints does not keep them all.
constexpr qsizetype kMostEndpoints = 4096;
} // namespace

// Looks in the slots first, then in the hash, and parses only a text found in neither. The
// reference returned points into one of these stores, so a later lookup may invalidate it.
const UdpLink::Endpoint &UdpLink::endpoint(const QString &to)
{
    if (const Endpoint *seen = m_endpointSlots.find(to))
        return *seen;
    auto known = m_endpoints.constFind(to);
    if (known != m_endpoints.cend()) {
        m_endpointSlots.store(to, *known);
        return *known;
    }
    Endpoint e;
    const qsizetype colon = to.indexOf(QLatin1Char(':'));
    e.address = platform::UdpSocketControl::resolve(colon >= 0 ? to.left(colon) : to);
    bool numeric = false;
    const uint port = colon >= 0 ? QStringView(to).mid(colon + 1).trimmed().toUInt(&numeric) : 0;
    e.port = numeric && port <= 65535 ? static_cast<quint16>(port) : 0;
    if (m_endpoints.size() >= kMostEndpoints)
        m_endpoints.clear();
    return *m_endpoints.insert(to, e);
}

QString UdpLink::channelOf(const QString &address, quint16 port)
{
    // The slot is found by address alone, so the port must be compared too: a sender that changed
    // its port needs a new identifier.
    if (const auto *seen = m_senderSlots.find(address); seen && seen->first == port)
        return seen->second;
    auto known = m_channelIds.find(address);
    if (known == m_channelIds.end() || known->first != port) {
        // Only a new address makes the table grow; a changed port replaces the entry of its
        // address.
        if (known == m_channelIds.end() && m_channelIds.size() >= kMostEndpoints)
            m_channelIds.clear();
        known = m_channelIds.insert(address, {port, address + QLatin1Char(':') + QString::number(port)});
    }
    m_senderSlots.store(address, *known);
    return known->second;
}

bool UdpLink::send(const OutgoingFrame &out, const QString &to)
{
    // A copy, because the log lines below still use it after other calls have run.
    const Endpoint at = endpoint(to);
    const quint16 port = at.port != 0 ? at.port : m_defaultRemotePort;
    const auto trafficLine = [&](const QString &what) {
        // The inner lambda holds its own copy of the label and builds the line only if the log
        // level wants it.
        return [&, what] {
            return what + at.address.host + QLatin1Char(':') + letter(out.command) + QStringLiteral(" : ") + text(out.logged)
                   + timeoutText(out);
        };
    };
    m_log.write(LogLevels::All, trafficLine(QStringLiteral("Sending to IP")));
    // The caller sees a sent frame, so a request with a time-out is then waited for and ends as
    // timed out, like one lost on the way.
    if (!networkAvailable()) {
        m_log.write(LogLevels::All, QStringLiteral("NETWORK UNAVAILABLE!!!"));
        return true; // nothing goes out, and that is no error of the send
    }
    if (m_log.file())
        m_log.write(LogLevels::Debugging, QStringLiteral("Setting Socket"));
    platform::UdpSocketControl &s = socket();
    // One socket serves all endpoints, so host and port must be set anew before each send.
    s.setRemoteHost(at.address);
    s.setRemotePort(port);
    m_log.write(LogLevels::All, QStringLiteral("Remote Host set"));
    s.SendData(out.frame); // a failure is reported by the socket's error notice
    // A request that is waited for must not wait unsent behind a hold of the
    // poll: its time-out runs from now, and its tries would all run out
    // before it left.
    if (out.timeOut != 0)
        s.SendHeld();
    m_log.write(LogLevels::All, trafficLine(QStringLiteral("SentCommand to IP")));
    return true;
}
