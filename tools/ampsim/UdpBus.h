#pragma once
// Emulated amplifiers on UDP: each has its own address and port (tests use
// 127.0.0.N) and answers the sender of a request from there. A "broadcast"
// listener on a configured address and port hands every request it gets to
// all amplifiers, as a broadcast on a real network would; tests point the
// program's broadcast address at it instead of 255.255.255.255.
#include "Amplifier.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace platform {
class UdpSocketControl;
}

namespace ampsim {

class UdpBus : public QObject
{
    Q_OBJECT
public:
    explicit UdpBus(QObject *parent = nullptr);
    ~UdpBus() override;

    // Listens for broadcasts; false when the address and port cannot be bound.
    bool listenForBroadcasts(const QHostAddress &address, quint16 port);

    // An amplifier at address:port; nullptr when that cannot be bound.
    Amplifier *addAmplifier(qint16 id, const QHostAddress &address, quint16 port, Family family = Family::RSeries);
    Amplifier *amplifier(qint16 id);
    // "a.b.c.d:port" of the amplifier, as the program names its channel.
    QString endpointOf(qint16 id) const;

    int framesReceived() const { return m_frames; }
    int broadcastsReceived() const { return m_broadcasts; }
    void clearReceived();

    // Sends bytes from the amplifier's socket to an address (an unasked reply).
    void inject(qint16 fromId, const QByteArray &bytes, const QHostAddress &to, quint16 port);

signals:
    void requestSeen(const ampsim::Request &request);

private:
    struct Node
    {
        std::unique_ptr<Amplifier> amp;
        platform::UdpSocketControl *socket = nullptr;
        QHostAddress address;
        quint16 port = 0;
    };
    void onDatagram(Node *node, const QByteArray &data, const QString &from, quint16 fromPort);
    void onBroadcast(const QByteArray &data, const QString &from, quint16 fromPort);
    void deliver(Node *node, const QList<Outgoing> &out, const QString &to, quint16 port);

    std::vector<std::unique_ptr<Node>> m_nodes;
    platform::UdpSocketControl *m_broadcast = nullptr;
    int m_frames = 0;
    int m_broadcasts = 0;
};

} // namespace ampsim
