/*
 * Carries datagrams between the PC and the emulated amplifiers, with noise applied on the way. A
 * request arrives on an amplifier's own socket or on the broadcast listener and goes through
 * arrive(), travel() and pass() to hear(), which cuts it into frames and has the amplifier handle
 * them. Replies return through deliver(), leave() and the same travel() and pass() to send(). Each
 * amplifier has a separate path per direction, while the counts are kept per direction for the
 * whole bus.
 */
#include "UdpBus.h"
#include "Timer.h"
#include "UdpSocketControl.h"

#include <utility>

namespace ampsim {

UdpBus::UdpBus(QObject *parent)
    : QObject(parent)
{
}

UdpBus::~UdpBus() = default;

bool UdpBus::listenForBroadcasts(const QHostAddress &address, quint16 port)
{
    // The old listener goes first, so the same address and port can be bound again; a failed call
    // therefore leaves no listener at all.
    delete m_broadcast;
    m_broadcast = new platform::UdpSocketControl(this);
    if (!m_broadcast->bind(port, address)) {
        delete m_broadcast;
        m_broadcast = nullptr;
        return false;
    }
    connect(m_broadcast, &platform::UdpSocketControl::DataArrival, this, &UdpBus::onBroadcast);
    return true;
}

Amplifier *UdpBus::addAmplifier(qint16 id, const QHostAddress &address, quint16 port, Family family)
{
    auto node = std::make_unique<Node>();
    node->socket = new platform::UdpSocketControl(this);
    if (!node->socket->bind(port, address)) {
        // The bus is the socket's parent, so without this delete a failed socket would stay until
        // the bus itself goes.
        delete node->socket;
        return nullptr;
    }
    node->amp = std::make_unique<Amplifier>(id, family);
    node->address = address;
    node->port = port;
    setNoise(*node);
    // The node lives on the heap, so this pointer stays valid in the lambda when m_nodes grows and
    // moves its unique_ptrs.
    Node *raw = node.get();
    connect(raw->socket, &platform::UdpSocketControl::DataArrival, this,
            [this, raw](const QByteArray &d, const QString &from, quint16 fromPort) { onDatagram(raw, d, from, fromPort); });
    m_nodes.push_back(std::move(node));
    return raw->amp.get();
}

Amplifier *UdpBus::amplifier(qint16 id)
{
    Node *n = nodeOf(id);
    return n ? n->amp.get() : nullptr;
}

Amplifier &UdpBus::swapAmplifier(qint16 id, Family family)
{
    Node *n = nodeOf(id);
    if (!n)
        qFatal("UdpBus::swapAmplifier: no amplifier %d to swap", int(id));
    // Only the unit is replaced. Pending timers and socket handlers hold the Node, so they carry
    // on and reach the new unit.
    n->amp = std::make_unique<Amplifier>(id, family);
    return *n->amp;
}

QString UdpBus::endpointOf(qint16 id) const
{
    const Node *n = nodeOf(id);
    return n ? platform::UdpSocketControl::endpointId(n->address, n->port) : QString();
}

void UdpBus::clearReceived()
{
    m_frames = m_broadcasts = 0;
    for (auto &n : m_nodes)
        n->amp->clearReceived();
}

void UdpBus::inject(qint16 fromId, const QByteArray &bytes, const QHostAddress &to, quint16 port)
{
    // Calling send() directly skips travel(), so no queued fate is used up and no held datagram is
    // released.
    if (Node *n = nodeOf(fromId))
        send(n, Datagram{bytes, to.toString(), port, false, {}});
}

void UdpBus::queueReplyFate(qint16 id, const DatagramFate &fate)
{
    if (Node *n = nodeOf(id))
        n->toPc.queued.push_back(fate);
}

void UdpBus::setNoise(const DatagramNoise &noise)
{
    // Fates queued by queueReplyFate() survive this too, and are still used before any drawn one.
    m_noise = noise;
    m_toPcCounts = {};
    m_toAmplifierCounts = {};
    for (auto &n : m_nodes)
        setNoise(*n);
}

void UdpBus::setNoise(Node &node)
{
    // Two streams per id keep the draws of all paths apart: id 3 uses 6 towards the PC and 7
    // towards the amplifier.
    const auto stream = static_cast<quint32>(node.amp->id()) * 2;
    node.toPc.noise = DatagramNoiseFilter(noiseGoes(m_noise.towards, Towards::Pc) ? m_noise : DatagramNoise{}, stream);
    node.toAmplifier.noise =
        DatagramNoiseFilter(noiseGoes(m_noise.towards, Towards::Amplifiers) ? m_noise : DatagramNoise{}, stream + 1);
}

DatagramNoiseCounts UdpBus::noiseCounts(Towards way) const
{
    DatagramNoiseCounts c;
    if (noiseGoes(way, Towards::Pc))
        c += m_toPcCounts;
    if (noiseGoes(way, Towards::Amplifiers))
        c += m_toAmplifierCounts;
    return c;
}

UdpBus::Node *UdpBus::nodeOf(qint16 id) const
{
    // The first match wins, so ids have to be unique on the bus.
    for (const auto &n : m_nodes) {
        if (n->amp->id() == id)
            return n.get();
    }
    return nullptr;
}

UdpBus::Node *UdpBus::nextAfter(const Node *node) const
{
    if (m_nodes.size() < 2)
        return nullptr;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        // Wraps round: with three amplifiers, the one after the last is the first.
        if (m_nodes[i].get() == node)
            return m_nodes[(i + 1) % m_nodes.size()].get();
    }
    return nullptr;
}

