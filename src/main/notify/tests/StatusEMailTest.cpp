// The status e-mail against a whole main window and a real SMTP server: the
// plant report and one technical report per amplifier reach the server, the
// composer's three attempts and its report texts, the periodic and the fault
// e-mail of the main tick, and what is (and is not) written to the event log.
#include "NotifyFixture.h"

#include "monitoring/EventLog.h"
#include "ClosedTcpPort.h"
#include "GroupAdministrator.h"
#include "ScriptedSmtpServer.h"
#include "SmtpCaptureServer.h"
#include "notify/frmMessage.h"
#include "notify/frmReport.h"
#include "ocxTeranox.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Sends status e-mails through the main window, or through a composer alone, and judges them by
// what the server saved, the event log and the communication report. One capture server serves the
// whole suite, so a test notes the number of mails before it acts and compares with that. The
// composer's SMTP port is shared state: SetUp points it at the capture server, single tests turn
// it to a closed port or a scripted server, and the destructor resets it. The tests of the tick
// set the age of a fault and call CheckPeriodicEMail themselves, since the timer is off.
const QByteArray kMail = "[E-MAIL]\r\nSENDER_ADDRESS=alarm@plant.test\r\nSMTP=127.0.0.1\r\n"
                         "RECEIVER_ADDRESS1=a@x.test\r\nRECEIVER_ADDRESS2=b@y.test\r\n";
// Neither log text contains the other, so filtering by this one does not pick up the lines of
// failed mails. The lines are compared by their end, leaving open what stands before it.
const QString kSent = QStringLiteral("  Sent E-Mail of status plant");
const QString kNotSent = QStringLiteral("  E-Mail of status plant NOT sent");
const QString kGiveUp = QStringLiteral("Email not sent. Please verify your email and network settings.");

class StatusEMailTest : public NotifyTest
{
protected:
    // Started once for all tests of the suite; what it saved for one test is still counted in the
    // next.
    static void SetUpTestSuite() { s_smtp = new SmtpCaptureServer; }
    static void TearDownTestSuite()
    {
        delete s_smtp;
        s_smtp = nullptr;
    }

    void SetUp() override
    {
        // If the server could not start, each test fails here with the server's own reason instead
        // of with a puzzling count later.
        ASSERT_TRUE(s_smtp->problem().isEmpty()) << s_smtp->problem().toStdString();
        frmMessage::smtpPort() = s_smtp->port();
    }

    // A destructor runs even when an assertion ended the test early, so a changed port does not
    // reach other tests. 25 is the standard SMTP port.
    ~StatusEMailTest() override { frmMessage::smtpPort() = 25; }

    // A loopback port where nothing listens, for as long as the test runs.
    quint16 closedPort() const { return m_closed.port(); }

    // The main window with amplifiers 3 and 12 in the plant "Harbour Hall";
    // neither is on the line, so both test as disconnected.
    bool openPlant(bool onLine = true)
    {
        if (!openMain())
            return false;
        GroupAdministrator *g = main->GroupAdministrator1;
        PlantInfo plant;
        plant.strPlantName = QStringLiteral("Harbour Hall");
        g->SetPlantInformations(plant);
        // Amplifier 12 is added last and therefore comes first in the reports and among the
        // attachments.
        for (qint16 id : {3, 12})
            g->NewAmp(id, QStringLiteral("Amp %1").arg(id), false, false, true, true, 2, QStringLiteral("R3"));
        main->ocxTeranox1->setOnLine(onLine);
        main->ocxTeranox1->StopTimer();
        return true;
    }

    // Takes the delay in seconds, while faultSince takes an age in milliseconds: a delay of 60 is
    // passed by an age of 61000. The base fixture's destructor clears both arrays.
    static void emailOn(FaultNotice kind, qint32 delaySeconds)
    {
        EMailSendOn[static_cast<int>(kind)] = true;
        EMailFaultDelay[static_cast<int>(kind)] = delaySeconds;
    }

