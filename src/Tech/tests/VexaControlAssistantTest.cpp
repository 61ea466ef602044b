/*
 * Drives a whole VexaControlAssistant the way its host and its operator do and checks what it
 * shows and which signals it raises. Host writes go through the setters and are read back from
 * child widgets found by object name; operator actions are clicks and keys watched by signal
 * spies. Message boxes are answered in advance through UiScript, and a fake clock replaces waiting
 * where sliders report after a delay. A rule runs through the tests: a write by the host changes
 * the display without raising the operator's signal. The fixtures build a new panel for each test
 * at 96 dpi.
 */
#include "CodePageNames.h"
#include "TechTestSupport.h"
#include "VexaControlAssistant.h"

#include <Clock.h>
#include <LocaleNumber.h>
#include <ScopePicture.h>
#include <Screenshot.h>
#include <Timer.h>
#include <Twips.h>
#include <Ui.h>
#include <UiScript.h>
#include <VexaSlider.h>
#include <WaveGenerator.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace techtest;
using platform::UiScript;

namespace {

using Panel = VexaControlAssistant;

using VWTest = PanelTest<Panel>;

TEST_F(VWTest, CreationShowsCommonWithEverythingDarkAndIdOne)
{
    EXPECT_EQ(panel->objectName(), "VexaControlAssistant");
    // Every widget is fetched by its object name, so renaming one in the panel breaks the tests
    // that ask for it.
    QTabWidget *tabs = get<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Common");
    EXPECT_EQ(tabs->tabText(1), "Ch1 + Ch2");
    EXPECT_EQ(tabs->tabText(2), "Ch3 + Ch4");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(tabs->isTabEnabled(2));

    for (const ShapeLamp *l : panel->findChildren<ShapeLamp *>())
        EXPECT_FALSE(l->lit()) << l->objectName().toStdString();
    // Adds up to 22 lamps. A lamp added to the panel has to be counted here as well.
    EXPECT_EQ(panel->findChildren<ShapeLamp *>().size(), 4 + 2 * 4 + 2 + 4 * 2);
    // Protection lamps are red, the others green.
    EXPECT_EQ(get<ShapeLamp>("shpProtection")->FillColor(), QColor(255, 0, 0));
    EXPECT_EQ(get<ShapeLamp>("shpProt2_34")->FillColor(), QColor(255, 0, 0));
    EXPECT_EQ(get<ShapeLamp>("Shape34")->FillColor(), QColor(0, 255, 0));
    EXPECT_EQ(get<ShapeLamp>("Shape10")->BackColor(), QColor(0, 64, 0));

    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(resultLabel(*panel, t)->text(), "-");
    EXPECT_EQ(textOf(*panel, "lblConnected12"), "Connected");
    EXPECT_EQ(textOf(*panel, "lblConnected34"), "Connected");
    EXPECT_EQ(get<QListWidget>("List1")->count(), 0);
    EXPECT_EQ(get<QComboBox>("cmbSerialPort")->count(), 0);

    EXPECT_EQ(panel->IdDevice(), 1);
    QComboBox *ids = get<QComboBox>("Combo1");
    // Entry n holds id n + 1, so index 98 is the last id, 99.
    ASSERT_EQ(ids->count(), 99);
    // Ids in the locale's digits, as every number the panel shows.
    EXPECT_EQ(ids->itemText(0), platform::localeWhole(1));
    EXPECT_EQ(ids->itemText(98), platform::localeWhole(99));
    EXPECT_EQ(ids->currentText(), platform::localeWhole(1));
    EXPECT_EQ(textOf(*panel, "lblAmpId12"), platform::localeWhole(1));
    EXPECT_EQ(textOf(*panel, "lblAmpId34"), platform::localeWhole(1));
    EXPECT_EQ(textOf(*panel, "lblVolSign3"), "-");

    // "P" of each pair's first channel and 1 kHz chosen; the scales drawn.
    EXPECT_TRUE(get<QRadioButton>("optP1")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("optP3")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("opt1000hz_ch12")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("opt1000hz_Ch34")->isChecked());
    for (int c = 1; c <= 4; ++c) {
        // The temporary text behind qPrintable lives until the end of this full expression, which
        // is long enough for get() to turn it into a name.
        ScopePicture *p = get<ScopePicture>(qPrintable(QStringLiteral("Picture%1").arg(c)));
        EXPECT_EQ(p->size(), QSize(199, 99)); // 2985 x 1485 twips
        // Nine ticks and the zero line: the scale is there but no trace yet.
        EXPECT_EQ(p->lineCount(), 10);
        EXPECT_EQ(get<QTabWidget>(qPrintable(QStringLiteral("SSTScope%1").arg(c)))->tabText(0), "Oscilloscope");
    }
    EXPECT_FALSE(panel->ReadOnly());
}

// The worked vectors of the readouts, one row per write.
TEST_F(VWTest, ReadoutsShowWhatTheHostWrites)
{
    // Each row carries its own write as a function, so one loop can cover setters with different
    // names. Pair 1 shows on the parts ending in 12 and pair 2 on those ending in 34.
    struct Row { std::function<void(Panel &)> write; const char *readout; const char *shown; };
    const Row rows[] = {
        {[](Panel &p) { p.setVPPower(1, 5); }, "segPowerP12", "005"},
        {[](Panel &p) { p.setVPPower(2, 1234); }, "segPowerP34", "123"},
        {[](Panel &p) { p.setVNPower(1, 48); }, "segPowerN12", "048"},
        {[](Panel &p) { p.setVNPower(2, 47); }, "segPowerN34", "047"},
        {[](Panel &p) { p.setVPAux(1, 15); }, "segAuxP12", "015"},
        {[](Panel &p) { p.setVNAux(2, 16); }, "segAuxN34", "016"},
        {[](Panel &p) { p.setTemperature(2, 45); }, "segTemp34", "045"},
        {[](Panel &p) { p.setTemperature(1, -5); }, "segTemp12", "-05"}, // shown, not an error
        {[](Panel &p) { p.setVNAux(1, -123); }, "segAuxN12", "-12"},
        {[](Panel &p) { p.setVolume(1, 0); }, "segVol1", "00"},
        {[](Panel &p) { p.setVolume(2, -6); }, "segVol2", "06"},
        {[](Panel &p) { p.setVolume(3, 6); }, "segVol3", "06"},
        {[](Panel &p) { p.setVolume(4, 123); }, "segVol4", "12"},
    };
    for (const Row &r : rows) {
        r.write(*panel);
        EXPECT_EQ(digits(r.readout), QLatin1String(r.shown)) << r.readout;
    }
    // Read after all rows have run, so the signs belong to the last volumes written: 0 has none,
    // while -6 and 6 both show a minus.
    EXPECT_EQ(textOf(*panel, "lblVolSign1"), "");
    EXPECT_EQ(textOf(*panel, "lblVolSign2"), "-");
    EXPECT_EQ(textOf(*panel, "lblVolSign3"), "-");
    // Places count from the left, so place 2 is the last digit of 005.
    EXPECT_EQ(get<DigitRow>("segPowerP12")->digit(2)->Digit(), 5);
}

TEST_F(VWTest, WritesForOtherPairsAndChannelsChangeNothing)
{
    // The snapshot joins the digit rows, lamps and labels into one text, so a stray write to
    // another pair's readout shows up too. Slider positions are not part of it.
    const QString before = displaySnapshot(*panel);
    // Pairs are 1 and 2, so the values just outside are tried along with a negative one. Channels
    // run from 1 to 4 and protections from 0 to 4, hence the separate lists below.
    for (qint16 bad : {qint16(0), qint16(3), qint16(-1)}) {
        panel->setVPPower(bad, 7);
        panel->setVNPower(bad, 7);
        panel->setVPAux(bad, 7);
        panel->setVNAux(bad, 7);
        panel->setTemperature(bad, 7);
        panel->setClock(bad, true);
        panel->setReady(bad, true);
    }
    for (qint16 bad : {qint16(0), qint16(5), qint16(-1)}) {
        panel->setVolume(bad, 7);
        panel->setSignal(bad, true);
        panel->setVolumeSlider(bad, 7);
        EXPECT_FALSE(panel->VolumeSliderButtonDown(bad));
    }
    for (qint16 bad : {qint16(5), qint16(-1), qint16(100)})
        panel->setProtection(bad, true);
    EXPECT_EQ(displaySnapshot(*panel), before);
}

TEST_F(VWTest, VolumeSliderTakesAnAttenuation)
{
    struct Row { qint16 channel, attenuation; const char *slider; qint16 value; };
    // The expected values equal (30 - attenuation) / 2 in whole numbers: 7 gives 23 / 2 = 11, 29
    // gives 0, and -7 gives 37 / 2 = 18, which is above the 15 of no attenuation. Channels 3 and 4
    // sit on VexaSlider4 and VexaSlider5, so channel and slider numbers do not match there.
    const Row rows[] = {
        {1, 7, "VexaSlider1", 11}, {1, 30, "VexaSlider1", 0}, {1, 0, "VexaSlider1", 15},
        {2, 16, "VexaSlider2", 7}, {3, 1, "VexaSlider4", 14}, {4, 29, "VexaSlider5", 0},
        {4, -7, "VexaSlider5", 18}, // unchecked, as the slider stores it
    };
    for (const Row &r : rows) {
        panel->setVolumeSlider(r.channel, r.attenuation);
        EXPECT_EQ(get<VexaSlider>(r.slider)->Value(), r.value) << r.channel << " " << r.attenuation;
    }
}

TEST_F(VWTest, AHeldSliderKeepsItsPlace)
{
    VexaSlider *s = get<VexaSlider>("VexaSlider4");
    panel->show();
    panel->setVolumeSlider(3, 30); // thumb at the bottom
    // The model keeps the thumb in twips while mouse events need pixels. The position is taken
    // after the write above, which moved the thumb.
    const QRect thumb = twips::toPixels(s->model().thumbRect());
    QTest::mousePress(s, Qt::LeftButton, {}, thumb.center());
    EXPECT_TRUE(panel->VolumeSliderButtonDown(3));
    EXPECT_FALSE(panel->VolumeSliderButtonDown(1));
    // Without the pressed button this would set the slider to 15; while it is held the write is
    // dropped and the value stays 0.
    panel->setVolumeSlider(3, 0);
    EXPECT_EQ(s->Value(), 0);
    QTest::mouseRelease(s, Qt::LeftButton, {}, thumb.center());
    EXPECT_FALSE(panel->VolumeSliderButtonDown(3));
}

TEST_F(VWTest, LampsFollowTheirWrites)
{
    // One write may drive several lamps, as the mains presence does on both pairs.
    struct Row { std::function<void(Panel &, bool)> write; std::vector<const char *> lamps; };
    const Row rows[] = {
        {[](Panel &p, bool v) { p.setProtection(0, v); }, {"shpProtection"}},
        {[](Panel &p, bool v) { p.setProtection(1, v); }, {"shpProt1_12"}},
        {[](Panel &p, bool v) { p.setProtection(2, v); }, {"shpProt2_12"}},
        {[](Panel &p, bool v) { p.setProtection(3, v); }, {"shpProt1_34"}},
        {[](Panel &p, bool v) { p.setProtection(4, v); }, {"shpProt2_34"}},
        {[](Panel &p, bool v) { p.setSignal(1, v); }, {"shpSignal1"}},
        {[](Panel &p, bool v) { p.setSignal(4, v); }, {"shpSignal4"}},
        {[](Panel &p, bool v) { p.setClock(2, v); }, {"shpClock34"}},
        {[](Panel &p, bool v) { p.setReady(1, v); }, {"shpReady12"}},
        {[](Panel &p, bool v) { p.setMainPresence(v); }, {"shpMains12", "shpMains34"}},
        {[](Panel &p, bool v) { p.setConnected(v); }, {"shpLink"}},
        {[](Panel &p, bool v) { p.setPowerOn(v); }, {"shpOnOff"}},
    };
    for (const Row &r : rows) {
        const QString before = displaySnapshot(*panel);
        r.write(*panel, true);
        // All lamps of the panel are counted, not just the expected ones, so a write that lights a
        // wrong lamp as well is caught. This relies on every row starting dark, which the write of
        // false at the end of the row before provides.
        int litNow = 0;
        for (const ShapeLamp *l : panel->findChildren<ShapeLamp *>())
            litNow += l->lit();
        EXPECT_EQ(litNow, static_cast<int>(r.lamps.size())) << r.lamps.front();
        for (const char *name : r.lamps)
            EXPECT_TRUE(lamp(name)) << name;
        r.write(*panel, false);
        for (const char *name : r.lamps)
            EXPECT_FALSE(lamp(name)) << name;
    }
}

TEST_F(VWTest, ConnectedAndPowerOnUpdateLabelsAndSwitches)
{
    // Listens from the start, so the count of 0 at the end covers every write of the test: ticking
    // the switches from the host's side must not come back to it as an operator's command.
    QSignalSpy onOff(panel.get(), &TechAssistantBase::OnOff);
    panel->setConnected(false);
    for (const char *name : {"lblConnected12", "lblConnected34"}) {
        EXPECT_EQ(textOf(*panel, name), "Disconnected");
        EXPECT_EQ(textColour(get<QLabel>(name)), QColor(250, 0, 0));
    }
    panel->setConnected(true);
    EXPECT_EQ(textOf(*panel, "lblConnected34"), "Connected");
    EXPECT_EQ(textColour(get<QLabel>("lblConnected34")), QColor(0, 200, 0));

    EXPECT_FALSE(panel->PowerOn());
    panel->setPowerOn(true);
    // The state is read back from the panel and from both switches, since one write has to keep
    // all three in step.
    EXPECT_TRUE(panel->PowerOn());
    EXPECT_TRUE(get<QCheckBox>("chkOnOff12")->isChecked());
    EXPECT_TRUE(get<QCheckBox>("chkOnOff34")->isChecked());
    panel->setPowerOn(false);
    EXPECT_FALSE(get<QCheckBox>("chkOnOff34")->isChecked());
    EXPECT_EQ(onOff.count(), 0);
}

TEST_F(VWTest, TestResultsAndTheirClearing)
{
    // The setter returns false for an unknown test, so its result is checked before the label is
    // looked at.
    ASSERT_TRUE(panel->setChkTest(2, true));
    EXPECT_EQ(resultLabel(*panel, 2)->text(), "PASS");
    EXPECT_EQ(textColour(resultLabel(*panel, 2)), QColor(0, 0, 255));
    EXPECT_TRUE(panel->chkTest(2));
    ASSERT_TRUE(panel->setChkTest(5, false));
    EXPECT_EQ(resultLabel(*panel, 5)->text(), "FAIL");
    EXPECT_EQ(textColour(resultLabel(*panel, 5)), QColor(255, 0, 0));
    EXPECT_FALSE(panel->chkTest(5));

    panel->ClearTest();
    EXPECT_EQ(resultLabel(*panel, 2)->text(), "-");
    EXPECT_EQ(textColour(resultLabel(*panel, 2)), QColor(255, 255, 128));
    // A cleared result reads as not passed, the same as a failed one; only the label tells the two
    // apart.
    EXPECT_FALSE(panel->chkTest(2));
    EXPECT_EQ(resultLabel(*panel, 5)->text(), "FAIL"); // not a test of ClearTest
    // The mains result is cleared on its own and becomes empty, where ClearTest puts a dash.
    panel->ClearMains();
    EXPECT_EQ(resultLabel(*panel, 5)->text(), "");
    EXPECT_EQ(textColour(resultLabel(*panel, 5)), QColor(255, 255, 128));

    // No such test: refused, nothing changes.
    const QString before = displaySnapshot(*panel);
    // Starts as true so that the false below must have been written by chkTest itself. The flag is
    // needed because false is also a valid result.
    bool ok = true;
    EXPECT_FALSE(panel->setChkTest(6, true));
    EXPECT_FALSE(panel->setChkTest(-1, true));
    EXPECT_FALSE(panel->chkTest(6, &ok));
    EXPECT_FALSE(ok);
    panel->chkTest(0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(displaySnapshot(*panel), before);

    const QStringList captions = {"Temperature:", "Power Bus + :", "Power Bus - :", "Aux Bus + :", "Aux Bus - :",
                                  "Mains pres.:"};
    // The captions are matched by their Index property, so the order in which the labels were
    // created does not matter.
    for (QLabel *c : panel->findChildren<QLabel *>("lblTestCaption"))
        EXPECT_EQ(c->text(), captions.at(c->property("Index").toInt()));
}

TEST_F(VWTest, EventListTakesLinesAndEmpties)
{
    QListWidget *list = get<QListWidget>("List1");
    // Emptying a list that is already empty has to be harmless.
    panel->CancellaTesto();
    EXPECT_EQ(list->count(), 0);
    panel->AggiugiTesto("12/03 10:01 Protection ch1");
    panel->AggiugiTesto("12/03 10:02 Mains lost");
    ASSERT_EQ(list->count(), 2);
    // The amplifier's numbers in the locale's digits, kept in their order.
    EXPECT_EQ(list->item(1)->text(),
              platform::inWrittenOrder(platform::numbersInLocaleDigits(u"12/03 10:02 Mains lost")));
    panel->CancellaTesto();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(VWTest, ButtonsAndSwitchesRaiseTheirEvents)
{
    panel->show();
    QSignalSpy onOff(panel.get(), &TechAssistantBase::OnOff);
    QSignalSpy mute(panel.get(), &TechAssistantBase::Mute);
    QSignalSpy download(panel.get(), &TechAssistantBase::DownLoad);

    // The button and both switches raise the same signal, so one spy counts them all.
    get<QPushButton>("cmdOnOff")->click();
    EXPECT_EQ(onOff.count(), 1);
    QCheckBox *sw = get<QCheckBox>("chkOnOff34");
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(onOff.count(), 2);
    EXPECT_TRUE(sw->isChecked()); // ticks as a check box does until the host writes PowerOn
    QTest::mouseClick(get<QCheckBox>("chkOnOff12"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(onOff.count(), 3);
    // Released elsewhere: no event.
    QTest::mousePress(sw, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(sw, Qt::LeftButton, {}, QPoint(-40, 5));
    EXPECT_EQ(onOff.count(), 3);

    QTest::mouseClick(get<QPushButton>("Command17"), Qt::LeftButton);
    QTest::mouseClick(get<QPushButton>("Command14"), Qt::LeftButton);
    get<QPushButton>("Command12")->click();
    get<QPushButton>("Command18")->click();
    ASSERT_EQ(mute.count(), 4);
    // Expected channels in the order of the four presses above; 0 stands for all channels
    // together.
    const qint16 channels[] = {0, 3, 1, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mute.at(i).at(0).value<qint16>(), channels[i]);
    // The lamps are the host's to set.
    EXPECT_FALSE(panel->getMute(0));
    EXPECT_FALSE(panel->getMute(3));

    get<QPushButton>("cmdReadInData")->click();
    EXPECT_EQ(download.count(), 1);
}

TEST_F(VWTest, AHostThatClosesThePanelFromItsHandlerIsSafe)
{
    panel->show();
    // A QPointer turns null when its widget is deleted, so the test can see afterwards that the
    // switch went with the panel.
    QPointer<QCheckBox> sw = get<QCheckBox>("chkOnOff12");
    // Deletes the panel while its own signal is still being delivered, in the middle of the
    // switch's mouse handling. Code that runs after the signal must not touch the panel or its
    // children any more.
    QObject::connect(panel.get(), &TechAssistantBase::OnOff, [this] { panel.reset(); });
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel, nullptr);
    EXPECT_TRUE(sw.isNull());
}

TEST_F(VWTest, IdListFollowsIdDeviceAndTheOperatorsPick)
{
    QSignalSpy changed(panel.get(), &TechAssistantBase::ChangeAmpId);
    QComboBox *ids = get<QComboBox>("Combo1");
    // A write by the host updates the list and both labels but raises no ChangeAmpId, as the count
    // of 0 below shows.
    panel->setIdDevice(12);
    EXPECT_EQ(panel->IdDevice(), 12);
    EXPECT_EQ(ids->currentText(), platform::localeWhole(12));
    EXPECT_EQ(textOf(*panel, "lblAmpId12"), platform::localeWhole(12));
    EXPECT_EQ(textOf(*panel, "lblAmpId34"), platform::localeWhole(12));
    EXPECT_EQ(changed.count(), 0);

    panel->AggiugiTesto("kept");
    // QComboBox raises activated only for a choice made by the user, so setting the index alone
    // would not look like a pick. The helper does both steps in the order a real pick has.
    auto pick = [&](int index) {
        ids->setCurrentIndex(index);
        emit ids->activated(index);
    };
    // Picking the id that is already set does nothing at all, and the event list keeps its line.
    pick(11); // "12", the current id
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(get<QListWidget>("List1")->count(), 1);
    // A different id sets the labels, empties the event list and raises the signal once. Index 6
    // stands for id 7.
    pick(6); // "7"
    EXPECT_EQ(panel->IdDevice(), 7);
    EXPECT_EQ(textOf(*panel, "lblAmpId12"), platform::localeWhole(7));
    EXPECT_EQ(textOf(*panel, "lblAmpId34"), platform::localeWhole(7));
    EXPECT_EQ(get<QListWidget>("List1")->count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<qint16>(), 7);

    // Typing into the text field changes nothing.
    panel->show();
    // The keys go to the line edit and to the combo box itself, with Return at the end; neither
    // way may alter the text, add an entry or raise the signal.
    ids->setFocus();
    QTest::keyClicks(ids->lineEdit(), "35");
    QTest::keyClick(ids->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(ids, "4");
    QTest::keyClick(ids, Qt::Key_Return);
    EXPECT_EQ(ids->currentText(), platform::localeWhole(7));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panel->IdDevice(), 7);
    EXPECT_EQ(ids->count(), 99);
}

// --- Service entry --------------------------------------------------------------

class ServiceEntryTest : public VWTest
{
protected:
    // Records each event and also samples the button inside the handler, because its state during
    // the event cannot be seen once click() has returned.
    ServiceEntryTest()
    {
        QObject::connect(panel.get(), &TechAssistantBase::GeneralInformations,
                         [this](qint16 id, const QString &info, const QString &snAmp, const QString &snCard) {
                             raised.push_back({id, info, snAmp, snCard});
                             buttonEnabledDuringEvent = get<QPushButton>("Command1")->isEnabled();
                         });
    }
    // Same order as the signal's arguments. The boxes ask in another order: amplifier, card, then
    // the general text.
    struct Raised { qint16 id; QString info, snAmp, snCard; };
    QPushButton *resetLog() const { return get<QPushButton>("Command1"); }
    // The shortcut is sent to the event list, not to the button, so it also reaches the panel
    // while the button is disabled.
    void ctrlR() { QTest::keyClick(get<QListWidget>("List1"), Qt::Key_R, Qt::ControlModifier); }

    std::vector<Raised> raised;
    bool buttonEnabledDuringEvent = true;
};

TEST_F(ServiceEntryTest, SecondTryOpensItAndTheEventCarriesTheTexts)
{
    // The answers are used up in the order they are queued. The first is a wrong password, so the
    // second box asks again and the three texts follow: five boxes in all.
    UiScript script;
    script.answerInput("123456");
    script.answerInput("283954");
    script.answerInput("SN-A-0042");
    script.answerInput("CM-77");
    script.answerInput("Fan replaced");
    panel->setIdDevice(9);
    resetLog()->click();

    const QStringList prompts = {"Password", "Password", "Serial number of amplifier",
                                 "Serial number of Control Module Card", "General Informations of Amplifier"};
    EXPECT_EQ(script.prompts(), prompts);
    EXPECT_TRUE(script.shown().at(0).masked);
    EXPECT_EQ(script.shown().at(0).title, QCoreApplication::applicationName());
    EXPECT_EQ(script.shown().at(2).title, "SN Amplifier");
    EXPECT_EQ(script.shown().at(3).title, "SN Control Module");
    EXPECT_EQ(script.shown().at(4).title, "New Informations");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].id, 9);
    // The text answered last arrives as the second argument, so mixed-up arguments would show
    // here.
    EXPECT_EQ(raised[0].info, "Fan replaced");
    EXPECT_EQ(raised[0].snAmp, "SN-A-0042");
    EXPECT_EQ(raised[0].snCard, "CM-77");
    // The member starts as true, so false proves that the handler ran and found the button
    // disabled.
    EXPECT_FALSE(buttonEnabledDuringEvent);
    EXPECT_TRUE(resetLog()->isEnabled());
    // The host puts the pointer back once it has read the amplifier again.
    EXPECT_TRUE(platform::Ui::busyCursor());
}

TEST_F(ServiceEntryTest, TwoWrongAnswersEndItSilently)
{
    UiScript script;
    script.answerInput("283955");
    // Cancelling counts as the second wrong answer. After it no further box appears, not even a
    // warning, and both the button and the pointer are back to normal.
    script.cancelInput();
    resetLog()->click();
    EXPECT_EQ(script.prompts(), QStringList({"Password", "Password"}));
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(resetLog()->isEnabled());
    EXPECT_FALSE(platform::Ui::busyCursor());
}

TEST_F(ServiceEntryTest, AnEmptySerialLeavesTheButtonOffButCtrlRStillWorks)
{
    {
        UiScript script;
        script.answerInput("283954");
        // An empty serial number ends the entry after two boxes. Unlike a wrong password it leaves
        // the button disabled.
        script.answerInput("");
        resetLog()->click();
        EXPECT_EQ(script.prompts().size(), 2);
        EXPECT_TRUE(raised.empty());
        EXPECT_FALSE(resetLog()->isEnabled());
    }
    {
        // Each round has its own script in its own block, so prompts of the round before are not
        // counted again.
        UiScript script;
        script.answerInput("283954");
        script.answerInput("SN1");
        script.cancelInput(); // the card's number
        ctrlR();
        EXPECT_EQ(script.prompts().size(), 3);
        EXPECT_TRUE(raised.empty());
        EXPECT_FALSE(resetLog()->isEnabled());
    }
    UiScript script;
    script.answerInput("283954");
    script.answerInput("SN1");
    script.answerInput("CARD1");
    script.answerInput(""); // an empty general information is taken
    // Only a complete entry switches the button on again. An empty general text is passed on,
    // while an empty serial number is not accepted.
    ctrlR();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].info, "");
    EXPECT_TRUE(resetLog()->isEnabled());
}

TEST_F(ServiceEntryTest, TextsTheAmplifierCannotHoldAreRefusedAndNothingIsSent)
{
    // The first and the third text are tried. The password box, the texts up to the refused one
    // and the warning make refusedAt + 3 boxes: 3 when the first text is refused, 5 when the third
    // is.
    for (const int refusedAt : {0, 2}) {
        UiScript script;
        script.answerInput("283954");
        const QStringList answers{"SN-Σ1", "CARD1", "Ремонт"};
        // Good texts are queued before the refused one, so the entry gets as far as the box under
        // test.
        for (int i = 0; i <= refusedAt; ++i)
            script.answerInput(i == refusedAt ? answers.at(i) : QStringLiteral("SN1"));
        // As after an empty serial, the button stays off: Ctrl+R opens it again.
        ctrlR();
        ASSERT_EQ(script.shown().size(), refusedAt + 3) << refusedAt;
        const platform::UiRecord &warning = script.shown().back();
        // The warning names the first character that does not fit, so of the six Cyrillic letters
        // only the first appears.
        EXPECT_EQ(warning.title + QLatin1Char('|') + warning.prompt,
                  testenv::codePageWarning(refusedAt == 0 ? "\"Σ\" (U+03A3)" : "\"Р\" (U+0420)"));
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(ServiceEntryTest, ThePasswordIsASetting)
{
    // Replaces the factory password instead of adding to it: the first answer below is now wrong
    // and uses up one of the two tries, which makes five boxes.
    panel->setServicePassword(tech::ServicePassword::fromText("4711"));
    UiScript script;
    script.answerInput("283954");
    script.answerInput("4711");
    script.answerInput("SN");
    script.answerInput("CARD");
    script.answerInput("info");
    resetLog()->click();
    EXPECT_EQ(script.prompts().size(), 5);
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(ServiceEntryTest, ReadOnlyModeClosesCtrlRToo)
{
    panel->setReadOnly(true);
    UiScript script;
    // Not used up while read-only mode blocks the shortcut, so the same answer opens the first box
    // after the mode is switched off. There is no answer for the serial number, and the expected
    // prompts end with that box.
    script.answerInput("283954");
    ctrlR();
    EXPECT_TRUE(script.shown().isEmpty());
    panel->setReadOnly(false);
    ctrlR();
    EXPECT_EQ(script.prompts(), QStringList({"Password", "Serial number of amplifier"}));
}

TEST_F(ServiceEntryTest, ReadOnlyWrittenDuringTheEntryKeepsTheButtonOff)
{
    UiScript script;
    script.answerInput("283954");
    script.answerInput("SN");
    script.answerInput("CARD");
    script.answerInput("info");
    // The hook runs while the box is open, which lets the host's write fall into the middle of the
    // entry. The last box is chosen so that every answer has been asked for by then.
    script.onShown = [this](const platform::UiRecord &r) {
        if (r.prompt == "General Informations of Amplifier")
            panel->setReadOnly(true);
    };
    resetLog()->click();
    // The entry already under way is still sent, but finishing it must not switch the button on
    // against read-only mode.
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_FALSE(resetLog()->isEnabled());
}

TEST_F(ServiceEntryTest, APanelClosedWhileABoxIsOpenIsLeftAlone)
{
    for (const char *closeAt : {"Password", "Serial number of amplifier", "General Informations of Amplifier"}) {
        // The round before has destroyed the panel, so each later round needs a new one.
        if (!panel)
            panel = std::make_unique<Panel>();
        UiScript script;
        script.answerInput("283954");
        script.answerInput("SN");
        script.answerInput("CARD");
        script.answerInput("info");
        // Closes the panel while the entry is still waiting for this box to return. All later
        // answers are queued, so code that went on regardless would find them and carry on with a
        // deleted panel.
        script.onShown = [this, closeAt](const platform::UiRecord &r) {
            if (r.prompt == QLatin1String(closeAt))
                panel.reset();
        };
        // Taken before the click, since the panel can no longer be asked for its button
        // afterwards.
        QPointer<QPushButton> button = resetLog();
        button->click();
        EXPECT_EQ(panel, nullptr) << closeAt;
        EXPECT_TRUE(button.isNull());
    }
    EXPECT_TRUE(raised.empty());
}

// --- Port list and texts ----------------------------------------------------------

TEST(VexaControlAssistantTexts, TrimStrAndLpstr)
{
    // The zero is added as a QChar, which puts it inside the string; everything from it on has to
    // be cut. A text without a zero comes back unchanged.
    const QString withZero = QStringLiteral("COM1") + QChar(0) + QStringLiteral("garbage");
    EXPECT_EQ(Panel::TrimStr(withZero), "COM1");
    EXPECT_EQ(Panel::TrimStr("LPT1:"), "LPT1:");
    EXPECT_EQ(Panel::TrimStr(QString(QChar(0))), "");
    EXPECT_EQ(Panel::TrimStr(""), "");

    // The space after e8 ends the hex escape, and the bytes after the embedded zero must not
    // appear in the result. The byte is read in a Western single-byte code page, where it is the
    // letter è.
    const char text[] = "Porta seriale \xe8 libera\0after";
    EXPECT_EQ(Panel::LPSTRtoSTRING(text), QString::fromUtf8("Porta seriale è libera"));
    // A null pointer gives an empty text and is not read.
    EXPECT_EQ(Panel::LPSTRtoSTRING(nullptr), "");
    EXPECT_EQ(Panel::LPSTRtoSTRING(""), "");
}

TEST_F(VWTest, PortListFillsAsManyEntriesAsThereArePorts)
{
    // Makes n numbered ports, so that any entry of the table can be checked by its index.
    auto ports = [](int n) {
        QList<Panel::PortInfo> out;
        for (int i = 0; i < n; ++i)
            out.append({QStringLiteral("ttyS%1").arg(i), "serial", QStringLiteral("Port %1").arg(i), 3});
        return out;
    };
    int asked = 0;
    QString askedServer;
    // Replaces the real enumeration. It captures the test's local variables by reference, so the
    // panel must not be asked for ports after this body has ended.
    panel->setPortLister([&](const QString &server) -> std::optional<QList<Panel::PortInfo>> {
        ++asked;
        askedServer = server;
        if (server == "remote")
            return std::nullopt;
        return ports(server == "big" ? 150 : 3);
    });
    // The table starts with 101 empty entries and is filled from the front, so entry 3 is still
    // empty after three ports.
    EXPECT_EQ(panel->portTable().size(), 101u);
    EXPECT_EQ(panel->GetAvailablePorts(""), 3);
    EXPECT_EQ(panel->portTable()[2].portName, "ttyS2");
    EXPECT_EQ(panel->portTable()[2].description, "Port 2");
    EXPECT_EQ(panel->portTable()[2].portType, 3);
    EXPECT_EQ(panel->portTable()[3].portName, "");

    // More ports than the table had entries: all are kept.
    EXPECT_EQ(panel->GetAvailablePorts("big"), 150);
    // The table grows to fit the larger list.
    ASSERT_EQ(panel->portTable().size(), 150u);
    EXPECT_EQ(panel->portTable()[149].portName, "ttyS149");

    // A failed enumeration reports 0 and leaves the table.
    EXPECT_EQ(panel->GetAvailablePorts("remote"), 0);
    EXPECT_EQ(panel->portTable()[149].portName, "ttyS149");
    // Each call asks the lister once, so no result is kept from an earlier call.
    EXPECT_EQ(asked, 3);
}

TEST(VexaControlAssistantPorts, TheMachinesOwnPortsCanBeListed)
{
    const auto local = Panel::machineSerialPorts(QString());
    // A machine without ports still gives a value, an empty list, so the test does not depend on
    // the hardware it runs on.
    ASSERT_TRUE(local.has_value());
    for (const Panel::PortInfo &p : *local) {
        EXPECT_FALSE(p.portName.isEmpty());
        EXPECT_EQ(p.portType, 3);
    }
    EXPECT_TRUE(Panel::machineSerialPorts("localhost").has_value());
    // The name of another machine gives no value, while localhost counts as this one.
    EXPECT_FALSE(Panel::machineSerialPorts("\\\\printserver.example").has_value());
}

// --- Oscilloscope page ---------------------------------------------------------------

TEST_F(VWTest, StartRaisesWaveFormForTheChosenHalf)
{
    panel->show();
    QSignalSpy wave(panel.get(), &TechAssistantBase::WaveForm);
    // Type and half are chosen on their own, and the start button puts them together: LINE IN is
    // type 4 and optN1 is the negative half of channel 1, so the panel passes on 1, 4, 2.
    get<QRadioButton>("optLineIn12")->click();
    get<QRadioButton>("optN1")->click();
    get<QPushButton>("cmdGo12")->click();
    get<QRadioButton>("optP4")->click();
    get<QRadioButton>("optEIAJ_Ch34")->click();
    get<QPushButton>("cmdGo34")->click();
    ASSERT_EQ(wave.count(), 2);
    // Arguments in the order channel, type, half.
    EXPECT_EQ(wave.at(0).at(0).value<qint16>(), 1);
    EXPECT_EQ(wave.at(0).at(1).value<qint16>(), 4);
    EXPECT_EQ(wave.at(0).at(2).value<qint16>(), 2);
    EXPECT_EQ(wave.at(1).at(0).value<qint16>(), 4);
    EXPECT_EQ(wave.at(1).at(1).value<qint16>(), 3);
    EXPECT_EQ(wave.at(1).at(2).value<qint16>(), 1);
    // Each pair keeps its own choice.
    EXPECT_TRUE(get<QRadioButton>("optN1")->isChecked());
}

TEST_F(VWTest, WaveformsGoToTheirChannelsPicture)
{
    std::vector<qint16> samples(701);
    // 700 steps of a 140-sample period are five full waves between 38 and 218, well within the 0
    // to 255 range of the picture.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<qint16>(128 + 90 * std::sin(i * 2 * M_PI / 140));
    ASSERT_TRUE(panel->DisegnaFormaDOnda(3, samples));
    EXPECT_EQ(get<ScopePicture>("Picture3")->lineCount(), 10 + 699);
    EXPECT_EQ(get<ScopePicture>("Picture1")->lineCount(), 10);

    // No picture for channel 5: an error and nothing drawn anywhere.
    std::vector<QImage> before;
    for (int c = 1; c <= 4; ++c)
        before.push_back(panel->picture(c)->image());
    EXPECT_FALSE(panel->DisegnaFormaDOnda(5, samples));
    EXPECT_FALSE(panel->DisegnaFormaDOnda(0, samples));
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(panel->picture(c)->image(), before[c - 1]);

    // An empty array fails after the scale was drawn.
    EXPECT_FALSE(panel->DisegnaFormaDOnda(3, {}));
    // Down from 709 lines to the 10 of the scale: the old trace is gone although the call failed.
    EXPECT_EQ(get<ScopePicture>("Picture3")->lineCount(), 10);

    // DisegnaAssi of an unknown channel draws on the first picture.
    panel->DisegnaFormaDOnda(1, samples);
    panel->DisegnaAssi(9);
    EXPECT_EQ(get<ScopePicture>("Picture1")->lineCount(), 10);
}

// --- Sliders and the virtual temperature ------------------------------------------------

class SliderEventsTest : public ::testing::Test
{
protected:
    SliderEventsTest()
    {
        twips::setDpiOverride(96);
        panel = std::make_unique<Panel>();
    }
    ~SliderEventsTest() override { twips::setDpiOverride(0); }

    // What the slider reports once its change timer has run.
    static void moveTo(VexaSlider *s, qint16 value)
    {
        // Emitting SliderChange by hand skips the slider's own delay, so the test sees the
        // reaction of the panel at once.
        s->setValue(value);
        emit s->SliderChange();
    }
    // Reads the first two arguments as whole numbers: channel and attenuation for VolumeChange,
    // pair and temperature for SetTemp.
    static std::vector<std::pair<int, int>> pairs(const QSignalSpy &spy)
    {
        std::vector<std::pair<int, int>> out;
        for (const QList<QVariant> &args : spy)
            out.emplace_back(args.at(0).value<qint16>(), args.at(1).value<qint16>());
        return out;
    }

    // Declared before the panel, so it exists when the panel is built and is still there when the
    // panel is destroyed, since members go in reverse order.
    platform::FakeClock clock;
    std::unique_ptr<Panel> panel;
};

TEST_F(SliderEventsTest, VolumeSlidersReportAttenuations)
{
    QSignalSpy volume(panel.get(), &TechAssistantBase::VolumeChange);
    VexaSlider *s4 = panel->findChild<VexaSlider *>("VexaSlider4");
    moveTo(s4, 15);
    moveTo(s4, 0);
    moveTo(s4, 7);
    moveTo(panel->findChild<VexaSlider *>("VexaSlider5"), 14);
    moveTo(panel->findChild<VexaSlider *>("VexaSlider1"), 13);
    // The attenuation is 30 - 2 * value: 15 gives 0, 7 gives 16 and 13 gives 4. Results are always
    // even, so an odd attenuation written by the host does not come back: 7 sets the slider to 11,
    // which reports 8.
    EXPECT_EQ(pairs(volume), (std::vector<std::pair<int, int>>{{3, 0}, {3, 30}, {3, 16}, {4, 2}, {1, 4}}));
}

TEST_F(SliderEventsTest, AKeyOnTheSliderReportsAfterItsRepeatDelay)
{
    panel->show();
    QSignalSpy volume(panel.get(), &TechAssistantBase::VolumeChange);
    QSignalSpy temp(panel.get(), &TechAssistantBase::SetTemp);
    VexaSlider *vol = panel->volumeSlider(2);
    // The spy already listens, so the single pair expected below also shows that neither this
    // write nor the second after it raises an event.
    panel->setVolumeSlider(2, 30);
    clock.advance(1000);
    QTest::keyClick(vol, Qt::Key_Up);
    // One millisecond before the delay of 500 runs out nothing may be reported. The key moved the
    // slider from 0 to 1, which is an attenuation of 28.
    clock.advance(499);
    EXPECT_EQ(volume.count(), 0);
    clock.advance(1);
    EXPECT_EQ(pairs(volume), (std::vector<std::pair<int, int>>{{2, 28}}));

    // The pair-1 thermal slider reports after 100 ms, the pair-2 one after 500.
    QTest::keyClick(panel->temperatureSlider(1), Qt::Key_Up);
    QTest::keyClick(panel->temperatureSlider(2), Qt::Key_Up);
    clock.advance(100);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{1, 1}}));
    clock.advance(400);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
}

TEST_F(SliderEventsTest, TemperatureSlidersRepeatEveryOneAndAHalfSeconds)
{
    QSignalSpy temp(panel.get(), &TechAssistantBase::SetTemp);
    VexaSlider *s6 = panel->temperatureSlider(2);
    EXPECT_EQ(s6->objectName(), "VexaSlider6");
    clock.advance(1500);
    // A temperature of 0 is not repeated, so a panel left alone stays silent.
    EXPECT_EQ(temp.count(), 0); // both at 0: nothing

    moveTo(s6, 7);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{2, 7}}));
    // The change was reported at once, and the timer then repeats the value for as long as it is
    // not 0.
    clock.advance(1500);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{2, 7}, {2, 7}}));
    moveTo(s6, 9);
    clock.advance(1500);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{2, 7}, {2, 7}, {2, 9}, {2, 9}}));
    temp.clear();

    // Back to 0: one event from the change, then silence.
    moveTo(s6, 0);
    // Covers two periods of the timer, so a single leftover repeat would be noticed.
    clock.advance(3000);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{2, 0}}));
    temp.clear();

    // Switched off, pair 1 reports its changes only; read-only mode stops nothing.
    VexaSlider *s3 = panel->temperatureSlider(1);
    moveTo(s3, 4);
    // Stops the repeats of pair 1 only. Its change to 4 was reported before, and pair 2 goes on
    // repeating even in read-only mode.
    panel->setTimerVirtualTemp12(false);
    panel->setReadOnly(true);
    moveTo(s6, 2);
    clock.advance(1500);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{1, 4}, {2, 2}, {2, 2}}));
    temp.clear();
    panel->setTimerVirtualTemp34(false);
    clock.advance(3000);
    EXPECT_EQ(temp.count(), 0);
    // The slider of pair 1 still stands at 4, so its repeats resume without a new change. Pair 2
    // stays silent because its timer is still off.
    panel->setTimerVirtualTemp12(true);
    clock.advance(1500);
    EXPECT_EQ(pairs(temp), (std::vector<std::pair<int, int>>{{1, 4}}));
}

