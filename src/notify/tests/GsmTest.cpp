/*
 * Drives the modem control through its public calls against a simulated modem on a pseudo serial
 * port, and checks return codes, the command lines that reached the modem, the settings file and
 * the raised events. Each test gets a new fixture: it binds COM7 to the simulated port, writes a
 * settings file and leaves the control closed, so a test that needs a running modem calls openPort
 * first. Time is read from a test clock that is held while bytes are on the line, which lets the
 * tests put bounds on long waits. Records pile up within a test, so clearRecords comes before any
 * check on what a single step sent.
 */
#include "ModemFixture.h"
#include "TimeLapse.h"
#include "ctlGSM.h"

#include "ProfileIni.h"
#include "SerialControl.h"
#include "Timer.h"
#include "UiScript.h"
#include "Wait.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kPort = 7;

// Builds a complete, valid settings text and applies the changes in order, so a test names only
// the entries it wants different. When a key is given twice the later value wins: Port=7 followed
// by Port=256 leaves 256.
QByteArray settingsText(const QList<QPair<QByteArray, QByteArray>> &changes = {})
{
    QByteArray text =
        "[Communication]\r\nPort=7\r\nBaudRate=9600\r\nParity=N\r\nDataBit=8\r\nStopBit=1\r\nFlowControl=0\r\n"
        "[General]\r\nAutoAnswerRings=0\r\nPIN=\r\n"
        "[Phone]\r\nReceiveGain=64\r\nTransmitGain=192\r\n"
        "[Numbers]\r\nSmsCenterNumber=\r\n";
    for (const auto &c : changes) {
        // The leading line feed ties the match to the start of a line and the equals sign to its
        // end, so a key cannot match inside a longer one. A key that is not in the text is skipped
        // without notice.
        const qsizetype at = text.indexOf("\n" + c.first + "=");
        if (at < 0)
            continue;
        const qsizetype end = text.indexOf("\r\n", at + 1);
        // This marker takes out the whole line with its CR LF, which is different from an empty
        // value: the entry is then missing, not blank. Once removed, a later change to the same
        // key finds nothing to replace.
        if (c.second == "<absent>")
            text.remove(at + 1, end + 2 - (at + 1));
        else
            text.replace(at + 1, end - (at + 1), c.first + "=" + c.second);
    }
    return text;
}

} // namespace

class GsmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(modem.slavePath().isEmpty());
        // The control knows its port only by number; this variable leads port 7 to the simulated
        // device, so it has to be set before any openPort. Port 9 has no such variable and stands
        // for a missing device.
        qputenv("CORVANTA_COM7", modem.slavePath().toLocal8Bit());
        lapse.setGate([this] { return quiet(gsm); });
        iniPath = dir.filePath("settings.ini");
        writeSettings();
        // Only the path is handed over here. openPort reads the file, so a test may rewrite it
        // with writeSettings at any time before the next start.
        gsm.setIniFile(iniPath);
        connect();
    }

    void TearDown() override { qunsetenv("CORVANTA_COM7"); }

    void writeSettings(const QList<QPair<QByteArray, QByteArray>> &changes = {})
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settingsText(changes));
    }

    QString ini(const char *section, const char *key)
    {
        // The default text tells a missing entry from an empty one: an entry that is present but
        // blank reads as "", an absent one as "<missing>".
        return platform::ProfileIni(iniPath).readString(section, key, "<missing>", 200);
    }

    // The handlers append in the order the signals are raised, so a test can compare the whole
    // list and catch both extra events and a changed order. The calls inside need the QObject::
    // prefix because this method hides that name.
    void connect()
    {
        QObject::connect(&gsm, &ctlGSM::OnRing, [this](const QString &n) { events.append("RING " + n); });
        QObject::connect(&gsm, &ctlGSM::OnSmsArrive, [this] { events.append("SMS"); });
        QObject::connect(&gsm, &ctlGSM::OnNoCarrier, [this] { events.append("NO CARRIER"); });
        QObject::connect(&gsm, &ctlGSM::OnBusy, [this] { events.append("BUSY"); });
    }

    // The clock waits for bytes on their way, except those landing on a closed
    // port: nobody reads them.
    bool quiet(const ctlGSM &c) const { return modem.idle() || !c.comState(); }

    // Commands the modem received, without the escape and empty lines.
    QList<QByteArray> cmds() const { return modem.commands(); }

    // Looks for a command whose tail varies or is unknown. cmds().contains matches whole lines
    // only, so it could not show that no form of AT+CPIN= was sent.
    bool containsPrefix(const QByteArray &prefix) const
    {
        for (const QByteArray &c : modem.commands())
            if (c.startsWith(prefix))
                return true;
        return false;
    }

    void letTimePass(qint64 ms) { platform::waitMs(ms); }

    // Members are destroyed in reverse order, so the control goes before the settings directory
    // and the modem it talks to.
    ModemFixture modem;
    TimeLapse lapse{20};
    QTemporaryDir dir;
    QString iniPath;
    ctlGSM gsm;
    platform::UiScript ui;
    QStringList events;
};

// ------------------------------------------------------------- start dialogue

