#include "UdpSocketControl.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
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

constexpr std::size_t kLargestDatagram = 65536;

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
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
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

void UdpSocketControl::setRemoteHost(const QString &host)
{
    if (host == m_remoteHost && !host.isEmpty())
        return;
    m_remoteHost = host;
    const QHostAddress to(host.trimmed());
    m_remoteAddress = to.toIPv4Address(&m_remoteValid);
    m_remoteValid = m_remoteValid && to.protocol() == QAbstractSocket::IPv4Protocol;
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
    const sockaddr_in to = ipv4(m_remoteAddress, m_remotePort);
    const ssize_t sent = ::sendto(m_fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    if (sent != datagram.size()) {
        fail(sent < 0 ? systemError(errno) : QStringLiteral("datagram cut short"));
        return false;
    }
    return true;
}

void UdpSocketControl::onReadable()
{
    // One datagram per read notice: the notice comes again while more are
    // waiting. A handler may wait for a reply inside its own: the notice then
    // comes in that wait, which reads the datagrams that follow, so they keep
    // their order. A handler may also destroy this object; nothing of it is
    // touched after the datagram is handed on.
    if (m_fd < 0)
        return;
    m_scratch.resize(kLargestDatagram);
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t n = -1;
    do {
        n = ::recvfrom(m_fd, m_scratch.data(), m_scratch.size(), 0, reinterpret_cast<sockaddr *>(&from), &size);
    } while (n < 0 && errno == EINTR);
    // Nothing to read, or an error of an earlier send on this unconnected
    // socket (a refused destination): no datagram either way.
    if (n < 0)
        return;
    const QByteArray data(m_scratch.data(), n);
    emit DataArrival(data, QHostAddress(ntohl(from.sin_addr.s_addr)).toString(), ntohs(from.sin_port));
}

} // namespace platform
