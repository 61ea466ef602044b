/*
 * Drives a whole R panel through its public setters and its child widgets, and checks what it
 * shows and which signals it raises. Widgets are found by object name, so renaming one in the
 * panel breaks these tests. Most tests use the panel held by the fixture; the event test replaces
 * it to get a fake clock, and the picture test builds its own. Password and input boxes are
 * answered by a UiScript, which must be in place before the click that opens them.
 */
#include "VexaControlAssistant_R.h"

#include <TechTestSupport.h>

#include <Clock.h>
#include <LocaleNumber.h>
#include <ScopePicture.h>
#include <Screenshot.h>
#include <Twips.h>
#include <Ui.h>
#include <UiScript.h>
#include <VexaSlider.h>
#include <WaveGenerator.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace techtest;
using platform::UiScript;

namespace {

using Panel = VexaControlAssistant_R;

using RTest = PanelTest<Panel>;

TEST_F(RTest, OnePairPageWithItsOwnReadouts)
{
    EXPECT_EQ(panel->objectName(), "VexaControlAssistant_R");
    QTabWidget *tabs = get<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Ch1 + Ch2");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(textOf(*panel, "lblVHubSign"), "+");
    EXPECT_EQ(textOf(*panel, "lblZ1"), "Z1");
    EXPECT_EQ(textOf(*panel, "lblZ2"), "Z2");
    EXPECT_EQ(textOf(*panel, "lblZ1Osc"), "Z =");
    EXPECT_EQ(textOf(*panel, "lblZ2Osc"), "Z =");
    // Names that must not exist on a panel with a single pair; finding one would mean that too
    // many controls were built.
    for (const char *name : {"VexaSlider4", "VexaSlider5", "VexaSlider6", "Picture3", "chkOnOff34", "Shape11"})
        EXPECT_EQ(panel->findChild<QWidget *>(name), nullptr) << name;
    EXPECT_TRUE(get<QCheckBox>("chkOnOff12Old")->isHidden());
    EXPECT_TRUE(get<QRadioButton>("optP1")->isChecked());
    EXPECT_EQ(panel->IdDevice(), 1);
    EXPECT_EQ(resultLabel(*panel, 5)->text(), "-");
    // The captions share one object name, so the Index property tells them apart.
    for (QLabel *c : panel->findChildren<QLabel *>("lblTestCaption")) {
        if (c->property("Index").toInt() == 5) {
            EXPECT_EQ(c->text(), "Mains presence:");
        }
    }
    // The temperature slider keeps the widget's own delay (checked below).
    for (const ShapeLamp *l : panel->findChildren<ShapeLamp *>())
        EXPECT_FALSE(l->lit());
}

TEST_F(RTest, ReadoutsAndTheirIndexes)
{
    // Each row pairs one setter call with the readout it must reach and the exact digits expected
    // there, so a setter wired to the wrong widget fails under that widget's name.
    struct Row { std::function<void(Panel &)> write; const char *readout; const char *shown; };
    const Row rows[] = {
        {[](Panel &p) { p.setVPPower(1, 5); }, "segPowerP12", "005"},
        {[](Panel &p) { p.setVPPower(2, 88); }, "segPower2P12", "088"},
        {[](Panel &p) { p.setVNPower(2, 87); }, "segPower2N12", "087"},
        {[](Panel &p) { p.setVNPower(1, 86); }, "segPowerN12", "086"},
        {[](Panel &p) { p.setVPAux(1, 15); }, "segAuxP12", "015"},
        {[](Panel &p) { p.setTemperature(1, 61); }, "segTemp12", "061"},
        {[](Panel &p) { p.setMainsV(230); }, "segMainsV", "230"},
        {[](Panel &p) { p.setMainsI(7); }, "segMainsI", "007"},
        {[](Panel &p) { p.setMainsI(-7); }, "segMainsI", "-07"},
        {[](Panel &p) { p.setVolume(1, 6); }, "segVol1", "06"},
        {[](Panel &p) { p.setVolume(2, -6); }, "segVol2", "06"}, // a gain: shown, not an error
    };
    for (const Row &r : rows) {
        r.write(*panel);
        EXPECT_EQ(digits(r.readout), QLatin1String(r.shown)) << r.readout;
    }
    // The volume is held as an attenuation: 6 shows "06" with "-", while -6 shows "06" with "+".
    // The digits carry only the magnitude.
    EXPECT_EQ(textOf(*panel, "lblVolSign1"), "-");
    EXPECT_EQ(textOf(*panel, "lblVolSign2"), "+");

    // Taken after valid values were written, so any call below that reached a real widget would
    // show up as a difference.
    const QString before = displaySnapshot(*panel);
    panel->setProtection(3, true);
    panel->setSignal(3, true);
    panel->setVPPower(3, 1);
    panel->setVNPower(0, 1);
    // Index 2 is invalid here although it is valid for the power setters: there is a second power
    // bus, but only one auxiliary bus, clock, ready lamp and temperature.
    for (qint16 bad : {qint16(2), qint16(0)}) {
        panel->setVPAux(bad, 1);
        panel->setVNAux(bad, 1);
        panel->setClock(bad, true);
        panel->setReady(bad, true);
        panel->setTemperature(bad, 1);
    }
    panel->setVolume(3, 1);
    panel->setVolumeSlider(3, 1);
    EXPECT_FALSE(panel->VolumeSliderButtonDown(3));
    EXPECT_EQ(displaySnapshot(*panel), before);
}

TEST_F(RTest, HubVoltageRoundsAndShowsItsSign)
{
    struct Row { double volts; const char *shown; const char *sign; };
    // 12.5 and 13.5 show that halves go to the even volt, 12 and 14. 1234.4 has too many digits
    // for the row and keeps the first three. -24 leaves its minus to the sign label.
    const Row rows[] = {{12.5, "012", "+"}, {13.5, "014", "+"}, {1234.4, "123", "+"},
                        {-24.0, "024", "-"}, {0.2, "000", "+"}};
    for (const Row &r : rows) {
        EXPECT_TRUE(panel->setVext(r.volts));
        EXPECT_EQ(digits("segVHub"), QLatin1String(r.shown)) << r.volts;
        EXPECT_EQ(textOf(*panel, "lblVHubSign"), QLatin1String(r.sign)) << r.volts;
    }
    // The last accepted value was 0.2, shown as "000", so the same digits afterwards prove that
    // the refused value changed nothing.
    EXPECT_FALSE(panel->setVext(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(digits("segVHub"), "000");
}

TEST_F(RTest, LampsLabelsAndSliderPositions)
{
    struct Row { std::function<void(Panel &, bool)> write; const char *lamp; };
    const Row rows[] = {
        {[](Panel &p, bool v) { p.setIGBT(v); }, "shpIGBT"},
        {[](Panel &p, bool v) { p.setBoost(v); }, "shpBoost"},
        {[](Panel &p, bool v) { p.setVaux(v); }, "shpVaux"},
        {[](Panel &p, bool v) { p.setProtection(0, v); }, "shpProtection"},
        {[](Panel &p, bool v) { p.setProtection(2, v); }, "shpProt2_12"},
        {[](Panel &p, bool v) { p.setSignal(2, v); }, "shpSignal2"},
        {[](Panel &p, bool v) { p.setMainPresence(v); }, "shpMains12"},
    };
    // Each lamp is switched on and then off again, so a setter that ignores its argument fails one
    // of the two checks.
    for (const Row &r : rows) {
        r.write(*panel, true);
        EXPECT_TRUE(lamp(r.lamp)) << r.lamp;
        r.write(*panel, false);
        EXPECT_FALSE(lamp(r.lamp)) << r.lamp;
    }
    panel->setZ1("Z = HiZ");
    panel->setZ2("8.2 Ohm");
    panel->setZ1Osc("Z = 4.1");
    panel->setZ2Osc("Z = ---");
    EXPECT_EQ(textOf(*panel, "lblZ1"), "Z = HiZ");
    EXPECT_EQ(textOf(*panel, "lblZ2"), "8.2 Ohm");
    EXPECT_EQ(textOf(*panel, "lblZ1Osc"), "Z = 4.1");
    EXPECT_EQ(textOf(*panel, "lblZ2Osc"), "Z = ---");

    panel->setVolumeSlider(1, 11);
    EXPECT_EQ(get<VexaSlider>("VexaSlider1")->Value(), 11);
    panel->setVolumeSlider(2, 0);
    EXPECT_EQ(get<VexaSlider>("VexaSlider2")->Value(), 0);

    panel->setConnected(false);
    EXPECT_EQ(textOf(*panel, "lblConnected12"), "Disconnected");
    // The power state reaches the visible switch only; the hidden old one keeps its own state.
    panel->setPowerOn(true);
    EXPECT_TRUE(get<QCheckBox>("chkOnOff12")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("chkOnOff12Old")->isChecked());
}

TEST_F(RTest, EventsOfTheOnePair)
{
    platform::FakeClock clock;
    panel = std::make_unique<Panel>(); // its timers on the fake clock
    panel->show();
    // The spies are attached after the panel was replaced, because each one listens to a single
    // object.
    QSignalSpy onOff(panel.get(), &TechAssistantBase::OnOff);
    QSignalSpy mute(panel.get(), &TechAssistantBase::Mute);
    QSignalSpy volume(panel.get(), &TechAssistantBase::VolumeChange);
    QSignalSpy temp(panel.get(), &TechAssistantBase::SetTemp);
    QSignalSpy wave(panel.get(), &TechAssistantBase::WaveForm);

    // The switch and the button beside it both raise OnOff, one signal each.
    QTest::mouseClick(get<QCheckBox>("chkOnOff12"), Qt::LeftButton, {}, QPoint(5, 5));
    get<QPushButton>("cmdOnOff")->click();
    EXPECT_EQ(onOff.count(), 2);
    QTest::mouseClick(get<QPushButton>("Command17"), Qt::LeftButton);
    get<QPushButton>("Command11")->click();
    ASSERT_EQ(mute.count(), 2);
    EXPECT_EQ(mute.at(1).at(0).value<qint16>(), 2);

    // R panels report the slider position itself.
    VexaSlider *s2 = get<VexaSlider>("VexaSlider2");
    // The count of 1 covers both lines: setting the value and emitting SliderChange together give
    // a single VolumeChange, with channel 2 and position 10.
    s2->setValue(10);
    emit s2->SliderChange();
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.at(0).at(0).value<qint16>(), 2);
    EXPECT_EQ(volume.at(0).at(1).value<qint16>(), 10);

    // The thermal slider keeps the default 500 ms delay and repeats every 1500 ms.
    clock.advance(100);
    // The key is pressed at 100 ms, so the delay ends at 600 ms. The first check stands at 599 ms,
    // one step too early, and the next millisecond brings the signal. Another 900 ms reach 1500
    // ms, the first tick of the repeating timer.
    QTest::keyClick(get<VexaSlider>("VexaSlider3"), Qt::Key_Up);
    clock.advance(499);
    EXPECT_EQ(temp.count(), 0);
    clock.advance(1);
    ASSERT_EQ(temp.count(), 1); // the change, at 600 ms
    clock.advance(900);
    ASSERT_EQ(temp.count(), 2); // the timer, at 1500 ms
    for (const QList<QVariant> &args : temp) {
        EXPECT_EQ(args.at(0).value<qint16>(), 1);
        EXPECT_EQ(args.at(1).value<qint16>(), 1);
    }
    panel->setTimerVirtualTemp12(false);
    // Long enough for two more periods of 1500 ms, so an unchanged count shows that the timer
    // really stopped.
    clock.advance(3000);
    EXPECT_EQ(temp.count(), 2);

    // Types 0 to 3 only; LINE IN cannot be chosen.
    get<QRadioButton>("optEIAJ_ch12")->click();
    get<QRadioButton>("optN2")->click();
    get<QPushButton>("cmdGo12")->click();
    ASSERT_EQ(wave.count(), 1);
    EXPECT_EQ(wave.at(0).at(0).value<qint16>(), 2);
    EXPECT_EQ(wave.at(0).at(1).value<qint16>(), 3);
    EXPECT_EQ(wave.at(0).at(2).value<qint16>(), 2);
    EXPECT_EQ(textOf(*panel, "lbl"), platform::captionInLocaleDigits(QStringLiteral("100Hz")));
    EXPECT_TRUE(get<QRadioButton>("optLineIn12")->isHidden());
}

TEST_F(RTest, ScopesCarryACurrentScaleAndOverlaidTraces)
{
    // An untouched scope already holds 19 lines, which are its scale. The counts below build on
    // that number.
    EXPECT_EQ(get<ScopePicture>("Picture1")->lineCount(), 19);
    std::vector<qint16> v(101), i(101);
    // 101 samples swinging around 128: the first curve by 100, from about 28 to 228, the second by
    // 40. Each trace of this length adds 99 lines.
    for (int k = 0; k < 101; ++k) {
        v[k] = static_cast<qint16>(128 + 100 * std::sin(k / 8.0));
        i[k] = static_cast<qint16>(128 + 40 * std::cos(k / 8.0));
    }
    // The clearing call must come first. It leaves the scale and one trace, 19 + 99 lines; the
    // second call does not clear and brings the total to 217.
    ASSERT_TRUE(panel->DisegnaFormaDOnda(2, v, 1.0, widgets::oleRgb(0, 255, 0), true));
    ASSERT_TRUE(panel->DisegnaFormaDOnda(2, i, 2.0, widgets::oleRgb(255, 255, 0), false));
    EXPECT_EQ(get<ScopePicture>("Picture2")->lineCount(), 19 + 99 + 99);
    // Channel 3 has no scope. The clear flag is set as well, so the unchanged count proves that
    // channel 2 was not wiped.
    EXPECT_FALSE(panel->DisegnaFormaDOnda(3, v, 1.0, 0, true));
    EXPECT_EQ(get<ScopePicture>("Picture2")->lineCount(), 19 + 99 + 99);
    // One element draws nothing without clearing, the scale when clearing.
    EXPECT_TRUE(panel->DisegnaFormaDOnda(2, std::vector<qint16>{0, 5}, 1.0, 0, false));
    EXPECT_EQ(get<ScopePicture>("Picture2")->lineCount(), 19 + 99 + 99);
    // An empty array reports false, yet the clear has already happened and only the 19 scale lines
    // remain.
    EXPECT_FALSE(panel->DisegnaFormaDOnda(2, {}, 1.0, 0, true));
    EXPECT_EQ(get<ScopePicture>("Picture2")->lineCount(), 19);
}

TEST_F(RTest, MuteLampsOfTwoChannels)
{
    struct Step { qint16 channel; bool value; bool all; };
    // The last column is getMute(0), the state for the whole panel. It changes only when both
    // channels agree: muting channel 1 alone leaves it false, muting channel 2 as well makes it
    // true, releasing channel 1 keeps it true, and releasing channel 2 clears it. Writing channel
    // 0 sets both channels at once.
    const Step steps[] = {
        {1, true, false}, {2, true, true}, {1, false, true}, {2, false, false},
        {0, true, true}, {1, false, true},
        {3, true, true}, // no lamp of its own; channels 1 and 2 still differ
        {0, false, false},
    };
    for (const Step &s : steps) {
        panel->setMute(s.channel, s.value);
        EXPECT_EQ(panel->getMute(0), s.all) << s.channel << " " << s.value;
    }
    EXPECT_FALSE(panel->getMute(3));
    EXPECT_FALSE(lamp("Shape16"));
    EXPECT_FALSE(lamp("Shape15"));
}

TEST_F(RTest, ReadOnlyTable)
{
    const QStringList commands = {"opt100hz_ch12", "opt1000hz_ch12", "opt10000hz_ch12", "optEIAJ_ch12",
                                  "optLineIn12", "cmdGo12", "optP1", "optP2", "optN1", "optN2", "cmdOnOff",
                                  "VexaSlider1", "VexaSlider2", "VexaSlider3", "Command1", "Command12",
                                  "Command11", "Command17", "cmbSerialPort", "chkOnOff12", "chkOnOff12Old"};
    QStringList registered;
    for (QWidget *w : panel->commandControls())
        registered.append(w->objectName());
    // Both lists are sorted, so the order of registration does not matter, but a missing, extra or
    // doubled control fails the comparison.
    registered.sort();
    QStringList expected = commands;
    expected.sort();
    EXPECT_EQ(registered, expected);
    panel->setReadOnly(true);
    for (const QString &name : commands)
        EXPECT_FALSE(part<QWidget>(*panel, name)->isEnabled()) << name.toStdString();
    // Not a command control, so read-only mode leaves it usable.
    EXPECT_TRUE(get<QWidget>("Combo1")->isEnabled());
    panel->setReadOnly(false);
    for (const QString &name : commands)
        EXPECT_TRUE(part<QWidget>(*panel, name)->isEnabled()) << name.toStdString();
    // Enabling the controls again must not make a hidden one visible.
    EXPECT_TRUE(get<QRadioButton>("optLineIn12")->isHidden());
}

// Adds a listener for GeneralInformations that counts the signals and notes the pointer state
// while the signal is being handled. It has to be read there, because the default pointer is back
// once the entry has finished.
class RServiceEntryTest : public RTest
{
protected:
    RServiceEntryTest()
    {
        QObject::connect(panel.get(), &TechAssistantBase::GeneralInformations, [this] {
            ++raised;
            busyDuringEvent = platform::Ui::busyCursor();
        });
    }
    QPushButton *resetLog() const { return get<QPushButton>("Command1"); }
    int raised = 0;
    bool busyDuringEvent = false;
};

TEST_F(RServiceEntryTest, TheButtonGoesOffBeforeThePassword)
{
    UiScript script;
    bool enabledAtPassword = true;
    // Runs as each box appears, which is the only moment to see whether the button is already off
    // while the password is being asked.
    script.onShown = [&](const platform::UiRecord &r) {
        if (r.prompt == "Password")
            enabledAtPassword = resetLog()->isEnabled();
    };
    script.answerInput("x");
    script.answerInput("y");
    resetLog()->click();
    EXPECT_FALSE(enabledAtPassword);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(resetLog()->isEnabled()); // two wrong answers leave it off

    // The answers are used in the order they are queued, so all four must be ready before the key
    // press. Ctrl+R in the list starts the same entry, which matters here because the button
    // itself is still disabled.
    script.answerInput("283954");
    script.answerInput("SN");
    script.answerInput("CARD");
    script.answerInput("info");
    QTest::keyClick(get<QListWidget>("List1"), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(busyDuringEvent);
    EXPECT_FALSE(platform::Ui::busyCursor()); // back to the default pointer
    EXPECT_TRUE(resetLog()->isEnabled());
}

TEST_F(RServiceEntryTest, ReadOnlyFalseBringsTheButtonBack)
{
    UiScript script;
    resetLog()->click(); // nothing answered: two cancelled boxes
    EXPECT_FALSE(resetLog()->isEnabled());
    // Leaving read-only mode enables every registered command control, and this button is one of
    // them, whatever had switched it off.
    panel->setReadOnly(false);
    EXPECT_TRUE(resetLog()->isEnabled());
}

// Fills both pages with plausible values and saves a picture of each. It does without the fixture,
// whose panel already exists when a test body starts, because the DPI override has to be set
// before the panel is built.
TEST(VexaControlAssistant_RPictures, BothPages)
{
    twips::setDpiOverride(96);
    Panel p;
    p.setConnected(true);
    p.setPowerOn(true);
    p.setMainPresence(true);
    p.setIdDevice(3);
    p.setVPPower(1, 96);
    p.setVNPower(1, 95);
    p.setVPPower(2, 64);
    p.setVNPower(2, 63);
    p.setVPAux(1, 15);
    p.setVNAux(1, 15);
    p.setClock(1, true);
    p.setReady(1, true);
    p.setTemperature(1, 44);
    p.setMainsV(231);
    p.setMainsI(4);
    p.setVext(48.4);
    p.setIGBT(true);
    p.setBoost(true);
    p.setVaux(false);
    p.setZ1("Z1 = 7.9 Ohm");
    p.setZ2("Z2 = HiZ");
    p.setZ1Osc("Z = 7.9");
    p.setZ2Osc("Z = HiZ");
    p.setVolume(1, 4);
    p.setVolume(2, 0);
    p.setVolumeSlider(1, 13);
    p.setVolumeSlider(2, 15);
    p.setSignal(1, true);
    p.setMute(2, true);
    p.setChkTest(0, true);
    p.setChkTest(5, true);
    p.AggiugiTesto("2024-03-08 09:12:40  Power on");
    std::vector<qint16> v(201), i(201);
    // Two full periods of 100 samples. The second curve is smaller and lags by 0.6 radians, about
    // ten samples, so the two traces stay apart in the picture.
    for (int k = 0; k < 201; ++k) {
        v[k] = static_cast<qint16>(128 + 90 * std::sin(k * 2 * M_PI / 100));
        i[k] = static_cast<qint16>(128 + 35 * std::sin(k * 2 * M_PI / 100 - 0.6));
    }
    // For each channel the first trace clears the scope and the second is laid over it; swapping
    // the flags would lose a trace.
    for (qint16 c = 1; c <= 2; ++c) {
        p.DisegnaFormaDOnda(c, v, 1.0, widgets::oleRgb(0, 255, 0), true);
        p.DisegnaFormaDOnda(c, i, 1.0, widgets::oleRgb(255, 220, 0), false);
    }
    p.show();
    for (int page = 0; page < 2; ++page) {
        p.tabStrip()->setCurrentIndex(page);
        // Checks only that a picture was saved, not what it looks like.
        EXPECT_FALSE(
            testenv::saveScreenshot(&p, QStringLiteral("VexaControlAssistant_R_page%1").arg(page)).isEmpty());
    }
    twips::setDpiOverride(0);
}

} // namespace
