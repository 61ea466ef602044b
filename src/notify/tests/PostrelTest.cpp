/*
 * Checks the uuencoded form of files byte by byte, then whole mails sent by Postrel to two kinds
 * of server. SmtpCaptureServer stores accepted messages with their envelope and is shared by its
 * suite, so those tests count from the number already saved. ScriptedSmtpServer is made anew for a
 * test or a case, and its replies, delays and silences are set by a key that names the SMTP step.
 * Time limits are read from a TimeLapse, and the last test destroys the control while its send is
 * still running.
 */
#include "Postrel.h"
#include "ClosedTcpPort.h"
#include "ScriptedSmtpServer.h"
#include "SmtpCaptureServer.h"
#include "TimeLapse.h"

#include "ProgramFolder.h"
#include "Timer.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A file that cannot be opened and an empty one both give an empty array, so a test that cares
// about the difference asks QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and it leaves this helper only: the calling test
// is marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Since 37 is odd, the values pass through all 256 bytes before they repeat, starting with 11, 48,
// 85. Zero bytes and bytes above 127 are thus covered once n reaches 256.
QByteArray sampleBytes(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(static_cast<char>((i * 37 + 11) & 0xFF));
    return out;
}

// Decodes the first uuencoded file in text (lines ending CR LF or LF).
QByteArray uudecode(const QByteArray &text, QByteArray *name = nullptr)
{
    QByteArray out;
    bool inside = false;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!inside) {
            if (line.startsWith("begin 666 ")) {
                inside = true;
                // "begin 666 " is 10 characters long, so the rest of the line is the file name.
                if (name)
                    *name = line.mid(10);
            }
            continue;
        }
        if (line == "`" || line == "end")
            break;
        // A backquote is 96, and (96 - 32) & 0x3F gives 0, the same as a blank. Positions past the
        // end of the line also read as 0, so a shortened line still decodes.
        auto val = [&](qsizetype i) { return i < line.size() ? (line.at(i) - 32) & 0x3F : 0; };
        const int len = val(0);
        QByteArray block;
        // Four characters of 6 bits make three bytes. In "#0V%T" the length is 3, and 16, 54, 5,
        // 52 give 67, 97, 116, which is "Cat".
        for (qsizetype i = 1; block.size() < len; i += 4) {
            const int a = val(i), b = val(i + 1), c = val(i + 2), d = val(i + 3);
            block.append(static_cast<char>((a << 2) | (b >> 4)));
            block.append(static_cast<char>(((b & 0x0F) << 4) | (c >> 2)));
            block.append(static_cast<char>(((c & 0x03) << 6) | d));
        }
        // Groups yield three bytes at a time, so a line of 14 bytes decodes to 15 and the extra
        // one is cut off here.
        out.append(block.left(len));
    }
    return out;
}

// Data that ends with a line end gives one more empty string at the end, which the expected lists
// below include. Latin-1 turns each byte into one character, whatever its value.
QStringList lines(const QByteArray &data)
{
    QStringList out;
    for (const QByteArray &l : data.split('\n'))
        out.append(QString::fromLatin1(l.endsWith('\r') ? l.chopped(1) : l));
    return out;
}

} // namespace

// ---------------------------------------------------------------- uuencoding

TEST(PostrelUuencode, LinesOfTheFile)
{
    QTemporaryDir dir;
    Postrel mail;
    struct Case { const char *name; QByteArray input; QByteArray expected; };
    const Case cases[] = {
        {"empty.bin", QByteArray(), "\r\nbegin 666 empty.bin\r\n`\r\nend\r\n\r\n"},
        {"cat.txt", "Cat", "\r\nbegin 666 cat.txt\r\n#0V%T\r\n`\r\nend\r\n\r\n"},
        // Zero bits come out as backquotes, never as blanks.
        {"zeros.bin", QByteArray(3, '\0'), "\r\nbegin 666 zeros.bin\r\n#````\r\n`\r\nend\r\n\r\n"},
        // A name the mail's code page cannot carry keeps its characters by number.
        {"Bühne_Σκ.txt", "Cat", "\r\nbegin 666 B\xFChne_<U+03A3><U+03BA>.txt\r\n#0V%T\r\n`\r\nend\r\n\r\n"},
    };
    for (const Case &c : cases) {
        const QString in = dir.filePath(QString::fromUtf8(c.name));
        writeFile(in, c.input);
        // The same output file serves all the cases, so a call that appended to it instead of
        // replacing it would fail from the second case on.
        mail.uuEncodeToFile(dir.filePath("out.uue"), in);
        EXPECT_EQ(readAll(dir.filePath("out.uue")), c.expected) << c.name;
    }
}

