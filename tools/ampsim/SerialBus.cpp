#include "SerialBus.h"
#include "Timer.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ampsim {

SerialBus::SerialBus(QObject *parent)
    : QObject(parent)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw line: no echo, no line editing, every byte as it is. The emulator
    // keeps its own handle on the device open so that the line stays up while
    // the program closes and reopens its port.
    termios t{};
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B19200);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_devicePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialBus::onReadable);
}

SerialBus::~SerialBus()
{
    delete m_notifier;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

Amplifier &SerialBus::addAmplifier(qint16 id, Family family)
{
    m_amps.push_back(std::make_unique<Amplifier>(id, family));
    return *m_amps.back();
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
    writeNow(bytes);
}

void SerialBus::writeNow(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
}

void SerialBus::deliver(const QList<Outgoing> &out)
{
    for (const Outgoing &o : out) {
        if (o.atMs <= 0) {
            writeNow(o.bytes);
            continue;
        }
        auto *timer = new platform::Timer(this);
        timer->setSingleShot(true);
        connect(timer, &platform::Timer::timeout, this, [this, timer, bytes = o.bytes] {
            writeNow(bytes);
            timer->deleteLater();
        });
        timer->start(o.atMs);
    }
}

void SerialBus::onReadable()
{
    if (m_master < 0)
        return;
    QByteArray chunk;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            chunk.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (chunk.isEmpty())
        return;
    m_raw.append(chunk);
    for (const QByteArray &frame : m_cutter.feed(chunk)) {
        const Request request = wire::decode(frame);
        ++m_frames;
        if (!request.checksumOk)
            ++m_badFrames;
        emit requestSeen(request);
        for (std::size_t i = 0; i < m_amps.size(); ++i)
            deliver(m_amps[i]->handle(request));
    }
}

} // namespace ampsim
