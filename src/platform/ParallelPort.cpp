/*
 * Drives the port's data lines through ppdev and holds the pointer that decides which port callers
 * get. A write opens the port on demand, so callers need no open() first; the descriptor then
 * stays open between writes until close(), a failed write or destruction. The fake follows the
 * same path but keeps the values in a list, and puts itself in and out of force through the shared
 * pointer.
 */
#include "ParallelPort.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

void say(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

QString systemError(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error)));
}

ParallelPort *g_port = nullptr;

} // namespace

QString parallelPortDevice()
{
    const QString named = qEnvironmentVariable("CORVANTA_PARPORT");
    if (!named.isEmpty())
        return named;
    // Reached when the path variable is unset or empty; the empty path returned here makes open()
    // fail before it touches a device.
    if (qEnvironmentVariableIsSet("CORVANTA_TEST"))
        return QString();
    return QStringLiteral("/dev/parport0");
}

PpdevParallelPort::PpdevParallelPort(QString devicePath) : m_path(std::move(devicePath)) {}

PpdevParallelPort::~PpdevParallelPort()
{
    close();
}

bool PpdevParallelPort::open(QString *why)
{
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty()) {
        say(why, QStringLiteral("No parallel port device is configured"));
        return false;
    }
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        say(why, systemError(QStringLiteral("Cannot open"), m_path, errno));
        return false;
    }
    // The port is shared with the kernel's printer driver: claiming it makes
    // the data lines ours until the port is released.
    if (::ioctl(fd, PPCLAIM) != 0) {
        // Saved first, since ::close may overwrite errno before the message is built.
        const int error = errno;
        ::close(fd);
        say(why, systemError(QStringLiteral("Cannot claim"), m_path, error));
        return false;
    }
    m_fd = fd;
    return true;
}

bool PpdevParallelPort::writeData(quint8 value, QString *why)
{
    if (!open(why))
        return false;
    unsigned char data = value;
    if (::ioctl(m_fd, PPWDATA, &data) != 0) {
        const int error = errno;
        // A port that stopped taking writes (unplugged adapter) is given up,
        // so that the next write tries it afresh.
        close();
        say(why, systemError(QStringLiteral("Cannot write to"), m_path, error));
        return false;
    }
    return true;
}

void PpdevParallelPort::close()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, PPRELEASE);
    ::close(m_fd);
    m_fd = -1;
}

ParallelPort &parallelPort()
{
    if (g_port)
        return *g_port;
    // Built on the first call that finds no installed port: the device path is taken from the
    // environment then, and later changes to the variables do not reach it.
    static PpdevParallelPort system;
    return system;
}

void setParallelPort(ParallelPort *port)
{
    g_port = port;
}

// m_previous takes g_port before the body replaces it, so nested fakes must be destroyed in
// reverse order to restore the right port.
FakeParallelPort::FakeParallelPort(bool present) : m_present(present), m_previous(g_port)
{
    setParallelPort(this);
}

FakeParallelPort::~FakeParallelPort()
{
    setParallelPort(m_previous);
}

bool FakeParallelPort::open(QString *why)
{
    if (m_open)
        return true;
    if (!m_present) {
        say(why, QStringLiteral("Cannot open /dev/parport0: No such file or directory"));
        return false;
    }
    // Counts actual openings: three writes in a row leave it at 1, and a write after close() makes
    // it 2.
    ++opens;
    m_open = true;
    return true;
}

bool FakeParallelPort::writeData(quint8 value, QString *why)
{
    if (!open(why))
        return false;
    writes.append(value);
    m_lines = value;
    return true;
}

} // namespace platform