TEST(PostrelUuencode, FullLinesAndRoundTrip)
{
    QTemporaryDir dir;
    Postrel mail;
    // 149 bytes: three full lines of 45 and one of 14.
    const QByteArray data = sampleBytes(45 * 3 + 14);
    writeFile(dir.filePath("data.bin"), data);
    mail.uuEncodeToFile(dir.filePath("out.uue"), dir.filePath("data.bin"));
    const QStringList out = lines(readAll(dir.filePath("out.uue")));
    // Seven lines are the least there can be: a blank one, the begin line, four of data and the
    // closing backquote. The check also guards the indexes used below.
    ASSERT_GE(out.size(), 7);
    EXPECT_EQ(out[1], "begin 666 data.bin");
    // 45 bytes become 60 characters, plus one for the length, which is 32 + 45 = 77 or 'M'. The
    // last line starts with 32 + 14 = 46, the dot.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(out[i].size(), 61);
        EXPECT_EQ(out[i].at(0), QLatin1Char('M'));
    }
    EXPECT_EQ(out[5].at(0), QLatin1Char('.')); // 14 bytes left
    QByteArray name;
    EXPECT_EQ(uudecode(readAll(dir.filePath("out.uue")), &name), data);
    EXPECT_EQ(name, "data.bin");
}

TEST(PostrelUuencode, MissingInputFails)
{
    QTemporaryDir dir;
    Postrel mail;
    EXPECT_THROW(mail.uuEncodeToFile(dir.filePath("out.uue"), dir.filePath("none.bin")), std::runtime_error);
    // A failed call may not leave an output file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.uue")));
}

TEST(PostrelWidget, KeepsItsSize)
{
    Postrel mail;
    const double dpi = mail.logicalDpiX();
    // The size is given in 1/1440 inch and follows the screen's resolution: at 96 dpi the width is
    // 495 * 96 / 1440 = 33 pixels and the height 29. The resize below must have no effect.
    EXPECT_EQ(mail.width(), qRound(495 * dpi / 1440.0));
    EXPECT_EQ(mail.height(), qRound(435 * dpi / 1440.0));
    mail.resize(300, 300);
    EXPECT_EQ(mail.width(), qRound(495 * dpi / 1440.0));
}

// ------------------------------------------------------- against a real server

class PostrelRealServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new SmtpCaptureServer; }

    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported by its own message.
        ASSERT_TRUE(s_server->problem().isEmpty()) << s_server->problem().toStdString();
        mail.setSmtpPort(s_server->port());
    }

    static QStringList saved() { return s_server->saved(); }
    static QJsonObject envelopeOf(const QString &emlPath) { return SmtpCaptureServer::envelopeOf(emlPath); }

    QString file(const QString &name, const QByteArray &data)
    {
        const QString path = work.filePath(name);
        writeFile(path, data);
        return path;
    }

    // Static because SetUpTestSuite runs without a fixture object. The folder and the control
    // below are new for each test.
    static inline SmtpCaptureServer *s_server = nullptr;

    QTemporaryDir work;
    Postrel mail;
};

