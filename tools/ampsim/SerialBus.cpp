/*
 * Joins a pseudo-terminal to a set of emulated amplifiers. Incoming chunks pass the noise filter
 * towards the amplifiers, are cut into frames and decoded, and each request is offered to the
 * amplifiers in the order they were added. Their replies return through the filter towards the PC,
 * at once or when a timer fires.
 */
#include "SerialBus.h"
#include "Timer.h"

namespace ampsim {

SerialBus::SerialBus(QObject *parent)
    : QObject(parent)
{
    connect(&m_pty, &platform::RawPty::received, this, &SerialBus::onChunk);
}

Amplifier &SerialBus::addAmplifier(qint16 id, Family family)
{
    // The vector holds pointers, so references handed out earlier stay valid when it grows.
    m_amps.push_back(std::make_unique<Amplifier>(id, family));
    return *m_amps.back();
}

Amplifier &SerialBus::swapAmplifier(qint16 id, Family family)
{
    for (auto &a : m_amps) {
        if (a->id() == id) {
            // Replacing the pointer in place destroys the old unit and keeps its turn in the
            // answering order.
            a = std::make_unique<Amplifier>(id, family);
            return *a;
        }
    }
    return addAmplifier(id, family);
}

Amplifier *SerialBus::amplifier(qint16 id)
{
    for (auto &a : m_amps) {
        if (a->id() == id)
            return a.get();
    }
    return nullptr;
}

void SerialBus::clearReceived()
{
    m_frames = m_badFrames = 0;
    m_raw.clear();
    for (auto &a : m_amps)
        a->clearReceived();
}

void SerialBus::inject(const QByteArray &bytes)
{
    // Goes straight to the terminal, past the filter towards the PC, so these bytes are neither
    // altered nor counted as noise.
    m_pty.write(bytes);
}

void SerialBus::setNoise(const LineNoise &noise)
{
    m_toPc = LineNoiseFilter(noiseGoes(noise.towards, Towards::Pc) ? noise : LineNoise{}, 0);
    m_toAmplifiers = LineNoiseFilter(noiseGoes(noise.towards, Towards::Amplifiers) ? noise : LineNoise{}, 1);
}

LineNoiseCounts SerialBus::noiseCounts(Towards way) const
{
    LineNoiseCounts c;
    if (noiseGoes(way, Towards::Pc))
        c += m_toPc.counts();
    if (noiseGoes(way, Towards::Amplifiers))
        c += m_toAmplifiers.counts();
    return c;
}

void SerialBus::writeNow(const QByteArray &bytes)
{
    const QByteArray onLine = m_toPc.apply(bytes);
    if (!onLine.isEmpty())
        m_pty.write(onLine);
}

void SerialBus::deliver(const QList<Outgoing> &out)
{
    for (const Outgoing &o : out) {
        if (o.atMs <= 0) {
            writeNow(o.bytes);
            continue;
        }
        // The bus owns the timer, so a reply still waiting is dropped with the bus. The lambda
        // keeps its own copy of the bytes, and noise is applied when the timer fires, with the
        // setting of that moment.
        auto *timer = new platform::Timer(this);
        timer->setSingleShot(true);
        connect(timer, &platform::Timer::timeout, this, [this, timer, bytes = o.bytes] {
            writeNow(bytes);
            // Deletion waits for the event loop because the timer is still emitting its signal
            // here.
            timer->deleteLater();
        });
        timer->start(o.atMs);
    }
}

void SerialBus::onChunk(const QByteArray &chunk)
{
    m_raw.append(chunk);
    for (const QByteArray &frame : m_cutter.feed(m_toAmplifiers.apply(chunk))) {
        const Request request = wire::decode(frame);
        ++m_frames;
        // A bad checksum is only counted; the request still goes to the listeners and amplifiers
        // below.
        if (!request.checksumOk)
            ++m_badFrames;
        emit requestSeen(request);
        // Indexing, unlike an iterator, survives growth of the vector during the loop.
        for (std::size_t i = 0; i < m_amps.size(); ++i)
            deliver(m_amps[i]->handle(request));
    }
}

} // namespace ampsim
