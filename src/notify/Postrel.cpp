#include "Postrel.h"

#include "AnsiText.h"
#include "Clock.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "Wait.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kConnectSec = 10;
constexpr int kGreetingSec = 5;
constexpr int kReplySec = 15;
constexpr int kSendConfirmMs = 8000;

// Bytes that would let a caller's text break out of a header line or an
// address: line ends start a new header or command, angle brackets fake the
// address delimiters. A character the mail's code page cannot carry stays
// visible by its number rather than as a '?'.
QByteArray headerSafe(const QString &text)
{
    QByteArray out = platform::toAnsiReadable(text);
    out.removeIf([](char c) { return c == '\r' || c == '\n' || c == '<' || c == '>'; });
    return out;
}

// Splits file contents into lines as a text reader does: CR LF, LF or CR end a
// line; a final line without line end still counts, a final line end adds none.
QList<QByteArray> textLines(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = data.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(data.mid(start, i - start));
            if (c == '\r' && i + 1 < n && data.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(data.mid(start));
    return lines;
}

// A line that begins with a dot gets a second one, so the server does not take
// it for the end of the data and gives it back with its dot (RFC 5321 4.5.2).
QByteArray dotStuffed(const QByteArray &line)
{
    return line.startsWith('.') ? QByteArray(".") + line : line;
}

char uuChar(int value)
{
    value &= 0x3F;
    return value == 0 ? '`' : static_cast<char>(value + 32);
}

// The flag belongs to the control, which may be gone by the time the call ends.
struct RunningGuard
{
    RunningGuard(Postrel *owner, bool &flag) : m_owner(owner), m_flag(flag) { m_flag = true; }
    ~RunningGuard()
    {
        if (m_owner)
            m_flag = false;
    }
    QPointer<Postrel> m_owner;
    bool &m_flag;
};

} // namespace

Postrel::Postrel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Postrel"));
    Winsock1 = new QTcpSocket(this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));
    connect(Winsock1, &QTcpSocket::readyRead, this, &Postrel::onReadyRead);
    connect(Winsock1, &QTcpSocket::bytesWritten, this, [this] { mSendDone = true; });
    // The control keeps the size of its icon: 495 x 435 twips.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    setFixedSize(qRound(495 * dpi / 1440.0), qRound(435 * dpi / 1440.0));
}

Postrel::~Postrel() = default;

void Postrel::onReadyRead()
{
    const QByteArray data = Winsock1->readAll();
    mLastReply.append(data);
    mTranscript.append(data);
}

void Postrel::closeSocket()
{
    Winsock1->abort();
}

bool Postrel::takeLine(QByteArray &line)
{
    const qsizetype lf = mLastReply.indexOf('\n');
    if (lf < 0)
        return false;
    line = mLastReply.left(lf);
    if (line.endsWith('\r'))
        line.chop(1);
    mLastReply.remove(0, lf + 1);
    return true;
}

qint16 Postrel::getReply(QString &Reply, qint16 intTimeOut)
{
    QByteArray line;
    // A time-out below zero has already passed: one look, no waiting (the wait
    // layer would read it as "no limit").
    const qint64 timeoutMs = std::max<qint64>(0, qint64(intTimeOut) * 1000);
    const QPointer<Postrel> self(this);
    const bool got = platform::waitUntil([&] { return !self || takeLine(line); }, timeoutMs) && self;
    if (!got) {
        Reply.clear();
        return -1;
    }
    Reply = platform::fromAnsi(line);
    return 0;
}

bool Postrel::awaitReply(int timeoutSec, QByteArray &code, QString &strReport)
{
    const qint64 deadline = platform::monotonicMs() + qint64(timeoutSec) * 1000;
    const QPointer<Postrel> self(this);
    bool complete = false;
    for (;;) {
        QByteArray line;
        bool got = false;
        // A connection the server has closed brings no more replies; no need to
        // sit out the rest of the time.
        platform::waitUntil(
            [&] {
                return !self || (got = takeLine(line)) || Winsock1->state() != QAbstractSocket::ConnectedState;
            },
            std::max<qint64>(0, deadline - platform::monotonicMs()));
        if (!self)
            return false;
        if (!got)
            break;
        // "250-..." continues a multi-line reply; "250 ..." or a bare code ends it.
        if (line.size() < 4 || line.at(3) != '-') {
            code = line.left(3);
            complete = true;
            break;
        }
    }
    strReport = platform::fromAnsi(mTranscript);
    return complete;
}