TEST_F(PostrelRealServer, DeliversHeadersBodyAndAttachment)
{
    // The suite shares one server, so messages of earlier tests may already be saved.
    const int before = saved().size();
    // A line holding a single dot would end the message in SMTP, so it is expected to arrive as an
    // underscore. Lines that merely begin with dots must arrive unchanged, and the missing line
    // end after "last" must be supplied.
    const QString body = file("body.txt", "Line one\r\n.\r\n.hidden\r\n..two\r\n\r\nlast");
    const QByteArray attachment = sampleBytes(45 * 5 + 14); // its last line begins with a dot
    const QString att = file("report.bin", attachment);
    QString report = "untouched";
    const qint32 r = mail.MailTo("127.0.0.1", "Fault on amplifier 12", "Plant Alarm", "alarm@plant.test",
                                 "a@x.test; b@y.test,c@z.test", body, {att}, report);
    ASSERT_EQ(r, Postrel::OK) << report.toStdString();
    // The report gathers the server's replies from greeting to QUIT, and the text passed in must
    // be gone.
    EXPECT_TRUE(report.startsWith("220 ")) << report.toStdString();
    EXPECT_TRUE(report.contains("250 Message accepted for delivery"));
    EXPECT_TRUE(report.contains("221")); // the reply to QUIT

    const QStringList messages = saved();
    ASSERT_EQ(messages.size(), before + 1);
    const QByteArray raw = readAll(messages.last());
    const QStringList got = lines(raw);
    ASSERT_GE(got.size(), 12);
    EXPECT_EQ(got[0], "From: Plant Alarm <alarm@plant.test>");
    // The header repeats the recipients as they were passed, in one pair of brackets and with a
    // blank after it. The split into single addresses shows in the envelope, checked further down.
    EXPECT_EQ(got[1], "To: <a@x.test; b@y.test,c@z.test> ");
    EXPECT_EQ(got[2], "Subject: Fault on amplifier 12");
    EXPECT_EQ(got[3], "");
    EXPECT_EQ(got.mid(4, 6), (QStringList{"Line one", "_", ".hidden", "..two", "", "last"}));
    EXPECT_EQ(got[10], "");
    EXPECT_EQ(got[11], "begin 666 report.bin");
    QByteArray name;
    EXPECT_EQ(uudecode(raw, &name), attachment);
    EXPECT_EQ(name, "report.bin");
    // No tmp.uue may remain in the program folder once the send is over.
    EXPECT_FALSE(QFile::exists(platform::programFilePath("tmp.uue")));

    const QJsonObject env = envelopeOf(messages.last());
    EXPECT_EQ(env.value("helo").toString(), QHostInfo::localHostName());
    EXPECT_EQ(env.value("mail_from").toString(), "alarm@plant.test");
    EXPECT_EQ(env.value("rcpt_tos").toArray(), (QJsonArray{"a@x.test", "b@y.test", "c@z.test"}));
}

TEST_F(PostrelRealServer, ARefusedRecipientIsLeftOutAndTheOthersGetTheMail)
{
    const int before = saved().size();
    const QString body = file("body.txt", "text\r\n");
    QString report;
    // Blanks separate recipients too, besides the semicolon and comma used above. The list with
    // one empty name stands for no attachment; a list without entries is an error, as a later test
    // shows.
    const qint32 r = mail.MailTo("127.0.0.1", "s", "n", "alarm@plant.test", "ok@x.test reject@y.test last@z.test",
                                 body, {QString()}, report);
    // One accepted recipient is enough for OK, so a caller has to ask RejectedRecipients to learn
    // who was left out.
    ASSERT_EQ(r, Postrel::OK) << report.toStdString();
    EXPECT_TRUE(report.contains("550 5.1.1 Recipient refused")) << report.toStdString();
    EXPECT_EQ(mail.RejectedRecipients(), QStringList{"reject@y.test"});
    ASSERT_EQ(saved().size(), before + 1);
    EXPECT_EQ(envelopeOf(saved().last()).value("rcpt_tos").toArray(), (QJsonArray{"ok@x.test", "last@z.test"}));

    // Nobody left to send to: not sent, and nothing reaches the server.
    const qint32 none = mail.MailTo("127.0.0.1", "s", "n", "alarm@plant.test", "reject@y.test, reject2@z.test",
                                    body, {QString()}, report);
    EXPECT_EQ(none, Postrel::NOT_SENT);
    EXPECT_EQ(mail.RejectedRecipients(), (QStringList{"reject@y.test", "reject2@z.test"}));
    EXPECT_EQ(saved().size(), before + 1);

    // The list belongs to the last call.
    ASSERT_EQ(mail.MailTo("127.0.0.1", "s", "n", "alarm@plant.test", "ok@x.test", body, {QString()}, report),
              Postrel::OK);
    EXPECT_TRUE(mail.RejectedRecipients().isEmpty());
}

