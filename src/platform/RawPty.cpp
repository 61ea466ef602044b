#include "RawPty.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {
speed_t speedFor(int baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}
} // namespace

RawPty::RawPty(int baud, QObject *parent) : QObject(parent)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Our own handle on the slave stays open so that the line stays up while
    // the program closes and reopens its port.
    termios t{};
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        if (speedFor(baud) != B0)
            ::cfsetspeed(&t, speedFor(baud));
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RawPty::onReadable);
}

RawPty::~RawPty()
{
    delete m_notifier;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void RawPty::write(const QByteArray &bytes)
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

QByteArray RawPty::readAvailable()
{
    QByteArray chunk;
    if (m_master < 0)
        return chunk;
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
    if (!chunk.isEmpty())
        emit received(chunk);
    return chunk;
}

void RawPty::onReadable() { readAvailable(); }

namespace {
// Bytes written to one side reach the other's read queue through a kernel work
// item that runs a moment later (much later on a loaded machine); FIONREAD
// alone reports 0 meanwhile. A poll with nothing available moves them over
// first, so the count includes them.
int pendingOn(int fd)
{
    if (fd < 0)
        return 0;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 0);
    int n = 0;
    ::ioctl(fd, FIONREAD, &n);
    return n;
}
} // namespace

int RawPty::pendingToMaster() const
{
    return pendingOn(m_master);
}

int RawPty::pendingToSlave() const
{
    return pendingOn(m_slave);
}

} // namespace platform