    static int mails() { return s_smtp->saved().size(); }
    // Needs at least one saved mail, since last() must not be called on an empty list; check the
    // count first. A file that cannot be opened gives an empty text.
    static QByteArray lastMail()
    {
        QFile f(s_smtp->saved().last());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Empty parts are dropped, so last() is the latest entry and not the empty piece after the
    // final line end. Without a log file the list is empty, so check that before calling last().
    QStringList logLines() const
    {
        QFile f(path(QStringLiteral("Log.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    static bool open(const char *windowName)
    {
        // A closed window may still wait for its deletion; carrying that out first keeps it from
        // being counted as open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : platform::OpenWindows::list())
            if (w->objectName() == QLatin1String(windowName))
                return true;
        return false;
    }

    static inline SmtpCaptureServer *s_smtp = nullptr;
    const ClosedTcpPort m_closed;
};

} // namespace

TEST_F(StatusEMailTest, ThePlantReportAndOneTechnicalReportPerAmplifierReachTheServer)
{
    writeSettings(kModemSettings + kMail);
    ASSERT_TRUE(openPlant());
    const int before = mails();
    EXPECT_TRUE(main->SendStatusEMail());
    ASSERT_EQ(mails(), before + 1);
    const QByteArray mail = lastMail();
    // The subject is expected letter for letter as the program writes it; the test of the composer
    // expects the same spelling.
    EXPECT_TRUE(mail.contains("Subject: Techical Report of plant: Harbour Hall\r\n")) << mail.left(300).toStdString();
    EXPECT_TRUE(mail.contains("From: Corvanta <alarm@plant.test>\r\n"));
    EXPECT_TRUE(mail.contains("Plant Informations: Harbour Hall\r\n"));
    EXPECT_TRUE(mail.contains("Id. Amplifier: 12\r\nState: Disconnected\r\n"));
    // Attachments travel uuencoded inside the text, each starting with a "begin 666" line and its
    // file name; two of them means one for each amplifier.
    EXPECT_EQ(mail.count("begin 666 "), 2);
    EXPECT_LT(mail.indexOf("begin 666 Amp12TechReport.txt"), mail.indexOf("begin 666 Amp3TechReport.txt"))
        << "attachments in the plant's order";
    // The envelope holds the addresses given in the SMTP dialogue, which are separate from the
    // header lines checked above. Both receivers get the one mail.
    const QJsonObject envelope = SmtpCaptureServer::envelopeOf(s_smtp->saved().last());
    EXPECT_EQ(envelope.value("mail_from").toString(), QStringLiteral("alarm@plant.test"));
    EXPECT_EQ(envelope.value("rcpt_tos").toArray(), (QJsonArray{"a@x.test", "b@y.test"}));

    ASSERT_FALSE(logLines().isEmpty());
    EXPECT_TRUE(logLines().last().endsWith(kSent)) << logLines().last().toStdString();
    EXPECT_FALSE(open("frmReport")) << "the report window is closed at the end";
    EXPECT_FALSE(open("frmMessage")) << "so is the composer";
    EXPECT_TRUE(reportText().startsWith(QStringLiteral("Sending email report\n")));
    EXPECT_FALSE(reportText().contains(QStringLiteral("FAILED")));
    EXPECT_TRUE(reportText().contains(QStringLiteral("250 Message accepted for delivery")));
}

TEST_F(StatusEMailTest, AnUnreachableServerIsTriedThreeTimesAndTheMailIsLoggedAsNotSent)
{
    writeSettings(kModemSettings + kMail);
    ASSERT_TRUE(openPlant());
    // Set after SetUp has pointed the port at the capture server, so this is the value the send
    // uses.
    frmMessage::smtpPort() = closedPort();
    const int before = mails();
    EXPECT_FALSE(main->SendStatusEMail());
    EXPECT_EQ(mails(), before);

    const QString text = reportText();
    const QString failed = QStringLiteral("Attempt to contact SMTP server. (%1). FAILED\n");
    // The heading comes first, then one line for each attempt, numbered from 1, with an empty line
    // between them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Sending email report\n") + failed.arg(1) + QLatin1Char('\n')
                                + failed.arg(2) + QLatin1Char('\n') + failed.arg(3)))
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("FAILED")), 3);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n') + kGiveUp)) << text.toStdString();
    ASSERT_FALSE(logLines().isEmpty());
    EXPECT_TRUE(logLines().last().endsWith(kNotSent));
    EXPECT_FALSE(logLines().join('\n').contains(kSent));

    // The communication report closes itself about 3 s later.
    platform::waitMs(2000);
    EXPECT_TRUE(open("frmGeneralText"));
    platform::waitMs(3000);
    EXPECT_FALSE(open("frmGeneralText"));
}

