#include "SerialPortList.h"
#include "SerialControl.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {
namespace {

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

// The devices of the ports the system reports, by their canonical path.
QSet<QString> systemPorts()
{
    QSet<QString> out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        out.insert(canonical(info.systemLocation()));
    return out;
}

QString defaultPathOf(int number)
{
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

bool leadsToDevice(int number, const QString &path, const QSet<QString> &reported)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // An override names what the operator wants, a pseudo-terminal included;
    // the default node is a port only when a UART sits behind it.
    return path != defaultPathOf(number) || reported.contains(canonical(path));
}

} // namespace

QString SerialPortList::stateText(SerialPortEntry::State state)
{
    switch (state) {
    case SerialPortEntry::State::Free: return QStringLiteral("free");
    case SerialPortEntry::State::InUse: return QStringLiteral("in use by another program");
    case SerialPortEntry::State::NoAccess: return QStringLiteral("not accessible to this user");
    case SerialPortEntry::State::Unusable: return QStringLiteral("not usable as a serial port");
    case SerialPortEntry::State::Missing: return QStringLiteral("missing");
    }
    return {};
}

bool SerialPortList::exists(int number)
{
    return leadsToDevice(number, SerialControl::devicePathFor(number), systemPorts());
}

SerialPortEntry SerialPortList::probePath(const QString &devicePath)
{
    SerialPortEntry e;
    e.devicePath = devicePath;
    if (devicePath.isEmpty() || !QFileInfo::exists(devicePath)) {
        e.state = SerialPortEntry::State::Missing;
        return e;
    }
    const QByteArray native = QFile::encodeName(devicePath);
    if (::access(native.constData(), R_OK | W_OK) != 0) {
        e.state = SerialPortEntry::State::NoAccess;
        e.detail = QString::fromLocal8Bit(std::strerror(errno));
        return e;
    }
    QSerialPort port;
    // Under the device the path leads to, where the lock of its holder is.
    port.setPortName(canonical(devicePath));
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        e.state = SerialPortEntry::State::Free;
        return e;
    }
    e.detail = port.errorString();
    switch (port.error()) {
    case QSerialPort::PermissionError:
        // Read and write are allowed (checked above): what refuses is a lock
        // or an exclusive open of someone else.
        e.state = SerialPortEntry::State::InUse;
        break;
    case QSerialPort::DeviceNotFoundError:
        e.state = SerialPortEntry::State::Missing;
        break;
    default:
        e.state = SerialPortEntry::State::Unusable;
        break;
    }
    return e;
}

SerialPortEntry SerialPortList::probe(int number)
{
    const QString path = SerialControl::devicePathFor(number);
    SerialPortEntry e;
    if (leadsToDevice(number, path, systemPorts()))
        e = probePath(path);
    e.number = number;
    e.devicePath = path;
    return e;
}

QList<SerialPortEntry> SerialPortList::list(int first, int last)
{
    const QSet<QString> reported = systemPorts();
    QSet<QString> reached;
    QList<SerialPortEntry> out;
    for (int n = qMax(1, first); n <= last; ++n) {
        const QString path = SerialControl::devicePathFor(n);
        if (!leadsToDevice(n, path, reported))
            continue;
        SerialPortEntry e = probePath(path);
        e.number = n;
        out.append(e);
        reached.insert(canonical(path));
    }
    // A test run never opens a device it was not given.
    if (qEnvironmentVariableIsSet("CORVANTA_TEST"))
        return out;
    QStringList unreached;
    for (const QString &path : reported) {
        if (!reached.contains(path))
            unreached.append(path);
    }
    unreached.sort();
    for (const QString &path : unreached)
        out.append(probePath(path));
    return out;
}

} // namespace platform
