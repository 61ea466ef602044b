// Going on line (PC master, PC slave, cancel), the network search with the
// scan of the other serial ports, and the wait window.
#include "LineFixture.h"

#include "PseudoTerminal.h"
#include "SerialBus.h"
#include "UdpBus.h"
#include "frmDialogPCMaster.h"
#include "frmWaiting.h"

#include <ProfileIni.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>

using platform::MsgResult;

namespace {

using OnLineTest = LineTest;

// Sets environment variables for as long as the object lives. Each name passed to set() is noted
// and the destructor unsets it, so a variable does not reach the tests that run later in the same
// process. It is removed, not put back to an earlier value.
class Env
{
public:
    void set(const char *name, const QByteArray &value)
    {
        qputenv(name, value);
        m_names.append(name);
    }
    ~Env()
    {
        for (const QByteArray &name : m_names)
            qunsetenv(name.constData());
    }

private:
    QList<QByteArray> m_names;
};

// A key that is not found gives a null string, so a comparison with an expected number such as "3"
// fails instead of passing by accident.
QString iniValue(const QByteArray &contents, const char *section, const char *key)
{
    QByteArray value;
    return platform::ProfileIni::findValue(contents, section, key, &value) ? QString::fromLatin1(value) : QString();
}

} // namespace

TEST_F(OnLineTest, TheMasterSlaveQuestionDecidesHowTheNetworkGoesOnLine)
{
    ASSERT_TRUE(open());
    // An amplifier of the plant on the line, of the model the PC holds for it.
    ASSERT_NO_FATAL_FAILURE(attachLine());
    live(line->addAmplifier(3, ampsim::Family::RSeries));
    Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
    // The model comes from the amplifier's own reply and is then handed to AddDevice, so the
    // device held by the network control matches the one on the line.
    ASSERT_TRUE(net()->RequestDeviceModel(3, model));
    net()->AddDevice(3, model);
    g()->NewAmp(3, QStringLiteral("Amp 3"), false, false, true, true, 2, QStringLiteral("R"));
    struct Case
    {
        const char *button; // nullptr: the window's close box
        bool online, master, box;
    };
    // The columns are the state expected after the answer. With cmdSlave, for example, the network
    // and the box both end on line, but no 'S' command may go out while the preset mark is set;
    // cmdMaster differs from it in that one point.
    const Case cases[] = {
        {"cmdCancel", false, false, false},
        {nullptr, false, false, false},
        {"cmdSlave", true, false, true},
        {"cmdMaster", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        // The click below toggles the box, so each round has to start off line on both sides. The
        // cmdSlave round leaves both on line for the cmdMaster round that follows.
        net()->setOnLine(false);
        g()->setOnLine(false);
        // An alarm of the amplifier from before: going on line starts the alarms afresh.
        w->AlertTable[3].AlertState[1] = AlertRecord::Raised;
        // What the program asks the amplifier while the preset mark holds the poll back.
        QByteArray askedWhileLoading;
        // The hook captures a variable of this loop round by reference, so it has to be taken off
        // the line again before the round ends.
        line->onOutput = [&](const ampsim::Request &r) {
            if (net()->LoadingPreset() && net()->OnLine())
                askedWhileLoading += r.command;
        };
        // The answer is arranged before the click, because the dialog opens as a result of the
        // click and its outcome is checked directly afterwards.
        auto seen = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"), [&](frmDialogPCMaster *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("PC Master/PC Slave selection"));
            // 2 is the value before a button is pressed, so neither master nor slave is
            // preselected.
            EXPECT_EQ(d->PCMaster(), 2);
            EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
            if (c.button && QLatin1String(c.button) == QLatin1String("cmdMaster"))
                testenv::saveScreenshot(d, QStringLiteral("main_pc_master"));
            if (c.button)
                d->findChild<QPushButton *>(QLatin1String(c.button))->click();
            else
                d->close();
        });
        g()->chkOnLine->click(); // the operator ticks the On-Line box
        EXPECT_TRUE(*seen);
        EXPECT_EQ(net()->OnLine(), c.online);
        EXPECT_EQ(g()->OnLine(), c.box);
        line->onOutput = nullptr;
        EXPECT_FALSE(net()->LoadingPreset());
        // PC master: the PC's stored settings go to the amplifiers of the
        // plant, on line, each first asked for its model.
        EXPECT_EQ(askedWhileLoading.contains('S'), c.master) << askedWhileLoading.toStdString();
        // Going on line as master or as slave clears the old alarm; cancelling or closing the
        // dialog must leave it raised.
        EXPECT_EQ(w->AlertTable[3].AlertState[1], c.online ? AlertRecord::None : AlertRecord::Raised);
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
    // Unticking takes the network off line, without a question.
    auto seen = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"), [](frmDialogPCMaster *d) { d->close(); });
    // The last round left the box ticked, so this click unticks it. The handler closes the dialog
    // should it appear after all, and the flag then shows that the question was asked.
    g()->chkOnLine->click();
    EXPECT_FALSE(*seen);
    EXPECT_FALSE(net()->OnLine());
}

