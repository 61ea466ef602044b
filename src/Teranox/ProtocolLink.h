#pragma once
// The two transports of clsProtocol behind one small interface: a frame out
// to an endpoint, bytes in with the identifier of the channel they came from,
// open or not, and the reason of the last failure. Each transport writes its
// own traffic lines. Internal to the library.
#include "CLogFile.h"
#include "CommonEnums.h"
#include "TextSlots.h"
#include "UdpSocketControl.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>

class QObject;
namespace platform {
class NetworkAliveQuery;
class SerialControl;
} // namespace platform

// Where the protocol object's lines go. A line is only built when it will be
// written: write() takes the text, or a function that makes it.
class ProtocolLog
{
public:
    CLogFile *file() const { return m_file; }
    void setFile(CLogFile *file) { m_file = file; }
    bool wants(LogLevels level) const { return m_file && toInt(level) <= m_file->LogLevel(); }
    void write(LogLevels level, const QString &line) const
    {
        if (wants(level))
            m_file->AddLog(line, level);
    }
    template <typename MakeLine>
        requires std::is_invocable_r_v<QString, MakeLine>
    void write(LogLevels level, MakeLine &&makeLine) const
    {
        if (wants(level))
            m_file->AddLog(makeLine(), level);
    }

private:
    QPointer<CLogFile> m_file;
};

// A frame on its way out, with what its traffic lines show of it.
struct OutgoingFrame
{
    QByteArray frame;  // escaped, STX to ETX
    QByteArray logged; // the frame as the log may show it
    quint8 command = 0;
    qint32 timeOut = 0;
};

class ProtocolLink
{
public:
    // Received bytes and the identifier of the channel they came from.
    using Receiver = std::function<void(const QByteArray &bytes, const QString &channelId)>;

    explicit ProtocolLink(const ProtocolLog &log) : m_log(log) {}
    virtual ~ProtocolLink() = default;
    ProtocolLink(const ProtocolLink &) = delete;
    ProtocolLink &operator=(const ProtocolLink &) = delete;

    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    virtual bool isOpen() const = 0;
    // Writes the frame towards `to` (the channel's identifier). False when it
    // could not be written; lastError() tells why.
    virtual bool send(const OutgoingFrame &out, const QString &to) = 0;
    QString lastError() const { return m_error; }

protected:
    const ProtocolLog &m_log;
    Receiver m_receiver;
    QString m_error;
};

// The serial line: "COM:", frames padded with "xxx" ahead and "xx" behind.
class SerialLink final : public ProtocolLink
{
public:
    static inline const QString Identifier = QStringLiteral("COM:");

    SerialLink(const ProtocolLog &log, QObject *context);
    ~SerialLink() override;

    platform::SerialControl *control() const { return m_com; }
    // Replaces the control (not taken over); its receive notices come here.
    void setControl(platform::SerialControl *com);
    bool isOpen() const override;
    bool send(const OutgoingFrame &out, const QString &to) override;
    // Reads the bytes waiting on the line and hands them on.
    void receive();
    // Called from the event loop when the device of the open port went away.
    void setGoneHandler(std::function<void()> onGone) { m_onGone = std::move(onGone); }

private:
    QObject *m_context;
    std::function<void()> m_onGone;
    QPointer<platform::SerialControl> m_com;
};

// The UDP socket: channels "a.b.c.d:port"; an endpoint without a port gets
// the default remote port.
class UdpLink final : public ProtocolLink
{
public:
    using ErrorHandler = std::function<void(const QString &description)>;

    UdpLink(const ProtocolLog &log, QObject *owner, ErrorHandler onError);
    ~UdpLink() override;

    // (Re)binds the local port; false with lastError() when it cannot.
    bool open(quint16 localPort, quint16 defaultRemotePort);
    void close();
    bool isOpen() const override;
    bool send(const OutgoingFrame &out, const QString &to) override;
    quint16 localPort() const;
    quint16 defaultRemotePort() const { return m_defaultRemotePort; }

    void setNetworkAliveQuery(platform::NetworkAliveQuery *query);

    // The socket, for a hold of its sends.
    platform::UdpSocketControl &control() { return socket(); }

private:
    platform::UdpSocketControl &socket();
    bool networkAvailable();

    QObject *m_owner;
    ErrorHandler m_onError;
    platform::UdpSocketControl *m_socket = nullptr;
    quint16 m_defaultRemotePort = 0;
    // Each endpoint as read once: a poll takes turns over up to 99 of them.
    struct Endpoint
    {
        platform::UdpSocketControl::Resolved address; // the host, read once
        quint16 port = 0; // 0: none given
    };
    const Endpoint &endpoint(const QString &to);
    QHash<QString, Endpoint> m_endpoints;
    // The channel identifier of each sender ("a.b.c.d:port"), built once.
    QString channelOf(const QString &address, quint16 port);
    QHash<QString, std::pair<quint16, QString>> m_channelIds;
    // The socket hands on one text per sender for all its datagrams, and the
    // channels pass their identifiers around as copies: both are found again
    // by where their characters are.
    TextSlots<std::pair<quint16, QString>> m_senderSlots;
    TextSlots<Endpoint> m_endpointSlots;

    platform::NetworkAliveQuery *m_netQuery;
    quint32 lngLastNetCheck = 0;
    bool blnNetAvailable = false;
    quint32 lngNetDownSince = 0;
};
