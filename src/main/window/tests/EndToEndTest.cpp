// The whole program against emulated amplifiers on UDP loopback, on the real
// clock: a plant of one amplifier of each kind (V/W, R, R with DSP, TAVO) goes
// on line, its status shows in the group view, every kind of window opens as a
// double click opens it, the R window with DSP opens its equalizer, volumes
// travel both ways between the windows and the amplifiers, and a window goes
// with its amplifier. Every wait is for a condition, with a deadline.
#include "plant/tests/ItemsFixture.h"

#include "ProtocolTestSupport.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "plant/frmDialogPCMaster.h"

#include <amp/AmpInterf.h>
#include <Amp_R.h>
#include <MonitorLook.h>
#include <PicToggle.h>
#include <StatusList.h>
#include <TransPicBox.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace {

constexpr qint16 kVw = 1;
constexpr qint16 kR = 2;
constexpr qint16 kRDsp = 3;
constexpr qint16 kTavo = 4;
// A few poll rounds over loopback; the conditions usually hold within 300 ms.
constexpr qint64 kDeadlineMs = 5000;

// Status list columns.
constexpr int kOnLineCell = 3;
constexpr int kOnCell = 4;
constexpr int kTempCell = 6;
constexpr int kIpCell = 19;

struct PlantAmp
{
    qint16 id;
    const char *name;
    ampsim::Family family;
    bool dsp;
    Real_Device_Model model;
    const char *modelText;
    const char *window;
};

const PlantAmp kPlant[] = {
    {kVw, "FOH Left", ampsim::Family::VW, false, Real_Device_Model::REAL_MODEL_W_Amplifier, "W", "frmAmplifier"},
    {kR, "FOH Right", ampsim::Family::RSeries, false, Real_Device_Model::REAL_MODEL_R3_Amplifier, "R3", "frmAmp_R"},
    {kRDsp, "Delay", ampsim::Family::RSeries, true, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, "R3", "frmAmp_R"},
    {kTavo, "Sub", ampsim::Family::TAVO, false, Real_Device_Model::REAL_MODEL_TAVO, "TAVO", "frmAmpTAVO"},
};

int channelsOf(const PlantAmp &p)
{
    return p.family == ampsim::Family::TAVO ? 1 : 2;
}