bool Postrel::sendLine(const QByteArray &line)
{
    if (Winsock1->state() != QAbstractSocket::ConnectedState)
        return false;
    mSendDone = false;
    if (Winsock1->write(line + "\r\n") < 0)
        return false;
    const QPointer<Postrel> self(this);
    platform::waitUntil(
        [&] { return !self || mSendDone || Winsock1->state() != QAbstractSocket::ConnectedState; },
        kSendConfirmMs);
    // An unconfirmed send is no error; a control destroyed meanwhile is.
    return !self.isNull();
}

void Postrel::quitAndClose(QString &strReport)
{
    const QPointer<Postrel> self(this);
    mLastReply.clear();
    if (sendLine("QUIT")) {
        QByteArray code;
        awaitReply(kReplySec, code, strReport);
    }
    if (self)
        closeSocket();
}

qint32 Postrel::MailTo(const QString &MailServer, const QString &Subject, const QString &senderName,
                       const QString &senderEmail, const QString &RecipientEmail, const QString &strMsgFile,
                       const QStringList &strAttach, QString &strReport)
{
    // The socket and the reply buffers belong to one call at a time.
    if (m_running)
        return ERRORE;
    // Every wait runs the event loop, and the window that holds the control may
    // close meanwhile and destroy it (the composer closes itself on a timer):
    // after each wait the call looks whether the control is still there, and
    // when it is gone it ends without touching it.
    const QPointer<Postrel> self(this);
    RunningGuard running(this, m_running);
    // Closes the connection and gives the result; without the control there is
    // nothing left to close, and the mail was not sent.
    auto end = [&](qint32 result) -> qint32 {
        if (!self)
            return ERRORE;
        closeSocket();
        return result;
    };

    mTranscript.clear();
    mLastReply.clear();
    mRejected.clear();
    closeSocket();

    // Connect: one attempt. A refused connection cannot come good later, so it
    // ends the wait at once.
    bool failed = false;
    const auto errorConn = connect(Winsock1, &QAbstractSocket::errorOccurred, this, [&] { failed = true; });
    Winsock1->connectToHost(MailServer, m_port);
    platform::waitUntil(
        [&] { return !self || failed || Winsock1->state() == QAbstractSocket::ConnectedState; },
        qint64(kConnectSec) * 1000);
    disconnect(errorConn);
    if (!self || Winsock1->state() != QAbstractSocket::ConnectedState)
        return end(REMOTE_HOST_TIMEOUT);

    const QByteArray sender = headerSafe(senderEmail);
    const QByteArray recipients = headerSafe(RecipientEmail);
    QByteArray code;

    // Sends a command and reads its reply. Returns -2 to go on, else MailTo's result.
    auto command = [&](const QByteArray &text, char expectedClass) -> qint32 {
        mLastReply.clear();
        if (!sendLine(text))
            return end(ERRORE);
        if (!awaitReply(kReplySec, code, strReport))
            return end(REMOTE_HOST_TIMEOUT);
        if (code.isEmpty() || code.at(0) != expectedClass) {
            quitAndClose(strReport);
            return NOT_SENT;
        }
        return -2;
    };

    // Greeting.
    platform::waitUntil([&] { return !self || mLastReply.contains("\r\n"); }, qint64(kGreetingSec) * 1000);
    if (!self || !awaitReply(kReplySec, code, strReport))
        return end(REMOTE_HOST_TIMEOUT);
    if (code.isEmpty() || code.at(0) != '2') {
        quitAndClose(strReport);
        return NOT_SENT;
    }

    qint32 r = command("HELO " + platform::toAnsi(QHostInfo::localHostName()), '2');
    if (r != -2)
        return r;
    r = command("MAIL FROM:<" + sender + ">", '2');
    if (r != -2)
        return r;

    // Recipients: blanks, commas and semicolons separate addresses. One the
    // server refuses does not keep the mail from the others; the mail fails
    // only when it would reach nobody.
    bool anyAccepted = false;
    for (const QByteArray &address : recipients.split(' ')) {
        for (const QByteArray &a2 : address.split(',')) {
            for (const QByteArray &a3 : a2.split(';')) {
                const QByteArray one = a3.trimmed();
                if (one.isEmpty())
                    continue;
                mLastReply.clear();
                if (!sendLine("RCPT TO:<" + one + ">"))
                    return end(ERRORE);
                if (!awaitReply(kReplySec, code, strReport))
                    return end(REMOTE_HOST_TIMEOUT);
                if (!code.isEmpty() && code.at(0) == '2')
                    anyAccepted = true;
                else
                    mRejected.append(platform::fromAnsi(one));
            }
        }
    }
    if (!anyAccepted) {
        quitAndClose(strReport);
        return NOT_SENT;
    }

    // DATA must be answered with 354 before any of the message goes out.
    mLastReply.clear();
    if (!sendLine("DATA"))
        return end(ERRORE);
    if (!awaitReply(kReplySec, code, strReport))
        return end(REMOTE_HOST_TIMEOUT);
    if (code != "354") {
        quitAndClose(strReport);
        return NOT_SENT;
    }

    const QList<QByteArray> header = {
        "From: " + headerSafe(senderName) + " <" + sender + ">",
        "To: <" + recipients + "> ",
        "Subject: " + headerSafe(Subject),
        QByteArray(),
    };
    for (const QByteArray &line : header) {
        if (!sendLine(line))
            return end(ERRORE);
    }

    // Body.
    mLastReply.clear();
    {
        QFile body(strMsgFile);
        if (strMsgFile.isEmpty() || !body.open(QIODevice::ReadOnly)) {
            closeSocket();
            return ERRORE;
        }
        const QByteArray data = body.readAll();
        if (body.error() != QFileDevice::NoError) {
            closeSocket();
            return ERRORE;
        }
        for (const QByteArray &line : textLines(data)) {
            const QByteArray out = line == "." ? QByteArray("_") : dotStuffed(line);
            if (!sendLine(out))
                return end(ERRORE);
        }
    }

    // Attachments.
    if (strAttach.isEmpty()) {
        closeSocket();
        return ERRORE;
    }
    const QString uuePath = platform::programFilePath(QStringLiteral("tmp.uue"));
    for (const QString &path : strAttach) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || info.isDir())
            continue;
        QByteArray encoded;
        try {
            uuEncodeToFile(uuePath, path);
        } catch (const std::exception &) {
            QFile::remove(uuePath);
            closeSocket();
            return ERRORE;
        }
        const bool readOk = platform::readWholeFile(uuePath, encoded);
        QFile::remove(uuePath);
        if (!readOk) {
            closeSocket();
            return ERRORE;
        }
        for (const QByteArray &line : textLines(encoded)) {
            if (!sendLine(dotStuffed(line)))
                return end(ERRORE);
        }
    }

    // End of data.
    if (!sendLine("\r\n."))
        return end(ERRORE);
    if (!awaitReply(kReplySec, code, strReport))
        return end(END_OF_DATA_TIMEOUT);
    const bool accepted = code == "250";
    quitAndClose(strReport);
    return accepted ? OK : NOT_SENT;
}