TEST_F(PostrelRealServer, LineEndsAndBracketsCannotEnterHeadersOrAddresses)
{
    const int before = saved().size();
    const QString body = file("body.txt", "text\r\n");
    QString report;
    // Line ends and the bracket are dropped and the remaining text joined up. Had a line end got
    // through, "Bcc:" or "X-Injected:" would begin a header line of its own; the empty fourth line
    // shows that the header still has just three.
    const qint32 r = mail.MailTo("127.0.0.1", "Alarm\r\nBcc: spy@evil.test", "Name>\r\nX-Injected: 1",
                                 "<alarm@plant.test>\r\n", "<ops@plant.test>\r\n", body,
                                 {QString()}, report);
    ASSERT_EQ(r, Postrel::OK) << report.toStdString();
    ASSERT_EQ(saved().size(), before + 1);
    const QStringList got = lines(readAll(saved().last()));
    EXPECT_EQ(got[0], "From: NameX-Injected: 1 <alarm@plant.test>");
    EXPECT_EQ(got[1], "To: <ops@plant.test> ");
    EXPECT_EQ(got[2], "Subject: AlarmBcc: spy@evil.test");
    EXPECT_EQ(got[3], "");
    const QJsonObject env = envelopeOf(saved().last());
    // The brackets around the address passed in are stripped before the envelope is built, and the
    // Bcc address does not become a recipient.
    EXPECT_EQ(env.value("rcpt_tos").toArray(), (QJsonArray{"ops@plant.test"}));
}

TEST_F(PostrelRealServer, EmptyAndMissingAttachments)
{
    const int before = saved().size();
    const QString body = file("body.txt", "text");
    const QString empty = file("empty.log", QByteArray());
    QString report;
    const qint32 r = mail.MailTo("127.0.0.1", "s", "n", "a@plant.test", "b@plant.test", body,
                                 {work.filePath("nothing-here.bin"), empty}, report);
    ASSERT_EQ(r, Postrel::OK) << report.toStdString();
    ASSERT_EQ(saved().size(), before + 1);
    const QStringList got = lines(readAll(saved().last()));
    // The missing file leaves no trace, while the empty one gets a begin and end block without
    // data. After "end" come two blank lines, and the third empty string is what lines() gives
    // after the final line end.
    EXPECT_EQ(got.mid(4), (QStringList{"text", "", "begin 666 empty.log", "`", "end", "", "", ""}));
}

// ------------------------------------------------------ against a scripted server

class PostrelScripted : public ::testing::Test
{
protected:
    void SetUp() override { mail.setSmtpPort(server.port()); }

    // Sends a fixed two-line mail and rewrites its body file each time. The default attachment
    // list holds one empty name, which means no attachment.
    qint32 send(QString &report, const QStringList &attach = {QString()})
    {
        const QString body = work.filePath("body.txt");
        writeFile(body, "first\r\nsecond\r\n");
        return mail.MailTo("127.0.0.1", "subject", "name", "from@plant.test", "to@plant.test", body, attach, report);
    }

    // Members are built in this order and destroyed in reverse, so the TimeLapse is there before
    // the server and the control and outlives both.
    TimeLapse lapse{50};
    ScriptedSmtpServer server;
    QTemporaryDir work;
    Postrel mail;
};

TEST_F(PostrelScripted, HappyPathWithMultiLineReplies)
{
    // A dash after the code announces more lines, and a blank marks the last one. If the first
    // line were taken for the whole reply, the later lines would be read as answers to the wrong
    // commands.
    server.script("GREETING", {"220-scripted.test welcome\r\n220-second line\r\n220 ready"});
    server.script("HELO", {"250-scripted.test\r\n250 PIPELINING"});
    QString report;
    EXPECT_EQ(send(report), Postrel::OK) << report.toStdString();
    EXPECT_EQ(server.commands(),
              (QList<QByteArray>{"HELO " + QHostInfo::localHostName().toLatin1(), "MAIL FROM:<from@plant.test>",
                                 "RCPT TO:<to@plant.test>", "DATA", ".", "QUIT"}));
    // Three header lines, the blank line that ends them, the body, and one more line end after it.
    EXPECT_EQ(server.dataLines(),
              (QList<QByteArray>{"From: name <from@plant.test>", "To: <to@plant.test> ", "Subject: subject", "",
                                 "first", "second", ""}));
}