TEST_F(StatusEMailTest, AServerThatRefusesTheFirstConnectionTakesTheSecondAttempt)
{
    writeSettings(kMail);
    ScriptedSmtpServer server;
    // The first connection is closed before the greeting.
    QObject::connect(&server, &ScriptedSmtpServer::replyOwed, [&](const QByteArray &key) {
        // The signal comes while a reply is owed, so the answer can be chosen by the number of the
        // connection: the first is dropped at the greeting, the later ones are served.
        if (key == "GREETING")
            server.hangUpOn(server.connections() == 1 ? "GREETING" : "");
    });
    frmMessage::smtpPort() = server.port();
    {
        // PrepareEMail does not run in this test, so the body is written by hand. The inner block
        // closes the file, so its content is on disk before the send reads it.
        QFile body(path(QStringLiteral("Mail.txt")));
        ASSERT_TRUE(body.open(QIODevice::WriteOnly));
        body.write("The body from the file\r\n");
    }
    // A composer without a main window is enough here: SendEMail takes its receivers and subject
    // from the fields.
    auto *composer = new frmMessage;
    composer->txtTo->setText(QStringLiteral("a@x.test"));
    composer->txtSubject->setText(QStringLiteral("Status"));
    // Differs from the file on purpose, so that the data the server received shows which of the
    // two was used as the body.
    composer->txtNoteText->setPlainText(QStringLiteral("typed here"));
    composer->lstAttach->addItem(path(QStringLiteral("Mail.txt")));
    EXPECT_TRUE(composer->SendEMail());
    EXPECT_EQ(server.connections(), 2);
    const QString text = reportText();
    EXPECT_EQ(text.count(QStringLiteral("FAILED")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Attempt to contact SMTP server. (1). FAILED\n\n220 ")))
        << "the dialogue of the second attempt follows";
    EXPECT_TRUE(text.contains(QStringLiteral("250 2.0.0 Ok: queued")));
    EXPECT_FALSE(text.contains(kGiveUp));
    EXPECT_TRUE(server.dataLines().contains("The body from the file"));
    EXPECT_FALSE(server.dataLines().contains("typed here")) << "the body is Mail.txt, not the text box";

    // Without attachments (a plant without amplifiers) the mail still goes.
    composer->lstAttach->clear();
    // The same composer can send again. The count rises by just one, from 2 to 3, as this send
    // succeeds at its first attempt.
    EXPECT_TRUE(composer->SendEMail());
    EXPECT_EQ(server.connections(), 3);
    composer->close();
}

TEST_F(StatusEMailTest, WithoutAnSmtpServerTheComposerIsSkippedAfterFiveSeconds)
{
    // The SMTP entry is left out; sender and receiver are there, so the missing server alone is
    // the cause.
    writeSettings(kModemSettings + "[E-MAIL]\r\nSENDER_ADDRESS=alarm@plant.test\r\nRECEIVER_ADDRESS1=a@x.test\r\n");
    ASSERT_TRUE(openPlant());
    const int before = mails();
    const qint64 start = platform::monotonicMs();
    EXPECT_FALSE(main->SendStatusEMail());
    // The wait is real behaviour of the send and not of the test: at least 5 s, with 2 s to spare
    // for the plant test and the windows around it.
    const qint64 waited = platform::monotonicMs() - start;
    EXPECT_GE(waited, 5000);
    EXPECT_LT(waited, 7000);
    EXPECT_EQ(mails(), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Mail.txt")))) << "nothing was prepared";
    // The plant test itself did run and left its result; only the steps from preparing the mail
    // onwards were left out.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("test.ini"))));
    ASSERT_FALSE(logLines().isEmpty());
    EXPECT_TRUE(logLines().last().endsWith(kNotSent));
    EXPECT_FALSE(logLines().join('\n').contains(kSent));
    EXPECT_FALSE(open("frmReport"));
}

TEST_F(StatusEMailTest, PeriodicAndFaultEMailsOfTheTick)
{
    writeSettings(kModemSettings + kMail);
    ASSERT_TRUE(openPlant());
    emailOn(FaultNotice::Protection, 60);
    emailOn(FaultNotice::MainsLost, 30);
    const int before = mails();

    // The periodic e-mail is due, the faults not yet.
    NextPeriodicEMailTime = platform::currentDateTime().addSecs(-1);
    // 55 s is under the delay of 60 s and 25 s under that of 30 s, so the mail counted below can
    // only be the periodic one.
    faultSince(3, FaultNotice::Protection, 55000);
    faultSince(12, FaultNotice::MainsLost, 25000);
    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before + 1);
    EXPECT_FALSE(NextPeriodicEMailTime.isValid()) << "no periodic e-mail is programmed in the settings";
    EXPECT_FALSE(FaultDurations[3].Protection.EMailSent);

    // Both faults fall due together: one e-mail tells both.
    faultSince(3, FaultNotice::Protection, 61000);
    faultSince(12, FaultNotice::MainsLost, 31000);
    // Old enough for any delay used here, but its kind was not switched on with emailOn, so it
    // must stay unmarked.
    faultSince(12, FaultNotice::HighTemperature, 99000); // not told by e-mail
    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before + 2);
    EXPECT_TRUE(FaultDurations[3].Protection.EMailSent);
    EXPECT_TRUE(FaultDurations[12].Mains.EMailSent);
    EXPECT_FALSE(FaultDurations[12].Temperature.EMailSent);
    EXPECT_FALSE(FaultDurations[3].Protection.SmsSent) << "the SMS mark is the SMS check's";

    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before + 2) << "a fault is told once";
    // One line for the periodic mail and one for the mail that told both faults; the last check
    // added none.
    EXPECT_EQ(logLines().filter(kSent).size(), 2);
}

