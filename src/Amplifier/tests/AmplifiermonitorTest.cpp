#include "MonitorTestSupport.h"

#include <Amplifiermonitor.h>
#include <HistoryPage.h>
#include <LocaleNumber.h>
#include <MonitorLook.h>
#include <ProgramLocale.h>
#include <Screenshot.h>
#include <UiScript.h>
#include <Vexavisualcommander.h>
#include <vexalevmon.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>

using monitortest::child;
using monitortest::EventLog;

namespace {

class AmplifiermonitorTest : public ::testing::Test
{
protected:
    AmplifiermonitorTest()
    {
        auto *c = control.data();
        QObject::connect(c, &Amplifiermonitor::OnOff, [this] { log.add("OnOff"); });
        QObject::connect(c, qOverload<qint16, bool>(&Amplifiermonitor::Mute),
                         [this](qint16 ch, bool v) { log.add("Mute", ch, v); });
        QObject::connect(c, &Amplifiermonitor::Solo, [this](qint16 id, bool v) { log.add("Solo", id, v); });
        QObject::connect(c, &Amplifiermonitor::VolumeChange,
                         [this](qint16 ch, qint16 v) { log.add("VolumeChange", ch, v); });
        QObject::connect(c, &Amplifiermonitor::VolumesChange,
                         [this](qint16 a, qint16 b, qint16 d, qint16 e, qint16 f, qint16 g) {
                             log.add("VolumesChange", a, b, d, e, f, g);
                         });
        QObject::connect(c, &Amplifiermonitor::Link, [this](qint16 ch, bool v) { log.add("Link", ch, v); });
        QObject::connect(c, &Amplifiermonitor::SafeChanged, [this](bool v) { log.add("SafeChanged", v); });
        control->show();
        (void)QTest::qWaitForWindowExposed(control.data());
    }
    ~AmplifiermonitorTest() override { delete control.data(); }

