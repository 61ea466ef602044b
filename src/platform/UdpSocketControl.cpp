#include "UdpSocketControl.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace platform {

UdpSocketControl::UdpSocketControl(QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpSocketControl::onReadyRead);
    connect(m_socket, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        const QString why = m_socket->errorString();
        m_errorText = why;
        emit Error(why);
    });
}

UdpSocketControl::~UdpSocketControl() = default;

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

bool UdpSocketControl::bind(quint16 localPort, const QHostAddress &address)
{
    close();
    if (!m_socket->bind(address, localPort)) {
        m_errorText = QStringLiteral("cannot bind UDP port %1 on %2: %3")
                          .arg(localPort)
                          .arg(addressText(address), m_socket->errorString());
        m_socket->close();
        return false;
    }
    m_errorText.clear();
    return true;
}

void UdpSocketControl::close()
{
    m_pending.clear();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->close();
}

bool UdpSocketControl::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

quint16 UdpSocketControl::localPort() const
{
    return isBound() ? m_socket->localPort() : 0;
}

bool UdpSocketControl::SendData(const QByteArray &datagram)
{
    const QHostAddress to(m_remoteHost.trimmed());
    if (to.isNull() || to.protocol() != QAbstractSocket::IPv4Protocol) {
        fail(QStringLiteral("invalid remote host \"%1\"").arg(m_remoteHost));
        return false;
    }
    if (qEnvironmentVariableIsSet("CORVANTA_TEST") && !isLoopback(to)) {
        fail(QStringLiteral("refused to send to %1 in a test run").arg(m_remoteHost));
        return false;
    }
    if (m_socket->writeDatagram(datagram, to, m_remotePort) != datagram.size()) {
        fail(m_socket->errorString());
        return false;
    }
    return true;
}

void UdpSocketControl::onReadyRead()
{
    // The socket raises no readyRead while one is being handled, and the
    // handlers of DataArrival wait for replies inside theirs: the datagrams
    // are taken now and handed on one by one from the event loop, so that
    // datagrams arriving during such a wait are delivered in it.
    while (m_socket->hasPendingDatagrams()) {
        QNetworkDatagram d = m_socket->receiveDatagram();
        if (!d.isValid())
            break;
        m_pending.push_back(std::move(d));
        QMetaObject::invokeMethod(this, &UdpSocketControl::deliverOne, Qt::QueuedConnection);
    }
}

void UdpSocketControl::deliverOne()
{
    if (m_pending.empty())
        return;
    const QNetworkDatagram d = std::move(m_pending.front());
    m_pending.pop_front();
    emit DataArrival(d.data(), addressText(d.senderAddress()), static_cast<quint16>(d.senderPort()));
}

} // namespace platform