TEST_F(StatusEMailTest, WithFaultEMailsSwitchedOffOnlyThePeriodicEMailGoesOut)
{
    // kMail ends inside the [E-MAIL] section, so the keys appended here belong to it. Protection
    // is switched on with a delay of 1, but SEND_ON_FAULT=0 outweighs it.
    writeSettings(kModemSettings + kMail
                  + "SEND_ON_FAULT=0\r\nSEND_ON_PROTECTION=1\r\nTIME_PROTECTION=1\r\n"
                    "PERIODICALLY=1\r\nSUNDAY=1\r\nMONDAY=1\r\nTUESDAY=1\r\nWEDNESDAY=1\r\nTHURSDAY=1\r\n"
                    "FRIDAY=1\r\nSATURDAY=1\r\nTIME=23:59:59\r\n");
    ASSERT_TRUE(openPlant());
    // The switches are read from the settings here instead of being set with emailOn, because how
    // the general switch acts on the single ones is what is tested.
    main->GetFaultEMailSettings();
    // An hour old, so only the switch can be what holds this fault back.
    faultSince(3, FaultNotice::Protection, 3600000);
    NextPeriodicEMailTime = platform::currentDateTime().addSecs(-1);
    const int before = mails();
    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before + 1);
    EXPECT_FALSE(FaultDurations[3].Protection.EMailSent);
    // The mail is programmed for 23:59:59 on all seven days, so there is a next time ahead
    // whatever the day of the run; the check after this one finds nothing due.
    EXPECT_GT(NextPeriodicEMailTime, platform::currentDateTime()) << "the next period is programmed";
    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before + 1);
}

TEST_F(StatusEMailTest, OffLineNoEMailGoesOutButTheFaultSmsDoes)
{
    writeSettings(kModemSettings + kMail);
    ASSERT_TRUE(openPlant(false));
    emailOn(FaultNotice::LoadFault, 0);
    smsOn(FaultNotice::LoadFault, 0);
    faultSince(3, FaultNotice::LoadFault, 1000);
    // Kept to compare afterwards: while off line the period is not used up, so the due time must
    // stay as it was.
    const QDateTime due = platform::currentDateTime().addSecs(-1);
    NextPeriodicEMailTime = due;
    const int before = mails();
    // Both checks see the same fault. The SMS goes to its two receivers and sets only its own
    // mark, leaving the e-mail still to be told.
    main->CheckSMS();
    main->CheckPeriodicEMail();
    EXPECT_EQ(modem.sent().size(), 2);
    EXPECT_EQ(mails(), before);
    EXPECT_EQ(NextPeriodicEMailTime, due);
    EXPECT_FALSE(FaultDurations[3].Load.EMailSent);
    EXPECT_TRUE(FaultDurations[3].Load.SmsSent);
}

TEST_F(StatusEMailTest, AFailedFaultEMailIsToldOnceTheServerIsBackWhileThePeriodMovesOn)
{
    writeSettings(kModemSettings + kMail
                  + "PERIODICALLY=1\r\nSUNDAY=1\r\nMONDAY=1\r\nTUESDAY=1\r\nWEDNESDAY=1\r\nTHURSDAY=1\r\n"
                    "FRIDAY=1\r\nSATURDAY=1\r\nTIME=23:59:59\r\n");
    ASSERT_TRUE(openPlant());
    emailOn(FaultNotice::ClockFault, 10);
    faultSince(12, FaultNotice::ClockFault, 11000);
    NextPeriodicEMailTime = platform::currentDateTime().addSecs(-60);
    frmMessage::smtpPort() = closedPort();
    const int before = mails();
    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before);
    EXPECT_GT(NextPeriodicEMailTime, platform::currentDateTime()) << "the period moves on after a failure";
    EXPECT_FALSE(FaultDurations[12].Clock.EMailSent);
    EXPECT_EQ(logLines().filter(kNotSent).size(), 2) << "the periodic and the fault e-mail";
    EXPECT_TRUE(logLines().filter(kSent).isEmpty());

    // The server is not tried again at every check (no plant test, no
    // attempts, no log line) but after a pause.
    frmMessage::smtpPort() = s_smtp->port();
    // The server can be reached again, yet nothing is sent: the pause after the failure is not
    // over.
    main->CheckPeriodicEMail();
    EXPECT_EQ(mails(), before);
    EXPECT_EQ(logLines().filter(kNotSent).size(), 2);
    EXPECT_FALSE(FaultDurations[12].Clock.EMailSent);

    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckPeriodicEMail();
    // One mail only, the one for the fault; the periodic one has already moved on to its next time
    // and is not made up for.
    EXPECT_EQ(mails(), before + 1);
    EXPECT_TRUE(FaultDurations[12].Clock.EMailSent);
    EXPECT_EQ(logLines().filter(kSent).size(), 1);
}