UdpBus::Node *UdpBus::crossingWith(const Node *node, const DatagramFate &fate) const
{
    if (!fate.crossed)
        return nullptr;
    // A negative via means the next amplifier. An unknown id, or the node itself, gives nullptr
    // and the datagram is not crossed.
    Node *other = fate.via >= 0 ? nodeOf(fate.via) : nextAfter(node);
    return other == node ? nullptr : other;
}

void UdpBus::after(int ms, std::function<void()> then)
{
    // Without a delay the call runs before after() returns, so undelayed datagrams keep their
    // order.
    if (ms <= 0) {
        then();
        return;
    }
    auto *timer = new platform::Timer(this);
    timer->setSingleShot(true);
    connect(timer, &platform::Timer::timeout, this, [timer, then = std::move(then)] {
        then();
        // The timer is still emitting timeout here, so it is deleted later from the event loop.
        timer->deleteLater();
    });
    timer->start(ms);
}

void UdpBus::deliver(Node *node, const QList<Outgoing> &out, const QString &to, quint16 port)
{
    for (const Outgoing &o : out)
        after(o.atMs, [this, node, d = Datagram{o.bytes, to, port, false, {}}] { leave(node, d); });
}

void UdpBus::travel(Path &path, DatagramNoiseCounts &counts, Datagram d, const Onward &onward)
{
    // A queued fate replaces the draw, so the noise filter does not advance for that datagram.
    if (!path.queued.empty()) {
        d.fate = path.queued.front();
        path.queued.pop_front();
    } else if (path.noise.active()) {
        d.fate = path.noise.draw();
    }
    if (d.fate.lateMs > 0) {
        ++counts.late;
        // path and counts are captured by reference and must outlive the timer; onward is copied,
        // because the caller's temporary is gone by then.
        after(d.fate.lateMs, [this, &path, &counts, d, onward] { pass(path, counts, d, onward); });
        return;
    }
    pass(path, counts, d, onward);
}

void UdpBus::pass(Path &path, DatagramNoiseCounts &counts, Datagram d, const Onward &onward)
{
    // There is one slot per path. If A is held and B comes, B goes first and then A, even when B
    // was to be reordered as well; B is then not counted as reordered.
    if (d.fate.reordered && !path.held) {
        ++counts.reordered;
        path.held = std::move(d);
        return;
    }
    onward(d);
    if (path.held)
        onward(*std::exchange(path.held, std::nullopt));
}