TEST_F(OnLineTest, ASearchOffLineAsksToGoOnLineFirst)
{
    ASSERT_TRUE(open());
    ASSERT_NO_FATAL_FAILURE(attachLine());
    net()->setOnLine(false);

    // No: nothing.
    ui.answer(MsgResult::No);
    w->menuItem(QStringLiteral("mnuSearch"))->trigger();
    // Each entry holds the title and the text of one message box, joined by a bar.
    EXPECT_EQ(messages(), QStringList{"Go online?|Search is not allowed in off-line mode. Do you want to go online?"});
    EXPECT_FALSE(net()->OnLine());
    EXPECT_TRUE(line->written.isEmpty());

    // A plant with amplifiers: the master/slave question; Cancel stops the search.
    g()->NewAmp(3, QStringLiteral("Amp 3"), false, false, true, true, 2, QStringLiteral("R2"));
    // Forgets the question already answered with No, so that the count at the end covers the
    // second attempt alone.
    ui.clear();
    ui.answer(MsgResult::Yes);
    auto seen = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"),
                                             [](frmDialogPCMaster *d) { d->cmdCancel->click(); });
    emit g()->SearchRequested();
    EXPECT_TRUE(*seen);
    EXPECT_FALSE(net()->OnLine());
    EXPECT_FALSE(g()->OnLine());
    EXPECT_EQ(ui.shown().size(), 1) << "no search, no scan question";
}

TEST_F(OnLineTest, ASearchOnAnEmptyPlantGoesOnLineAtOnceAndScans)
{
    ASSERT_TRUE(open());
    ASSERT_NO_FATAL_FAILURE(attachLine());
    // Amplifier 9 answers on the line but is not in the plant. With no amplifier in the plant
    // there are no settings to choose between, so the master/slave dialog must stay away.
    live(line->addAmplifier(9, ampsim::Family::RSeries));
    net()->setOnLine(false);
    ui.answer(MsgResult::Yes);
    auto seen = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"), [](frmDialogPCMaster *d) { d->close(); });
    g()->cmdSearch->click();
    EXPECT_FALSE(*seen);
    EXPECT_TRUE(net()->OnLine());
    EXPECT_TRUE(g()->OnLine());
    EXPECT_TRUE(netHolds(9));
    EXPECT_TRUE(net()->IsConnected(9));
    EXPECT_TRUE(w->m_blnDaSalvare) << "found amplifiers change the system";
    // The one message is the question about going on line. Because amplifier 9 was found on the
    // current port, the scan of other ports is not offered.
    EXPECT_EQ(ui.shown().size(), 1);
}

