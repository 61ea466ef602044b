/*
 * Drives a GSM modem through AT commands on a serial port: start-up with SIM unlocking and network
 * registration, modem settings, calls, text messages, and signals for what the modem reports
 * unasked. openPort loads the settings file and runs the start dialogue; message operations need
 * mReady, which a successful start or an answered call sets and hangUp clears. After start-up,
 * commands pass through exchangeCmd or exchangeQuery, which empty the input, send, wait a fixed
 * time and judge what has arrived. Events run during these waits, so m_held keeps a second
 * operation off the port until the first ends.
 */
#include "ctlGSM.h"

#include "AnsiText.h"
#include "Clock.h"
#include "ProfileIni.h"
#include "ProgramFolder.h"
#include "SerialControl.h"
#include "Ui.h"
#include "Wait.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace {

// Fixed waiting times, not upper limits: an exchange looks at the input once, after the wait, so
// an answer that comes later counts as none.
constexpr qint64 kCmdWaitMs = 500;
constexpr qint64 kQueryWaitMs = 1000;
constexpr quint32 kRegistrationMs = 29999;

// "Numeric": digits with an optional sign and decimal part, blanks around them.
bool numericValue(const QString &text, double &value)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// Whole-number conversions that round half to even and refuse what does not fit.
bool toByte(double v, quint8 &out)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, so 255.4 passes as 255 while 255.5 becomes 256 and is refused.
    const double r = std::nearbyint(v);
    if (r < 0 || r > 255)
        return false;
    out = static_cast<quint8>(r);
    return true;
}

bool toLong(double v, qint32 &out)
{
    const double r = std::nearbyint(v);
    // Both limits are exact as doubles, and the test must come before the cast, because converting
    // a double outside the range of qint32 is undefined.
    if (r < -2147483648.0 || r > 2147483647.0)
        return false;
    out = static_cast<qint32>(r);
    return true;
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Compared with '0' to '9' directly, since QChar::isDigit also accepts digits of other
    // scripts, which toLatin1 could not carry into a command.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The number that follows the tag (blanks skipped), up to the end of its digits.
bool numberAfter(const QString &reply, const QString &tag, int &value)
{
    const qsizetype p = reply.indexOf(tag, 0, Qt::CaseInsensitive);
    if (p < 0)
        return false;
    qsizetype i = p + tag.size();
    while (i < reply.size() && reply.at(i) == QLatin1Char(' '))
        ++i;
    qsizetype j = i;
    // Five digits at most keep the value at or below 99999, so toInt cannot overflow; the callers
    // apply their own, tighter limits.
    while (j < reply.size() && reply.at(j).isDigit() && j - i < 5)
        ++j;
    if (j == i)
        return false;
    value = reply.mid(i, j - i).toInt();
    return true;
}

// The text of a quoted field such as +CSCA: "+391234",145: from the eighth
// character after the start of the tag up to the character before the quote
// that precedes the first comma. False without the tag or without that comma.
bool quotedFieldAfter(const QString &reply, const QString &tag, QString &field)
{
    const qsizetype p = reply.indexOf(tag, 0, Qt::CaseInsensitive);
    if (p < 0)
        return false;
    const qsizetype comma = reply.indexOf(QLatin1Char(','), p + 8);
    if (comma < 0)
        return false;
    // In +CSCA: "+391234",145 with p = 0 the comma stands at 16, so 16 - 1 - 8 = 7 characters are
    // taken from position 8: +391234. The lower bound of 0 matters when the comma is at p + 8
    // itself: a length of -1 would make mid return the whole rest.
    field = reply.mid(p + 8, std::max<qsizetype>(0, comma - 1 - (p + 8)));
    return true;
}

} // namespace

// Marks the control busy with the modem for the life of the scope.
class ctlGSM::Hold
{
public:
    // A plain flag, not a counter: a nested Hold would clear it when the inner scope ends, while
    // the outer one still uses the port. Callers therefore test m_held before they create one, and
    // the exchange helpers leave it to their callers.
    explicit Hold(ctlGSM &c) : m_c(c) { m_c.m_held = true; }
    ~Hold() { m_c.m_held = false; }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    ctlGSM &m_c;
};

ctlGSM::ctlGSM(QObject *parent)
    : QObject(parent)
    , comGSM(new platform::SerialControl(this))
    , m_IniFile(platform::programFilePath(QStringLiteral("settings.ini")))
{
    setObjectName(QStringLiteral("ctlGSM"));
    comGSM->setObjectName(QStringLiteral("comGSM"));
    connect(comGSM, &platform::SerialControl::OnComm, this, &ctlGSM::onComm);
}