// --- Mute lamps and read-only mode ----------------------------------------------------

TEST_F(VWTest, AllChannelsLampFollowsTheChannelsInUse)
{
    // The last field is the state expected for channel 0 after the step. The steps build on each
    // other, so their order matters.
    struct Step { qint16 channel; bool value; bool all; };
    const Step withSlave[] = {
        {1, true, false}, {2, true, false}, {3, true, false},
        {4, true, true},    // all four muted
        {2, false, true},   // mixed: keeps its state
        {1, false, true}, {3, false, true},
        {4, false, false},  // all four unmuted
        {7, true, false},   // no such lamp: re-evaluated only
    };
    for (const Step &s : withSlave) {
        // The common state changes only when all channels in use agree and otherwise keeps its
        // value. It therefore stays on from the fourth mute until the fourth unmute.
        panel->setMute(s.channel, s.value);
        EXPECT_EQ(panel->getMute(0), s.all) << s.channel << " " << s.value;
    }
    EXPECT_FALSE(panel->getMute(7));
    EXPECT_FALSE(panel->getMute(-1));

    // Takes channels 3 and 4 out of use, so from here on two muted channels are enough for the
    // common state.
    panel->AbilitaSlave(false);
    EXPECT_FALSE(get<QTabWidget>("SSTab1")->isTabEnabled(2));
    panel->setMute(1, true);
    EXPECT_FALSE(panel->getMute(0));
    panel->setMute(2, true);
    EXPECT_TRUE(panel->getMute(0)); // channels 3 and 4 do not count
    EXPECT_FALSE(panel->getMute(3));
    EXPECT_TRUE(lamp("Shape16"));
    EXPECT_TRUE(lamp("Shape15"));

    // Writing channel 0 sets all five lamps, including those of channels 3 and 4, although these
    // are not in use at this point.
    panel->setMute(0, true);
    for (const char *name : {"Shape16", "Shape15", "Shape11", "Shape10", "Shape34"})
        EXPECT_TRUE(lamp(name)) << name;
    panel->setMute(0, false);
    for (const char *name : {"Shape16", "Shape15", "Shape11", "Shape10", "Shape34"})
        EXPECT_FALSE(lamp(name)) << name;
    EXPECT_FALSE(panel->getMute(0));
}