namespace {

// Ports 1 to 4 on pseudo-terminals (2 held by another program); the line in
// memory stands for whichever is open, and its amplifiers answer only on one.
class PortScanTest : public OnLineTest
{
protected:
    void SetUp() override
    {
        for (int n = 1; n <= 4; ++n) {
            ptys.push_back(std::make_unique<testenv::PseudoTerminal>());
            ASSERT_TRUE(ptys.back()->isOpen());
            // Port n belongs to ptys[n - 1], so COM2 is ptys[1].
            env.set(QByteArray("CORVANTA_COM" + QByteArray::number(n)).constData(),
                    ptys.back()->slavePath().toLocal8Bit());
        }
        // Held open for the whole test, which makes COM2 the port that is in use.
        other.setPortName(ptys[1]->slavePath());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        // Has to be written before open(), since the main window reads its port number while
        // loading.
        writeFile(QStringLiteral("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=1\r\n[Log]\r\nLevel=3\r\n");
        ASSERT_TRUE(open());
        ASSERT_NO_FATAL_FAILURE(attachLine());
        live(line->addAmplifier(9, ampsim::Family::RSeries));
        net()->setOnLine(true);
        g()->setOnLine(true);
        ui.clear();
    }
    QString log() const
    {
        return QString::fromLatin1(readFile(QStringLiteral("CVXCommLog.txt")));
    }
    // Members are destroyed in reverse order: the held port closes first, then the
    // pseudo-terminals go, and the variables naming their paths are unset last.
    Env env;
    std::vector<std::unique_ptr<testenv::PseudoTerminal>> ptys;
    QSerialPort other;
};

} // namespace

TEST_F(PortScanTest, AmplifiersOnAnotherPortAreFoundAndThatPortIsStored)
{
    // Port 1 stays silent, which brings up the question; after Yes, port 2 is skipped as in use
    // and port 3 answers.
    line->answeringPort = 3;
    ui.answer(MsgResult::Yes);
    w->mnuSearch_Click();
    EXPECT_EQ(messages(), QStringList{"Search other COMs?|No amplifier found on Com1.\r\nSearch amplifiers on other COMs?"});
    EXPECT_EQ(net()->ComUsed(), 3);
    EXPECT_EQ(line->CommPort(), 3);
    EXPECT_TRUE(net()->IsConnected(9));
    EXPECT_EQ(iniValue(readFile(QStringLiteral("settings.ini")), "SERIAL PORT", "PORT NUMBER"), QStringLiteral("3"));
    EXPECT_FALSE(w->m_blnDaSalvare) << "this path does not mark the system";
    EXPECT_TRUE(log().contains(QStringLiteral("COM2 (") + ptys[1]->slavePath() + QStringLiteral(") skipped: in use")))
        << log().toStdString();
}

TEST_F(PortScanTest, AFruitlessScanPutsTheLinkBackOnItsPort)
{
    // 50 lies outside ports 1 to 4, so no scanned port gets an answer.
    line->answeringPort = 50;
    ui.answer(MsgResult::Yes);
    w->mnuSearch_Click();
    EXPECT_EQ(ui.shown().size(), 1) << "no message beyond the question";
    EXPECT_EQ(net()->ComUsed(), 1);
    EXPECT_EQ(line->CommPort(), 1);
    EXPECT_TRUE(line->PortOpen());
    EXPECT_EQ(iniValue(readFile(QStringLiteral("settings.ini")), "SERIAL PORT", "PORT NUMBER"), QStringLiteral("1"));

    // No: only the current port was scanned.
    ui.clear();
    line->written.clear();
    ui.answer(MsgResult::No);
    w->mnuSearch_Click();
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(line->CommPort(), 1);
}

TEST_F(OnLineTest, TheWaitWindowIsOneWindowWhoseBarRunsRound)
{
    ASSERT_TRUE(open());
    w->ShowWaiting(QStringLiteral("Realign amp. Id 3 DSP Ch.1 settings\r\n Please wait"), false);
    frmWaiting *waiting = w->waitingWindow();
    ASSERT_NE(waiting, nullptr);
    // Follows the window object itself: it shows below that the second call reuses it, and it
    // turns null once the window is deleted.
    const QPointer<frmWaiting> first(waiting);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_FALSE(waiting->isModal());
    EXPECT_TRUE(waiting->windowFlags() & Qt::WindowStaysOnTopHint);
    // isVisibleTo asks whether the button itself is hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(waiting->cmdAnnulla->isVisibleTo(waiting));
    EXPECT_LT(waiting->height(), waiting->cmdAnnulla->geometry().bottom()) << "no room is kept for the button";
    testenv::saveScreenshot(waiting, QStringLiteral("main_waiting"));

    w->ShowWaiting(QStringLiteral("Second caption"), true);
    EXPECT_EQ(w->waitingWindow(), first.data());
    EXPECT_EQ(waiting->lblCaption->text(), QStringLiteral("Second caption"));
    int open = 0;
    for (QWidget *window : platform::OpenWindows::list())
        open += window->objectName() == QLatin1String("frmWaiting") ? 1 : 0;
    EXPECT_EQ(open, 1);

    // 0, 1, ... 10, 0, 1 at one step per 500 ms.
    QList<int> values{waiting->prbAvanzamento->value()};
    for (int i = 0; i < 12; ++i) {
        clock.advance(frmWaiting::AutoTickMs);
        values << waiting->prbAvanzamento->value();
    }
    EXPECT_EQ(values, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));

    w->HideWaiting();
    // Carries out pending deferred deletions now; the test does not return to an event loop that
    // would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(w->waitingWindow(), nullptr);

    // Offered, Cancel abandons the request in flight and leaves the window.
    w->ShowWaiting(QStringLiteral("Loading preset. Please wait ..."), true);
    // Must be fetched again, as the earlier pointer refers to the deleted window.
    waiting = w->waitingWindow();
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->cmdAnnulla->isVisibleTo(waiting));
    EXPECT_LT(waiting->prbAvanzamento->geometry().bottom(), waiting->cmdAnnulla->geometry().top());
    testenv::saveScreenshot(waiting, QStringLiteral("main_waiting_cancel"));
    waiting->cmdAnnulla->click();
    EXPECT_NE(w->waitingWindow(), nullptr);
    w->HideWaiting();
    EXPECT_EQ(w->waitingWindow(), nullptr);
}