ctlGSM::~ctlGSM() = default;

bool ctlGSM::isPhoneNumber(const QString &number)
{
    // One leading plus is allowed and at least one digit is required, so "+" alone fails. Numbers
    // placed in commands pass this test first, which keeps quotes, semicolons and line ends out of
    // them.
    return allDigits(number.startsWith(QLatin1Char('+')) ? number.mid(1) : number);
}

// ------------------------------------------------------------------ the port

bool ctlGSM::comState() const
{
    return comGSM->PortOpen();
}

void ctlGSM::setIniFile(const QString &path)
{
    m_IniFile = path;
    emit PropertyChanged(QStringLiteral("IniFile"));
}

void ctlGSM::setComPort(quint8 port)
{
    // Only stored: an open port is not changed. openPort reads the settings file before it
    // configures the port, so a successful read replaces this value; the same holds for the other
    // port settings below.
    m_ComPort = port;
    emit PropertyChanged(QStringLiteral("ComPort"));
}

qint16 ctlGSM::ComBaude() const
{
    // The rate is kept in 32 bits because the settings file may hold one like 115200. Such a rate
    // works for the port but cannot be returned here, so the getter throws instead of giving a
    // wrapped number.
    if (m_ComBaude > 32767 || m_ComBaude < -32768)
        throw std::overflow_error("ComBaude: the baud rate does not fit 16 bits");
    return static_cast<qint16>(m_ComBaude);
}

void ctlGSM::setComBaude(qint16 baud)
{
    m_ComBaude = baud;
    emit PropertyChanged(QStringLiteral("ComBaude"));
}

void ctlGSM::setComDatabits(quint8 bits)
{
    m_ComDatabits = bits;
    emit PropertyChanged(QStringLiteral("ComDatabits"));
}

void ctlGSM::setComParity(const QString &parity)
{
    m_ComParity = parity;
    emit PropertyChanged(QStringLiteral("ComParity"));
}

void ctlGSM::setComStopbits(quint8 bits)
{
    m_ComStopbits = bits;
    emit PropertyChanged(QStringLiteral("ComStopbits"));
}

void ctlGSM::setComFlowControl(quint8 code)
{
    m_ComFlowControl = code;
    emit PropertyChanged(QStringLiteral("ComFlowControl"));
}

void ctlGSM::setAttivaLog(bool on)
{
    m_attivaLog = on;
    emit PropertyChanged(QStringLiteral("attivaLog"));
}

// ------------------------------------------------------------ property bag

void ctlGSM::ReadProperties(const QVariantMap &bag)
{
    // A stored value that is no number or lies out of range falls back to the default instead of
    // wrapping: 300 for ComPort gives 2, not 44.
    auto byte = [&](const char *key, quint8 def) {
        bool ok = false;
        const int v = bag.value(QLatin1String(key), def).toInt(&ok);
        return ok && v >= 0 && v <= 255 ? static_cast<quint8>(v) : def;
    };
    auto int16 = [&](const char *key, qint16 def) {
        bool ok = false;
        const int v = bag.value(QLatin1String(key), def).toInt(&ok);
        return ok && v >= -32768 && v <= 32767 ? static_cast<qint16>(v) : def;
    };
    m_IniFile = bag.value(QStringLiteral("IniFile"), platform::programFilePath(QStringLiteral("settings.ini"))).toString();
    m_ComPort = byte("ComPort", 2);
    bool ok = false;
    const qint32 baud = bag.value(QStringLiteral("ComBaude"), 9600).toInt(&ok);
    m_ComBaude = ok ? baud : 9600;
    m_ComDatabits = byte("ComDatabits", 8);
    m_ComParity = bag.value(QStringLiteral("ComParity"), QStringLiteral("N")).toString();
    m_ComStopbits = byte("ComStopbits", 1);
    m_ComFlowControl = byte("ComFlowControl", 0);
    m_AutoAnswerRings = int16("AutoAnswerRings", 3);
    m_ReceiveGain = int16("ReceiveGain", 80);
    m_TransmitGain = int16("TransmitGain", 80);
}

void ctlGSM::WriteProperties(QVariantMap &bag) const
{
    // Only values that differ from the default are kept, and an old entry is removed when the
    // value returns to it. The defaults here must therefore equal those in ReadProperties, or a
    // saved setting would come back changed.
    auto put = [&](const char *key, const QVariant &value, const QVariant &def) {
        if (value != def)
            bag.insert(QLatin1String(key), value);
        else
            bag.remove(QLatin1String(key));
    };
    put("IniFile", m_IniFile, platform::programFilePath(QStringLiteral("settings.ini")));
    put("ComPort", int(m_ComPort), 2);
    put("ComBaude", m_ComBaude, 9600);
    put("ComDatabits", int(m_ComDatabits), 8);
    put("ComParity", m_ComParity, QStringLiteral("N"));
    put("ComStopbits", int(m_ComStopbits), 1);
    put("ComFlowControl", int(m_ComFlowControl), 0);
    put("AutoAnswerRings", int(m_AutoAnswerRings), 3);
    put("ReceiveGain", int(m_ReceiveGain), 80);
    put("TransmitGain", int(m_TransmitGain), 80);
}