TEST_F(VWTest, ReadOnlyDisablesTheCommandsAndOnlyThem)
{
    // The complete list of what read-only mode disables. It is compared in both directions, so a
    // new command control has to be entered here too.
    const QStringList commands = {
        "opt100hz_ch12", "opt1000hz_ch12", "opt10000hz_ch12", "optEIAJ_ch12", "optLineIn12",
        "opt100hz_Ch34", "opt1000hz_Ch34", "opt10000hz_Ch34", "optEIAJ_Ch34", "optLineIn34",
        "cmdGo12", "cmdGo34", "optP1", "optP2", "optN1", "optN2", "optP3", "optP4", "optN3", "optN4",
        "cmdOnOff", "VexaSlider1", "VexaSlider2", "VexaSlider3", "VexaSlider4", "VexaSlider5", "VexaSlider6",
        "Command1", "Command12", "Command11", "Command14", "Command18", "Command17", "cmbSerialPort",
        "chkOnOff12", "chkOnOff34"};
    const QStringList stayUsable = {"Combo1", "cmdReadInData", "List1"};
    QStringList registered;
    for (QWidget *w : panel->commandControls())
        registered.append(w->objectName());
    // Both lists are sorted, as the order of registration does not matter, while a missing or
    // doubled name does.
    registered.sort();
    QStringList expected = commands;
    expected.sort();
    EXPECT_EQ(registered, expected);

    panel->setReadOnly(true);
    EXPECT_TRUE(panel->ReadOnly());
    for (const QString &name : commands)
        EXPECT_FALSE(part<QWidget>(*panel, name)->isEnabled()) << name.toStdString();
    for (const QString &name : stayUsable)
        EXPECT_TRUE(part<QWidget>(*panel, name)->isEnabled()) << name.toStdString();
    // The slider has an enabled state of its own to ask for, which has to follow the widget's.
    EXPECT_FALSE(get<VexaSlider>("VexaSlider5")->Enabled());

    panel->setReadOnly(false);
    EXPECT_FALSE(panel->ReadOnly());
    for (const QString &name : commands)
        EXPECT_TRUE(part<QWidget>(*panel, name)->isEnabled()) << name.toStdString();
}