TEST_F(GsmTest, StartDialogueSetsTheModemUp)
{
    // The waits run the event loop: a timer of the host keeps ticking.
    platform::Timer hostTimer;
    int ticks = 0;
    QObject::connect(&hostTimer, &platform::Timer::timeout, [&] { ++ticks; });
    hostTimer.start(100);

    EXPECT_EQ(gsm.openPort(), 0);
    EXPECT_TRUE(gsm.comState());
    // The order is part of the check. AT+CSCA? appears because the file holds no centre number;
    // the number the modem gives is then written to the file and sent back with AT+CSCA=. The
    // values in ATS0, AT+VGR and AT+VGT are those of the settings file.
    EXPECT_EQ(cmds(), (QList<QByteArray>{"AT", "AT+CFUN=1", "AT+CPIN?", "AT+CSCA?", "AT+CREG?", "ATE0", "ATS0=0",
                                         "AT+CMGF=1", "AT+VGR=64", "AT+VGT=192", "AT+CLIP=1",
                                         "AT+CSCA=\"+393359609600\"", "AT+CEER", "AT+CMEE=1"}));
    EXPECT_EQ(ini("Numbers", "SmsCenterNumber"), "+393359609600");
    EXPECT_EQ(ini("General", "PIN"), "");
    EXPECT_EQ(gsm.SmsCenterNumber(), "+393359609600");
    EXPECT_FALSE(modem.echo());
    EXPECT_TRUE(modem.textMode());
    EXPECT_TRUE(modem.clip());
    EXPECT_EQ(modem.vgt(), 192);
    EXPECT_EQ(gsm.ComPort(), kPort);
    EXPECT_GE(lapse.elapsedMs(), 6700);
    // 6700 ms hold 67 periods of 100 ms, so 60 leaves room for a few late ticks while still
    // failing if one of the longer waits blocked the event loop.
    EXPECT_GE(ticks, 60);
}

TEST_F(GsmTest, UnreadableSettingsLeaveThePortAlone)
{
    struct Case { QByteArray key; QByteArray value; };
    // Each case breaks one entry: missing, not a number, or out of range. 300 would fit the 16-bit
    // property but is still refused, so the limit for the rings is narrower than the type.
    const Case cases[] = {
        {"ReceiveGain", "<absent>"}, {"AutoAnswerRings", "300"}, {"BaudRate", "fast"},
        {"Port", "256"},             {"Parity", "<absent>"},     {"TransmitGain", "-1"},
    };
    for (const Case &c : cases) {
        writeSettings({{"Port", "7"}, {c.key, c.value}});
        EXPECT_EQ(gsm.openPort(), 2) << c.key.constData();
        EXPECT_FALSE(gsm.comState()) << c.key.constData();
    }
    EXPECT_TRUE(modem.received().isEmpty());
    // Values read before the missing key are kept; the rest keep theirs.
    writeSettings({{"ReceiveGain", "<absent>"}, {"Port", "9"}, {"AutoAnswerRings", "4"}, {"TransmitGain", "10"}});
    EXPECT_EQ(gsm.openPort(), 2);
    // The port and the rings were taken over before the missing gain ended the reading. A failed
    // start can therefore leave a mixture of new and old settings in the control.
    EXPECT_EQ(gsm.ComPort(), 9);
    EXPECT_EQ(gsm.ComBaude(), 9600);
    QVariantMap bag;
    gsm.WriteProperties(bag);
    EXPECT_EQ(bag.value("AutoAnswerRings").toInt(), 4);
    // WriteProperties leaves out values equal to their default, so the fallback 80 stands for an
    // untouched gain. Had the 10 from the file been read, the bag would hold it.
    EXPECT_EQ(bag.value("TransmitGain", 80).toInt(), 80); // not reached
}

TEST_F(GsmTest, PortThatDoesNotExist)
{
    writeSettings({{"Port", "9"}}); // no device behind COM9 in the tests
    EXPECT_EQ(gsm.openPort(), 2);
    writeSettings({{"Port", "0"}});
    EXPECT_EQ(gsm.openPort(), 2);
    writeSettings({{"Parity", "X"}});
    EXPECT_EQ(gsm.openPort(), 2);
    EXPECT_TRUE(modem.received().isEmpty());
}

TEST_F(GsmTest, HighBaudRateOpensButDoesNotFitTheProperty)
{
    writeSettings({{"BaudRate", "38400"}});
    EXPECT_EQ(gsm.openPort(), 0);
    // The rate is held in 32 bits and reaches the port in full. Only the 16-bit getter, whose
    // largest value is 32767, has to throw.
    EXPECT_EQ(gsm.comObj()->Settings(), "38400,N,8,1");
    EXPECT_THROW(gsm.ComBaude(), std::overflow_error);
}

TEST_F(GsmTest, ModemWithoutProperOk)
{
    modem.setLowerCase(true);
    // The start dialogue looks for "OK" in capitals, unlike txCmd, so a modem answering "ok" fails
    // the start with 8 although the exchanges below accept it.
    EXPECT_EQ(gsm.openPort(), 8);
    EXPECT_TRUE(gsm.comState()); // left open
    // The exchanges ignore letter case.
    EXPECT_EQ(gsm.txCmd("AT"), 0);
    modem.setSilent(true);
    // The port is still open from the first start, and starting again on it ends in the same 8,
    // not in a port error. With no reply at all txCmd tells 3 from 1, while txQuery has only
    // "Error" for both.
    EXPECT_EQ(gsm.openPort(), 8);
    EXPECT_EQ(gsm.txCmd("AT"), 3);
    EXPECT_EQ(gsm.txQuery("AT"), "Error");
}