// ------------------------------------------------------------ settings file

bool ctlGSM::ReadIniSettings()
{
    platform::ProfileIni ini(m_IniFile);
    // Stands for a key that is not there; a key whose text is exactly this word is treated as
    // missing too.
    const QString missing = QStringLiteral("Errore");
    auto read = [&](const char *section, const char *key, QString &value) {
        value = ini.readString(QLatin1String(section), QLatin1String(key), missing, 80);
        return value != missing;
    };
    auto readByte = [&](const char *section, const char *key, quint8 &out) {
        QString text;
        double v = 0;
        return read(section, key, text) && numericValue(text, v) && toByte(v, out);
    };

    QString text;
    double v = 0;
    quint8 b = 0;
    // Members are set as their keys are read, so a failure further down returns false with the
    // earlier members already replaced and the later ones still old.
    if (!readByte("Communication", "Port", b))
        return false;
    m_ComPort = b;
    qint32 baud = 0;
    if (!read("Communication", "BaudRate", text) || !numericValue(text, v) || !toLong(v, baud))
        return false;
    m_ComBaude = baud;
    if (!read("Communication", "Parity", text))
        return false;
    m_ComParity = text;
    if (!readByte("Communication", "DataBit", b))
        return false;
    m_ComDatabits = b;
    if (!readByte("Communication", "StopBit", b))
        return false;
    m_ComStopbits = b;
    if (!readByte("Communication", "FlowControl", b))
        return false;
    m_ComFlowControl = b;
    // Rings and gains are read through the byte check although their members hold 16 bits: a value
    // outside 0 to 255 in the file makes the whole read fail.
    if (!readByte("General", "AutoAnswerRings", b))
        return false;
    m_AutoAnswerRings = b;
    if (!readByte("Phone", "ReceiveGain", b))
        return false;
    m_ReceiveGain = b;
    if (!readByte("Phone", "TransmitGain", b))
        return false;
    m_TransmitGain = b;
    // The PIN and the centre number may be missing without failing the read. An empty PIN is dealt
    // with in unlockSim, and an empty centre number makes startDialogue ask the modem.
    mPin = read("General", "PIN", text) ? text : QString();
    m_SmsCenterNumber = read("Numbers", "SmsCenterNumber", text) ? text : QString();
    return true;
}

bool ctlGSM::writeIni(const char *section, const char *key, const QString &value)
{
    platform::ProfileIni ini(m_IniFile);
    return ini.writeString(QLatin1String(section), QLatin1String(key), value);
}

// ---------------------------------------------------------- port primitives

bool ctlGSM::sendLine(const QByteArray &command)
{
    return comGSM->Output(command + "\r\n");
}

bool ctlGSM::readInput(QByteArray &text)
{
    // The port may have been closed during the wait that came before, so it is checked again
    // before reading.
    if (!comGSM->PortOpen())
        return false;
    text = comGSM->Input();
    return comGSM->lastError() == platform::SerialControl::Error::NoError;
}

void ctlGSM::waitMs(qint64 ms)
{
    platform::waitMs(ms);
}

// ------------------------------------------------------- start dialogue

qint16 ctlGSM::openPort()
{
    // Results of the start: 0 ready; 2 busy, settings unreadable, port error or unusable centre
    // number reply; 5 PIN or PUK problem; 6 centre number not valid; 7 not registered in time; 8
    // no OK to the first AT.
    if (m_held)
        return 2;
    Hold hold(*this);
    if (!ReadIniSettings())
        return 2;
    return startDialogue();
}