    VexaSlider *fader(int i) const { return child<VexaSlider>(control, QStringLiteral("ocxvolume"), i); }
    // A fader's readout as shown, in the locale's digits, read back in C
    // notation: the tests name the levels in ASCII digits.
    QString readout(int i) const
    {
        return platform::toCNotation(child<QLabel>(control, QStringLiteral("lblVCh"), i)->text());
    }
    QCheckBox *box(const char *name) const { return child<QCheckBox>(control, QString::fromLatin1(name)); }
    PicToggle *toggle(const char *name, int index = -1) const
    {
        return child<PicToggle>(control, QString::fromLatin1(name), index);
    }
    void move(int i, int position) { monitortest::moveFader(clock, fader(i), position); }
    std::vector<int> positions() const
    {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(fader(i)->Value());
        return out;
    }
    // The operator's click on a check box (state first, then the release handler).
    static void click(QCheckBox *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    static void click(PicToggle *t)
    {
        QTest::mouseClick(t->picContainer(), Qt::LeftButton, {}, t->picContainer()->rect().center());
    }
    // Host pushes of the four volumes (attenuations in dB).
    void pushVolumes(std::initializer_list<int> dbs)
    {
        qint16 i = 0;
        for (int db : dbs)
            control->setVolume(i++, static_cast<qint16>(db));
    }

    platform::FakeClock clock;
    platform::UiScript ui;
    QPointer<Amplifiermonitor> control = new Amplifiermonitor;
    EventLog log;
};

TEST_F(AmplifiermonitorTest, ANewControlHasFourChannelsOnTheControllerTab)
{
    widgets::PropertyBag bag;
    control->ReadProperties(bag);
    EXPECT_EQ(control->NumCanali(), 4);
    EXPECT_EQ(control->Sfondo(), 1);
    EXPECT_TRUE(control->IsLevmonVisible());
    EXPECT_EQ(control->width(), twips::toPixelsX(9960));
    EXPECT_EQ(positions(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(readout(0), QStringLiteral("-30db"));
    EXPECT_EQ(child<QLabel>(control, QStringLiteral("lblDevice"))->text(), QStringLiteral("?"));
    EXPECT_FALSE(control->LockOn());
}

TEST_F(AmplifiermonitorTest, VolumeSetsTheFaderInTwoDecibelSteps)
{
    const struct
    {
        qint16 db;
        int position;
        const char *text;
        qint16 back;
    } cases[] = {{3, 13, "-4db", 4}, {0, 15, " 0db", 0}, {30, 0, "-30db", 30}, {16, 7, "-16db", 16}, {-1, 15, " 0db", 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(control->setVolume(0, c.db));
        EXPECT_EQ(fader(0)->Value(), c.position) << c.db;
        EXPECT_EQ(readout(0), QString::fromLatin1(c.text)) << c.db;
        EXPECT_EQ(control->Volume(0), c.back) << c.db;
    }
    EXPECT_TRUE(control->SetVolume(3, 10));
    EXPECT_EQ(fader(3)->Value(), 10);
    bool ok = true;
    EXPECT_FALSE(control->setVolume(4, 10));
    control->Volume(4, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmplifiermonitorTest, VolumeLeavesAHeldFaderAlone)
{
    control->setVolume(1, 20); // position 5
    monitortest::grabFader(fader(1));
    ASSERT_TRUE(fader(1)->ButtonDown());
    control->setVolume(1, 0);
    EXPECT_EQ(fader(1)->Value(), 5);
    EXPECT_EQ(readout(1), QStringLiteral("-20db"));
    QTest::mouseRelease(fader(1), Qt::LeftButton);
}

// Each fader remembers the position the host last knew of it. A change to
// that position is a repeat; a change of another fader to the same position,
// or back to a place the host has since moved the fader away from, is not.
TEST_F(AmplifiermonitorTest, EveryFaderChangeTheHostDoesNotKnowIsRaised)
{
    move(1, 7);
    EXPECT_EQ(log.take(), QStringList{"VolumeChange(1,16)"});
    move(2, 7);
    EXPECT_EQ(log.take(), QStringList{"VolumeChange(2,16)"});
    // The timer of a release on the same place reports the same position again.
    monitortest::clickFaderAt(fader(2), 7);
    clock.advance(501);
    EXPECT_TRUE(log.take().isEmpty());
    // Moving a fader to where it already is (creation: the bottom) is no change.
    move(0, 0);
    EXPECT_TRUE(log.take().isEmpty());
    // The host pushes 0 dB; the operator pulls the fader back to the bottom.
    control->setVolume(3, 0);
    move(3, 0);
    EXPECT_EQ(log.take(), QStringList{"VolumeChange(3,30)"});
    EXPECT_EQ(readout(3), QStringLiteral("-30db"));
}

TEST_F(AmplifiermonitorTest, LinkAllKeepsTheOffsetsCapturedAtLinkTime)
{
    pushVolumes({0, 10, 20, 30}); // positions 15, 10, 5, 0
    click(box("cmdLock"));
    EXPECT_EQ(log.take(), QStringList{"Link(0,true)"});
    EXPECT_TRUE(control->LockOn());
    EXPECT_TRUE(toggle("ledLockAll")->Value());

    move(0, 12);
    EXPECT_EQ(positions(), (std::vector<int>{12, 7, 2, 0}));
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(6,16,26,30,0,0)"});
    EXPECT_EQ(readout(2), QStringLiteral("-26db"));
    move(0, 15);
    EXPECT_EQ(positions(), (std::vector<int>{15, 10, 5, 0}));
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(0,10,20,30,0,0)"});
    move(3, 10);
    EXPECT_EQ(positions(), (std::vector<int>{15, 15, 15, 10}));
    move(3, 0);
    EXPECT_EQ(positions(), (std::vector<int>{15, 10, 5, 0}));
}

TEST_F(AmplifiermonitorTest, LinkedFadersFollowWhileDragging)
{
    pushVolumes({10, 10, 20, 20}); // 10, 10, 5, 5
    click(box("chkLock34"));
    log.take();
    monitortest::grabFader(fader(2));
    QTest::mouseMove(fader(2), monitortest::faderPoint(fader(2), 8));
    EXPECT_EQ(fader(2)->Value(), 8);
    EXPECT_EQ(fader(3)->Value(), 8);
    EXPECT_EQ(readout(3), QStringLiteral("-14db"));
    EXPECT_TRUE(log.take().isEmpty()); // nothing while dragging
    QTest::mouseRelease(fader(2), Qt::LeftButton, {}, monitortest::faderPoint(fader(2), 8));
    clock.advance(501);
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(10,10,14,14,0,0)"});
}

TEST_F(AmplifiermonitorTest, UnlinkingAllRunsBothPairsTwice)
{
    click(box("chkLock12"));
    click(box("cmdLock"));
    log.take();
    click(box("cmdLock"));
    EXPECT_EQ(log.take(), (QStringList{"Link(0,false)", "Link(1,true)", "Link(1,true)", "Link(2,false)",
                                       "Link(2,false)"}));
}

TEST_F(AmplifiermonitorTest, SetLinkRunsTheTickProcedureOnceMore)
{
    control->SetLink(1, true);
    EXPECT_EQ(log.take(), (QStringList{"Link(1,true)", "Link(1,true)"}));
    control->SetLink(1, true);
    EXPECT_EQ(log.take(), QStringList{"Link(1,true)"});
    control->SetLink(0, false);
    EXPECT_EQ(log.take(), (QStringList{"Link(0,false)", "Link(1,true)", "Link(1,true)", "Link(2,false)",
                                       "Link(2,false)"}));
    control->SetLink(3, true);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmplifiermonitorTest, ABridgedPairOfTwoChannelsIsForcedTogether)
{
    control->setNumCanali(2);
    pushVolumes({0, 20});
    ASSERT_TRUE(control->setBridged(0, true));
    EXPECT_EQ(log.take(), QStringList{"Link(1,true)"});
    EXPECT_TRUE(box("chkLock12")->isChecked());
    move(0, 12);
    EXPECT_EQ(fader(1)->Value(), 12);
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(6,6,30,30,0,0)"});

    // The operator cannot unlink it.
    click(box("chkLock12"));
    EXPECT_EQ(log.take(), (QStringList{"Link(1,false)", "Link(1,true)"}));
    EXPECT_TRUE(box("chkLock12")->isChecked());

    // False only turns the lamp off.
    control->setBridged(0, false);
    EXPECT_FALSE(child<Vexavisualcommander>(control, QStringLiteral("Vexavisualcommander1"))->Bridged(0));
    EXPECT_TRUE(box("chkLock12")->isChecked());
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmplifiermonitorTest, FourChannelsTakePairZeroAsChannels3And4)
{
    control->setBridged(0, true);
    EXPECT_EQ(log.take(), QStringList{"Link(2,true)"});
    control->setBridged(1, true);
    EXPECT_EQ(log.take(), QStringList{"Link(1,true)"});
    EXPECT_FALSE(control->setBridged(2, true));

    // Mirrored mutes: channels 1-2 follow the lamp of pair index 1.
    click(box("cmdMute1"));
    EXPECT_EQ(log.take(), (QStringList{"Mute(1,true)", "Mute(2,true)"}));
    EXPECT_FALSE(fader(0)->isEnabled());
    EXPECT_TRUE(fader(1)->isEnabled()); // the partner's fader keeps its state
    EXPECT_TRUE(toggle("ledMute2")->Value());
    click(box("cmdMute4"));
    EXPECT_EQ(log.take(), (QStringList{"Mute(4,true)", "Mute(3,true)"}));
    EXPECT_TRUE(box("cmdMuteAll")->isChecked());
}

TEST_F(AmplifiermonitorTest, MuteAllOfATwoChannelPanelRaisesAllFour)
{
    control->setNumCanali(2);
    click(box("cmdMuteAll"));
    EXPECT_EQ(log.take(), (QStringList{"Mute(1,true)", "Mute(2,true)", "Mute(3,true)", "Mute(4,true)"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(fader(i)->isEnabled());
    click(box("cmdMute2"));
    EXPECT_EQ(log.take(), QStringList{"Mute(2,false)"});
    EXPECT_FALSE(box("cmdMuteAll")->isChecked());
    EXPECT_TRUE(fader(1)->isEnabled());
}

TEST_F(AmplifiermonitorTest, HostMutesSetBoxesAndTheMuteAllBox)
{
    for (qint16 i = 0; i < 3; ++i)
        control->setMute(i, true);
    EXPECT_FALSE(box("cmdMuteAll")->isChecked());
    control->setMute(3, true);
    EXPECT_TRUE(box("cmdMuteAll")->isChecked());
    EXPECT_TRUE(toggle("ledMuteAll")->Value());
    EXPECT_TRUE(control->Mute(0));
    EXPECT_FALSE(control->Mute(4));
    box("cmdMute1")->setChecked(false); // a box changed behind the panel's back
    control->setMute(4, true);          // no box, but the refresh runs
    EXPECT_FALSE(box("cmdMuteAll")->isChecked());
    EXPECT_TRUE(fader(0)->isEnabled()); // host mutes leave the faders alone
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmplifiermonitorTest, ThreeChannelsKeepTheLayoutAndMirrorByPairZero)
{
    control->setNumCanali(3);
    EXPECT_EQ(control->width(), twips::toPixelsX(9960));
    control->setBridged(0, true);
    EXPECT_TRUE(log.take().isEmpty()); // only the lamp
    control->setMute(0, true);
    control->setMute(1, true);
    control->setMute(2, true);
    control->setMute(3, true);
    EXPECT_FALSE(box("cmdMuteAll")->isChecked()); // left as it was
    click(box("cmdMute1"));
    EXPECT_EQ(log.take(), (QStringList{"Mute(1,false)", "Mute(2,false)"}));
}

TEST_F(AmplifiermonitorTest, TwoChannelLayoutIsOneWay)
{
    control->setNumCanali(2);
    EXPECT_EQ(control->width(), twips::toPixelsX(7150));
    for (const char *name : {"cmdLock", "chkLock34", "cmdMute3", "cmdMute4", "ledLock34", "Label17"})
        EXPECT_TRUE(child<QWidget>(control, QString::fromLatin1(name))->isHidden()) << name;
    for (int i : {2, 3}) {
        EXPECT_TRUE(fader(i)->isHidden());
        EXPECT_TRUE(child<QWidget>(control, QStringLiteral("Vin"), i)->isHidden());
    }
    EXPECT_TRUE(child<QWidget>(control, QStringLiteral("termometro"), 1)->isHidden());
    EXPECT_EQ(fader(1)->x(), twips::toPixelsX(3840));
    EXPECT_EQ(child<QWidget>(control, QStringLiteral("Vexavisualcommander1"))->x(), twips::toPixelsX(4440));
    EXPECT_EQ(child<QLabel>(control, QStringLiteral("lblProtection12"))->text(), QStringLiteral("Protection"));
    EXPECT_TRUE(child<QWidget>(control, QStringLiteral("chkTemp12"))->isHidden());
    control->setNumCanali(4);
    EXPECT_EQ(control->width(), twips::toPixelsX(7150));
    EXPECT_TRUE(child<QWidget>(control, QStringLiteral("cmdLock"))->isHidden());
}

// Every caption of the front panel shows its whole text, in both layouts.
TEST_F(AmplifiermonitorTest, CaptionsAreNotCut)
{
    auto cut = [this] {
        QStringList out;
        for (const QLabel *l : control->findChildren<QLabel *>()) {
            if (!l->isVisibleTo(control) || l->text().isEmpty() || !l->parentWidget()->isVisibleTo(control))
                continue;
            if (QFontMetrics(l->font()).horizontalAdvance(l->text()) > l->contentsRect().width())
                out << l->objectName() + QLatin1Char('(') + QString::number(monitor::indexOf(l)) + QLatin1Char(')');
        }
        return out;
    };
    EXPECT_EQ(cut(), QStringList());
    control->setNumCanali(2);
    EXPECT_EQ(cut(), QStringList());
}

// The drawn buttons blend into the frame they sit in, without a fringe of another colour.
TEST_F(AmplifiermonitorTest, ButtonsHaveNoColouredFringe)
{
    control->setPowerOn(true);
    for (const char *name : {"cmdOnOff", "check1", "chkLocked"}) {
        const QImage img = toggle(name)->grab().toImage();
        int fringe = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                fringe += c.red() > c.green() + 60 && c.blue() > c.green() + 60 ? 1 : 0;
            }
        EXPECT_EQ(fringe, 0) << name;
    }
}

TEST_F(AmplifiermonitorTest, PowerAndSoloAreRefusedInSafeMode)
{
    click(toggle("chkLocked"));
    EXPECT_EQ(log.take(), QStringList{"SafeChanged(true)"});
    EXPECT_TRUE(toggle("chkLocked")->Value());
    click(toggle("cmdOnOff"));
    click(toggle("check1"));
    EXPECT_TRUE(log.take().isEmpty());
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[0].prompt, QStringLiteral("The amplifier is in safe mode. Unsafe it and try again."));
    EXPECT_EQ(ui.shown()[0].title, QStringLiteral("Information"));
    EXPECT_EQ(ui.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_FALSE(toggle("check1")->Value());

    control->setSafe(false);
    EXPECT_TRUE(log.take().isEmpty());
    control->setIdDevice(12);
    click(toggle("cmdOnOff"));
    EXPECT_FALSE(control->PowerOn()); // the host decides
    click(toggle("check1"));
    EXPECT_EQ(log.take(), (QStringList{"OnOff()", "Solo(12,true)"}));
    EXPECT_TRUE(child<Vexavisualcommander>(control, QStringLiteral("Vexavisualcommander1"))->Solo());
    control->setPowerOn(true);
    EXPECT_TRUE(control->PowerOn());
    EXPECT_TRUE(child<Vexavisualcommander>(control, QStringLiteral("Vexavisualcommander1"))->PowerOn());
}

TEST_F(AmplifiermonitorTest, TemperatureBarIsFullAtNinetyDegrees)
{
    const struct
    {
        qint16 degrees;
        qint16 level;
    } cases[] = {{45, 16}, {90, 30}, {87, 30}, {30, 10}, {120, 30}, {0, 0}, {-5, 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(control->setTemperaturaCanale(0, c.degrees));
        EXPECT_EQ(control->TemperaturaCanale(0), c.level) << c.degrees;
        EXPECT_EQ(child<QLabel>(control, QStringLiteral("lblTemp"), 0)->text(), platform::localeWhole(c.degrees));
    }
    EXPECT_EQ(child<vexalevmon>(control, QStringLiteral("termometro"), 0)->model().litShown(), 0);
    EXPECT_FALSE(control->setTemperaturaCanale(2, 40));
}

TEST_F(AmplifiermonitorTest, IndexesThatNameNoElementFail)
{
    EXPECT_TRUE(control->setTensioneOut(4, 5)); // ignored
    EXPECT_FALSE(control->setTensioneIn(4, 5));
    EXPECT_FALSE(control->setProtection(6, true));
    EXPECT_FALSE(control->setSignal(-1, true));
    EXPECT_TRUE(control->setTensioneIn(1, 9));
    EXPECT_EQ(control->TensioneIn(1), 9);
    EXPECT_TRUE(control->setProtection(3, true));
    EXPECT_TRUE(control->Protection(3));
}

TEST_F(AmplifiermonitorTest, IdentityAndSkin)
{
    control->setIdDevice(0);
    EXPECT_EQ(child<QLabel>(control, QStringLiteral("lblDevice"))->text(), QStringLiteral("?"));
    control->setIdDevice(37);
    EXPECT_EQ(child<QLabel>(control, QStringLiteral("lblDevice"))->text(), platform::localeWhole(37));
    control->setAmpName(QStringLiteral("Stage left"));
    control->setGroup(QStringLiteral("Main PA"));
    EXPECT_EQ(child<QLabel>(control, QStringLiteral("lblName"))->text(), QStringLiteral("Stage left"));
    EXPECT_EQ(control->Group(), QStringLiteral("Main PA"));

    EXPECT_TRUE(control->setSfondo(3));
    EXPECT_EQ(control->Sfondo(), 3);
    EXPECT_FALSE(control->setSfondo(40000));
    EXPECT_EQ(control->Sfondo(), 3);
    widgets::PropertyBag bag;
    control->WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Sfondo")).toInt(), 3);
    control->setSfondo(1);
    widgets::PropertyBag empty;
    control->WriteProperties(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(AmplifiermonitorTest, TheHistoryTabHidesTheMeters)
{
    auto *tabs = child<QTabWidget>(control, QStringLiteral("SSTab1"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    EXPECT_FALSE(control->IsLevmonVisible());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    EXPECT_TRUE(control->IsLevmonVisible());
}

TEST_F(AmplifiermonitorTest, CurveBoxesRedrawTheGraph)
{
    const qint32 now = static_cast<qint32>(platform::GetTickCount());
    QVector<qint32> ticks(60);
    QVector<quint8> t12(60), t34(60), t56(60);
    for (int i = 0; i < 10; ++i) {
        ticks[i] = now - (20 - 2 * i) * 60000;
        t12[i] = static_cast<quint8>(40 + i);
        t34[i] = static_cast<quint8>(35 + i);
    }
    ASSERT_TRUE(control->SetTemperatures(ticks[0], ticks, t12, t34, t56, 11));
    auto *graph = control->historyPage()->graph();
    EXPECT_EQ(graph->curves().size(), 18u);
    click(box("chkTemp34"));
    EXPECT_EQ(graph->curves().size(), 9u);
    click(box("chkTemp34"));
    EXPECT_EQ(graph->curves().size(), 18u);
    EXPECT_EQ(platform::toCNotation(child<QLabel>(control, QStringLiteral("lblXScale"), 3)->text()), QStringLiteral("21'"));

    EXPECT_FALSE(control->SetTemperatures(0, ticks, t12, t34, t56, 0));
    EXPECT_EQ(graph->curves().size(), 18u); // refused: the history stays
}

TEST_F(AmplifiermonitorTest, EventListRowsCarryTheirIcon)
{
    EXPECT_TRUE(control->addEvent(QStringLiteral("Mains lost"), QStringLiteral("12/03/2024 10:15:00"), 1));
    EXPECT_TRUE(control->addEvent(QStringLiteral("Protection on channel 2"), QStringLiteral("12/03/2024 10:14:00"), 2));
    EXPECT_FALSE(control->addEvent(QStringLiteral("?"), QString(), 4));
    auto *list = child<QTreeWidget>(control, QStringLiteral("ListView1"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Mains lost"));
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(list->topLevelItem(1)->text(1),
              platform::captionInLocaleDigits(QStringLiteral("12/03/2024 10:14:00")));
    control->ClearList();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

// The channels and dates of the events are numbers: in the locale's digits
// under a locale of other digits, in their written order.
TEST_F(AmplifiermonitorTest, EventRowsShowTheirNumbersInTheLocalesDigits)
{
    const testenv::ProgramLocale arabic("ar_EG.UTF-8");
    control->addEvent(QStringLiteral("High temperature on channels 3-4"), QStringLiteral("12/3/2024 10:14:00"), 3);
    auto *list = child<QTreeWidget>(control, QStringLiteral("ListView1"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QString name = list->topLevelItem(0)->text(0);
    const QString date = list->topLevelItem(0)->text(1);
    EXPECT_TRUE(name.contains(QStringLiteral("٣")) && name.contains(QStringLiteral("٤"))) << name.toStdString();
    EXPECT_EQ(platform::toCNotation(name), QStringLiteral("High temperature on channels 3-4"));
    EXPECT_TRUE(date.contains(QStringLiteral("٢٠٢٤"))) << date.toStdString();
    EXPECT_EQ(platform::toCNotation(date), QStringLiteral("12/3/2024 10:14:00"));
}

// A handler may close the window the control sits in.
TEST_F(AmplifiermonitorTest, AHandlerThatDestroysTheControlEndsTheAction)
{
    control->setBridged(1, true);
    log.take();
    QObject::connect(control.data(), qOverload<qint16, bool>(&Amplifiermonitor::Mute),
                     [this] { delete control.data(); });
    click(box("cmdMute1"));
    EXPECT_TRUE(control.isNull());
    EXPECT_EQ(log.take(), QStringList{"Mute(1,true)"});
}

TEST_F(AmplifiermonitorTest, AHandlerThatDestroysTheControlDuringALinkAll)
{
    QObject::connect(control.data(), &Amplifiermonitor::Link, [this] { delete control.data(); });
    control->SetLink(0, true);
    EXPECT_TRUE(control.isNull());
}

// Pictures of the panel in its main states, for a person to look at.
TEST_F(AmplifiermonitorTest, Screenshots)
{
    control->setIdDevice(12);
    control->setAmpName(QStringLiteral("FOH left"));
    control->setGroup(QStringLiteral("Main system"));
    control->setRemoteCtrl(true);
    control->setMains(true);
    control->setPowerOn(true);
    control->setReady(0, true);
    control->setReady(1, true);
    pushVolumes({0, 6, 12, 30});
    const qint16 in[4] = {11, 9, 13, 4}, out[4] = {10, 8, 14, 3};
    for (qint16 i = 0; i < 4; ++i) {
        control->setTensioneIn(i, in[i]);
        control->setTensioneOut(i, out[i]);
        control->setSignal(i, in[i] > 5);
    }
    control->setTemperaturaCanale(0, 48);
    control->setTemperaturaCanale(1, 52);
    control->SetLink(1, true);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_on")).isEmpty());

    control->setMute(2, true);
    control->setMute(3, true);
    control->setProtection(2, true);
    control->setSafe(true);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_muted_protection")).isEmpty());

    control->setTemperaturaCanale(0, 86);
    control->setTemperaturaCanale(1, 95);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_high_temperature")).isEmpty());

    const qint32 now = static_cast<qint32>(platform::GetTickCount());
    QVector<qint32> ticks(60);
    QVector<quint8> t12(60), t34(60), t56(60);
    for (int i = 0; i < 45; ++i) {
        ticks[i] = now - (92 - 2 * i) * 60000;
        t12[i] = static_cast<quint8>(38 + 30 * std::sin(i / 7.0) * std::sin(i / 7.0) + i / 3);
        t34[i] = static_cast<quint8>(33 + 22 * std::sin(i / 9.0 + 0.6) * std::sin(i / 9.0 + 0.6) + i / 4);
    }
    control->SetTemperatures(ticks[0], ticks, t12, t34, t56, 46);
    control->addEvent(QStringLiteral("High temperature on channels 3-4"), QStringLiteral("08/03/2024 14:02:11"), 3);
    control->addEvent(QStringLiteral("Protection on channel 3"), QStringLiteral("08/03/2024 13:40:52"), 2);
    control->addEvent(QStringLiteral("Mains lost"), QStringLiteral("07/03/2024 22:05:30"), 1);
    auto *tabs = child<QTabWidget>(control, QStringLiteral("SSTab1"));
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_history_temp")).isEmpty());
    child<QTabWidget>(control, QStringLiteral("SSTab2"))->setCurrentIndex(1);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_history_events")).isEmpty());
    child<QTabWidget>(control, QStringLiteral("SSTab2"))->setCurrentIndex(0);

    tabs->setCurrentIndex(0);
    control->setNumCanali(2);
    control->setBridged(0, true);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_two_channels")).isEmpty());
    tabs->setCurrentIndex(1);
    control->RefreshTemperature(); // the curves follow the narrower axis at the next redraw
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amplifiermonitor_two_channels_history")).isEmpty());
}

// The window's font reaches every element that shows another one, and a combo
// box that already shows it is left alone: touched, it builds its list popup
// under the style sheet at once, and what such a popup leaves behind piled up
// at every open of a window.
TEST(MonitorLookTest, SettleFontsGivesTheFontWhereItDiffersAndLeavesComboPopupsUnbuilt)
{
    QWidget window;
    monitor::applyPanelLook(&window); // the look's font, which the combo box takes from the window
    auto *same = new QComboBox(&window);
    same->addItems({QStringLiteral("12 dB/oct"), QStringLiteral("24 dB/oct")});
    auto *other = new QLabel(QStringLiteral("Gain"), &window);
    other->setFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    ASSERT_EQ(same->findChildren<QFrame *>().size(), 0) << "the popup was built before the fonts were settled";

    monitor::settleFonts(&window);

    EXPECT_EQ(other->font(), window.font());
    EXPECT_EQ(same->font(), window.font());
    EXPECT_EQ(same->findChildren<QFrame *>().size(), 0) << "settling the fonts built the combo box's popup";
}

} // namespace