TEST_F(PostrelScripted, UnreachableServer)
{
    const ClosedTcpPort closed;
    ASSERT_NE(closed.port(), 0);
    mail.setSmtpPort(closed.port());
    QString report = "as passed";
    EXPECT_EQ(send(report), Postrel::REMOTE_HOST_TIMEOUT);
    // Without a connection the report is left alone. A server that accepts the connection but
    // stays silent leaves it empty instead, as the greeting test below expects.
    EXPECT_EQ(report, "as passed");
    EXPECT_LE(lapse.elapsedMs(), 10000);
}

TEST_F(PostrelScripted, GetReplyWithoutALineEndsWithItsTimeOut)
{
    // Nothing connected, so no line can come: each call ends with -1 once its
    // time is up, and a time-out below zero ends it at once.
    const struct { qint16 timeoutSec; qint64 atLeastMs; qint64 underMs; } cases[] = {
        {2, 2000, 3000}, {0, 0, 500}, {-1, 0, 500}, {-32768, 0, 500},
    };
    for (const auto &c : cases) {
        // Starts with text to show that a call which gets no line empties the reply rather than
        // leaving the old one.
        QString reply = "left over";
        const qint64 start = lapse.elapsedMs();
        EXPECT_EQ(mail.getReply(reply, c.timeoutSec), -1) << c.timeoutSec;
        EXPECT_EQ(reply, "") << c.timeoutSec;
        EXPECT_GE(lapse.elapsedMs() - start, c.atLeastMs) << c.timeoutSec;
        EXPECT_LT(lapse.elapsedMs() - start, c.underMs) << c.timeoutSec;
    }
}