qint16 ctlGSM::startDialogue()
{
    // Any port error from here on ends the dialogue with 2.
    if (comGSM->PortOpen() && !comGSM->setPortOpen(false))
        return 2;
    if (!comGSM->setCommPort(m_ComPort))
        return 2;
    comGSM->setRThreshold(3);
    // With the default values this gives "9600,N,8,1".
    const QString settings = QStringLiteral("%1,%2,%3,%4")
                                 .arg(m_ComBaude)
                                 .arg(m_ComParity)
                                 .arg(m_ComDatabits)
                                 .arg(m_ComStopbits);
    if (!comGSM->setSettings(settings) || !comGSM->setHandshaking(m_ComFlowControl))
        return 2;
    if (!comGSM->setPortOpen(true))
        return 2;

    QByteArray reply;
    if (!sendLine("AT"))
        return 2;
    waitMs(500);
    if (!readInput(reply))
        return 2;
    if (!reply.contains("OK"))
        return 8;

    // The answer is not read here. What is left of it does no harm in unlockSim, which searches
    // the input for words such as READY and does not compare it as a whole.
    if (!sendLine("AT+CFUN=1"))
        return 2;
    waitMs(500);

    // Must come before the steps below: the network does not register a phone whose SIM is still
    // locked.
    const qint16 sim = unlockSim();
    if (sim != 0)
        return sim;

    if (m_SmsCenterNumber.isEmpty()) {
        if (!sendLine("AT+CSCA?"))
            return 2;
        waitMs(200);
        if (!readInput(reply))
            return 2;
        // In +CSCA: "+391234",145 the pattern is found at 5, the number starts at 8 and the
        // closing quote is at 15, which leaves the seven characters +391234.
        const qsizetype start = reply.indexOf(": \"");
        if (start < 0)
            return 2;
        const qsizetype end = reply.indexOf('"', start + 3);
        if (end < 0)
            return 2;
        m_SmsCenterNumber = platform::fromAnsi(reply.mid(start + 3, end - start - 3));
        // The length includes the plus, so +391 is refused and +3912 is the shortest international
        // form that passes.
        if (m_SmsCenterNumber.size() <= 4 || !isPhoneNumber(m_SmsCenterNumber))
            return 6;
        // Saved so that the next start finds the number in the file and skips this question.
        writeIni("Numbers", "SmsCenterNumber", m_SmsCenterNumber);
    }

    const quint32 started = platform::GetTickCount();
    for (;;) {
        if (!sendLine("AT+CREG?"))
            return 2;
        waitMs(500);
        if (!readInput(reply))
            return 2;
        // The second figure is the registration state: 1 is the home network, 5 is roaming. The
        // leading 0 says that unasked registration reports are off.
        if (reply.contains("0,5") || reply.contains("0,1"))
            break;
        // Tested after the query, so the modem is asked at least once, and the last round may end
        // somewhat later than the limit.
        if (platform::tickElapsed(started, platform::GetTickCount()) > kRegistrationMs)
            return 7;
    }

    // The results of these settings are not looked at: a modem that refuses one of them still
    // counts as ready. Switching the echo off matters for AutoAnswerRings, which reads its number
    // at a fixed place in the reply.
    exchangeCmd("ATE0", kCmdWaitMs);
    exchangeCmd("ATS0=" + QByteArray::number(m_AutoAnswerRings), kCmdWaitMs);
    exchangeCmd("AT+CMGF=1", kCmdWaitMs);
    exchangeCmd("AT+VGR=" + QByteArray::number(m_ReceiveGain), kCmdWaitMs);
    exchangeCmd("AT+VGT=" + QByteArray::number(m_TransmitGain), kCmdWaitMs);
    exchangeCmd("AT+CLIP=1", kCmdWaitMs);
    // A centre number from the settings file goes to the modem only in its one
    // valid form.
    if (isPhoneNumber(m_SmsCenterNumber))
        exchangeCmd("AT+CSCA=\"" + m_SmsCenterNumber.toLatin1() + "\"", kCmdWaitMs);
    exchangeCmd("AT+CEER", kCmdWaitMs);
    exchangeCmd("AT+CMEE=1", kCmdWaitMs);

    // The host may have closed the port during these exchanges: a modem it
    // cannot reach is not ready.
    if (!comGSM->PortOpen())
        return 2;
    // From here on sendSms, messageCommand and messageQuery let their commands through.
    mReady = true;
    return 0;
}

