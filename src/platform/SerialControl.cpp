/*
 * Puts a COM-numbered serial port on top of QSerialPort. The setters check their value and keep it
 * while the port is closed; opening turns the COM number into a device path, takes the device
 * exclusively and then applies the kept values in a fixed order. Calls that fail record a code and
 * a text in the object and return false or an empty result. Received bytes stay in the QSerialPort
 * until the owner takes them, and OnComm is only a notice, handed on through the event loop. Once
 * the device is found gone, a shared flag makes counting and writing fail until the port is closed
 * or opened again.
 */
#include "SerialControl.h"
#include "AnsiText.h"
#include "ProfileIni.h"
#include "ProgramFolder.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>

namespace platform {
namespace {

// Key "COM<n>" of section [SERIAL DEVICES] of settings.ini; false when absent.
bool settingsOverride(int portNumber, QString &path)
{
    QByteArray contents;
    // The file is read again for each lookup, so an edited entry counts from the next one. A file
    // that cannot be read is treated like an absent key.
    if (!readWholeFile(resolveCaseInsensitive(programFolder(), QStringLiteral("settings.ini")), contents))
        return false;
    QByteArray value;
    if (!ProfileIni::findValue(contents, "SERIAL DEVICES", "COM" + QByteArray::number(portNumber), &value))
        return false;
    path = fromAnsi(value);
    return true;
}

struct ParsedSettings
{
    qint32 baud = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Takes exactly four fields, with blanks around each allowed: "9600,n,8,1" gives 9600 baud, no
// parity, 8 data bits and one stop bit. On false, `out` may already hold the fields before the bad
// one, so it is to be used only after true.
bool parseSettings(const QString &text, ParsedSettings &out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    out.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || out.baud <= 0)
        return false;
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        out.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        out.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return false;
    // The cast holds because Data5 to Data8 have the values 5 to 8, which the range check above
    // ensures.
    out.dataBits = static_cast<QSerialPort::DataBits>(data);
    // Compared as text, since "1.5" is no integer and the enumerator for it has the value 3.
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        out.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

} // namespace

SerialControl::SerialControl(QObject *parent)
    : QObject(parent)
    , m_port(std::make_unique<QSerialPort>())
{
    connect(m_port.get(), &QSerialPort::readyRead, this, &SerialControl::onReadyRead);
    connect(m_port.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onPortError(static_cast<int>(e)); });
}

SerialControl::~SerialControl()
{
    if (m_port->isOpen())
        m_port->close();
}

// The first source that has an answer wins: the environment variable, then settings.ini, then the
// system's own port. A variable that is set but blank also wins and gives an empty path, which
// setPortOpen reports as a port without a device.
QString SerialControl::devicePathFor(int portNumber)
{
    if (portNumber < 1)
        return {};
    const QByteArray envName = "CORVANTA_COM" + QByteArray::number(portNumber);
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData()).trimmed();
    QString fromSettings;
    if (settingsOverride(portNumber, fromSettings))
        return fromSettings;
    // With this variable set, a COM number that nothing maps has no device, so real ports are not
    // reached by default.
    if (qEnvironmentVariableIsSet("CORVANTA_TEST"))
        return {};
    // COM numbers start at 1 and ttyS numbers at 0: COM3 is /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

QString SerialControl::errorText(Error e)
{
    switch (e) {
    case Error::NoError: return {};
    case Error::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    case Error::InvalidPortNumber: return QStringLiteral("Invalid port number");
    case Error::PortAlreadyOpen: return QStringLiteral("Port already open");
    case Error::DeviceUnavailable: return QStringLiteral("The device is not available");
    case Error::CommStateFailed: return QStringLiteral("Could not set comm state");
    case Error::PortNotOpen: return QStringLiteral("Operation valid only when the port is open");
    case Error::ReadFailed: return QStringLiteral("Error reading comm device");
    case Error::WriteFailed: return QStringLiteral("Error writing comm device");
    }
    return {};
}

void SerialControl::setError(Error e, const QString &text)
{
    m_error = e;
    m_errorText = text;
}

// Returns false in all cases, so that callers can record and leave in one statement. Port 300
// gives "Invalid port number: 300".
bool SerialControl::fail(Error e, const QString &detail)
{
    setError(e, detail.isEmpty() ? errorText(e) : errorText(e) + QStringLiteral(": ") + detail);
    return false;
}

bool SerialControl::setCommPort(qint16 portNumber)
{
    if (PortOpen())
        return fail(Error::PortAlreadyOpen);
    if (portNumber < 1 || portNumber > 255)
        return fail(Error::InvalidPortNumber, QString::number(portNumber));
    m_commPort = portNumber;
    clearError();
    return true;
}

bool SerialControl::setSettings(const QString &settings)
{
    ParsedSettings parsed;
    if (!parseSettings(settings, parsed))
        return fail(Error::InvalidPropertyValue, settings);
    // Some of the port's setters may have taken the new values before another refused, so the old
    // text is put back and applied again. The error is recorded after that.
    const QString old = m_settings;
    m_settings = settings;
    if (m_port->isOpen() && !applySettings()) {
        m_settings = old;
        applySettings();
        return fail(Error::CommStateFailed, settings);
    }
    clearError();
    return true;
}

bool SerialControl::setHandshaking(qint16 code)
{
    if (code < comNone || code > comRTSXOnXOff)
        return fail(Error::InvalidPropertyValue, QString::number(code));
    m_handshaking = code;
    if (m_port->isOpen() && !applySettings())
        return fail(Error::CommStateFailed);
    clearError();
    return true;
}

void SerialControl::setRTSEnable(bool on)
{
    m_rts = on;
    // Under hardware flow control the driver moves RTS itself, so the wish is only kept in m_rts.
    // For a closed port, setPortOpen passes it on later.
    if (m_port->isOpen() && m_port->flowControl() != QSerialPort::HardwareControl) {
        // A line without modem-control signals (a pseudo-terminal, some USB
        // adapters) refuses this; that is no reason to stop talking on it.
        if (!m_port->setRequestToSend(on))
            m_port->clearError();
    }
}

bool SerialControl::setInBufferSize(qint32 bytes)
{
    // Zero is refused because QSerialPort takes it to mean a buffer without limit.
    if (bytes < 1)
        return fail(Error::InvalidPropertyValue, QString::number(bytes));
    m_inBufferSize = bytes;
    m_port->setReadBufferSize(bytes);
    clearError();
    return true;
}

bool SerialControl::setRThreshold(qint16 bytes)
{
    if (bytes < 0)
        return fail(Error::InvalidPropertyValue, QString::number(bytes));
    // 0 turns the receive notices off; bytes still gather for Input. A changed threshold is not
    // checked against bytes already waiting, only at the next delivery.
    m_rThreshold = bytes;
    clearError();
    return true;
}

qint32 SerialControl::InBufferCount(bool *ok)
{
    // Set to false first, so that each early return reports failure and a returned 0 with true
    // means an empty buffer.
    if (ok)
        *ok = false;
    if (!m_port->isOpen()) {
        fail(Error::PortNotOpen);
        return 0;
    }
    if (m_deviceLost) {
        fail(Error::ReadFailed, m_port->errorString());
        return 0;
    }
    if (ok)
        *ok = true;
    return static_cast<qint32>(m_port->bytesAvailable());
}

bool SerialControl::setInBufferCount(qint32 count)
{
    if (!m_port->isOpen())
        return fail(Error::PortNotOpen);
    // The count can only be set to 0, which discards the input received so far.
    if (count != 0)
        return fail(Error::InvalidPropertyValue, QString::number(count));
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
    clearError();
    return true;
}

QByteArray SerialControl::Input()
{
    if (!m_port->isOpen()) {
        fail(Error::PortNotOpen);
        return {};
    }
    // There is no check for a lost device here, so bytes that came in before the loss can still be
    // fetched.
    return m_port->readAll();
}

bool SerialControl::Output(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return fail(Error::PortNotOpen);
    // QSerialPort only queues what it is given, so without this check a write to a vanished device
    // could seem to succeed.
    if (m_deviceLost)
        return fail(Error::WriteFailed, m_port->errorString());
    if (m_port->write(bytes) != bytes.size())
        return fail(Error::WriteFailed, m_port->errorString());
    // Starts sending now instead of at the next turn of the event loop. True therefore means that
    // the bytes were accepted, not that they have left the line.
    m_port->flush();
    clearError();
    return true;
}

bool SerialControl::PortOpen() const
{
    return m_port->isOpen();
}

bool SerialControl::applySettings()
{
    ParsedSettings s;
    if (!parseSettings(m_settings, s))
        return false;
    // QSerialPort takes one flow control mode at a time, so RTS combined with XON/XOFF runs as
    // hardware control.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (m_handshaking == comXOnXoff)
        flow = QSerialPort::SoftwareControl;
    else if (m_handshaking == comRTS || m_handshaking == comRTSXOnXOff)
        flow = QSerialPort::HardwareControl;
    bool ok = m_port->setBaudRate(s.baud);
    // The setter stands before "&& ok" so that it runs even when an earlier one failed.
    ok = m_port->setParity(s.parity) && ok;
    ok = m_port->setDataBits(s.dataBits) && ok;
    ok = m_port->setStopBits(s.stopBits) && ok;
    ok = m_port->setFlowControl(flow) && ok;
    return ok;
}

bool SerialControl::setPortOpen(bool open)
{
    if (!open) {
        if (!m_port->isOpen())
            return fail(Error::PortNotOpen);
        m_port->close();
        m_deviceLost = false;
        clearError();
        return true;
    }
    if (m_port->isOpen())
        return fail(Error::PortAlreadyOpen);
    const QString path = DevicePath();
    if (path.isEmpty())
        return fail(Error::InvalidPortNumber, QStringLiteral("COM%1 has no device").arg(m_commPort));
    // The port is locked under the device the path leads to, not under the
    // name: two names of one adapter (its /dev/serial/by-id link and
    // /dev/ttyUSB0) must not give two programs one line. A path that leads
    // nowhere (an adapter not plugged in) fails here, at once.
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return fail(Error::InvalidPortNumber, path + QStringLiteral(" (No such file or directory)"));
    m_port->setPortName(device);
    m_port->setReadBufferSize(m_inBufferSize);
    m_deviceLost = false;
    if (!m_port->open(QIODevice::ReadWrite)) {
        // Code and text are taken before clearError, which resets both.
        const auto err = m_port->error();
        const QString why = path + QStringLiteral(" (") + m_port->errorString() + QLatin1Char(')');
        m_port->clearError();
        if (err == QSerialPort::DeviceNotFoundError)
            return fail(Error::InvalidPortNumber, why);
        return fail(Error::DeviceUnavailable, why);
    }
    // Exclusive use keeps other programs that take no lock (a terminal
    // program) from opening the device while it is ours.
    if (::ioctl(static_cast<int>(m_port->handle()), TIOCEXCL) != 0) {
        // The text is built before the close, which could overwrite errno.
        const QString why = path + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
        m_port->close();
        m_port->clearError();
        return fail(Error::DeviceUnavailable, why);
    }
    if (!applySettings()) {
        const QString why = m_port->errorString();
        m_port->close();
        m_port->clearError();
        return fail(Error::CommStateFailed, why);
    }
    // Comes after applySettings, because setRTSEnable looks at the flow control mode set there.
    setRTSEnable(m_rts);
    m_port->clearError();
    clearError();
    return true;
}

void SerialControl::raiseReceive()
{
    // Set before the signal, so that a handler can read which event it was called for.
    m_commEvent = comEvReceive;
    emit OnComm();
}

void SerialControl::onReadyRead()
{
    // The port raises no readyRead while one is being handled, and the
    // handlers of OnComm wait for replies inside theirs: the notice is handed
    // on from the event loop, so that bytes arriving during such a wait
    // raise OnComm again.
    if (m_receivePosted)
        return;
    m_receivePosted = true;
    QMetaObject::invokeMethod(this, &SerialControl::deliverReceive, Qt::QueuedConnection);
}

void SerialControl::deliverReceive()
{
    // Cleared before OnComm is raised: bytes that arrive while a handler waits can then post a new
    // delivery.
    m_receivePosted = false;
    // The port may have been closed, or the threshold set to 0, between posting and delivery.
    if (m_rThreshold <= 0 || !m_port->isOpen())
        return;
    // The total waiting counts, not the latest arrival: with a threshold of 10, 4 bytes raise
    // nothing and 6 more raise OnComm once.
    if (m_port->bytesAvailable() >= m_rThreshold)
        raiseReceive();
}

void SerialControl::raiseDeviceGone()
{
    if (m_deviceLost)
        return;
    // Set before the signal, so that a handler calling Output already gets the failure. It also
    // limits DeviceGone to one per opening.
    m_deviceLost = true;
    emit DeviceGone();
}

void SerialControl::onPortError(int error)
{
    // The device went away (a USB adapter pulled out): reads and writes fail
    // from now on, which the user of the port learns from InBufferCount/Output
    // and, at once, from DeviceGone.
    if (!m_port->isOpen())
        return;
    // A read or write error alone does not prove a loss; it counts only if the line is hung up as
    // well.
    const bool ioFailed = error == QSerialPort::ReadError || error == QSerialPort::WriteError;
    if (error == QSerialPort::ResourceError || (ioFailed && hungUp()))
        raiseDeviceGone();
}

bool SerialControl::hungUp() const
{
    // A device that went away leaves its open line hung up: reads find the
    // end of the input instead of an error.
    pollfd p{static_cast<int>(m_port->handle()), POLLIN, 0};
    // The timeout of 0 keeps this from waiting. poll reports the three conditions without being
    // asked for them; waiting input alone is no hang-up, and a failed poll counts as none.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace platform
