#pragma once
// A UDP socket in the manner of the socket control the program was written
// against: bind a local port, set a remote host and port, send one datagram,
// and hear of every datagram that arrives (with its sender) and of errors.
// The socket is IPv4 only, so a sender always reads "a.b.c.d:port".
//
// While CORVANTA_TEST is set (the test suite) a datagram to anything outside
// 127.0.0.0/8 is refused and reported as an error: tests talk to loopback only.
#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <deque>

class QUdpSocket;

namespace platform {

class UdpSocketControl : public QObject
{
    Q_OBJECT
public:
    explicit UdpSocketControl(QObject *parent = nullptr);
    ~UdpSocketControl() override;

    // Binds to the local port on every IPv4 interface (or the given address).
    // Returns false and keeps the reason in lastErrorString() when it cannot.
    bool bind(quint16 localPort, const QHostAddress &address = QHostAddress(QHostAddress::AnyIPv4));
    void close();
    bool isBound() const;
    quint16 localPort() const;

    QString RemoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString &host) { m_remoteHost = host; }
    quint16 RemotePort() const { return m_remotePort; }
    void setRemotePort(quint16 port) { m_remotePort = port; }

    // Sends the bytes as one datagram to RemoteHost:RemotePort. On failure
    // returns false, keeps the reason and raises Error.
    bool SendData(const QByteArray &datagram);

    QString lastErrorString() const { return m_errorText; }

    // "a.b.c.d:port" of an endpoint (IPv4-mapped addresses unwrapped).
    static QString endpointId(const QHostAddress &address, quint16 port);
    static QString addressText(const QHostAddress &address);
    // True for a destination a test run may send to.
    static bool isLoopback(const QHostAddress &address);

signals:
    void DataArrival(const QByteArray &datagram, const QString &senderAddress, quint16 senderPort);
    void Error(const QString &description);

private:
    void onReadyRead();
    void deliverOne();
    void fail(const QString &why);

    QUdpSocket *m_socket;
    QString m_remoteHost;
    quint16 m_remotePort = 0;
    QString m_errorText;
    std::deque<QNetworkDatagram> m_pending; // received, not yet handed on
};

} // namespace platform