TEST_F(GsmTest, SimPin)
{
    struct Case {
        const char *name;
        ModemFixture::Sim sim;
        QByteArray pinInFile;
        qint16 result;
        int pinsSent;
        QString pinAfter;
    };
    // The PIN goes out only when the SIM asks and the entry is usable. When it asks in vain the
    // entry becomes "PIN?", an entry that is not a whole number is emptied, and without a SIM the
    // file stays as it was.
    const Case cases[] = {
        {"ready, PIN set: not sent", ModemFixture::Sim::Ready, "1234", 0, 0, "1234"},
        {"asked, right PIN", ModemFixture::Sim::NeedsPin, "1234", 0, 1, "1234"},
        {"asked, wrong PIN: marked", ModemFixture::Sim::NeedsPin, "1111", 5, 1, "PIN?"},
        {"asked, no PIN", ModemFixture::Sim::NeedsPin, "", 5, 0, "PIN?"},
        {"asked, PIN? still there", ModemFixture::Sim::NeedsPin, "PIN?", 5, 0, "PIN?"},
        {"ready, PIN not a number: emptied", ModemFixture::Sim::Ready, "abc", 0, 0, ""},
        {"ready, PIN with a decimal point", ModemFixture::Sim::Ready, "12.5", 0, 0, ""},
        {"no SIM", ModemFixture::Sim::Missing, "1234", 5, 0, "1234"},
    };
    for (const Case &c : cases) {
        modem.setSim(c.sim);
        modem.setSimPin("1234");
        // The same control and modem serve all the cases, so the records are cleared each time;
        // otherwise the PIN sent in one case would be counted in the next.
        modem.clearRecords();
        writeSettings({{"PIN", c.pinInFile}});
        EXPECT_EQ(gsm.openPort(), c.result) << c.name;
        int sent = 0;
        for (const QByteArray &cmd : cmds())
            sent += cmd.startsWith("AT+CPIN=") ? 1 : 0;
        EXPECT_EQ(sent, c.pinsSent) << c.name;
        EXPECT_EQ(ini("General", "PIN"), c.pinAfter) << c.name;
        EXPECT_TRUE(ui.shown().isEmpty()) << c.name;
    }
}

TEST_F(GsmTest, RefusedPinIsNeverSentAgain)
{
    modem.setSim(ModemFixture::Sim::NeedsPin);
    modem.setSimPin("1234");
    writeSettings({{"PIN", "1111"}});
    EXPECT_EQ(gsm.openPort(), 5);
    // A SIM grants three tries before it locks and asks for the PUK. One wrong PIN leaves two, and
    // the starts that follow must not use up another.
    EXPECT_EQ(modem.pinTriesLeft(), 2);
    EXPECT_EQ(ini("General", "PIN"), "PIN?");
    // The same wrong PIN typed in again: still not sent.
    writeSettings({{"PIN", "1111"}});
    EXPECT_EQ(gsm.openPort(), 5);
    EXPECT_EQ(gsm.openPort(), 5);
    EXPECT_EQ(modem.count("AT+CPIN=1111"), 1);
    EXPECT_EQ(modem.pinTriesLeft(), 2);
    // A different one is tried.
    writeSettings({{"PIN", "1234"}});
    // The control remembers the refused PIN itself, not just that one was refused, so a new value
    // in the file gets its try without a restart of the program.
    EXPECT_EQ(gsm.openPort(), 0);
    EXPECT_EQ(modem.count("AT+CPIN=1234"), 1);
}

