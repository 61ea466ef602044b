#include "UdpBus.h"
#include "Timer.h"
#include "UdpSocketControl.h"

namespace ampsim {

UdpBus::UdpBus(QObject *parent)
    : QObject(parent)
{
}

UdpBus::~UdpBus() = default;

bool UdpBus::listenForBroadcasts(const QHostAddress &address, quint16 port)
{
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
        delete node->socket;
        return nullptr;
    }
    node->amp = std::make_unique<Amplifier>(id, family);
    node->address = address;
    node->port = port;
    Node *raw = node.get();
    connect(raw->socket, &platform::UdpSocketControl::DataArrival, this,
            [this, raw](const QByteArray &d, const QString &from, quint16 fromPort) { onDatagram(raw, d, from, fromPort); });
    m_nodes.push_back(std::move(node));
    return raw->amp.get();
}

Amplifier *UdpBus::amplifier(qint16 id)
{
    for (auto &n : m_nodes) {
        if (n->amp->id() == id)
            return n->amp.get();
    }
    return nullptr;
}

QString UdpBus::endpointOf(qint16 id) const
{
    for (const auto &n : m_nodes) {
        if (n->amp->id() == id)
            return platform::UdpSocketControl::endpointId(n->address, n->port);
    }
    return {};
}

void UdpBus::clearReceived()
{
    m_frames = m_broadcasts = 0;
    for (auto &n : m_nodes)
        n->amp->clearReceived();
}

void UdpBus::inject(qint16 fromId, const QByteArray &bytes, const QHostAddress &to, quint16 port)
{
    for (auto &n : m_nodes) {
        if (n->amp->id() == fromId)
            deliver(n.get(), {Outgoing{0, bytes}}, to.toString(), port);
    }
}

void UdpBus::deliver(Node *node, const QList<Outgoing> &out, const QString &to, quint16 port)
{
    for (const Outgoing &o : out) {
        const auto send = [node, to, port, bytes = o.bytes] {
            node->socket->setRemoteHost(to);
            node->socket->setRemotePort(port);
            node->socket->SendData(bytes);
        };
        if (o.atMs <= 0) {
            send();
            continue;
        }
        auto *timer = new platform::Timer(this);
        timer->setSingleShot(true);
        connect(timer, &platform::Timer::timeout, this, [timer, send] {
            send();
            timer->deleteLater();
        });
        timer->start(o.atMs);
    }
}

void UdpBus::onDatagram(Node *node, const QByteArray &data, const QString &from, quint16 fromPort)
{
    wire::FrameCutter cutter;
    for (const QByteArray &frame : cutter.feed(data)) {
        const Request request = wire::decode(frame);
        ++m_frames;
        emit requestSeen(request);
        deliver(node, node->amp->handle(request), from, fromPort);
    }
}

void UdpBus::onBroadcast(const QByteArray &data, const QString &from, quint16 fromPort)
{
    wire::FrameCutter cutter;
    for (const QByteArray &frame : cutter.feed(data)) {
        const Request request = wire::decode(frame);
        ++m_frames;
        ++m_broadcasts;
        emit requestSeen(request);
        for (auto &n : m_nodes)
            deliver(n.get(), n->amp->handle(request), from, fromPort);
    }
}

} // namespace ampsim
