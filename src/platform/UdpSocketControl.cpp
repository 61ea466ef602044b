#include "UdpSocketControl.h"

#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

sockaddr_in ipv4(quint32 address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// One message of a batch: one part, and the peer's address.
mmsghdr message(sockaddr_in &peer, iovec &part)
{
    mmsghdr m{};
    m.msg_hdr.msg_name = &peer;
    m.msg_hdr.msg_namelen = sizeof peer;
    m.msg_hdr.msg_iov = &part;
    m.msg_hdr.msg_iovlen = 1;
    return m;
}

constexpr std::size_t kLargestDatagram = 65536;
// Beyond this many hosts the texts are read afresh: a program that reaches
// ever new endpoints does not keep them all.
constexpr qsizetype kMostRemembered = 4096;
// A flood is read in portions: the read notice comes again for the rest,
// and the event loop turns in between.
constexpr int kMostPerNotice = 256;
// Datagrams taken from the system in one call, each way.
constexpr unsigned kBatch = 32;

} // namespace

UdpSocketControl::UdpSocketControl(QObject *parent)
    : QObject(parent)
    , m_testRun(qEnvironmentVariableIsSet("CORVANTA_TEST"))
{
}

UdpSocketControl::~UdpSocketControl()
{
    close();
}

QString UdpSocketControl::addressText(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (ok)
        return QHostAddress(v4).toString();
    return address.toString();
}

QString UdpSocketControl::endpointId(const QHostAddress &address, quint16 port)
{
    return addressText(address) + QLatin1Char(':') + QString::number(port);
}

bool UdpSocketControl::isLoopback(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok && (v4 >> 24) == 127;
}

void UdpSocketControl::fail(const QString &why)
{
    m_errorText = why;
    emit Error(why);
}

bool UdpSocketControl::open()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_errorText = QStringLiteral("cannot create a UDP socket: ") + systemError(errno);
        return false;
    }
    // Broadcasts are how amplifiers are found.
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdpSocketControl::onReadable);
    return true;
}

bool UdpSocketControl::bind(quint16 localPort, const QHostAddress &address)
{
    close();
    bool v4 = false;
    const quint32 local = address.toIPv4Address(&v4);
    if (!v4) {
        m_errorText = QStringLiteral("cannot bind UDP port %1 on %2: not an IPv4 address")
                          .arg(localPort)
                          .arg(addressText(address));
        return false;
    }
    if (!open())
        return false;
    const sockaddr_in at = ipv4(local, localPort);
    if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0) {
        const int error = errno;
        close();
        m_errorText = QStringLiteral("cannot bind UDP port %1 on %2: %3")
                          .arg(localPort)
                          .arg(addressText(address), systemError(error));
        return false;
    }
    m_errorText.clear();
    return true;
}

void UdpSocketControl::close()
{
    // What was sent goes out from this socket before it closes, unreported:
    // the closing owner may be half gone. Closed by a handler of a failure
    // among them, the rest go with it.
    if (m_flushing)
        m_outgoing.clear();
    else
        flushSends(false);
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // What was read and not yet handed on goes with the socket, as the
    // datagrams still waiting in it do.
    m_received.clear();
}

bool UdpSocketControl::isBound() const
{
    return localPort() != 0;
}

quint16 UdpSocketControl::localPort() const
{
    if (m_fd < 0)
        return 0;
    sockaddr_in at{};
    socklen_t size = sizeof at;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&at), &size) != 0)
        return 0;
    return ntohs(at.sin_port);
}

UdpSocketControl::Resolved UdpSocketControl::resolve(const QString &host)
{
    Resolved r;
    r.host = host;
    const QHostAddress to(host.trimmed());
    r.address = to.toIPv4Address(&r.valid);
    r.valid = r.valid && to.protocol() == QAbstractSocket::IPv4Protocol;
    return r;
}

void UdpSocketControl::setRemoteHost(const Resolved &resolved)
{
    m_remoteHost = resolved.host;
    m_remoteAddress = resolved.address;
    m_remoteValid = resolved.valid;
}

void UdpSocketControl::setRemoteHost(const QString &host)
{
    if (host == m_remoteHost && !host.isEmpty())
        return;
    auto known = m_hosts.constFind(host);
    if (known == m_hosts.cend()) {
        if (m_hosts.size() >= kMostRemembered)
            m_hosts.clear();
        known = m_hosts.insert(host, resolve(host));
    }
    setRemoteHost(*known);
}

