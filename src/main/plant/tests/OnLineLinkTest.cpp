// Going on line and searching the network end to end, on the real clock,
// against emulated amplifiers on a pseudo-terminal and on UDP loopback.
#include "LineFixture.h"

#include "amp/AmpInterf.h"
#include "amp/AmpWindows.h"

#include "Clock.h"
#include "SerialBus.h"
#include "TestEnv.h"
#include "Wait.h"
#include "monitoring/EventLog.h"
#include "UdpBus.h"
#include "plant/frmDialogPCMaster.h"
#include "plant/frmMismatchAdvanced.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QPushButton>

using platform::MsgResult;

namespace {

// Runs the program against emulated amplifiers on real devices, so waits here cost real time. Each
// test follows the same order: build the bus, point the program at it through setEnv and
// settings.ini, then call open(), then hand over `alive`.
class OnLineLinkTest : public ItemsTest
{
protected:
    // The base constructor has already run when this body executes, so the null clock replaces
    // whatever the base installed.
    OnLineLinkTest()
    {
        // Replies come over real devices in real time.
        platform::setClock(nullptr);
    }
    // The window has to go while `alive` still exists, because the network control was given its
    // address; members are destroyed only after this body. The buses are locals of the test bodies
    // and are already gone by now.
    ~OnLineLinkTest() override
    {
        StartUp::reset();
        // Objects released with deleteLater are destroyed here, not at some later turn of an event
        // loop that may belong to the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QByteArray &name : env)
            qunsetenv(name.constData());
    }
    // Call it before open(), as the tests do. The name is remembered so that the destructor can
    // unset it; an earlier value is not restored.
    void setEnv(const QByteArray &name, const QByteArray &value)
    {
        qputenv(name.constData(), value);
        env.append(name);
    }
    QList<QByteArray> env;
    FakeNetworkAlive alive;
};

} // namespace