// The SIM is asked first; the PIN goes out only when the SIM wants it, a PIN it
// refused is never sent again (three refusals would lock the SIM), and the PUK
// is asked of the user only when the SIM wants that.
qint16 ctlGSM::unlockSim()
{
    QByteArray reply;
    auto askSim = [&]() -> bool {
        if (!sendLine("AT+CPIN?"))
            return false;
        waitMs(500);
        return readInput(reply);
    };

    if (!askSim())
        return 2;
    // False for an empty PIN and also for the marker "PIN?" that this method writes to the
    // settings file.
    const bool pinUsable = allDigits(mPin);

    if (reply.contains("READY")) {
        // The SIM is open without our help, so a leftover "PIN?" is emptied from the file; a PIN
        // made of digits stays.
        if (!pinUsable)
            writeIni("General", "PIN", QString());
        return 0;
    }
    // The marker written here is read as the PIN at the next start. It is neither empty nor all
    // digits, so that start ends at the next test and nothing is sent to the SIM.
    if (mPin.isEmpty()) {
        writeIni("General", "PIN", QStringLiteral("PIN?"));
        return 5;
    }
    if (!pinUsable)
        return 5;

    if (reply.contains("PUK")) {
        const QString puk = platform::Ui::inputBox(QStringLiteral("PUK?"));
        if (!allDigits(puk))
            return 5; // cancelled, or nothing a SIM would take: nothing is sent
        // This form of the command takes the PUK and a new PIN: the PIN from the settings file
        // becomes the SIM's PIN. The tests above have made sure that it consists of digits.
        if (!sendLine("AT+CPIN=" + puk.toLatin1() + "," + mPin.toLatin1()))
            return 2;
        waitMs(500);
        // The first read takes in the answer to the PUK command; askSim then replaces it with the
        // SIM's present state, which alone decides.
        if (!readInput(reply) || !askSim())
            return 2;
        if (!reply.contains("READY"))
            return 5;
        // The PIN has just become the SIM's own, so an earlier refusal of the same digits must not
        // block it at a later start.
        m_rejectedPin.clear();
        return 0;
    }

    // "SIM PIN2" contains "SIM PIN", so it needs its own test, or the PIN would be sent in answer
    // to a request for a different code.
    if (!reply.contains("SIM PIN") || reply.contains("SIM PIN2") || mPin == m_rejectedPin)
        return 5;

    if (!sendLine("AT+CPIN=" + mPin.toLatin1()))
        return 2;
    // Much longer than the other waits of the dialogue because the SIM needs time to open. A SIM
    // that is not READY afterwards is taken as having refused the PIN, so a shorter wait could
    // mark a good PIN as rejected.
    waitMs(5000);
    if (!readInput(reply) || !askSim())
        return 2;
    if (reply.contains("READY"))
        return 0;
    // Refused: remember it here and in the settings file, where the PIN entry
    // now asks for a PIN again.
    m_rejectedPin = mPin;
    writeIni("General", "PIN", QStringLiteral("PIN?"));
    return 5;
}

void ctlGSM::closePort()
{
    // Does not look at m_held, so the port can be closed while an exchange is waiting; the
    // exchanges test the port again after their wait for this reason.
    if (comGSM->PortOpen())
        comGSM->setPortOpen(false);
}

// ------------------------------------------------------------ exchanges

quint8 ctlGSM::exchangeCmd(const QByteArray &command, qint64 wait)
{
    // Gives 0 when the reply contains OK, 1 for a different reply, 3 when nothing arrived and 4
    // when the port is closed. The threshold must return to 3 at the end, so a new early return
    // would have to restore it.
    comGSM->setRThreshold(0);
    quint8 result = 3;
    const bool open = comGSM->PortOpen();
    if (open) {
        // Drops what arrived earlier, so that an old OK is not taken for the answer to this
        // command.
        comGSM->setInBufferCount(0);
        sendLine(command);
    }
    // Runs its full length even when the port is closed or the answer comes early.
    waitMs(wait);
    if (!open || !comGSM->PortOpen()) {
        result = 4;
    } else if (comGSM->InBufferCount() > 0) {
        QByteArray reply;
        readInput(reply);
        result = reply.toUpper().contains("OK") ? 0 : 1;
    }
    comGSM->setRThreshold(3);
    return result;
}

QString ctlGSM::exchangeQuery(const QByteArray &command)
{
    // The word serves as the failure value the callers compare with. A modem reply of "ERROR"
    // holds no OK and ends as this word too; a good reply is returned whole, with its line ends
    // and the final OK.
    const QString error = QStringLiteral("Error");
    if (!comGSM->PortOpen())
        return error;
    comGSM->setRThreshold(0);
    comGSM->setInBufferCount(0);
    sendLine(command);
    waitMs(kQueryWaitMs);
    QString result = error;
    if (comGSM->PortOpen() && comGSM->InBufferCount() > 0) {
        QByteArray reply;
        if (readInput(reply) && reply.toUpper().contains("OK"))
            result = platform::fromAnsi(reply);
    }
    comGSM->setRThreshold(3);
    return result;
}

quint8 ctlGSM::txCmd(const QString &stringa)
{
    return txCmdWait(platform::toAnsi(stringa), kCmdWaitMs);
}

quint8 ctlGSM::txCmdWait(const QByteArray &command, qint64 wait)
{
    // The same value as for a modem that does not answer, so the caller cannot tell the two apart.
    if (m_held)
        return 3;
    Hold hold(*this);
    return exchangeCmd(command, wait);
}