bool UdpSocketControl::SendData(const QByteArray &datagram)
{
    if (!m_remoteValid) {
        fail(QStringLiteral("invalid remote host \"%1\"").arg(m_remoteHost));
        return false;
    }
    if (m_testRun && (m_remoteAddress >> 24) != 127) {
        fail(QStringLiteral("refused to send to %1 in a test run").arg(m_remoteHost));
        return false;
    }
    if (!open()) {
        fail(m_errorText);
        return false;
    }
    // Behind datagrams still held, a datagram waits its turn.
    if (m_holds > 0 || m_flushing || !m_outgoing.empty()) {
        m_outgoing.push_back(Outgoing{datagram, m_remoteAddress, m_remotePort});
        if (!m_flushPosted) {
            m_flushPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_flushPosted = false;
                    flushSends(true);
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    const sockaddr_in to = ipv4(m_remoteAddress, m_remotePort);
    const ssize_t sent = ::sendto(m_fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    if (sent != datagram.size()) {
        fail(sent < 0 ? systemError(errno) : QStringLiteral("datagram cut short"));
        return false;
    }
    return true;
}

void UdpSocketControl::SendHeld()
{
    flushSends(true);
}

void UdpSocketControl::onReadable()
{
    if (m_fd < 0)
        return;
    readWaiting();
    deliverQueued();
}

void UdpSocketControl::readWaiting()
{
    if (!m_scratch)
        m_scratch.reset(new char[kBatch * kLargestDatagram]); // its pages are taken as datagrams fill them
    std::array<mmsghdr, kBatch> messages;
    std::array<iovec, kBatch> parts;
    std::array<sockaddr_in, kBatch> senders;
    for (int taken = 0; taken < kMostPerNotice;) {
        const unsigned wanted = std::min<unsigned>(kBatch, static_cast<unsigned>(kMostPerNotice - taken));
        for (unsigned i = 0; i < wanted; ++i) {
            parts[i] = iovec{m_scratch.get() + i * kLargestDatagram, kLargestDatagram};
            messages[i] = message(senders[i], parts[i]);
        }
        const int n = ::recvmmsg(m_fd, messages.data(), wanted, MSG_DONTWAIT, nullptr);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Nothing more to read, or an error of an earlier send on this
            // unconnected socket (a refused destination): no datagram. Such an
            // error is taken by this read; datagrams behind it wait for the
            // next notice.
            return;
        }
        for (int i = 0; i < n; ++i) {
            const auto u = static_cast<std::size_t>(i);
            m_received.push_back(Received{QByteArray(m_scratch.get() + u * kLargestDatagram,
                                                     static_cast<qsizetype>(messages[u].msg_len)),
                                          ntohl(senders[u].sin_addr.s_addr), ntohs(senders[u].sin_port)});
        }
        taken += n;
        // Fewer than asked for: none was left. One arriving since brings a
        // notice of its own.
        if (static_cast<unsigned>(n) < wanted)
            return;
    }
}

void UdpSocketControl::flushSends(bool report)
{
    if (m_flushing || m_outgoing.empty())
        return;
    m_flushing = true;
    const QPointer<UdpSocketControl> alive(this);
    // A failure's handler may send again (kept behind the rest, as a send
    // while this runs) or destroy this object (nothing is touched after).
    std::size_t next = 0;
    while (next < m_outgoing.size()) {
        if (m_fd < 0 && !open()) {
            const QString why = m_errorText;
            m_outgoing.clear();
            m_flushing = false;
            if (report)
                fail(why);
            return;
        }
        const std::size_t count = std::min<std::size_t>(kBatch, m_outgoing.size() - next);
        std::array<mmsghdr, kBatch> messages;
        std::array<iovec, kBatch> parts;
        std::array<sockaddr_in, kBatch> to;
        for (std::size_t i = 0; i < count; ++i) {
            const Outgoing &o = m_outgoing[next + i];
            to[i] = ipv4(o.address, o.port);
            // The system only reads from the datagram.
            parts[i] = iovec{const_cast<char *>(o.data.constData()), static_cast<std::size_t>(o.data.size())};
            messages[i] = message(to[i], parts[i]);
        }
        const int sent = ::sendmmsg(m_fd, messages.data(), static_cast<unsigned>(count), 0);
        if (sent < 0 && errno == EINTR)
            continue;
        // The first datagram of this call that did not go out whole, if any,
        // with its reason; the ones before it went out.
        QString why;
        std::size_t done = 0;
        if (sent < 0) {
            why = systemError(errno);
            done = 1;
        } else {
            done = static_cast<std::size_t>(sent);
            for (std::size_t i = 0; i < done && why.isEmpty(); ++i) {
                if (messages[i].msg_len != parts[i].iov_len)
                    why = QStringLiteral("datagram cut short");
            }
        }
        next += done;
        if (!why.isEmpty() && report) {
            fail(why);
            if (!alive)
                return;
        }
    }
    m_outgoing.clear();
    m_flushing = false;
}

void UdpSocketControl::deliverQueued()
{
    // A handler may wait for a reply inside its own: the datagrams queued
    // behind its own are handed on in that wait, in order, as a read notice
    // there would have handed them on when each was read at its own notice.
    // No read notice comes for them (they are read already), so the wait is
    // woken by a posted call. A handler may also destroy this object;
    // nothing of it is touched after that.
    const QPointer<UdpSocketControl> alive(this);
    while (!m_received.empty()) {
        Received next = std::move(m_received.front());
        m_received.pop_front();
        if (!m_received.empty() && !m_deliveryPosted) {
            m_deliveryPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_deliveryPosted = false;
                    deliverQueued();
                },
                Qt::QueuedConnection);
        }
        emit DataArrival(next.data, senderText(next.address), next.port);
        if (!alive)
            return;
    }
}

UdpSocketControl::SendHold::SendHold(UdpSocketControl *socket)
    : m_socket(socket)
{
    if (m_socket)
        ++m_socket->m_holds;
}

UdpSocketControl::SendHold::~SendHold()
{
    // What it held goes out by the call posted with the first of it, as the
    // event loop next turns: a failure's report then reaches its handlers
    // from the loop, as a read notice does, not from where the hold ends.
    if (m_socket)
        --m_socket->m_holds;
}

QString UdpSocketControl::senderText(quint32 address)
{
    if (m_senders.empty())
        m_senders.resize(kSenderSlots);
    Sender &slot = m_senders[address % kSenderSlots];
    if (!slot.known || slot.address != address)
        slot = Sender{address, true, QHostAddress(address).toString()};
    return slot.text;
}

} // namespace platform