class EndToEndTest : public ItemsTest
{
protected:
    EndToEndTest()
    {
        // Replies come over real sockets in real time.
        platform::setClock(nullptr);
    }
    ~EndToEndTest() override
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != w && top->isVisible())
                top->close();
        }
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The amplifiers live and switched on, the program set to UDP with its
    // broadcasts going to the emulator, and the plant in the main window.
    void SetUp() override
    {
        const quint16 port = testenv::freeUdpPort();
        for (const PlantAmp &p : kPlant) {
            const QHostAddress address(QStringLiteral("127.0.0.%1").arg(60 + p.id));
            ampsim::Amplifier *a = bus.addAmplifier(p.id, address, port, p.family);
            ASSERT_NE(a, nullptr) << address.toString().toStdString();
            a->live().enabled = true;
            a->state().hasDsp = p.dsp;
            a->state().power = true;
            a->state().channels = channelsOf(p);
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        setEnv("CORVANTA_UDP_BROADCAST", "127.0.0.250");
        setEnv("CORVANTA_UDP_REMOTE_PORT", QByteArray::number(port));
        setEnv("CORVANTA_UDP_LOCAL_PORT", QByteArray::number(testenv::freeUdpPort()));
        writeFile(QStringLiteral("settings.ini"), "[Socket]\r\nUseSocket=1\r\n");
        ASSERT_TRUE(open());
        w->resize(1100, 640);
        net()->ProtocollClass()->setNetworkAliveQuery(&alive);
        for (const PlantAmp &p : kPlant) {
            net()->AddDevice(p.id, p.model);
            ASSERT_TRUE(g()->NewAmp(p.id, QString::fromLatin1(p.name), false, false, true, true,
                                    static_cast<qint16>(channelsOf(p)), QString::fromLatin1(p.modelText)));
        }
    }

    void setEnv(const char *name, const QByteArray &value)
    {
        env.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
    }

    ampsim::Amplifier &amp(qint16 id) { return *bus.amplifier(id); }

    // Goes on line as the operator does, answering the master/slave question
    // as a slave (the program takes the amplifiers' settings): with the
    // On-Line box, or (sooner found) with Find amplifiers. Returns once every
    // amplifier answers.
    void goOnLine(bool byTheBox = false)
    {
        auto slave = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"),
                                                  [](frmDialogPCMaster *d) { d->cmdSlave->click(); });
        if (byTheBox) {
            g()->chkOnLine->click();
        } else {
            ui.answer(platform::MsgResult::Yes); // "Go online?"
            g()->cmdSearch->click();
        }
        ASSERT_TRUE(*slave);
        ASSERT_TRUE(net()->OnLine());
        ASSERT_TRUE(g()->chkOnLine->isChecked());
        ASSERT_TRUE(eventually([this] {
            for (const PlantAmp &p : kPlant) {
                if (!net()->IsConnected(p.id))
                    return false;
            }
            return true;
        }));
        ui.clear();
    }

    static bool eventually(const std::function<bool()> &condition, qint64 deadlineMs = kDeadlineMs)
    {
        return platform::waitUntil(condition, deadlineMs);
    }

    StatusList::Item *row(qint16 id) const { return g()->ListView1->itemByTag(QStringLiteral("A%1").arg(id)); }
    QString cellTip(qint16 id, int column) const
    {
        StatusList::Item *r = row(id);
        return r ? r->toolTip(column) : QString();
    }
    QString cellText(qint16 id, int column) const
    {
        StatusList::Item *r = row(id);
        return r ? r->text(column) : QString();
    }

    // Double-clicks the amplifier's row of the status list as a person does;
    // its amplifier window once it is open.
    QPointer<QWidget> openByDoubleClick(qint16 id)
    {
        StatusList::Item *r = row(id);
        EXPECT_NE(r, nullptr) << id;
        if (!r)
            return nullptr;
        QWidget *port = g()->ListView1->viewport();
        const QRect rect = g()->ListView1->visualItemRect(r);
        const QPoint p(rect.left() + 30, rect.center().y());
        QTest::mouseClick(port, Qt::LeftButton, {}, p);
        QTest::mouseDClick(port, Qt::LeftButton, {}, p);
        QTest::mouseRelease(port, Qt::LeftButton, {}, p);
        for (QWidget *x : platform::OpenWindows::list()) {
            if (x->objectName().startsWith(QLatin1String("frmAmp")) && face(x) && face(x)->AmpInterf_IdDevice() == id)
                return x;
        }
        return nullptr;
    }

    static AmpInterf *face(QWidget *window) { return dynamic_cast<AmpInterf *>(window); }
    static VexaSlider *fader(QWidget *window, int channel)
    {
        return monitor::findIndexed<VexaSlider>(window, QStringLiteral("ocxvolume"), channel);
    }
    static QTabWidget *tabs(QWidget *window) { return window->findChild<QTabWidget *>(QStringLiteral("SSTab1")); }

    // Clicks the equalizer block of channel 1 on the R window's DSP page.
    static void clickEqualizerBlock(QWidget *rWindow)
    {
        tabs(rWindow)->setCurrentIndex(Amp_R::TabDspCh1);
        auto *block = rWindow->findChild<TransPicBox *>(QStringLiteral("imgDspCh1Eq16"));
        ASSERT_NE(block, nullptr);
        QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
    }

    ampsim::UdpBus bus;
    FakeNetworkAlive alive;
    std::vector<std::unique_ptr<testenv::ScopedEnv>> env;
};

} // namespace

TEST_F(EndToEndTest, ThePlantsStatusShowsInTheGroupView)
{
    goOnLine();
    ASSERT_TRUE(eventually([this] {
        for (const PlantAmp &p : kPlant) {
            if (cellTip(p.id, kOnLineCell) != QLatin1String("The Amp. is connected"))
                return false;
        }
        return true;
    }));
    for (const PlantAmp &p : kPlant) {
        EXPECT_EQ(cellTip(p.id, kOnCell), QStringLiteral("The Amp. is On")) << p.id;
        EXPECT_EQ(cellText(p.id, kTempCell), QString::fromUtf8("35°C")) << p.id;
        EXPECT_EQ(cellText(p.id, kIpCell), bus.endpointOf(p.id)) << p.id;
    }
    testenv::saveScreenshot(w, QStringLiteral("EndToEnd-group-view-on-line"));

    // Switched to standby at the amplifier, and a channel muted there.
    amp(kR).state().power = false;
    amp(kRDsp).state().mute[1] = true;
    ++amp(kR).live().changeCounter;
    ++amp(kRDsp).live().changeCounter;
    EXPECT_TRUE(eventually([this] { return cellTip(kR, kOnCell) == QLatin1String("The Amp. is Off"); }));
    EXPECT_TRUE(eventually([this] { return cellTip(kRDsp, 11) == QLatin1String("Mute on ch2"); }));
    EXPECT_EQ(cellTip(kRDsp, kOnCell), QStringLiteral("The Amp. is On"));

    // An amplifier that stops answering.
    amp(kTavo).setFault(ampsim::Fault{.silent = true});
    QElapsedTimer t; t.start();
    EXPECT_TRUE(eventually([this] { return cellTip(kTavo, kOnLineCell) == QLatin1String("The Amp. is not connected"); }));
}

