#pragma once
// A serial port in the manner of the serial communications control the program
// was written against: a port number, a settings text ("19200,n,8,1"),
// handshaking, RTS, an input buffer size, a receive threshold, the count of
// waiting input bytes, input, output, the open state and a receive notice
// (OnComm with CommEvent). It runs on QSerialPort.
//
// Port numbers map to device paths (devicePathFor): COMn is /dev/ttyS(n-1)
// unless overridden, per port, by the environment variable CORVANTA_COM<n>
// or by the key "COM<n>" of section [SERIAL DEVICES] in settings.ini in the
// program folder, so that a USB adapter (/dev/ttyUSB0) or a pseudo-terminal
// can stand in for COMn. An empty override means "no such port". While
// CORVANTA_TEST is set (the test suite), ports without an override map to no
// device, so that no test ever touches a real line.
//
// The line is this program's alone while it is open: the port is locked under
// the device its path leads to (a link such as /dev/serial/by-id/... counts as
// the device behind it), and the device is opened for exclusive use, so that
// neither another program nor a second port of this one reaches it through
// any name.
//
// Failures are explicit: operations return false and leave an Error code and
// its text (the codes are those of the original control).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSerialPort;

namespace platform {

class SerialControl : public QObject
{
    Q_OBJECT
public:
    enum class Error : qint32 {
        NoError = 0,
        InvalidPropertyValue = 380,
        InvalidPortNumber = 8002,
        PortAlreadyOpen = 8005,
        DeviceUnavailable = 8010,
        CommStateFailed = 8015,
        PortNotOpen = 8018,
        ReadFailed = 8020,
        WriteFailed = 8021,
    };
    Q_ENUM(Error)

    // What CommEvent reports after OnComm.
    enum CommEventCode : qint16 {
        comEvNone = 0,
        comEvReceive = 2,
    };

    // Handshaking codes of the original control.
    enum Handshake : qint16 {
        comNone = 0,
        comXOnXoff = 1,
        comRTS = 2,
        comRTSXOnXOff = 3,
    };

    explicit SerialControl(QObject *parent = nullptr);
    ~SerialControl() override;

    // Device path of port n (see the header comment); empty when there is none.
    static QString devicePathFor(int portNumber);
    // The device path this control opens (or would open).
    QString DevicePath() const { return devicePathFor(m_commPort); }

    qint16 CommPort() const { return m_commPort; }
    // 1 to 255; fails with PortAlreadyOpen while open, InvalidPortNumber otherwise.
    bool setCommPort(qint16 portNumber);

    // "baud,parity,data,stop", parity one of n e o m s (either case).
    QString Settings() const { return m_settings; }
    bool setSettings(const QString &settings);

    qint16 Handshaking() const { return m_handshaking; }
    bool setHandshaking(qint16 code);

    bool RTSEnable() const { return m_rts; }
    void setRTSEnable(bool on);

    qint32 InBufferSize() const { return m_inBufferSize; }
    bool setInBufferSize(qint32 bytes);

    // Number of waiting bytes at which OnComm is raised; 0 raises nothing.
    qint16 RThreshold() const { return m_rThreshold; }
    bool setRThreshold(qint16 bytes);

    // Count of received bytes not yet read. Fails (ok false, lastError set) when
    // the port is closed or the device has gone.
    virtual qint32 InBufferCount(bool *ok = nullptr);
    // Only 0 is meaningful: discards the waiting bytes.
    virtual bool setInBufferCount(qint32 count);

    // Reads and removes every waiting byte.
    virtual QByteArray Input();
    // Queues the bytes for sending and pushes out what the driver takes now.
    virtual bool Output(const QByteArray &bytes);

    virtual bool PortOpen() const;
    virtual bool setPortOpen(bool open);

    // True from the moment the device went away under the open port (a USB
    // adapter pulled out) until the port is closed.
    bool DeviceLost() const { return m_deviceLost; }

    qint16 CommEvent() const { return m_commEvent; }

    Error lastError() const { return m_error; }
    QString lastErrorString() const { return m_errorText; }
    void clearError() { setError(Error::NoError, QString()); }
    static QString errorText(Error e);

signals:
    // Raised when at least RThreshold bytes wait; CommEvent() tells why.
    void OnComm();
    // Raised once when the device goes away under the open port; the port
    // stays open (and failing) until its user closes it.
    void DeviceGone();

protected:
    bool fail(Error e, const QString &detail = QString());
    void setError(Error e, const QString &text);
    // For subclasses that deliver bytes themselves (test doubles).
    void raiseReceive();
    // For subclasses that play a device going away, and their port closed
    // (test doubles).
    void raiseDeviceGone();
    void forgetDeviceLost() { m_deviceLost = false; }

private:
    void onReadyRead();
    void deliverReceive();
    void onPortError(int error);
    bool hungUp() const;
    bool applySettings();

    std::unique_ptr<QSerialPort> m_port;
    qint16 m_commPort = 1;
    QString m_settings = QStringLiteral("9600,n,8,1");
    qint16 m_handshaking = comNone;
    bool m_rts = false;
    qint32 m_inBufferSize = 1024;
    qint16 m_rThreshold = 0;
    qint16 m_commEvent = comEvNone;
    bool m_deviceLost = false;
    bool m_receivePosted = false;
    Error m_error = Error::NoError;
    QString m_errorText;
};

} // namespace platform
