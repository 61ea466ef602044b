#pragma once
// A UDP socket in the manner of the socket control the program was written
// against: bind a local port, set a remote host and port, send one datagram,
// and hear of every datagram that arrives (with its sender) and of errors.
// The socket is IPv4 only, so a sender always reads "a.b.c.d:port".
//
// While CORVANTA_TEST is set (the test suite) a datagram to anything outside
// 127.0.0.0/8 is refused and reported as an error: tests talk to loopback only.
//
// It sits on a plain non-blocking socket. A read notice takes in every
// datagram that waits, in order, with as few system calls as it can, and
// hands them on from a queue. Datagrams sent while a hold lasts go out
// together in one system call.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QSocketNotifier;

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
    // The text is read as an address here, once, not at every send.
    void setRemoteHost(const QString &host);

    // A host text read as an IPv4 address. A caller that sends to the same
    // hosts in turn keeps these and sets them without the text being
    // looked up again.
    struct Resolved
    {
        QString host;
        quint32 address = 0; // host order; meaningful when valid
        bool valid = false;
    };
    static Resolved resolve(const QString &host);
    void setRemoteHost(const Resolved &resolved);
    quint16 RemotePort() const { return m_remotePort; }
    void setRemotePort(quint16 port) { m_remotePort = port; }

    // Sends the bytes as one datagram to RemoteHost:RemotePort (from a port
    // the system picks when none is bound). On failure returns false, keeps
    // the reason and raises Error.
    // While a hold lasts, or held datagrams still wait, a datagram that passes
    // those checks is kept behind them and SendData returns true; a failure
    // to send it is reported by Error.
    bool SendData(const QByteArray &datagram);

    // Holds the datagrams sent while it lasts; they go out together, in the
    // order sent, as the event loop next turns (a wait for a reply turns it,
    // so no request waits for its reply unsent). Outlives the socket safely.
    class SendHold
    {
    public:
        explicit SendHold(UdpSocketControl *socket);
        ~SendHold();
        SendHold(const SendHold &) = delete;
        SendHold &operator=(const SendHold &) = delete;

    private:
        QPointer<UdpSocketControl> m_socket;
    };

    // Sends what a hold keeps, in order, now, hold or not: a request that is
    // waited for goes out at once with what was sent before it (the turn of
    // the event loop that would send them may not come while its wait lasts).
    void SendHeld();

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
    bool open(); // a socket, not yet bound
    void onReadable();
    void readWaiting();
    void deliverQueued();
    void fail(const QString &why);
    QString senderText(quint32 address);
    // Sends what is held, in order; failures are reported by Error unless
    // `report` is false (the socket is going).
    void flushSends(bool report);

    struct Received
    {
        QByteArray data;
        quint32 address = 0; // IPv4, host order
        quint16 port = 0;
    };

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_remoteHost;
    quint32 m_remoteAddress = 0; // IPv4, host order; valid when m_remoteValid
    bool m_remoteValid = false;
    quint16 m_remotePort = 0;
    const bool m_testRun;
    QString m_errorText;
    // The datagrams of one read, each in a part of its own.
    std::unique_ptr<char[]> m_scratch;
    // Read and not yet handed on, oldest first.
    std::deque<Received> m_received;
    bool m_deliveryPosted = false;
    // Sent while held, not yet handed to the system.
    struct Outgoing
    {
        QByteArray data;
        quint32 address = 0; // IPv4, host order
        quint16 port = 0;
    };
    std::vector<Outgoing> m_outgoing;
    int m_holds = 0;
    bool m_flushPosted = false;
    bool m_flushing = false;
    // Hosts and senders as read or written once: a poll takes turns over up
    // to 99 endpoints.
    QHash<QString, Resolved> m_hosts;
    // The text of each sender, by its address: one slot per address's low
    // bits, as the addresses of one plant differ there.
    struct Sender
    {
        quint32 address = 0;
        bool known = false;
        QString text;
    };
    static constexpr std::size_t kSenderSlots = 1024;
    std::vector<Sender> m_senders;
};

} // namespace platform