TEST_F(PostrelScripted, SilentServerTimesOutAfterGreetingWaits)
{
    server.silent("GREETING");
    QString report = "as passed";
    EXPECT_EQ(send(report), Postrel::REMOTE_HOST_TIMEOUT);
    EXPECT_EQ(report, "");
    // The wait for the greeting lasts longer than the 15 seconds that the next test takes as the
    // least for a silent step. No command may go out before the greeting, not even QUIT.
    EXPECT_GE(lapse.elapsedMs(), 20000);
    EXPECT_LT(lapse.elapsedMs(), 22000);
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST_F(PostrelScripted, SilenceAtEachStep)
{
    struct Case { QByteArray key; qint32 result; };
    const Case cases[] = {
        {"HELO", Postrel::REMOTE_HOST_TIMEOUT},
        {"MAIL", Postrel::REMOTE_HOST_TIMEOUT},
        {"RCPT", Postrel::REMOTE_HOST_TIMEOUT},
        {"DATA", Postrel::REMOTE_HOST_TIMEOUT},
        {"END", Postrel::END_OF_DATA_TIMEOUT},
        {"QUIT", Postrel::OK}, // the result follows the reply to the end of data
    };
    // A new server for each case keeps one step silent, while the same control is used throughout,
    // so a timed-out send must leave it fit for the next.
    for (const Case &c : cases) {
        ScriptedSmtpServer s;
        s.silent(c.key);
        mail.setSmtpPort(s.port());
        QString report;
        const qint64 start = lapse.elapsedMs();
        EXPECT_EQ(send(report), c.result) << c.key.constData();
        EXPECT_GE(lapse.elapsedMs() - start, 15000) << c.key.constData();
        if (c.key == "DATA") {
            EXPECT_TRUE(s.dataLines().isEmpty()) << "nothing of the message before the 354";
        }
    }
}

TEST_F(PostrelScripted, RejectionStopsTheMail)
{
    // The last field is matched as a beginning, since HELO is followed by the name of the machine.
    // An empty one means that QUIT is the only command sent.
    struct Case { QByteArray key; QByteArray reply; QByteArray lastCommandBeforeQuit; };
    const Case cases[] = {
        {"GREETING", "554 no service", ""},
        {"HELO", "501 bad name", "HELO"},
        {"MAIL", "550 sender refused", "MAIL FROM:<from@plant.test>"},
        {"RCPT", "550 no such user", "RCPT TO:<to@plant.test>"},
        {"DATA", "554 no valid recipients", "DATA"},
        {"END", "552 too big", "."},
    };
    for (const Case &c : cases) {
        ScriptedSmtpServer s;
        s.script(c.key, {c.reply});
        mail.setSmtpPort(s.port());
        QString report;
        EXPECT_EQ(send(report), Postrel::NOT_SENT) << c.key.constData();
        EXPECT_TRUE(report.contains(QString::fromLatin1(c.reply))) << c.key.constData();
        const QList<QByteArray> commands = s.commands();
        ASSERT_FALSE(commands.isEmpty()) << c.key.constData();
        // A refusal still ends with a proper QUIT, unlike silence at the greeting, after which
        // nothing is sent.
        EXPECT_EQ(commands.last(), "QUIT") << c.key.constData();
        if (!c.lastCommandBeforeQuit.isEmpty()) {
            ASSERT_GE(commands.size(), 2);
            EXPECT_TRUE(commands.at(commands.size() - 2).startsWith(c.lastCommandBeforeQuit)) << c.key.constData();
        } else {
            EXPECT_EQ(commands.size(), 1);
        }
        // Only a refusal after the end of data comes once the message has gone out; for the
        // earlier steps no line of it may have left.
        if (c.key != "END") {
            EXPECT_TRUE(s.dataLines().isEmpty()) << c.key.constData();
        }
    }
}

TEST_F(PostrelScripted, LateGoAheadIsAwaited)
{
    // The second value delays the reply by 3000 ms, which the last check relies on.
    server.script("DATA", {"354 go ahead", 3000});
    QString report;
    EXPECT_EQ(send(report), Postrel::OK) << report.toStdString();
    EXPECT_FALSE(server.dataBeforeGoAhead());
    // Index 4 is the first body line, after three headers and a blank. value() gives an empty
    // array when there are fewer lines, so the test fails instead of reading out of range.
    EXPECT_EQ(server.dataLines().value(4), "first");
    EXPECT_GE(lapse.elapsedMs(), 3000);
}

TEST_F(PostrelScripted, MissingBodyFileIsAnError)
{
    QString report;
    const qint32 r = mail.MailTo("127.0.0.1", "s", "n", "from@plant.test", "to@plant.test",
                                 work.filePath("no-body.txt"), {QString()}, report);
    EXPECT_EQ(r, Postrel::ERRORE);
    // The header went out, the end of data never did, and the connection is closed.
    platform::waitUntil([&] { return server.dataLines().size() >= 4; }, 2000);
    EXPECT_EQ(server.dataLines().size(), 4);
    EXPECT_FALSE(server.commands().contains("."));
    EXPECT_TRUE(report.contains("354"));
}

TEST_F(PostrelScripted, EmptyAttachmentListIsAnError)
{
    QString report;
    // Here the list has no entries at all, unlike the default of send with its one empty name.
    EXPECT_EQ(send(report, {}), Postrel::ERRORE);
    EXPECT_FALSE(server.commands().contains("."));
}

TEST_F(PostrelScripted, UnreadableAttachmentIsAnError)
{
    QString report;
    // A folder exists but cannot be read as a file: skipped like a missing file.
    EXPECT_EQ(send(report, {work.path()}), Postrel::OK);
    const QString locked = work.filePath("locked.bin");
    writeFile(locked, "x");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Some accounts can read a file without permissions, and then the case cannot be set up.
    // Trying to open it finds this out on the spot.
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    // The send above completed on the fixture's server and left a "." among its commands, so the
    // check below needs a server of its own.
    ScriptedSmtpServer s;
    mail.setSmtpPort(s.port());
    EXPECT_EQ(send(report, {locked}), Postrel::ERRORE);
    EXPECT_FALSE(s.commands().contains("."));
}

TEST_F(PostrelScripted, ServerHangingUpDuringTheMessage)
{
    server.hangUpOn("DATA");
    QString report;
    const qint32 r = send(report);
    // Either result will do; what matters is that the call fails, and sooner than the 15 seconds a
    // silent server costs.
    EXPECT_TRUE(r == Postrel::REMOTE_HOST_TIMEOUT || r == Postrel::ERRORE) << r;
    EXPECT_LT(lapse.elapsedMs(), 15000); // a closed connection ends the wait
}

TEST_F(PostrelScripted, SecondCallWhileRunningIsRefused)
{
    // The delay keeps the first call waiting for the 354 when the timer fires after 1000 ms, so
    // the second call falls inside the first.
    server.script("DATA", {"354 go ahead", 2000});
    // Overwritten by the nested call; if the timer never fired, 99 would remain and the check
    // below would fail.
    qint32 nested = 99;
    // Runs inside the first call's waits, as a host's timer would.
    platform::Timer later;
    later.setSingleShot(true);
    QObject::connect(&later, &platform::Timer::timeout, [&] {
        QString r2;
        nested = mail.MailTo("127.0.0.1", "s", "n", "a@b.test", "c@d.test", work.filePath("body.txt"),
                             {QString()}, r2);
    });
    later.start(1000);
    QString report;
    EXPECT_EQ(send(report), Postrel::OK);
    EXPECT_EQ(nested, Postrel::ERRORE);
    // A single connection shows that the second call was refused before it reached the server.
    EXPECT_EQ(server.connections(), 1);
}

// The window that holds the control may close while a mail goes out (the
// composer closes itself on a timer, or the operator closes it): the control
// goes with it, and the call under way comes back without touching it. Until
// the server has accepted the message that is an error; after, the mail went.
TEST(PostrelHostClosing, WindowClosedDuringTheSend)
{
    TimeLapse lapse{50};
    QTemporaryDir work;
    const QString body = work.filePath("body.txt");
    writeFile(body, "first\r\nsecond\r\n");
    struct Case { QByteArray lateKey; bool deleteAtOnce; qint32 result; };
    const Case cases[] = {
        {"GREETING", false, Postrel::ERRORE}, {"HELO", true, Postrel::ERRORE}, {"RCPT", false, Postrel::ERRORE},
        {"DATA", true, Postrel::ERRORE},      {"END", false, Postrel::ERRORE}, {"QUIT", true, Postrel::OK},
    };
    for (const Case &c : cases) {
        const std::string name = c.lateKey.toStdString() + (c.deleteAtOnce ? " deleted" : " closed");
        ScriptedSmtpServer server;
        // The reply comes late, and the window goes while the control waits for it.
        QByteArray reply = c.lateKey == "GREETING" ? "220 late" : c.lateKey == "DATA" ? "354 late" : "250 late";
        // Three seconds leave time for the window to go before the reply is due.
        server.script(c.lateKey, {reply, 3000});
        auto *host = new QWidget;
        host->setAttribute(Qt::WA_DeleteOnClose);
        // The control is a child of the window and is destroyed with it. The QPointer then turns
        // null by itself, so the test can ask about the control without touching freed memory.
        QPointer<Postrel> mail = new Postrel(host);
        mail->setSmtpPort(server.port());
        QObject::connect(&server, &ScriptedSmtpServer::replyOwed, [&](const QByteArray &key) {
            if (key != c.lateKey)
                return;
            // Both ways happen while MailTo is still waiting. The delete destroys the control
            // inside the server's signal; the queued close runs later from the event loop, where
            // Qt::WA_DeleteOnClose destroys the window.
            if (c.deleteAtOnce)
                delete host;
            else
                QMetaObject::invokeMethod(host, &QWidget::close, Qt::QueuedConnection);
        });
        QString report = "as passed";
        const qint32 r = mail->MailTo("127.0.0.1", "s", "n", "from@plant.test", "to@plant.test", body,
                                      {QString()}, report);
        EXPECT_TRUE(mail.isNull()) << name;
        EXPECT_EQ(r, c.result) << name;
        // Normally the window is gone by now, and a second delete would be an error. Only if the
        // control survived is the window still there to be freed.
        if (mail)
            delete host;
    }
}