TEST_F(EndToEndTest, EveryKindOfWindowOpensFromTheGroupView)
{
    goOnLine(true);
    for (const PlantAmp &p : kPlant) {
        const QPointer<QWidget> window = openByDoubleClick(p.id);
        ASSERT_TRUE(window) << p.id << " " << messages().join('\n').toStdString();
        EXPECT_EQ(window->objectName(), QLatin1String(p.window));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowTitle().startsWith(QLatin1String(p.name) + QStringLiteral(" - ")))
            << window->windowTitle().toStdString();
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - ID %1").arg(p.id)))
            << window->windowTitle().toStdString();
        // (The TAVO window shows no power state.)
        EXPECT_TRUE(p.family == ampsim::Family::TAVO || face(window)->AmpInterf_PowerOn()) << p.id;
        // A second double click brings the same window forward.
        EXPECT_EQ(openByDoubleClick(p.id), window);
    }
    EXPECT_EQ(platform::OpenWindows::list().size(), 1 + static_cast<qsizetype>(std::size(kPlant)));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(EndToEndTest, TheRWindowWithDspOpensTheEqualizerOfItsChannel)
{
    goOnLine();
    const QPointer<QWidget> plain = openByDoubleClick(kR);
    const QPointer<QWidget> dsp = openByDoubleClick(kRDsp);
    ASSERT_TRUE(plain && dsp);
    ASSERT_NE(tabs(dsp), nullptr);
    EXPECT_FALSE(tabs(plain)->isTabEnabled(Amp_R::TabDspCh1)) << "an R amplifier without DSP";
    ASSERT_TRUE(tabs(dsp)->isTabEnabled(Amp_R::TabDspCh1));
    clickEqualizerBlock(dsp);
    QWidget *eq = window(QStringLiteral("frmDspEqualizer"));
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->property("AmplifierId").toInt(), kRDsp);
    EXPECT_EQ(eq->property("Channel").toInt(), 1);
    EXPECT_TRUE(eq->isVisible());
    EXPECT_TRUE(eq->windowTitle().contains(QStringLiteral("Delay"))) << eq->windowTitle().toStdString();
    testenv::saveScreenshot(dsp, QStringLiteral("EndToEnd-frmAmp_R-dsp"));
}

TEST_F(EndToEndTest, AVolumeMovedInAWindowReachesTheAmplifier)
{
    goOnLine();
    for (qint16 id : {kVw, kR, kRDsp}) {
        const QPointer<QWidget> window = openByDoubleClick(id);
        ASSERT_TRUE(window);
        VexaSlider *f = fader(window, 0);
        ASSERT_NE(f, nullptr) << id;
        // One step, as the arrow key on the fader moves it (up from the bottom).
        const qint16 before = face(window)->AmpInterf_Volume(0);
        f->setFocus();
        QTest::keyClick(f, f->Value() == 0 ? Qt::Key_Up : Qt::Key_Down);
        const qint16 shown = face(window)->AmpInterf_Volume(0);
        ASSERT_NE(shown, before) << id;
        // The V/W series carries steps of 2 dB up from its 30 dB bottom.
        const int onWire = id == kVw ? (30 - shown) / 2 : shown;
        EXPECT_TRUE(eventually([&] { return amp(id).state().volume[0] == onWire; }))
            << id << ": the amplifier holds " << int(amp(id).state().volume[0]) << ", the window shows " << shown;
        EXPECT_EQ(amp(id).state().volume[1], 0) << "the other channel stays";
        ASSERT_TRUE(window);
        EXPECT_EQ(face(window)->AmpInterf_Volume(0), shown) << "the next statuses agree with the window";
    }
}