void UdpBus::leave(Node *node, const Datagram &d)
{
    travel(node->toPc, m_toPcCounts, d, [this, node](const Datagram &out) { send(node, out); });
}

void UdpBus::send(Node *node, const Datagram &d)
{
    platform::UdpSocketControl *socket = node->socket;
    // A reply crossed is not also a stray: it leaves by the other amplifier's own socket.
    if (Node *other = crossingWith(node, d.fate)) {
        socket = other->socket;
        ++m_toPcCounts.crossed;
    } else if (d.fate.stray) {
        if (!node->straySocket) {
            node->straySocket = new platform::UdpSocketControl(this);
            // Port 0 lets the system pick a free port. If the bind fails, the reply leaves by the
            // usual socket and is not counted as stray.
            if (!node->straySocket->bind(0, node->address)) {
                delete node->straySocket;
                node->straySocket = nullptr;
            }
        }
        if (node->straySocket) {
            socket = node->straySocket;
            ++m_toPcCounts.strays;
        }
    }
    // The peer is set before each send because one socket may answer several senders.
    socket->setRemoteHost(d.peer);
    socket->setRemotePort(d.peerPort);
    socket->SendData(d.bytes);
    if (d.fate.doubled) {
        socket->SendData(d.bytes);
        ++m_toPcCounts.doubled;
    }
}

void UdpBus::onDatagram(Node *node, const QByteArray &data, const QString &from, quint16 fromPort)
{
    arrive(node, Datagram{data, from, fromPort, false, {}});
}

void UdpBus::onBroadcast(const QByteArray &data, const QString &from, quint16 fromPort)
{
    // Counted once, as the listener took it in; each amplifier then hears it
    // through its own path.
    wire::FrameCutter cutter;
    for (const QByteArray &frame : cutter.feed(data)) {
        ++m_frames;
        ++m_broadcasts;
        emit requestSeen(wire::decode(frame));
    }
    for (auto &n : m_nodes)
        arrive(n.get(), Datagram{data, from, fromPort, true, {}});
}

void UdpBus::arrive(Node *node, const Datagram &d)
{
    travel(node->toAmplifier, m_toAmplifierCounts, d, [this, node](const Datagram &in) { hear(node, in); });
}

void UdpBus::hear(Node *node, const Datagram &d)
{
    Node *target = node;
    if (Node *other = crossingWith(node, d.fate)) {
        target = other;
        ++m_toAmplifierCounts.crossed;
    }
    quint16 replyPort = d.peerPort;
    if (d.fate.stray) {
        // The request seems to come from the port above the real one, so the answer goes there:
        // 5000 becomes 5001, and 65535 becomes 1024 instead of overflowing to 0.
        replyPort = d.peerPort == 65535 ? quint16(1024) : quint16(d.peerPort + 1);
        ++m_toAmplifierCounts.strays;
    }
    const int times = d.fate.doubled ? 2 : 1;
    if (d.fate.doubled)
        ++m_toAmplifierCounts.doubled;
    for (int i = 0; i < times; ++i) {
        // A new cutter for each pass keeps an incomplete frame from running into the next copy or
        // datagram.
        wire::FrameCutter cutter;
        for (const QByteArray &frame : cutter.feed(d.bytes)) {
            const Request request = wire::decode(frame);
            // onBroadcast() has already counted and announced broadcast frames. A doubled direct
            // datagram counts its frames twice.
            if (!d.broadcast) {
                ++m_frames;
                emit requestSeen(request);
            }
            // A crossed request is answered by the other amplifier, over that one's own path and
            // socket.
            deliver(target, target->amp->handle(request), d.peer, replyPort);
        }
    }
}

} // namespace ampsim
