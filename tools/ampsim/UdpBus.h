#pragma once
// Emulated amplifiers on UDP: each has its own address and port (tests use
// 127.0.0.N) and answers the sender of a request from there. A "broadcast"
// listener on a configured address and port hands every request it gets to
// all amplifiers, as a broadcast on a real network would; tests point the
// program's broadcast address at it instead of 255.255.255.255.
#include "Amplifier.h"
#include "LineNoise.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
    // Another unit put in at the id (a spare of the same or another family),
    // at the same address and port: fresh state, counter 0, the caller sets
    // it up as it likes; the old unit is gone (its references with it),
    // though a reply it had already sent stays on its way. The id must be on
    // the bus (see amplifier()).
    Amplifier &swapAmplifier(qint16 id, Family family);
    // "a.b.c.d:port" of the amplifier, as the program names its channel.
    QString endpointOf(qint16 id) const;

    int framesReceived() const { return m_frames; }
    int broadcastsReceived() const { return m_broadcasts; }
    void clearReceived();

    // Sends bytes from the amplifier's socket to an address as they are, past
    // any noise (an unasked reply).
    void inject(qint16 fromId, const QByteArray &bytes, const QHostAddress &to, quint16 port);

    // Noise on the network from now on (LineNoise.h), drawn for each
    // amplifier's path on its own; DatagramNoise{} is a clean network. The
    // counts start again. A datagram still held back stays so.
    void setNoise(const DatagramNoise &noise);
    // What the noise did: towards the PC, towards the amplifiers, or both summed.
    DatagramNoiseCounts noiseCounts(Towards way) const;
    // The fate of the next reply datagram of amplifier `id`, instead of one
    // drawn (one stray, one crossed sender through a given amplifier, ...);
    // counted as the drawn ones are.
    void queueReplyFate(qint16 id, const DatagramFate &fate);

signals:
    void requestSeen(const ampsim::Request &request);

private:
    // A datagram on its way: its bytes, the far end (the PC), and its fate.
    struct Datagram
    {
        QByteArray bytes;
        QString peer;
        quint16 peerPort = 0;
        bool broadcast = false; // towards the amplifiers: came in as a broadcast
        DatagramFate fate;
    };
    // One way of one amplifier's path through the network.
    struct Path
    {
        DatagramNoiseFilter noise;
        std::optional<Datagram> held; // reordered: waits for the next one
        std::deque<DatagramFate> queued;
    };
    struct Node
    {
        std::unique_ptr<Amplifier> amp;
        platform::UdpSocketControl *socket = nullptr;
        platform::UdpSocketControl *straySocket = nullptr; // another port of its address, opened at the first stray
        QHostAddress address;
        quint16 port = 0;
        Path toPc;
        Path toAmplifier;
    };
    void onDatagram(Node *node, const QByteArray &data, const QString &from, quint16 fromPort);
    void onBroadcast(const QByteArray &data, const QString &from, quint16 fromPort);
    void deliver(Node *node, const QList<Outgoing> &out, const QString &to, quint16 port);
    void setNoise(Node &node);
    Node *nodeOf(qint16 id) const;
    Node *nextAfter(const Node *node) const;
    // The amplifier a crossed datagram goes through instead, or nullptr.
    Node *crossingWith(const Node *node, const DatagramFate &fate) const;
    void after(int ms, std::function<void()> then);

    // One way through the network: late, held back behind the next one,
    // then handed onward (with the one held back, if any, after it).
    using Onward = std::function<void(const Datagram &)>;
    void travel(Path &path, DatagramNoiseCounts &counts, Datagram d, const Onward &onward);
    void pass(Path &path, DatagramNoiseCounts &counts, Datagram d, const Onward &onward);
    // Towards the PC: a reply leaving its amplifier, then sent.
    void leave(Node *node, const Datagram &d);
    void send(Node *node, const Datagram &d);
    // Towards the amplifier: a datagram for it, then heard.
    void arrive(Node *node, const Datagram &d);
    void hear(Node *node, const Datagram &d);

    std::vector<std::unique_ptr<Node>> m_nodes;
    platform::UdpSocketControl *m_broadcast = nullptr;
    int m_frames = 0;
    int m_broadcasts = 0;
    DatagramNoise m_noise;
    DatagramNoiseCounts m_toPcCounts;
    DatagramNoiseCounts m_toAmplifierCounts;
};

} // namespace ampsim