QString ctlGSM::txQuery(const QString &stringa)
{
    if (m_held)
        return QStringLiteral("Error");
    Hold hold(*this);
    return exchangeQuery(platform::toAnsi(stringa));
}

QString ctlGSM::getInfo()
{
    return txQuery(QStringLiteral("AT+CGMI;+CGMM;+CGMR;+CGSN;"));
}

// ----------------------------------------------- properties kept by the modem

bool ctlGSM::confirmedLet(const QByteArray &command)
{
    if (m_held)
        return false;
    Hold hold(*this);
    // With 1 (refused) or 3 (no answer) the setters keep the old value and emit no
    // PropertyChanged.
    const quint8 r = exchangeCmd(command, kCmdWaitMs);
    // Stored when the modem took it, or when there is no modem to ask.
    return r == 0 || r == 4;
}

qint16 ctlGSM::AutoAnswerRings()
{
    // The modem cannot be asked while another operation holds it, so the last known value is
    // given.
    if (m_held)
        return m_AutoAnswerRings;
    Hold hold(*this);
    const QString reply = exchangeQuery("ATS0?");
    if (reply == QLatin1String("Error")) {
        m_AutoAnswerRings = -1;
        return 0;
    }
    double v = 0;
    // With the echo off the reply looks like CR LF 003 CR LF and so on: two characters are skipped
    // and the next three, "003", give 3.
    if (!numericValue(reply.mid(2, 3), v) || std::fabs(v) > 32767)
        throw std::runtime_error("AutoAnswerRings: no number in the modem's reply");
    m_AutoAnswerRings = static_cast<qint16>(std::nearbyint(v));
    return m_AutoAnswerRings;
}

void ctlGSM::setAutoAnswerRings(qint16 rings)
{
    if (confirmedLet("ATS0=" + QByteArray::number(rings))) {
        m_AutoAnswerRings = rings;
        emit PropertyChanged(QStringLiteral("AutoAnswerRings"));
    }
}

QString ctlGSM::SmsCenterNumber()
{
    if (m_held)
        return m_SmsCenterNumber;
    Hold hold(*this);
    const QString reply = exchangeQuery("AT+CSCA?");
    if (reply == QLatin1String("Error")) {
        m_SmsCenterNumber = QStringLiteral("-1");
        return QString();
    }
    QString number;
    if (!quotedFieldAfter(reply, QStringLiteral("+CSCA:"), number))
        return QString();
    m_SmsCenterNumber = number;
    return number;
}

void ctlGSM::setSmsCenterNumber(const QString &number)
{
    // Only a [+]digits number reaches the modem (quoted, as the command takes a
    // string); with the port closed there is nothing to send and it is stored.
    const bool valid = isPhoneNumber(number);
    if (!valid && comGSM->PortOpen())
        return;
    // The empty command occurs only with the port closed: exchangeCmd then sends nothing and
    // returns 4, which confirmedLet counts as stored.
    if (confirmedLet(valid ? "AT+CSCA=\"" + number.toLatin1() + "\"" : QByteArray())) {
        m_SmsCenterNumber = number;
        emit PropertyChanged(QStringLiteral("SmsCenterNumber"));
    }
}

qint16 ctlGSM::ReceiveGain()
{
    if (m_held)
        return m_ReceiveGain;
    Hold hold(*this);
    const QString reply = exchangeQuery("AT+VGR?");
    if (reply == QLatin1String("Error")) {
        m_ReceiveGain = -1;
        return 0;
    }
    int gain = 0;
    // numberAfter can give up to 99999, so the limit of qint16 is checked before the cast below.
    if (!numberAfter(reply, QStringLiteral("+VGR:"), gain) || gain > 32767)
        throw std::runtime_error("ReceiveGain: no number in the modem's reply");
    m_ReceiveGain = static_cast<qint16>(gain);
    return m_ReceiveGain;
}

void ctlGSM::setReceiveGain(qint16 gain)
{
    if (confirmedLet("AT+VGR=" + QByteArray::number(gain))) {
        m_ReceiveGain = gain;
        emit PropertyChanged(QStringLiteral("ReceiveGain"));
    }
}

qint16 ctlGSM::TransmitGain()
{
    if (m_held)
        return m_TransmitGain;
    Hold hold(*this);
    const QString reply = exchangeQuery("AT+VGT?");
    // Differs from ReceiveGain: the caller gets -1 and the stored gain is left as it was.
    if (reply == QLatin1String("Error"))
        return -1;
    int gain = 0;
    if (!numberAfter(reply, QStringLiteral("+VGT:"), gain) || gain > 32767)
        throw std::runtime_error("TransmitGain: no number in the modem's reply");
    m_TransmitGain = static_cast<qint16>(gain);
    return m_TransmitGain;
}

