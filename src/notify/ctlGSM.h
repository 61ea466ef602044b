#pragma once
// The GSM modem control: talks to a modem on a serial port with AT commands
// (3GPP TS 27.007, and TS 27.005 text mode for messages). The program starts the
// modem with openPort, sends messages with sendSms, reads the signal level and
// closes the port again; calls and messages that the modem announces unasked
// come out as events.
//
// Every wait keeps the event loop running, so the program stays alive while the
// modem answers. A call made from an event handler while the control is in the
// middle of an exchange does not talk to the modem: it gets its "no answer"
// result at once (regStatus and signalLevel give 0, as while a message
// operation runs).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {
class SerialControl;
}

class ctlGSM : public QObject
{
    Q_OBJECT
public:
    explicit ctlGSM(QObject *parent = nullptr);
    ~ctlGSM() override;

    // ------------------------------------------------------------ the port
    platform::SerialControl *comObj() const { return comGSM; }
    bool comState() const;

    QString IniFile() const { return m_IniFile; }
    void setIniFile(const QString &path);
    quint8 ComPort() const { return m_ComPort; }
    void setComPort(quint8 port);
    // Throws std::overflow_error when the held rate does not fit 16 bits (38400).
    qint16 ComBaude() const;
    void setComBaude(qint16 baud);
    quint8 ComDatabits() const { return m_ComDatabits; }
    void setComDatabits(quint8 bits);
    QString ComParity() const { return m_ComParity; }
    void setComParity(const QString &parity);
    quint8 ComStopbits() const { return m_ComStopbits; }
    void setComStopbits(quint8 bits);
    quint8 ComFlowControl() const { return m_ComFlowControl; }
    void setComFlowControl(quint8 code);
    bool attivaLog() const { return m_attivaLog; }
    void setAttivaLog(bool on);

    // -------------------------------------------- properties kept by the modem
    // The getters ask the modem; AutoAnswerRings, ReceiveGain and TransmitGain
    // throw std::runtime_error when the reply holds no number where it should.
    // The lets store the new value when the modem confirms it (or when the port
    // is closed, so that there is nothing to confirm).
    qint16 AutoAnswerRings();
    void setAutoAnswerRings(qint16 rings);
    QString SmsCenterNumber();
    void setSmsCenterNumber(const QString &number);
    qint16 ReceiveGain();
    void setReceiveGain(qint16 gain);
    qint16 TransmitGain();
    void setTransmitGain(qint16 gain);
    quint8 regStatus();
    quint8 signalLevel();
    // True while an exchange with the modem is under way (a message operation
    // included): a call now would get its "no answer" result at once.
    bool exchangeInProgress() const { return m_held || mBusy; }

    // ------------------------------------------------------------- methods
    // 0 ready; 2 settings unreadable or a port error; 5 SIM PIN or PUK failure;
    // 6 SMS centre number missing or malformed; 7 not registered within 30 s;
    // 8 no "OK" to "AT".
    qint16 openPort();
    void closePort();
    // 0 "OK" in the reply, 1 a reply without "OK", 3 no reply, 4 port closed.
    quint8 txCmd(const QString &stringa);
    // The whole reply when it holds "OK", else "Error".
    QString txQuery(const QString &stringa);
    QString getInfo();
    bool hangUp();
    bool answer();
    bool callData(const QString &Number);
    bool callVoice(const QString &Number);
    // Throws std::overflow_error when the character sum passes 32767.
    QString chksum(const QString &stringa);
    bool sendSms(const QString &strPhoneNumber, const QString &strMsg);
    bool delSms(qint16 index);
    bool delAllSms(const QString &arch);
    QString listSms(const QString &strType);
    bool numSMS(qint16 &num);
    QString readSms(qint16 index);

    // ------------------------------------------------ the host's property bag
    void ReadProperties(const QVariantMap &bag);
    void WriteProperties(QVariantMap &bag) const;

    // [+]digits: the only form of a telephone number that reaches the modem.
    static bool isPhoneNumber(const QString &number);

signals:
    void OnComm(qint16 commEvent); // declared by the interface, never raised
    void OnRing(const QString &Number);
    void OnSmsArrive();
    void OnNoCarrier();
    void OnBusy();
    // Tells the host that a stored property changed and its bag needs saving.
    void PropertyChanged(const QString &name);

private:
    class Hold;
    friend class Hold;

    bool ReadIniSettings();
    qint16 startDialogue();
    qint16 unlockSim();
    bool writeIni(const char *section, const char *key, const QString &value);

    // Writes the command and CR LF; false when the port refuses it.
    bool sendLine(const QByteArray &command);
    // All waiting input; false when the port cannot be read.
    bool readInput(QByteArray &text);
    void waitMs(qint64 ms);

    quint8 exchangeCmd(const QByteArray &command, qint64 waitMs);
    QString exchangeQuery(const QByteArray &command);
    quint8 txCmdWait(const QByteArray &command, qint64 waitMs);
    // Runs a let: the command with the value, stored when the modem confirms.
    bool confirmedLet(const QByteArray &command);
    bool messageCommand(const QByteArray &command);
    QString messageQuery(const QByteArray &command);

    void onComm();

    platform::SerialControl *comGSM = nullptr;

    QString m_IniFile;
    quint8 m_ComPort = 2;
    qint32 m_ComBaude = 9600;
    quint8 m_ComDatabits = 8;
    QString m_ComParity = QStringLiteral("N");
    quint8 m_ComStopbits = 1;
    quint8 m_ComFlowControl = 0;
    qint16 m_AutoAnswerRings = 3;
    qint16 m_ReceiveGain = 80;
    qint16 m_TransmitGain = 80;
    QString m_SmsCenterNumber;
    bool m_attivaLog = false;

    QString mPin;
    // A PIN the SIM refused; it is never sent again.
    QString m_rejectedPin;
    bool mReady = false;
    bool mBusy = false;
    // True while the control waits inside an exchange with the modem.
    bool m_held = false;
};