TEST_F(StatusEMailTest, AFaultEMailToAServerThatIsDownIsTriedAfterGrowingPauses)
{
    writeSettings(kModemSettings + kMail);
    ASSERT_TRUE(openPlant());
    emailOn(FaultNotice::Protection, 0);
    faultSince(3, FaultNotice::Protection, 1000);
    frmMessage::smtpPort() = closedPort();
    // A failed mail writes one log line however often it tried to connect, so this counts mails
    // and not connections.
    const auto tries = [this] { return logLines().filter(kNotSent).size(); };
    main->CheckPeriodicEMail();
    EXPECT_EQ(tries(), 1);
    main->CheckPeriodicEMail();
    EXPECT_EQ(tries(), 1);
    // With P for the first pause, the checks come at 0, P, 2P and 3P. Tries happen at 0, P and 3P:
    // after the second failure the pause is 2P, so the check at 2P is too early.
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckPeriodicEMail();
    EXPECT_EQ(tries(), 2);
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckPeriodicEMail();
    EXPECT_EQ(tries(), 2) << "the second pause is twice the first";
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckPeriodicEMail();
    EXPECT_EQ(tries(), 3);
    EXPECT_FALSE(FaultDurations[3].Protection.EMailSent);
}

TEST_F(StatusEMailTest, HidingTheMainWindowDuringASendAbortsItAndTheProgramGoesOn)
{
    writeSettings(kModemSettings + kMail);
    ASSERT_TRUE(openPlant());
    ScriptedSmtpServer server;
    server.hangUpOn("GREETING");
    // Runs in the middle of the send, while the server owes its greeting, which is the moment the
    // main window is hidden. The connection is then dropped, so a further attempt would normally
    // follow.
    QObject::connect(&server, &ScriptedSmtpServer::replyOwed, [&] {
        if (main)
            main->hide();
    });
    frmMessage::smtpPort() = server.port();
    EXPECT_FALSE(main->SendStatusEMail());
    // Compare the three attempts made when the server cannot be reached and the main window stays.
    EXPECT_EQ(server.connections(), 1) << "no attempt after the main window went";
    EXPECT_FALSE(StartUp::Ended());
    ASSERT_TRUE(main);
    EXPECT_EQ(reportText().count(QStringLiteral("FAILED")), 1);
    EXPECT_TRUE(logLines().last().endsWith(kNotSent));
    EXPECT_FALSE(open("frmMessage"));
}

TEST_F(StatusEMailTest, AStaleReceiverAddressIsReportedAndTheOthersStillGetTheMail)
{
    QByteArray settings = kModemSettings + kMail;
    // The text must match kMail exactly: replace() changes nothing when it finds nothing, and then
    // no address would be refused.
    settings.replace("RECEIVER_ADDRESS2=b@y.test", "RECEIVER_ADDRESS2=reject@y.test");
    writeSettings(settings);
    ASSERT_TRUE(openPlant());
    const int before = mails();
    // One accepted receiver is enough for the send to count as done, so it returns true and is
    // logged as sent.
    EXPECT_TRUE(main->SendStatusEMail());
    ASSERT_EQ(mails(), before + 1);
    // Only the accepted receiver is in the envelope; the refused one is named in the communication
    // report instead.
    EXPECT_EQ(SmtpCaptureServer::envelopeOf(s_smtp->saved().last()).value("rcpt_tos").toArray(),
              (QJsonArray{"a@x.test"}));
    EXPECT_TRUE(reportText().contains(QStringLiteral("Recipient refused by the server: reject@y.test")))
        << reportText().toStdString();
    EXPECT_TRUE(logLines().last().endsWith(kSent));
}