TEST_F(GsmTest, PukQuestion)
{
    struct Case { const char *name; QString answer; qint16 result; bool sent; };
    const Case cases[] = {
        {"cancelled", "", 5, false},
        {"not digits", "12ab;", 5, false},
        {"wrong PUK", "87654321", 5, true},
        {"right PUK", "12345678", 0, true},
    };
    for (const Case &c : cases) {
        modem.setSim(ModemFixture::Sim::NeedsPuk);
        modem.clearRecords();
        ui.clear();
        // The answer is scripted before openPort, because the question comes up inside that call
        // and the call does not return until it is settled.
        if (c.answer.isEmpty())
            ui.cancelInput();
        else
            ui.answerInput(c.answer);
        writeSettings({{"PIN", "4321"}});
        EXPECT_EQ(gsm.openPort(), c.result) << c.name;
        EXPECT_EQ(ui.prompts(), QStringList{"PUK?"}) << c.name;
        EXPECT_EQ(ui.unanswered(), 0) << c.name;
        EXPECT_EQ(containsPrefix("AT+CPIN=" + c.answer.toLatin1()), c.sent) << c.name;
        // The check before this looks for the typed text; this one forbids any PUK command at all.
        // For "12ab;" it would also catch a shortened form such as AT+CPIN=12.
        EXPECT_EQ(containsPrefix("AT+CPIN="), c.sent) << c.name;
    }
    // The PIN in the file is not the old one but the one to set: it goes along with the PUK, and
    // after the right PUK the SIM holds 4321.
    EXPECT_EQ(modem.simPin(), "4321");
    EXPECT_EQ(modem.sim(), ModemFixture::Sim::Ready);

    // Without a PIN to set, nobody is asked.
    modem.setSim(ModemFixture::Sim::NeedsPuk);
    ui.clear();
    writeSettings({{"PIN", "PIN?"}});
    EXPECT_EQ(gsm.openPort(), 5);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(GsmTest, ServiceCentre)
{
    struct Case { const char *name; QByteArray raw; qint16 result; QString stored; };
    // Code 2 means that no number could be cut out of the reply because a quote is missing; code 6
    // means that one was found but is empty, too short or not a number.
    const Case cases[] = {
        {"plus sign kept", "\r\n+CSCA: \"+39335123\",145\r\n\r\nOK\r\n", 0, "+39335123"},
        {"empty number", "\r\n+CSCA: \"\",129\r\n\r\nOK\r\n", 6, ""},
        {"four characters", "\r\n+CSCA: \"1234\",129\r\n\r\nOK\r\n", 6, "1234"},
        {"not a number", "\r\n+CSCA: \"39A35123\",129\r\n\r\nOK\r\n", 6, "39A35123"},
        {"no quote at all", "\r\n+CSCA: 39335123,129\r\n\r\nOK\r\n", 2, ""},
        {"no closing quote", "\r\n+CSCA: \"39335123\r\n\r\nOK\r\n", 2, ""},
    };
    for (const Case &c : cases) {
        modem.setRawReply("+CSCA?", c.raw);
        writeSettings();
        EXPECT_EQ(gsm.openPort(), c.result) << c.name;
        // Only a successful start writes the number to the file. In the failing cases the entry
        // must stay blank, whatever text was found between the quotes.
        EXPECT_EQ(ini("Numbers", "SmsCenterNumber"), c.result == 0 ? c.stored : QString()) << c.name;
    }
}

TEST_F(GsmTest, ServiceCentreFromTheSettingsFile)
{
    writeSettings({{"SmsCenterNumber", "+39335999"}});
    EXPECT_EQ(gsm.openPort(), 0);
    // A number in the file saves the question to the modem, but it is still sent, so that the
    // modem ends up with the centre the file names.
    EXPECT_FALSE(cmds().contains("AT+CSCA?"));
    EXPECT_TRUE(cmds().contains("AT+CSCA=\"+39335999\""));
    EXPECT_EQ(modem.serviceCentre(), "+39335999");

    // A malformed entry never reaches the modem as command text.
    modem.clearRecords();
    writeSettings({{"SmsCenterNumber", "1\";+CFUN=0;\""}});
    // Unlike a bad number reported by the modem, which gives 6, a bad one in the file does not
    // stop the start; it is just not sent.
    EXPECT_EQ(gsm.openPort(), 0);
    EXPECT_FALSE(containsPrefix("AT+CSCA="));
}

TEST_F(GsmTest, Registration)
{
    struct Case { const char *name; int mode; int stat; qint64 registerAfterMs; qint16 result; };
    // The two numbers are those of the +CREG reply: the report mode, then the state, where 1 is
    // home, 2 searching and 5 roaming. With mode 1 the start is not satisfied even by state 1.
    const Case cases[] = {
        {"home", 0, 1, 0, 0},
        {"roaming", 0, 5, 0, 0},
        {"searching, then home", 0, 2, 5000, 0},
        {"report mode 1 never matches", 1, 1, 0, 7},
    };
    for (const Case &c : cases) {
        modem.setRegistration(c.mode, c.stat);
        if (c.registerAfterMs > 0)
            modem.registerAfter(c.registerAfterMs, 1);
        modem.clearRecords();
        const qint64 start = lapse.elapsedMs();
        EXPECT_EQ(gsm.openPort(), c.result) << c.name;
        const int queries = modem.count("AT+CREG?");
        if (c.result == 7) {
            EXPECT_GE(lapse.elapsedMs() - start, 30000) << c.name;
            // At about two questions a second, 30 s give some 60; 55 leaves a margin. ATE0 is the
            // next step of the dialogue, so its absence shows that the start stopped here.
            EXPECT_GE(queries, 55) << c.name;
            EXPECT_FALSE(cmds().contains("ATE0")) << c.name;
        } else if (c.registerAfterMs > 0) {
            // The 5 s run from registerAfter, before the earlier steps of the start, so part of
            // them is gone when the first question is asked and fewer than ten remain.
            EXPECT_GE(queries, 6) << c.name;
            EXPECT_LE(queries, 9) << c.name;
        } else {
            EXPECT_EQ(queries, 1) << c.name;
        }
    }
}

// ---------------------------------------------------------------- exchanges

TEST_F(GsmTest, ExchangesOnAClosedPort)
{
    qint64 start = lapse.elapsedMs();
    EXPECT_EQ(gsm.txCmd("AT"), 4);
    // On a closed port txCmd still spends its wait of at least 500 ms before it gives 4, whereas
    // txQuery returns at once.
    EXPECT_GE(lapse.elapsedMs() - start, 500);
    start = lapse.elapsedMs();
    EXPECT_EQ(gsm.txQuery("AT"), "Error");
    EXPECT_LT(lapse.elapsedMs() - start, 100);
    EXPECT_TRUE(modem.received().isEmpty());
}

TEST_F(GsmTest, ExchangesAndQueries)
{
    ASSERT_EQ(gsm.openPort(), 0);
    EXPECT_EQ(gsm.txCmd("AT+CMGF=1"), 0);
    EXPECT_EQ(gsm.txCmd("AT+NOSUCH"), 1);
    EXPECT_EQ(gsm.txQuery("AT+CSQ"), "\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
    EXPECT_EQ(gsm.txQuery("AT+NOSUCH"), "Error");
    const QString info = gsm.getInfo();
    EXPECT_TRUE(info.contains("Acme Wireless") && info.contains("AW-900") && info.contains("351234567890123"));
    EXPECT_TRUE(info.endsWith("OK\r\n"));
    // The four questions travel on one command line, so a single final "OK" closes the whole
    // answer and one exchange is enough.
    EXPECT_TRUE(cmds().contains("AT+CGMI;+CGMM;+CGMR;+CGSN;"));
}

TEST_F(GsmTest, RegistrationAndSignal)
{
    EXPECT_EQ(gsm.regStatus(), 0);  // closed port
    EXPECT_EQ(gsm.signalLevel(), 0);
    modem.setRegistration(0, 5);
    ASSERT_EQ(gsm.openPort(), 0);
    EXPECT_EQ(gsm.regStatus(), 5);
    // regStatus writes the question with a space before the question mark. That sets it apart from
    // the AT+CREG? of the start dialogue, which is already in the records.
    EXPECT_TRUE(cmds().contains("AT+CREG ?"));
    // Values of one and two digits check that the number is cut at the comma. 99, which means "not
    // known" in the +CSQ reply, is passed on unchanged, so callers have to expect it.
    const struct { int rssi; quint8 level; } levels[] = {{23, 23}, {31, 31}, {9, 9}, {0, 0}, {99, 99}};
    for (const auto &l : levels) {
        modem.setSignal(l.rssi);
        EXPECT_EQ(gsm.signalLevel(), l.level) << l.rssi;
    }
}

// -------------------------------------------------------- modem properties

TEST_F(GsmTest, PropertyLetsStoreWhatTheModemConfirms)
{
    QStringList changed;
    QObject::connect(&gsm, &ctlGSM::PropertyChanged, [&](const QString &n) { changed.append(n); });
    // Port closed: nothing to confirm, stored.
    gsm.setReceiveGain(70);
    QVariantMap bag;
    gsm.WriteProperties(bag);
    EXPECT_EQ(bag.value("ReceiveGain").toInt(), 70);
    EXPECT_EQ(changed, QStringList{"ReceiveGain"});

    ASSERT_EQ(gsm.openPort(), 0);
    // The start has just loaded the gains from the file over the 70 set before; clearing here
    // leaves only the signals of the lets that follow.
    changed.clear();
    gsm.setReceiveGain(90); // confirmed
    EXPECT_EQ(modem.vgr(), 90);
    EXPECT_EQ(gsm.ReceiveGain(), 90);
    gsm.setTransmitGain(300); // refused by the modem
    EXPECT_EQ(modem.vgt(), 192);
    gsm.WriteProperties(bag);
    // 192 came from the file at the start. The refused 300 neither replaces it nor raises
    // PropertyChanged, which is why TransmitGain is absent from the list below.
    EXPECT_EQ(bag.value("TransmitGain").toInt(), 192);
    gsm.setAutoAnswerRings(2);
    EXPECT_EQ(modem.s0(), 2);
    EXPECT_EQ(gsm.AutoAnswerRings(), 2);
    EXPECT_EQ(changed, (QStringList{"ReceiveGain", "AutoAnswerRings"}));

    gsm.setSmsCenterNumber("+39335777");
    EXPECT_EQ(modem.serviceCentre(), "+39335777");
    EXPECT_TRUE(cmds().contains("AT+CSCA=\"+39335777\""));
    EXPECT_EQ(gsm.SmsCenterNumber(), "+39335777");
    modem.clearRecords();
    gsm.setSmsCenterNumber("123\r\nATD112"); // nothing malformed reaches the modem
    // This check has to come before the getter on the next line, which asks the modem and would
    // put a command into the records.
    EXPECT_TRUE(modem.received().isEmpty());
    EXPECT_EQ(gsm.SmsCenterNumber(), "+39335777");
}

TEST_F(GsmTest, PropertyGetters)
{
    // Port closed: the getters' "Error" paths.
    EXPECT_EQ(gsm.TransmitGain(), -1);
    EXPECT_EQ(gsm.ReceiveGain(), 0);
    EXPECT_EQ(gsm.AutoAnswerRings(), 0);
    EXPECT_EQ(gsm.SmsCenterNumber(), "");
    QVariantMap bag;
    // The getters also touch the stored values. After "Error" the receive gain and the rings are
    // held as -1 though the calls returned 0, while the transmit gain keeps its 80 though its call
    // returned -1.
    gsm.WriteProperties(bag);
    EXPECT_EQ(bag.value("ReceiveGain").toInt(), -1);
    EXPECT_EQ(bag.value("AutoAnswerRings").toInt(), -1);
    EXPECT_EQ(bag.value("TransmitGain", 80).toInt(), 80);

    ASSERT_EQ(gsm.openPort(), 0);
    EXPECT_EQ(gsm.TransmitGain(), 192); // three digits
    EXPECT_EQ(gsm.ReceiveGain(), 64);
    EXPECT_EQ(gsm.AutoAnswerRings(), 0);

    // A modem that echoes commands: the reply starts with the echo.
    ASSERT_EQ(gsm.txCmd("ATE1"), 0);
    EXPECT_THROW(gsm.AutoAnswerRings(), std::runtime_error);
    modem.setRawReply("+VGR?", "\r\n+VGR: xx\r\n\r\nOK\r\n");
    EXPECT_THROW(gsm.ReceiveGain(), std::runtime_error);
}

// ------------------------------------------------------------------ messages

TEST_F(GsmTest, SendSms)
{
    const qint64 before = lapse.elapsedMs();
    EXPECT_FALSE(gsm.sendSms("+39335111", "too early")); // never started
    EXPECT_TRUE(modem.received().isEmpty());
    // Without a started modem the call gives up before its waits. The short time is how the tests
    // tell this refusal from a send that was tried and failed, which takes over 11 s.
    EXPECT_LT(lapse.elapsedMs() - before, 100);

    ASSERT_EQ(gsm.openPort(), 0);
    const qint64 start = lapse.elapsedMs();
    EXPECT_TRUE(gsm.sendSms("+39335111", "Fault on amplifier 12"));
    EXPECT_GE(lapse.elapsedMs() - start, 11500);
    // Ctrl-Z and ESC in the text would end or abort the message early.
    EXPECT_TRUE(gsm.sendSms("0039335222", "one\x1A two\x1B three"));
    // A character outside the code page goes by its number, not as a '?'.
    EXPECT_TRUE(gsm.sendSms("+39335111", QStringLiteral("Fault on Σκηνή")));
    // The count comes first and is fatal, because the lines below index the list.
    ASSERT_EQ(modem.sent().size(), 3);
    EXPECT_EQ(modem.sent()[2].text, "Fault on <U+03A3><U+03BA><U+03B7><U+03BD><U+03AE>");
    EXPECT_EQ(modem.sent()[0].number, "+39335111");
    EXPECT_EQ(modem.sent()[0].text, "Fault on amplifier 12");
    EXPECT_EQ(modem.sent()[1].text, "one two three");
    EXPECT_EQ(modem.aborted(), 0);

    // Numbers other than [+]digits are refused before anything is sent.
    modem.clearRecords();
    // Each entry breaks the form in its own way: no digits, a space, a sign in the wrong place, or
    // a separator or line end that would start a second command.
    for (const char *bad : {"", "+", "12 34", "123;H", "123\rATD112", "+39-335", "++39"})
        EXPECT_FALSE(gsm.sendSms(bad, "x")) << bad;
    EXPECT_TRUE(modem.received().isEmpty());

    modem.setSmsFails(true);
    EXPECT_FALSE(gsm.sendSms("+39335111", "refused"));
}

TEST_F(GsmTest, SendSmsAfterClosePort)
{
    ASSERT_EQ(gsm.openPort(), 0);
    gsm.closePort();
    modem.clearRecords();
    const qint64 start = lapse.elapsedMs();
    EXPECT_FALSE(gsm.sendSms("+39335111", "lost"));
    // closePort does not put an end to readiness for messages: the send runs through all its waits
    // and fails only because nothing can be written. A confirmed hangUp, by contrast, makes
    // sendSms fail at once.
    EXPECT_GE(lapse.elapsedMs() - start, 11500);
    EXPECT_TRUE(modem.received().isEmpty());
}

TEST_F(GsmTest, BusyWhileSending)
{
    ASSERT_EQ(gsm.openPort(), 0);
    // The preferences dialog reads the signal level on its timer meanwhile.
    platform::Timer refresh;
    QList<quint8> levels;
    // This handler runs inside sendSms, from the event loop its waits keep going, so it calls the
    // control in the middle of an exchange.
    QObject::connect(&refresh, &platform::Timer::timeout, [&] { levels.append(gsm.signalLevel()); });
    refresh.start(2000);
    modem.clearRecords();
    EXPECT_TRUE(gsm.sendSms("+39335111", "text"));
    refresh.stop();
    // A send lasts at least 11.5 s, so ticks at 2, 4, 6, 8 and 10 s give five readings. Fewer
    // would mean that the waits held up the timer.
    ASSERT_GE(levels.size(), 5);
    for (quint8 l : levels)
        EXPECT_EQ(l, 0);
    EXPECT_FALSE(cmds().contains("AT+CSQ"));
    EXPECT_EQ(modem.sent().size(), 1);
}

TEST_F(GsmTest, CallsFromTimersDuringTheStartDialogueWait)
{
    platform::Timer other;
    QList<quint8> levels;
    QObject::connect(&other, &platform::Timer::timeout, [&] {
        levels.append(gsm.signalLevel());
        // The answer is 3, no reply, and not 4, although nothing is written. The nested openPort
        // gives 2 and must leave the running start untouched, which still ends with 0.
        EXPECT_EQ(gsm.txCmd("AT+CFUN=0"), 3);
        EXPECT_EQ(gsm.openPort(), 2);
    });
    other.start(1000);
    EXPECT_EQ(gsm.openPort(), 0);
    other.stop();
    EXPECT_FALSE(levels.isEmpty());
    EXPECT_FALSE(cmds().contains("AT+CSQ"));
    EXPECT_FALSE(cmds().contains("AT+CFUN=0"));
}

// The clock of these tests stands still while anything travels the line. Right
// after the modem spoke the line is not quiet, however late the system hands
// the bytes on (on a loaded machine, many milliseconds later).
TEST_F(GsmTest, TheLineIsBusyUntilTheModemsWordsAreRead)
{
    ASSERT_EQ(gsm.openPort(), 0);
    // The gap between writing and arrival depends on the system's timing, so one pass could
    // succeed by luck; many repetitions make a wrong idle() show up.
    for (int i = 0; i < 200; ++i) {
        modem.unsolicited("+CREG: 1");
        ASSERT_FALSE(modem.idle()) << i;
        ASSERT_TRUE(platform::waitUntil([&] { return modem.idle(); }, 1000)) << i;
    }
}

// Bytes nobody will ever read would hold that clock for good: the test fails
// instead of hanging, and every wait still ends.
TEST_F(GsmTest, ALineThatNeverGoesQuietFailsTheTestInsteadOfHangingIt)
{
    lapse.setGate([] { return false; });
    lapse.setGateLimitMs(200);
    const qint64 start = lapse.elapsedMs();
    // The macro expects the failure raised inside the wait and turns it into a pass; without that
    // failure the test itself fails. The next check shows that the wait still ran its full 500 ms.
    EXPECT_NONFATAL_FAILURE(platform::waitMs(500), "the line never went quiet");
    EXPECT_GE(lapse.elapsedMs() - start, 500);
}

// The host may close the port while the modem starts (the preferences dialog
// closed meanwhile): the start then fails, whichever exchange it was in, and no
// message operation takes the modem for ready. The port may close once the line
// is quiet, or with the modem's words still on their way: they land on a port
// nobody reads.
TEST_F(GsmTest, PortClosedDuringTheStartDialogue)
{
    std::unique_ptr<ctlGSM> fresh;
    // What lands on a closed port waits for no one: it holds no clock.
    lapse.setGate([&] { return !fresh || quiet(*fresh); });
    // Declared after fresh, the guard runs before fresh is destroyed, so the clock, which outlives
    // the test body, never keeps a gate that refers to a dead local.
    const auto restoreGate = qScopeGuard([this] { lapse.setGate([this] { return quiet(gsm); }); });
    for (const bool underway : {false, true}) {
        for (const QByteArray after : {"AT+CFUN=1", "AT+CREG?", "ATE0", "AT+CEER"}) {
            const std::string name = after.toStdString() + (underway ? " (modem still talking)" : "");
            // A new control for each pass starts without any readiness left from an earlier one,
            // so a send that is refused at the end can be put down to this start alone.
            fresh = std::make_unique<ctlGSM>();
            fresh->setIniFile(iniPath);
            // Needed before each start: the handler below waits for a command to appear in the
            // records, and one left from the previous pass would make it close the port too early.
            modem.clearRecords();
            platform::Timer host;
            QObject::connect(&host, &platform::Timer::timeout, [&] {
                if (!fresh->comState() || !cmds().contains(after) || !modem.idle())
                    return;
                // Sent just before the port closes, these bytes are still travelling when nobody
                // is left to read them; without it the port closes on a quiet line.
                if (underway)
                    modem.unsolicited("+CREG: 1");
                fresh->closePort();
            });
            host.start(50);
            EXPECT_EQ(fresh->openPort(), 2) << name;
            host.stop();
            EXPECT_FALSE(fresh->comState()) << name;
            modem.clearRecords();
            const qint64 start = lapse.elapsedMs();
            EXPECT_FALSE(fresh->sendSms("+39335111", "x")) << name;
            // A control that took itself for ready would spend over 11 s on the send, as after a
            // plain closePort. Returning quickly shows that the interrupted start did not mark it
            // ready.
            EXPECT_LT(lapse.elapsedMs() - start, 500) << name;
            EXPECT_TRUE(modem.received().isEmpty()) << name;
        }
    }
}

TEST_F(GsmTest, MessageStore)
{
    EXPECT_FALSE(gsm.delSms(1)); // not started
    EXPECT_EQ(gsm.listSms("\"ALL\""), "Error");
    EXPECT_EQ(gsm.readSms(1), "Error");
    modem.storeSms(1, "+39335111", "first");
    modem.storeSms(2, "+39335222", "second");
    modem.storeSms(3, "+39335333", "third");
    ASSERT_EQ(gsm.openPort(), 0);

    // A value no count can have, so that the 3 below must come from the reply.
    qint16 num = -5;
    EXPECT_TRUE(gsm.numSMS(num));
    EXPECT_EQ(num, 3);
    const QString list = gsm.listSms("\"ALL\"");
    EXPECT_TRUE(list.contains("first") && list.contains("third") && list.endsWith("OK\r\n"));
    EXPECT_TRUE(gsm.readSms(2).contains("second"));
    EXPECT_EQ(gsm.readSms(9), "Error");
    EXPECT_TRUE(gsm.delSms(2));
    EXPECT_FALSE(gsm.delSms(2));
    EXPECT_TRUE(gsm.numSMS(num));
    EXPECT_EQ(num, 2);

    modem.clearRecords();
    EXPECT_FALSE(gsm.delAllSms("1;+CFUN=0"));
    EXPECT_EQ(gsm.listSms("\"ALL\"\r\nATD112;"), "Error");
    EXPECT_TRUE(modem.received().isEmpty());
    // In the delete command the second number is a flag: 4 removes every message whatever the
    // index, so the store is empty afterwards.
    EXPECT_TRUE(gsm.delAllSms("1,4"));
    EXPECT_TRUE(gsm.numSMS(num));
    EXPECT_EQ(num, 0);

    modem.setRawReply("+CPMS?", "\r\n+CPMS: \"SM\",,20\r\n\r\nOK\r\n");
    num = 7;
    EXPECT_FALSE(gsm.numSMS(num));
    // When the count is missing from the reply the caller's variable is left alone, so it is valid
    // only after a true result.
    EXPECT_EQ(num, 7);
}

TEST_F(GsmTest, Calls)
{
    EXPECT_FALSE(gsm.answer()); // port closed
    EXPECT_FALSE(gsm.hangUp());
    ASSERT_EQ(gsm.openPort(), 0);
    EXPECT_TRUE(gsm.callVoice("+39335111"));
    // The closing semicolon makes it a voice call; callData sends the number without it. That is
    // also why a number containing one is refused before it gets to the modem.
    EXPECT_TRUE(cmds().contains("ATDT+39335111;"));
    EXPECT_TRUE(gsm.callData("0335111"));
    EXPECT_TRUE(cmds().contains("ATDT0335111"));
    modem.setLineBusy(true);
    EXPECT_FALSE(gsm.callVoice("+39335111"));
    modem.clearRecords();
    EXPECT_FALSE(gsm.callVoice("112;+CFUN=0"));
    EXPECT_FALSE(gsm.callData("*31#"));
    EXPECT_TRUE(modem.received().isEmpty());

    // A confirmed hang-up stops the message operations until the next start.
    EXPECT_TRUE(gsm.hangUp());
    EXPECT_EQ(cmds(), (QList<QByteArray>{"+++", "ATH"}));
    EXPECT_FALSE(gsm.sendSms("+39335111", "x"));
    EXPECT_FALSE(gsm.answer()); // nobody calling: NO CARRIER
    modem.ring("+39335999");
    letTimePass(300);
    EXPECT_TRUE(gsm.answer());
    // Messages work again without a new openPort: the confirmed answer has lifted the stop that
    // the hang-up put on them.
    EXPECT_TRUE(gsm.sendSms("+39335111", "after answer"));
}

TEST_F(GsmTest, CharacterSum)
{
    // The sum is cut to its low byte and written in hex with the digits swapped: "?" is 63 = 0x3F
    // and gives "F3". A sum below 16 stays a single digit, as the 10 of a line feed gives "A".
    const struct { QString text; QString sum; } cases[] = {
        {"", "0"}, {"?", "F3"}, {"\n", "A"}, {"AB", "38"}, // 65+66 = 131 = 0x83
    };
    for (const auto &c : cases)
        EXPECT_EQ(gsm.chksum(c.text), c.sum) << c.text.toStdString();
    // 300 times 122 is 36600, over the limit. 268 is the longest run of this letter that fits,
    // since 269 would make 32818.
    EXPECT_THROW(gsm.chksum(QString(300, QLatin1Char('z'))), std::overflow_error);
    EXPECT_EQ(gsm.chksum(QString(268, QLatin1Char('z'))), "8B"); // 32696 = 0x7FB8 -> B8
}

// ---------------------------------------------------------- unasked modem text

TEST_F(GsmTest, UnaskedEvents)
{
    ASSERT_EQ(gsm.openPort(), 0);
    struct Case { const char *name; std::function<void()> act; QStringList expected; };
    // The expected order is the control's own, not that of arrival: with three announcements in
    // one piece of text the message comes in first but is reported last. A caller id 150 ms behind
    // its RING is not waited for.
    const Case cases[] = {
        {"call with caller id", [&] { modem.ring("+39335123"); }, {"RING +39335123"}},
        {"caller id too late", [&] { modem.ring("+39335123", 150); }, {}},
        {"end of call", [&] { modem.unsolicited("NO CARRIER"); }, {"NO CARRIER"}},
        {"busy", [&] { modem.unsolicited("BUSY"); }, {"BUSY"}},
        {"new message", [&] { modem.unsolicited("+CMTI: \"SM\",3"); }, {"SMS"}},
        {"several at once", [&] { modem.unsolicited("+CMTI: \"SM\",4\r\n\r\nBUSY\r\n\r\nNO CARRIER"); },
         {"NO CARRIER", "BUSY", "SMS"}},
        {"noise", [&] { modem.unsolicited("+CREG: 1"); }, {}},
    };
    for (const Case &c : cases) {
        events.clear();
        c.act();
        // Long enough for the caller id delayed by 150 ms to arrive as well, so an empty list
        // means it was ignored and not that it was still to come.
        letTimePass(600);
        EXPECT_EQ(events, c.expected) << c.name;
    }
    // Without caller id the modem says only RING: nothing to report.
    ASSERT_EQ(gsm.txCmd("AT+CLIP=0"), 0);
    events.clear();
    modem.ring("+39335123");
    letTimePass(600);
    EXPECT_TRUE(events.isEmpty());
}

// ------------------------------------------------------------- property bag

TEST_F(GsmTest, PropertyBag)
{
    ctlGSM fresh;
    QVariantMap bag;
    fresh.WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty()) << "defaults are not written";
    EXPECT_EQ(fresh.ComPort(), 2);
    EXPECT_EQ(fresh.ComBaude(), 9600);
    EXPECT_EQ(fresh.ComParity(), "N");

    bag = {{"ComPort", 4}, {"ComBaude", 38400}, {"ComParity", "E"}, {"ReceiveGain", 100}, {"IniFile", "/x/s.ini"}};
    fresh.ReadProperties(bag);
    EXPECT_EQ(fresh.ComPort(), 4);
    EXPECT_EQ(fresh.ComParity(), "E");
    EXPECT_EQ(fresh.IniFile(), "/x/s.ini");
    EXPECT_THROW(fresh.ComBaude(), std::overflow_error);
    QVariantMap out;
    // The held rate is written directly. Going through ComBaude() would throw for 38400, as the
    // line above shows, and the setting could not be saved.
    fresh.WriteProperties(out);
    // Comparing whole maps also proves that no property still at its default has slipped into the
    // bag.
    EXPECT_EQ(out, bag);
}