TEST_F(EndToEndTest, WhatChangesAtAnAmplifierShowsInItsOpenWindow)
{
    goOnLine();
    const QPointer<QWidget> r = openByDoubleClick(kRDsp);
    const QPointer<QWidget> vw = openByDoubleClick(kVw);
    const QPointer<QWidget> tavo = openByDoubleClick(kTavo);
    ASSERT_TRUE(r && vw && tavo);

    // R series: the amplifier's own setting wins.
    amp(kRDsp).state().volume[1] = 17;
    ++amp(kRDsp).live().changeCounter;
    EXPECT_TRUE(eventually([&] { return r && face(r)->AmpInterf_Volume(1) == 17; }))
        << "the R window shows " << (r ? face(r)->AmpInterf_Volume(1) : -1);
    EXPECT_EQ(fader(r, 1)->Value(), fader(r, 1)->Valori() - 17) << "the fader stands there too";

    // The program holds the settings of a V/W amplifier: one changed at the
    // amplifier is set back, and its window keeps showing the program's.
    const quint8 held = amp(kVw).state().volume[0];
    const qint16 shown = face(vw)->AmpInterf_Volume(0);
    amp(kVw).state().volume[0] = held + 5;
    EXPECT_TRUE(eventually([&] { return amp(kVw).state().volume[0] == held; }));
    EXPECT_EQ(face(vw)->AmpInterf_Volume(0), shown);

    // Readings: a signal on the TAVO amplifier lights its window's lamp.
    auto *signal = tavo->findChild<PicToggle *>(QStringLiteral("ledSignal"));
    ASSERT_NE(signal, nullptr);
    EXPECT_FALSE(signal->Value());
    amp(kTavo).live().signal[0] = true;
    EXPECT_TRUE(eventually([&] { return signal->Value(); }));

    // Switched off at the amplifier.
    amp(kRDsp).state().power = false;
    ++amp(kRDsp).live().changeCounter;
    EXPECT_TRUE(eventually([&] { return r && !face(r)->AmpInterf_PowerOn(); }));
}

TEST_F(EndToEndTest, AnAmplifiersWindowClosesWhenItTurnsOutAnotherModelOrIsDeleted)
{
    goOnLine();
    const QPointer<QWidget> dsp = openByDoubleClick(kRDsp);
    const QPointer<QWidget> plain = openByDoubleClick(kR);
    const QPointer<QWidget> vw = openByDoubleClick(kVw);
    ASSERT_TRUE(dsp && plain && vw);
    // The amplifier behind the DSP window is swapped for one without DSP.
    amp(kRDsp).state().hasDsp = false;
    EXPECT_TRUE(eventually([&] { return dsp.isNull() || !dsp->isVisible(); }));
    EXPECT_TRUE(messages().isEmpty()) << "no dialog until the amplifier is selected again";

    select(QStringLiteral("A%1").arg(kR));
    ui.answer(platform::MsgResult::Yes);
    w->mnuDelete_Click();
    EXPECT_TRUE(plain.isNull() || !plain->isVisible());
    EXPECT_FALSE(netHolds(kR));
    EXPECT_TRUE(vw && vw->isVisible()) << "the other amplifiers keep theirs";
}

TEST_F(EndToEndTest, ScreenshotsOfThePlantWithItsWindowsOpen)
{
    goOnLine();
    // Something to show: signal on one amplifier, a muted channel on another.
    amp(kR).live().signal = {true, true};
    amp(kRDsp).state().mute[1] = true;
    ++amp(kRDsp).live().changeCounter;
    QList<QPointer<QWidget>> windows{w};
    for (const PlantAmp &p : kPlant)
        windows.append(openByDoubleClick(p.id));
    for (const QPointer<QWidget> &x : windows)
        ASSERT_TRUE(x);
    clickEqualizerBlock(windows[3]);
    windows.append(window(QStringLiteral("frmDspEqualizer")));
    ASSERT_TRUE(windows.last());
    // The mute and the signal have reached the list and the windows.
    ASSERT_TRUE(eventually([&] {
        return cellTip(kRDsp, 11) == QLatin1String("Mute on ch2")
               && cellTip(kR, 10) == QLatin1String("Signal present on ch1");
    }));

    // As an operator would place them: the main window behind, the others cascaded.
    w->move(0, 30);
    QPoint next(260, 90);
    QList<QWidget *> screen{w};
    for (int i = 1; i < windows.size(); ++i) {
        windows[i]->move(next);
        next += QPoint(150, 70);
        screen.append(windows[i]);
        testenv::saveScreenshot(windows[i], QStringLiteral("EndToEnd-%1-%2").arg(i).arg(windows[i]->objectName()));
    }
    testenv::saveScreenshot(w, QStringLiteral("EndToEnd-frmGroup"));
    EXPECT_FALSE(testenv::saveScreenScreenshot(screen, QStringLiteral("EndToEnd-screen")).isEmpty());
}