void ctlGSM::setTransmitGain(qint16 gain)
{
    if (confirmedLet("AT+VGT=" + QByteArray::number(gain))) {
        m_TransmitGain = gain;
        emit PropertyChanged(QStringLiteral("TransmitGain"));
    }
}

quint8 ctlGSM::regStatus()
{
    if (mBusy || m_held)
        return 0;
    Hold hold(*this);
    const QString reply = exchangeQuery("AT+CREG ?");
    const qsizetype p = reply.indexOf(QLatin1String("+CREG:"), 0, Qt::CaseInsensitive);
    // In "+CREG: 0,1" the tag takes six characters, then come the blank, the 0 and the comma, so
    // the state stands at p + 9. A shorter reply gives 0, the same result as no answer.
    if (p < 0 || p + 9 >= reply.size())
        return 0;
    const QChar state = reply.at(p + 9);
    return state.isDigit() ? static_cast<quint8>(state.digitValue()) : 0;
}

quint8 ctlGSM::signalLevel()
{
    if (mBusy || m_held)
        return 0;
    Hold hold(*this);
    const QString reply = exchangeQuery("AT+CSQ");
    int level = 0;
    // The whole number, so that a level below 10 ("+CSQ: 9,99") reads as itself.
    if (!numberAfter(reply, QStringLiteral("+CSQ:"), level) || level > 255)
        return 0;
    // The figure is passed on as the modem reports it, where 99 means that the level is not known;
    // 0 may also mean that there was no usable reply.
    return static_cast<quint8>(level);
}

// --------------------------------------------------------------------- calls

bool ctlGSM::hangUp()
{
    if (m_held || !comGSM->PortOpen())
        return false;
    Hold hold(*this);
    // The escape sequence takes the modem from data to command mode. It goes out without the CR LF
    // that sendLine adds and needs the pause after it, or ATH would be taken as data.
    comGSM->Output("+++");
    waitMs(1000);
    if (exchangeCmd("ATH", kCmdWaitMs) != 0)
        return false;
    // Message operations are refused from now on, until answer or a new openPort succeeds.
    mReady = false;
    return true;
}

bool ctlGSM::answer()
{
    if (m_held || !comGSM->PortOpen())
        return false;
    Hold hold(*this);
    if (exchangeCmd("ATA", kCmdWaitMs) != 0)
        return false;
    mReady = true;
    return true;
}

bool ctlGSM::callData(const QString &Number)
{
    if (m_held || !comGSM->PortOpen() || !isPhoneNumber(Number))
        return false;
    Hold hold(*this);
    return exchangeCmd("ATDT" + Number.toLatin1(), kCmdWaitMs) == 0;
}

bool ctlGSM::callVoice(const QString &Number)
{
    if (m_held || !comGSM->PortOpen() || !isPhoneNumber(Number))
        return false;
    Hold hold(*this);
    // The semicolon at the end is what makes this a voice call; callData sends the same command
    // without it.
    return exchangeCmd("ATDT" + Number.toLatin1() + ";", kCmdWaitMs) == 0;
}

QString ctlGSM::chksum(const QString &stringa)
{
    qint32 sum = 0;
    for (char c : platform::toAnsi(stringa)) {
        sum += static_cast<unsigned char>(c);
        // The limit is on the sum before the remainder is taken, so a long text throws even though
        // only the low byte is used.
        if (sum > 32767)
            throw std::overflow_error("chksum: the character sum passes 32767");
    }
    const QString hex = QString::number(sum % 256, 16).toUpper();
    if (hex.size() < 2)
        return hex;
    // The two digits are given in reverse order: "AB" sums to 65 + 66 = 131, hex 83, and yields
    // "38". A sum whose low byte is below 16 was returned above as its single digit.
    return QString(hex.at(1)) + hex.at(0);
}

// ------------------------------------------------------------------ messages

namespace {
// Keeps mBusy true for the life of a message operation.
struct BusyScope
{
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    bool &m_flag;
};

// Only these characters form the argument of a message command: what the
// commands take (indexes, flags, a quoted status) and nothing that could end
// the command or start another.
bool safeArgument(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z0-9 ",]*$)"));
    return re.match(text).hasMatch();
}
} // namespace