void Postrel::uuEncodeToFile(const QString &outPath, const QString &inPath)
{
    QByteArray input;
    if (!platform::readWholeFile(inPath, input))
        throw std::runtime_error("cannot read the file to encode");

    QString name = inPath;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (cut >= 0)
        name = name.mid(cut + 1);

    QByteArray out;
    out += "\r\n";
    out += "begin 666 " + platform::toAnsiReadable(name) + "\r\n";
    for (qsizetype pos = 0; pos < input.size(); pos += 45) {
        const QByteArray block = input.mid(pos, 45);
        out += uuChar(static_cast<int>(block.size()));
        for (qsizetype i = 0; i < block.size(); i += 3) {
            const auto b1 = static_cast<unsigned char>(block.at(i));
            const auto b2 = static_cast<unsigned char>(i + 1 < block.size() ? block.at(i + 1) : 0);
            const auto b3 = static_cast<unsigned char>(i + 2 < block.size() ? block.at(i + 2) : 0);
            out += uuChar(b1 >> 2);
            out += uuChar(((b1 & 0x03) << 4) | (b2 >> 4));
            out += uuChar(((b2 & 0x0F) << 2) | (b3 >> 6));
            out += uuChar(b3 & 0x3F);
        }
        out += "\r\n";
    }
    out += "`\r\nend\r\n\r\n";

    QString error;
    if (!platform::saveFileAtomically(outPath, out, &error))
        throw std::runtime_error(error.toStdString());
}