TEST_F(VWTest, ReadOnlyPanelTakesNoClicks)
{
    panel->show();
    panel->setReadOnly(true);
    QSignalSpy onOff(panel.get(), &TechAssistantBase::OnOff);
    QSignalSpy mute(panel.get(), &TechAssistantBase::Mute);
    // Real mouse events are sent, so the test goes through the same path as an operator's click on
    // a disabled control.
    QTest::mouseClick(get<QPushButton>("Command17"), Qt::LeftButton);
    QTest::mouseClick(get<QCheckBox>("chkOnOff12"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(get<QPushButton>("cmdOnOff"), Qt::LeftButton);
    EXPECT_EQ(onOff.count() + mute.count(), 0);
}

// --- Pictures ---------------------------------------------------------------------------

void fillDemoValues(Panel &p)
{
    // Values differ between pairs and channels, so a picture that mixes them up can be told by
    // eye.
    p.setConnected(true);
    p.setPowerOn(true);
    p.setMainPresence(true);
    p.setIdDevice(12);
    p.setProtection(2, true);
    for (qint16 pair = 1; pair <= 2; ++pair) {
        p.setVPPower(pair, 92);
        p.setVNPower(pair, 91);
        p.setVPAux(pair, 15);
        p.setVNAux(pair, 15);
        p.setClock(pair, true);
        p.setReady(pair, pair == 1);
        p.setTemperature(pair, pair == 1 ? 47 : 52);
    }
    // Attenuations of channels 1 to 4, read with c - 1.
    const qint16 att[] = {0, 6, 12, 30};
    for (qint16 c = 1; c <= 4; ++c) {
        p.setVolume(c, att[c - 1]);
        p.setVolumeSlider(c, att[c - 1]);
        p.setSignal(c, c != 3);
    }
    p.setMute(2, true);
    p.setChkTest(0, true);
    p.setChkTest(1, true);
    p.setChkTest(2, false);
    // Leaves the mains result empty, next to the passed, failed and untested ones.
    p.ClearMains();
    for (const char *line : {"2024-03-08 09:12:40  Power on", "2024-03-08 11:02:13  Protection channel 2",
                             "2024-03-08 11:02:15  Protection released", "2024-03-08 14:05:07  Mains lost"})
        p.AggiugiTesto(QLatin1String(line));
    for (qint16 c = 1; c <= 4; ++c) {
        std::vector<qint16> s(701);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<qint16>(128 + (60 + 15 * c) * std::sin(i * 2 * M_PI / (70.0 * c)));
        p.DisegnaFormaDOnda(c, s);
    }
}

TEST(VexaControlAssistantPictures, EveryPage)
{
    // Set before the panel is built, because its parts are placed in pixels, and taken back at the
    // end by hand since there is no fixture.
    twips::setDpiOverride(96);
    Panel p;
    fillDemoValues(p);
    p.show();
    for (int page = 0; page < 3; ++page) {
        p.tabStrip()->setCurrentIndex(page);
        const QString path = testenv::saveScreenshot(&p, QStringLiteral("VexaControlAssistant_page%1").arg(page));
        EXPECT_FALSE(path.isEmpty());
    }
    // One more picture with the controls disabled and the third tab switched off, taken on the
    // page of the first pair.
    p.setReadOnly(true);
    p.AbilitaSlave(false);
    p.tabStrip()->setCurrentIndex(1);
    EXPECT_FALSE(testenv::saveScreenshot(&p, QStringLiteral("VexaControlAssistant_readonly")).isEmpty());
    twips::setDpiOverride(0);
}

} // namespace