bool ctlGSM::sendSms(const QString &strPhoneNumber, const QString &strMsg)
{
    if (m_held)
        return false;
    Hold hold(*this);
    BusyScope busy(mBusy);
    if (!mReady || !isPhoneNumber(strPhoneNumber))
        return false;
    // Ctrl-Z would end the message and ESC abort it before its end. A
    // character the modem's code page cannot carry is sent as its number,
    // never as a '?' that hides it.
    QByteArray text = platform::toAnsiReadable(strMsg);
    text.removeIf([](char c) { return c == 26 || c == 27; });

    // The result is not used: the modem answers this command with a prompt for the text, and OK
    // comes only after the text has been sent.
    exchangeCmd("AT+CMGS=" + strPhoneNumber.toLatin1() + "\r", kCmdWaitMs);
    waitMs(1000);
    // Ctrl-Z (26) ends the text and hands the message to the network, whose answer can take
    // seconds. The call lasts the full ten seconds even when OK comes sooner.
    return exchangeCmd(text + char(26), 10000) == 0;
}

bool ctlGSM::messageCommand(const QByteArray &command)
{
    if (m_held)
        return false;
    Hold hold(*this);
    BusyScope busy(mBusy);
    if (!mReady)
        return false;
    return exchangeCmd(command, kCmdWaitMs) == 0;
}

QString ctlGSM::messageQuery(const QByteArray &command)
{
    if (m_held)
        return QStringLiteral("Error");
    Hold hold(*this);
    BusyScope busy(mBusy);
    if (!mReady)
        return QStringLiteral("Error");
    return exchangeQuery(command);
}

bool ctlGSM::delSms(qint16 index)
{
    return messageCommand("AT+CMGD=" + QByteArray::number(index));
}

bool ctlGSM::delAllSms(const QString &arch)
{
    if (!safeArgument(arch))
        return false;
    // The argument decides what is deleted: "3" removes only the message at that index, while the
    // flag in "1,4" clears the whole store.
    return messageCommand("AT+CMGD=" + arch.toLatin1());
}

QString ctlGSM::listSms(const QString &strType)
{
    if (!safeArgument(strType))
        return QStringLiteral("Error");
    // The modem was set to text mode at the start, so the status is a word in quotes, such as
    // "ALL", and the caller supplies the quotes.
    return messageQuery("AT+CMGL=" + strType.toLatin1());
}

QString ctlGSM::readSms(qint16 index)
{
    return messageQuery("AT+CMGR=" + QByteArray::number(index));
}

bool ctlGSM::numSMS(qint16 &num)
{
    // Goes through txQuery and not messageQuery, so it also works while mReady is false.
    const QString reply = txQuery(QStringLiteral("AT+CPMS?"));
    if (reply == QLatin1String("Error"))
        return false;
    const qsizetype c1 = reply.indexOf(QLatin1Char(','));
    const qsizetype c2 = c1 < 0 ? -1 : reply.indexOf(QLatin1Char(','), c1 + 1);
    if (c2 < 0)
        return false;
    double v = 0;
    // In +CPMS: "SM",3,20 the text between the first two commas is 3, the number of messages
    // stored. On failure num keeps its old value.
    if (!numericValue(reply.mid(c1 + 1, c2 - c1 - 1), v) || std::fabs(v) > 32767)
        return false;
    num = static_cast<qint16>(std::nearbyint(v));
    return true;
}

// --------------------------------------------------------- unasked modem text

void ctlGSM::onComm()
{
    // While an operation holds the modem, what arrives belongs to its reply and is left for it to
    // read.
    if (comGSM->CommEvent() != platform::SerialControl::comEvReceive || m_held)
        return;
    QString text;
    {
        // This inner scope ends before the signals go out. A slot may then call answer or hangUp,
        // which would refuse if the modem were still held.
        Hold hold(*this);
        // Gives the rest of the text time to arrive, since the event can come after its first few
        // characters.
        waitMs(100);
        QByteArray bytes;
        if (!readInput(bytes))
            return;
        text = platform::fromAnsi(bytes);
    }
    if (text.contains(QLatin1String("NO CARRIER"), Qt::CaseInsensitive))
        emit OnNoCarrier();
    if (text.contains(QLatin1String("RING"), Qt::CaseInsensitive)) {
        QString number;
        // A RING without a caller field emits nothing. The modem adds that field because the start
        // dialogue sends AT+CLIP=1; a withheld number in the form "", gives OnRing with an empty
        // text.
        if (quotedFieldAfter(text, QStringLiteral("+CLIP:"), number))
            emit OnRing(number);
    }
    if (text.contains(QLatin1String("BUSY"), Qt::CaseInsensitive))
        emit OnBusy();
    // The signal does not carry the index the modem names, so a listener has to find the new
    // message itself, for instance with listSms.
    if (text.contains(QLatin1String("+CMTI:"), Qt::CaseInsensitive))
        emit OnSmsArrive();
}