TEST_F(OnLineLinkTest, ASearchOnASerialLineFindsItsAmplifiers)
{
    ampsim::SerialBus bus;
    ASSERT_TRUE(bus.isOpen());
    live(bus.addAmplifier(2, ampsim::Family::RSeries));
    live(bus.addAmplifier(4, ampsim::Family::VW));
    // The number in the variable's name must match PORT NUMBER in settings.ini: 2 in both places
    // leads the program to this pseudo-terminal.
    setEnv("CORVANTA_COM2", bus.devicePath().toLocal8Bit());
    writeFile(QStringLiteral("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=2\r\n");
    ASSERT_TRUE(open());
    ASSERT_EQ(net()->ComUsed(), 2);
    net()->ProtocollClass()->setNetworkAliveQuery(&alive);

    // The answer is queued first because the question comes up inside trigger(). The checks after
    // it do not wait, so they also require the scan to have ended when trigger() returns.
    ui.answer(MsgResult::Yes); // go on line
    w->menuItem(QStringLiteral("mnuSearch"))->trigger();
    EXPECT_EQ(messages(), QStringList{"Go online?|Search is not allowed in off-line mode. Do you want to go online?"});
    EXPECT_TRUE(net()->OnLine());
    EXPECT_TRUE(g()->OnLine());
    for (qint16 id : {2, 4}) {
        EXPECT_TRUE(netHolds(id)) << id;
        EXPECT_TRUE(net()->IsConnected(id)) << id;
    }
    // Address 3 lies between the two amplifiers and nobody answers there, so the search must not
    // add it.
    EXPECT_FALSE(netHolds(3));
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_FALSE(g()->Progress()->isVisible()) << "the bar goes when the scan ends";
}

TEST_F(OnLineLinkTest, ASearchOverUdpFindsItsAmplifiersByBroadcast)
{
    const quint16 port = testenv::freeUdpPort();
    ampsim::UdpBus bus;
    ampsim::Amplifier *front = bus.addAmplifier(21, QHostAddress(QStringLiteral("127.0.0.21")), port, ampsim::Family::RSeries);
    ASSERT_NE(front, nullptr);
    live(*front);
    // Broadcasts are directed to this loopback address, on the same port as the amplifier's, so
    // the search stays within the machine.
    ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
    setEnv("CORVANTA_UDP_BROADCAST", "127.0.0.250");
    setEnv("CORVANTA_UDP_REMOTE_PORT", QByteArray::number(port));
    setEnv("CORVANTA_UDP_LOCAL_PORT", QByteArray::number(testenv::freeUdpPort()));
    writeFile(QStringLiteral("settings.ini"), "[Socket]\r\nUseSocket=1\r\n");
    ASSERT_TRUE(open());
    ASSERT_TRUE(net()->UseSocket());
    net()->ProtocollClass()->setNetworkAliveQuery(&alive);

    // A plant with an amplifier: going on line asks master or slave first.
    net()->AddDevice(21, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    g()->NewAmp(21, QStringLiteral("Front"), false, false, true, true, 2, QStringLiteral("R2"));
    ui.answer(MsgResult::Yes);
    // The handler is armed before the click because the dialog appears while click() is still
    // running. `seen` turns true once the dialog was met, which tells a skipped dialog from an
    // answered one.
    auto seen = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"),
                                             [](frmDialogPCMaster *d) { d->cmdSlave->click(); });
    g()->cmdSearch->click();
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(net()->OnLine());
    EXPECT_TRUE(g()->chkOnLine->isChecked());
    EXPECT_TRUE(net()->IsConnected(21));
    // A lower bound, since the search may broadcast more than once.
    EXPECT_GE(bus.broadcastsReceived(), 1);
    EXPECT_TRUE(w->m_blnDaSalvare);
}

TEST_F(OnLineLinkTest, AnAmplifierOfAnotherModelThanSpecifiedIsAddedBesideIt)
{
    ampsim::SerialBus bus;
    ASSERT_TRUE(bus.isOpen());
    live(bus.addAmplifier(2, ampsim::Family::RSeries));
    setEnv("CORVANTA_COM1", bus.devicePath().toLocal8Bit());
    writeFile(QStringLiteral("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=1\r\n");
    UserIsAdministrator = true;
    ASSERT_TRUE(open());
    net()->ProtocollClass()->setNetworkAliveQuery(&alive);
    // The system says amplifier 2 is a TAVO amplifier; an R amplifier answers.
    net()->AddDevice(2, Real_Device_Model::REAL_MODEL_TAVO);
    g()->NewAmp(2, QStringLiteral("Sub"), false, false, true, true, 1, QStringLiteral("TAVO"));

    ui.answer(MsgResult::Yes);
    auto seen = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"),
                                             [](frmDialogPCMaster *d) { d->cmdSlave->click(); });
    w->mnuSearch_Click();
    ASSERT_TRUE(*seen);
    ASSERT_TRUE(net()->IsConnected(2));
    Amplifiers a;
    net()->ReadStatus(2, a);
    // Two models are kept per device: deviceModel is what the reply told, uiDeviceModel what the
    // system was set up with. Their difference brings up the mismatch dialog below.
    ASSERT_TRUE(a.deviceModel && a.uiDeviceModel);
    ASSERT_TRUE(a.deviceModel->AmIRSeries()) << "the reply told the model";
    const Real_Device_Model reported = a.deviceModel->ID();

    // Starts as true so that the later check fails if the handler never reads the dialog.
    bool overwriteOffered = true;
    seen = whenShown<frmMismatchAdvanced>(QStringLiteral("frmMismatchAdvanced"), [&](frmMismatchAdvanced *d) {
        overwriteOffered = d->CanOverwrite();
        d->OKButton->click();
    });
    emit g()->AmpSelected(2);
    ASSERT_TRUE(*seen);
    EXPECT_FALSE(overwriteOffered) << "R settings cannot become TAVO settings";
    EXPECT_TRUE(ampwindows::AmpWindowsOf(0).isEmpty());
    EXPECT_EQ(g()->GetDeviceName(2), QStringLiteral("Sub*"));
    // The amplifier that answered keeps id 2 and gets the starred name, while the specified one
    // moves to -102 with its old name. Its intOriginalIdDevice still leads back to 2.
    EXPECT_EQ(g()->GetDeviceName(-102), QStringLiteral("Sub"));
    Amplifiers ghost, real;
    net()->ReadStatus(-102, ghost);
    net()->ReadStatus(2, real);
    ASSERT_TRUE(ghost.uiDeviceModel && real.uiDeviceModel);
    EXPECT_EQ(ghost.uiDeviceModel->ID(), Real_Device_Model::REAL_MODEL_TAVO);
    EXPECT_EQ(real.uiDeviceModel->ID(), reported);
    EXPECT_EQ(ghost.intOriginalIdDevice, 2);

    // Now the models agree: selecting it opens its window.
    emit g()->AmpSelected(2);
    const QList<QPointer<QWidget>> opened = ampwindows::AmpWindowsOf(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(ampwindows::ampInterf(opened.first())->AmpInterf_IdDevice(), 2);
    EXPECT_EQ(opened.first()->objectName(), QStringLiteral("frmAmp_R"));
    opened.first()->close();
}

namespace {

// The system's clock, moved on by the test: a minute passes in an instant
// while the line and the event loop go on in real time.
class LeapingClock final : public platform::Clock
{
public:
    // The current clock is bound before this one is installed. The other way round, m_system would
    // refer to this object and each reading would recurse without end.
    LeapingClock() : m_system(platform::clock()) { platform::setClock(this); }
    // Runs before the base fixture's destructor body, so the window is torn down on the system
    // clock and not on a destroyed object.
    ~LeapingClock() override { platform::setClock(nullptr); }
    LeapingClock(const LeapingClock &) = delete;
    LeapingClock &operator=(const LeapingClock &) = delete;

    qint64 monotonicMs() const override { return m_system.monotonicMs() + m_leapt; }
    // The sum is made in 64 bits and then cut to 32, so it wraps as a tick counter does:
    // 4294967000 plus a leap of 1000 gives 704.
    quint32 tickCount() const override { return static_cast<quint32>(m_system.tickCount() + m_leapt); }
    QDateTime now() const override { return m_system.now().addMSecs(m_leapt); }
    void leap(qint64 ms) { m_leapt += ms; }

private:
    platform::Clock &m_system;
    qint64 m_leapt = 0;
};

// The rows of the event log that hold the text.
int eventLogRows(const QString &text)
{
    QFile file(EventLogPath());
    // A log that cannot be opened counts as no rows, so a caller can keep polling until it
    // appears.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Counts occurrences in the whole file, which equals the rows as long as the text stands once
    // in each.
    return static_cast<int>(QString::fromLatin1(file.readAll()).count(text));
}

class AdapterReplugTest : public OnLineLinkTest
{
protected:
    // An amplifier of each series on a line whose adapter the program
    // reaches through a link, as /dev/serial/by-id/ gives it.
    std::unique_ptr<ampsim::SerialBus> plug()
    {
        auto bus = std::make_unique<ampsim::SerialBus>();
        EXPECT_TRUE(bus->isOpen());
        live(bus->addAmplifier(2, ampsim::Family::RSeries));
        live(bus->addAmplifier(4, ampsim::Family::VW));
        // QFile::link does not replace an existing name, so the old link must go first.
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(bus->devicePath(), link));
        return bus;
    }

    bool portOpen()
    {
        qint16 port = 0;
        bool open = false;
        net()->ComStatus(port, open);
        return open && port == 1;
    }

    // The adapter pulled out, away for `awayMs` of the program's time, and
    // plugged back behind the same link.
    void replugAfter(qint64 awayMs)
    {
        ASSERT_TRUE(dir.isValid());
        auto bus = plug();
        setEnv("CORVANTA_COM1", link.toLocal8Bit());
        writeFile(QStringLiteral("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=1\r\n");
        ASSERT_TRUE(open());
        ASSERT_TRUE(portOpen());
        net()->ProtocollClass()->setNetworkAliveQuery(&alive);
        ui.answer(MsgResult::Yes); // go on line
        w->menuItem(QStringLiteral("mnuSearch"))->trigger();
        ASSERT_TRUE(net()->OnLine());
        for (qint16 id : {2, 4})
            ASSERT_TRUE(net()->IsConnected(id)) << id;
        // Drops the question about going on line, so that the final check sees only messages
        // raised from the unplugging onwards.
        ui.clear();

        // The link goes before the device, so the program cannot reach the old path through it
        // while the bus is being destroyed.
        QFile::remove(link);
        bus.reset();
        ASSERT_TRUE(platform::waitUntil([&] { return !portOpen(); }, 10000)) << "closed as the device went";
        EXPECT_EQ(eventLogRows(QStringLiteral("Serial port COM1  Lost")), 1);

        // Time leaps in steps of one second with about 30 ms of event loop after each, so the
        // program can act in between. 60000 gives 60 steps; 0 skips the loop.
        for (qint64 away = 0; away < awayMs; away += 1000) {
            clock.leap(1000);
            platform::waitUntil([] { return false; }, 30);
        }
        if (awayMs >= 60000) {
            // A minute without the line: its amplifiers are shown lost.
            EXPECT_TRUE(platform::waitUntil([&] { return !net()->IsConnected(2) && !net()->IsConnected(4); }, 20000));
        }
        EXPECT_FALSE(portOpen());

        bus = plug();
        // Captures `bus` by reference and so reads the new amplifiers, whose counts cover only the
        // time since they were plugged in.
        const auto answered = [&](qint16 id) { return bus->amplifier(id)->receivedTotal(); };
        EXPECT_TRUE(platform::waitUntil(
            [&] {
                // IsConnected alone would prove little: after a short absence the amplifiers may
                // never have been marked lost. Three requests received by each show that the
                // reopened line carries traffic.
                return portOpen() && answered(2) >= 3 && answered(4) >= 3 && net()->IsConnected(2)
                       && net()->IsConnected(4);
            },
            20000))
            << "open " << portOpen() << ", answers " << answered(2) << " and " << answered(4);
        // Polled on as before.
        const int before = answered(2) + answered(4);
        // Six more requests over both amplifiers: if `before` is 7, the sum must reach 13.
        EXPECT_TRUE(platform::waitUntil([&] { return answered(2) + answered(4) >= before + 6; }, 10000));
        EXPECT_TRUE(platform::waitUntil(
            [&] { return eventLogRows(QStringLiteral("Serial port COM1  Open again")) == 1; }, 5000));
        EXPECT_EQ(eventLogRows(QStringLiteral("Serial port COM1  Lost")), 1) << "once for the whole absence";
        EXPECT_TRUE(messages().isEmpty()) << "no message per try";
    }

    QTemporaryDir dir;
    // Initialised from `dir`, which therefore has to be declared above it.
    const QString link = dir.filePath(QStringLiteral("usb-Adapter-if00-port0"));
    LeapingClock clock;
};

} // namespace

TEST_F(AdapterReplugTest, AnAdapterPluggedBackAtOnceIsUsedAgain)
{
    // With no time away, the wait for the amplifiers to be shown lost is left out.
    replugAfter(0);
}

TEST_F(AdapterReplugTest, AnAdapterPluggedBackAfterAMinuteIsUsedAgain)
{
    // Just reaches the 60000 limit, so the amplifiers must first be shown lost and then connected
    // again.
    replugAfter(60000);
}
