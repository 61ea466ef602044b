// The technical assistant windows: opening by series, the series switch, the
// poll tick's tests and readings, the commands of both panels and their
// mirror in the amplifier windows, the tick's error report, and the R
// window's load-impedance measurement.
#include "AmpFixture.h"
#include "ProgramLocale.h"
#include "LocaleNumber.h"

#include "Amp_R.h"
#include "Amplifiermonitor.h"
#include "Timer.h"
#include "WindowPlacement.h"
#include "amp/frmAmp_R.h"
#include "amp/frmAmplifier.h"
#include "amp/frmAssistant.h"
#include "amp/frmAssistant_R.h"

#include <VexaControlAssistant.h>
#include <ServicePassword.h>
#include <VexaControlAssistant_R.h>

#include <QFile>
#include <QListWidget>
#include <QScopeGuard>
#include <QtMath>
#include <Segmo.h>
#include <VexaSlider.h>

using namespace amptest;

namespace {

// Drives both assistant windows step by step: a test opens one, emits its panel's signals or runs
// a single poll tick, then compares the panel, the emulated amplifier and the amplifier window. A
// replaced assistant only notes that it should close and does so on its own next tick, so several
// tests tick the old window before counting or checking it. The probes feed records straight into
// the threshold and readout code, without a tick. The RMeasurement tests need no fixture, since
// they call static functions on lists of samples.
class Assistants : public AmpFixture
{
protected:
    // Returns null when the window that opened belongs to the other series, so the assertion on
    // the result also checks the choice of series.
    template <typename T>
    T *assistant(qint16 id)
    {
        QWidget *w = ampwindows::OpenAssistant(id);
        settleAll();
        return qobject_cast<T *>(w);
    }
    void tick(AssistantWindow *w)
    {
        // Calls the handler itself, so that one call is one tick; the deferred deletes are then
        // delivered because a window may close during it.
        w->Timer1_Timer();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The using declaration makes a protected member public, so a test can pass in a made-up record.
// The other probes work the same way.
struct RProbe : frmAssistant_R
{
    using frmAssistant_R::ShowTestResults;
};

struct VwProbe : frmAssistant
{
    using frmAssistant::pushReadings;
    using frmAssistant::ShowTestResults;
};

struct RPushProbe : frmAssistant_R
{
    using frmAssistant_R::pushReadings;
};

// The text "(none)" turns a missing or renamed row into a readable failure instead of a null
// access.
QString digits(QWidget *panel, const QString &name)
{
    auto *row = panel->findChild<DigitRow *>(name);
    return row ? row->text() : QStringLiteral("(none)");
}

TEST_F(Assistants, TheAssistantOfTheAmplifiersSeriesOpensAndReplacesTheOther)
{
    addVw();
    ampwindows::host().assistantReadOnly = [] { return false; };
    QPointer<frmAssistant_R> r = assistant<frmAssistant_R>(kId);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->objectName(), "frmAssistant_R");
    EXPECT_TRUE(r->windowTitle().startsWith("Assistant - ")) << r->windowTitle().toStdString();
    EXPECT_TRUE(r->windowTitle().endsWith(" (ID: 4)"));
    EXPECT_FALSE(r->readOnly());
    // A second request for the same amplifier must return the window already open.
    EXPECT_EQ(ampwindows::OpenAssistant(kId), r.data());
    QPointer<frmAssistant> v = assistant<frmAssistant>(kVw);
    ASSERT_TRUE(v);
    // The old window is only marked here. It stays alive until the tick below, so code that walks
    // the open windows can still meet it.
    EXPECT_TRUE(r->closingRequested());
    tick(r);
    EXPECT_FALSE(r);
    r = nullptr;
    testenv::saveScreenshot(v, QStringLiteral("frmAssistant"));
}

TEST_F(Assistants, AnOpenAssistantRetargetedWithinItsSeriesFollowsTheNewAmplifier)
{
    constexpr qint16 kFourChannels = 3;
    addVw(kFourChannels, 4);
    addVw(kVw, 2);
    ampwindows::host().assistantReadOnly = [] { return true; };
    QPointer<frmAssistant> v = assistant<frmAssistant>(kFourChannels);
    ASSERT_TRUE(v);
    // Tab 2 holds the slave pair, so its enabled state tells whether the panel took over the new
    // amplifier's channel count.
    const auto slavePage = [&] { return v->VexaControlAssistant1->tabStrip()->isTabEnabled(2); };
    EXPECT_TRUE(v->windowTitle().endsWith(" (ID: 3)")) << v->windowTitle().toStdString();
    EXPECT_TRUE(slavePage()) << "four channels: the slave pair is enabled";

    // The host's answer changes while the window is open. Retargeting must not ask again, so the
    // window is still expected to be read-only below.
    ampwindows::host().assistantReadOnly = [] { return false; };
    EXPECT_EQ(assistant<frmAssistant>(kVw), v.data()) << "the same window";
    EXPECT_EQ(v->VexaControlAssistant1->IdDevice(), kVw);
    EXPECT_TRUE(v->windowTitle().endsWith(" (ID: 7)")) << v->windowTitle().toStdString();
    EXPECT_FALSE(slavePage()) << "two channels: the slave pair goes";
    EXPECT_TRUE(v->readOnly()) << "it keeps the read-only state it was opened with";

    EXPECT_EQ(assistant<frmAssistant>(kFourChannels), v.data());
    EXPECT_TRUE(slavePage());
}

// The windows of the other series take the replaced one's place, frame
// included, as the program places windows; a second request while the
// replaced one is still closing neither reaches it nor opens a second window.
TEST_F(Assistants, AReplacementTakesTheReplacedWindowsPlace)
{
    // Installs the program's own window placement first, because the position taken over from the
    // old window is compared exactly.
    platform::placement::install();
    addVw();
    QPointer<frmAssistant_R> r = assistant<frmAssistant_R>(kId);
    ASSERT_TRUE(r);
    // A place where either window lies wholly on the small offscreen screen.
    r->move(6, 40);
    const QPoint place = r->pos();
    QPointer<frmAssistant> v = assistant<frmAssistant>(kVw);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->pos(), place);
    EXPECT_EQ(v->frameGeometry().topLeft(), place);
    // r closes on its next tick; until then it is no open assistant.
    EXPECT_EQ(ampwindows::OpenAssistant(kVw), v.data());
    tick(r);
    EXPECT_FALSE(r);
    int open = 0;
    // The name is matched in part, so an assistant of either series counts and a leftover of the
    // replaced one would make two.
    for (QWidget *w : platform::OpenWindows::list())
        open += w->objectName().contains(QLatin1String("frmAssistant")) ? 1 : 0;
    EXPECT_EQ(open, 1);
}

TEST_F(Assistants, TheSeriesSwitchKeepsTheReadOnlyFlag)
{
    // Placed as the program places its windows.
    platform::placement::install();
    QPointer<frmAssistant_R> r = assistant<frmAssistant_R>(kId);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->readOnly()) << "no administrator: read-only";
    // The model changes under an open R assistant. Nobody calls OpenAssistant; the next tick has
    // to notice the change and open the V/W window itself.
    control->SetDeviceModel(kId, Real_Device_Model::REAL_MODEL_V_Amplifier);
    record(kId).uiDeviceModel = record(kId).deviceModel;
    record(kId).intConnected = 0;
    r->move(6, 40);
    tick(r);
    frmAssistant *v = nullptr;
    for (QWidget *w : platform::OpenWindows::list())
        v = v ? v : qobject_cast<frmAssistant *>(w);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->readOnly());
    EXPECT_EQ(v->pos(), QPoint(6, 40));
    // The first tick opened the successor and left this window waiting to close; the second one
    // ends it.
    tick(r);
    EXPECT_FALSE(r);
}

TEST_F(Assistants, RTestThresholds)
{
    RProbe w;
    Amplifiers rec;
    rec.blnOn = true;
    rec.blnMains = true;
    // The limits themselves pass: 70 degrees, 100 and -100 for the power supplies, 10 and -10 for
    // the auxiliary ones. The second row is one step beyond each of them and must fail all five
    // tests.
    struct Row { qint16 temp, powP, powN, auxP, auxM; std::array<bool, 5> pass; };
    const Row rows[] = {
        {70, 100, -100, 10, -10, {true, true, true, true, true}},
        {71, 99, -99, 9, -9, {false, false, false, false, false}},
    };
    for (const Row &r : rows) {
        rec.intTemp0 = r.temp;
        rec.intPowP[1] = rec.intPowP[2] = r.powP;
        rec.intPowN[1] = rec.intPowN[2] = r.powN;
        rec.intA12p = r.auxP;
        rec.intA12m = r.auxM;
        w.ShowTestResults(rec);
        for (qint16 t = 0; t < 5; ++t)
            EXPECT_EQ(w.VexaControlAssistant1->chkTest(t), r.pass[static_cast<size_t>(t)]) << t;
        // Test 5 follows blnMains and none of the measured values, so it passes in the failing row
        // too.
        EXPECT_TRUE(w.VexaControlAssistant1->chkTest(5));
    }
    rec.blnOn = false;
    rec.blnMains = false;
    w.ShowTestResults(rec);
    EXPECT_FALSE(w.VexaControlAssistant1->chkTest(0));
    EXPECT_FALSE(w.VexaControlAssistant1->chkTest(5));
}

TEST_F(Assistants, VwTestThresholdsOfFourChannels)
{
    VwProbe w;
    Amplifiers rec;
    rec.blnOn = true;
    rec.intNChannel = 4;
    rec.intP12p = rec.intP34p = 30;
    rec.intP12m = rec.intP34m = -30;
    rec.intA12p = rec.intA34p = 10;
    rec.intA12m = rec.intA34m = -10;
    rec.intTemp3 = 70;
    w.ShowTestResults(rec);
    for (qint16 t = 0; t < 5; ++t)
        EXPECT_TRUE(w.VexaControlAssistant1->chkTest(t)) << t;
    // Only one temperature and one supply of the second pair leave their range; the first pair's
    // supply is still at 30. One bad value is enough to fail a test for the whole amplifier.
    rec.intTemp3 = 71;
    rec.intP34p = 29;
    w.ShowTestResults(rec);
    EXPECT_FALSE(w.VexaControlAssistant1->chkTest(0));
    EXPECT_FALSE(w.VexaControlAssistant1->chkTest(1));
}

TEST_F(Assistants, ATickErrorIsReportedOnceUntilATickSucceeds)
{
    frmAssistant_R *r = assistant<frmAssistant_R>(kId);
    ASSERT_TRUE(r);
    r->setIdDevice(77); // a device the network control does not hold: no model to read
    // Every one of the five ticks fails, but only the first may show a message, as the poll would
    // otherwise raise a new one with each tick.
    for (int i = 0; i < 5; ++i)
        tick(r);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("An error occurred:Timer1_timer"));
    record(kId).intConnected = 0;
    r->setIdDevice(kId);
    // A tick that succeeds arms the report again, so the next failure is announced as the second
    // message.
    tick(r);
    r->setIdDevice(77);
    tick(r);
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(Assistants, VwChannelsOfFourChannelAmplifiersAreSwapped)
{
    // With four channels the pairs are exchanged: panel 1 and 2 are amplifier 3 and 4, panel 3 and
    // 4 are amplifier 1 and 2. With two channels the numbers stay, and panel channel 3 gives 0 for
    // a channel that does not exist. Panel channel 0 stays 0.
    struct Row { qint16 panel, channels, amplifier; };
    for (const Row &r : {Row{1, 2, 1}, Row{2, 2, 2}, Row{3, 2, 0}, Row{1, 4, 3}, Row{2, 4, 4}, Row{3, 4, 1},
                         Row{4, 4, 2}, Row{0, 4, 0}})
        EXPECT_EQ(frmAssistant::amplifierChannel(r.panel, r.channels), r.amplifier) << r.panel << " " << r.channels;
}

TEST_F(Assistants, VwMuteOfAFourChannelAmplifierReachesChannel3AndItsWindow)
{
    ampsim::Amplifier &vw = addVw(kVw, 4);
    record(kVw).intNChannel = 4;
    frmAmplifier *window = openWindow<frmAmplifier>(kVw);
    frmAssistant *a = assistant<frmAssistant>(kVw);
    ASSERT_TRUE(window && a);
    // Panel channel 1 is amplifier channel 3. The emulator and the amplifier window count from 0
    // and show it at index 2, while the panel keeps it under its own number 1.
    emit a->VexaControlAssistant1->Mute(1);
    EXPECT_TRUE(vw.state().mute[2]);
    EXPECT_TRUE(window->Amplifiermonitor1->Mute(2));
    EXPECT_TRUE(a->VexaControlAssistant1->getMute(1));
    // The temperature command does not follow the channel exchange of the mute: panel number 1
    // lands at index 1, with 3 x 17 = 51.
    emit a->VexaControlAssistant1->SetTemp(1, 3);
    EXPECT_EQ(vw.state().temperatureStatus[1], 51) << "channel 2, value x 17";
}

TEST_F(Assistants, VwWaveformsAreTrimmedToTheirType)
{
    QList<qint16> capture(80, 100);
    // Type 1 has a fixed length of 701 whatever was captured. Position 40 is already 0 although 80
    // samples came in, so part of the capture is left out and the rest is filled.
    EXPECT_EQ(frmAssistant::trimSamples(capture, 1).size(), 701);
    EXPECT_EQ(frmAssistant::trimSamples(capture, 1).at(40), 0);
    const QList<qint16> type2 = frmAssistant::trimSamples(capture, 2);
    EXPECT_EQ(type2.size(), 151);
    // Type 2 also shifts the values: 100 comes out as 93.
    EXPECT_EQ(type2.first(), 93);
    EXPECT_EQ(frmAssistant::trimSamples(capture, 0).size(), 30);
    // A capture too short for its type must give an empty list rather than index outside it.
    EXPECT_TRUE(frmAssistant::trimSamples(QList<qint16>(20, 1), 0).isEmpty());
}

TEST_F(Assistants, RVolumeSendsAnAttenuationAndTheWindowGetsOne)
{
    frmAmp_R *window = openWindow<frmAmp_R>(kId);
    frmAssistant_R *a = assistant<frmAssistant_R>(kId);
    ASSERT_TRUE(window && a);
    struct Row { qint16 value, attenuation; };
    // The panel's value is a position from 0 to 15 and the amplifier gets 30 - 2 x value: 0 gives
    // 30, 15 gives 0 and 10 gives 10.
    for (const Row &r : {Row{0, 30}, Row{15, 0}, Row{10, 10}}) {
        // This panel counts its channels from 1, so 2 is index 1 in the amplifier and in its
        // window.
        emit a->VexaControlAssistant1->VolumeChange(2, r.value);
        EXPECT_EQ(amp->state().volume[1], r.attenuation);
        EXPECT_EQ(window->Amplifiermonitor1->Volume(1), r.attenuation);
    }
    // Channel 0 of the R panel stands for both channels at once.
    emit a->VexaControlAssistant1->Mute(0);
    EXPECT_TRUE(window->Amplifiermonitor1->Mute(0));
    EXPECT_TRUE(window->Amplifiermonitor1->Mute(1));
    EXPECT_TRUE(amp->state().mute[0] && amp->state().mute[1]);
    a->VexaControlAssistant1->setZ1(frmAssistant_R::polledImpedanceText(7.25));
    a->VexaControlAssistant1->setZ2(frmAssistant_R::polledImpedanceText(120));
    testenv::saveScreenshot(a, QStringLiteral("frmAssistant_R"));
}

TEST_F(Assistants, TheVwReadoutShowsTheStoredAttenuationOnEveryChannelCount)
{
    addVw(kVw, 4);
    Amplifiers &rec = record(kVw);
    rec.intNChannel = 4;
    rec.blnOn = true;
    rec.intV2 = 4;  // amplifier channel 3: the panel's channel 1
    rec.intV0 = 12; // amplifier channel 1: the panel's channel 3
    VwProbe w;
    w.setIdDevice(kVw);
    // The digits show the stored attenuation unchanged and in two places, but through the channel
    // exchange: intV2 appears in row 1 and intV0 in row 3.
    w.pushReadings(rec);
    EXPECT_EQ(digits(&w, "segVol1"), "04");
    EXPECT_EQ(digits(&w, "segVol3"), "12");
}

TEST_F(Assistants, TheRSliderShowsAPositionAndTheWindowAnAttenuation)
{
    frmAmp_R *window = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(window);
    Amplifiers &rec = record(kId);
    rec.blnOn = true;
    // One stored value appears in two forms: the digits show the attenuation 1 itself, the slider
    // the position that belongs to it.
    rec.intV0 = 1;
    rec.dblZOut[0] = 100;
    rec.dblZOut[1] = 100.01;
    RPushProbe w;
    w.setIdDevice(kId);
    w.pushReadings(rec);
    EXPECT_EQ(w.VexaControlAssistant1->volumeSlider(1)->Value(), 14) << "(30 - 1) / 2 = 14.5, halves to even";
    EXPECT_EQ(digits(&w, "segVol1"), "01");
}

TEST_F(Assistants, GeneralInformationAndFaultEventsInTheLog)
{
    answerReadsDirectly();
    amp->state().information = "1.0/2.3,R3 DSP AMPLIFIER,SN: 778899";
    amp->state().lifeTimeMinutes = 0xC8;
    amp->state().events = {"00003D0101", "0000C8000C", "0001000000"};
    frmAssistant_R *a = assistant<frmAssistant_R>(kId);
    ASSERT_TRUE(a);
    // The whole download runs inside this signal, as the reads are answered directly, so the log
    // is complete on the next line.
    emit a->VexaControlAssistant1->DownLoad();
    auto *log = a->VexaControlAssistant1->findChild<QListWidget *>("List1");
    ASSERT_TRUE(log);
    QStringList lines;
    for (int i = 0; i < log->count(); ++i)
        lines.append(log->item(i)->text());
    // The amplifier's numbers in the locale's digits and in their written
    // order; the names ("R3", "Ch1") as they came.
    const auto shown = [](QStringList texts) {
        for (QString &t : texts)
            t = platform::inWrittenOrder(platform::numbersInLocaleDigits(t));
        return texts;
    };
    // The version part is split at its slash, and each half gets an indented line of its own.
    EXPECT_EQ(lines.mid(0, 4), shown({"General: R3 DSP AMPLIFIER", "Fw Ver: ", "    1.0", "    2.3"}));
    EXPECT_EQ(lines.mid(4, 2), shown({"SN Amplifier: 778899", "WORKING TIME: 3h 20min"}));
    // The events come newest first: 000100 is 256 minutes, 4h 16min, and 0000C8 is 200 minutes, 3h
    // 20min. The oldest record, with 3D, is missing because the walk ends at its link.
    EXPECT_EQ(lines.mid(9), shown({" ", "     FAULT EVENTS: ", "Protection Ch1  after 4h  16min of work",
                                   "192kHz clock fault  after 3h  20min of work"}));
    // The poll must be running after the download, or the panel would stay at its last readings.
    EXPECT_TRUE(a->Timer1->enabled());
    testenv::saveScreenshot(a, QStringLiteral("frmAssistant_R-log"));
}

TEST_F(Assistants, TheServiceEntryAsksForThePasswordOfTheSettings)
{
    const QString settings = platform::programFilePath(QStringLiteral("settings.ini"));
    // A failed ASSERT returns from the test at once; the guard removes the settings file on that
    // way out as well, so later tests do not find it.
    const auto removeSettings = qScopeGuard([&] { QFile::remove(settings); });
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Service]\r\nPasswordSHA256=" + tech::ServicePassword::digestHex("4711").toLatin1() + "\r\n");
    }
    addVw();
    ampwindows::host().assistantReadOnly = [] { return false; };
    // A refused password is asked for a second time and then the entry ends, so two prompts and no
    // question for the serial number prove the refusal.
    const QStringList refused = {"Password", "Password"};
    const QStringList opened = {"Password", "Serial number of amplifier"};
    for (const qint16 id : {kId, kVw}) {
        QPointer<AssistantWindow> w = qobject_cast<AssistantWindow *>(ampwindows::OpenAssistant(id));
        settleAll();
        ASSERT_TRUE(w) << id;
        // Ctrl+R in the event list starts the entry also where a refused
        // password leaves "Reset Log File" disabled (the R panel).
        auto *events = w->findChild<QListWidget *>(QStringLiteral("List1"));
        ASSERT_TRUE(events) << id;
        script->clear();
        script->answerInput(QStringLiteral("283954"));
        script->answerInput(QStringLiteral("283954"));
        QTest::keyClick(events, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(script->prompts(), refused) << "the factory password no longer opens it, " << id;
        script->clear();
        script->answerInput(QStringLiteral("4711"));
        // Cancels the serial number question that follows the accepted password, so the test stops
        // there and changes nothing further.
        script->cancelInput();
        QTest::keyClick(events, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(script->prompts(), opened) << id;
        // Closes this assistant before the next pass, which opens the one of the other series.
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(RMeasurement, CaptureSteps)
{
    QList<qint16> flat(30, 128);
    EXPECT_FALSE(frmAssistant_R::IsEnough(flat));
    flat[1] = 200;
    EXPECT_FALSE(frmAssistant_R::IsEnough(flat)) << "the second sample takes no part";
    // The value 149 is 21 above the middle of 128 and 107 below is 21 under it; a swing to either
    // side is enough.
    flat[2] = 149;
    EXPECT_TRUE(frmAssistant_R::IsEnough(flat));
    flat[2] = 107;
    EXPECT_TRUE(frmAssistant_R::IsEnough(flat));

    // The unfolding works in place and turns the two halves of the range about 128: 0 to 127 move
    // up by 128, 129 to 255 move down by 128. The middle value 128 stays, where a plain wrap would
    // make it 0.
    QList<qint16> fine{0, 127, 128, 129, 255};
    frmAssistant_R::UnfoldFineSamples(fine);
    EXPECT_EQ(fine, (QList<qint16>{128, 255, 128, 1, 127}));

    // The shift brings the rounded mean to 128, with halves going to even: 130.5 becomes 130 and
    // shifts by -2, 131.5 becomes 132 and shifts by -4.
    for (const auto &[high, shift] : {std::pair{131, -2}, {133, -4}}) {
        QList<qint16> s{130, static_cast<qint16>(high)}; // means 130.5 and 131.5
        frmAssistant_R::DeTrend(s);
        EXPECT_EQ(s.first(), 130 + shift);
    }

    // A flat capture with a pulse of 20 samples at 300; the maximum checked below is only found if
    // the chosen window contains the pulse.
    QList<qint16> capture(700, 128);
    for (int i = 300; i < 320; ++i)
        capture[i] = 250;
    const QList<qint16> shown = frmAssistant_R::SelectDisplayWindow(600, capture, false);
    // A width of 600 gives 601 samples, as both ends are included.
    EXPECT_EQ(shown.size(), 601);
    const QList<qint16> quarter = frmAssistant_R::SelectDisplayWindow(600, capture, true);
    EXPECT_EQ(*std::max_element(quarter.begin(), quarter.end()), 158) << "(250 - 128) / 4 + 128 = 158.5, halves to even";
}

TEST(RMeasurement, ImpedanceAndItsTexts)
{
    // Fixes the decimal point, since the texts below are compared literally and would otherwise
    // follow the machine's locale.
    const testenv::ProgramLocale locale("C");
    QList<qint16> v, i;
    // Two sines in phase, about six periods long, with amplitudes 100 and 50 around the middle of
    // 128.
    for (int k = 0; k < 200; ++k) {
        v.append(static_cast<qint16>(std::lround(128 + 100 * std::sin(k * 0.2))));
        i.append(static_cast<qint16>(std::lround(128 + 50 * std::sin(k * 0.2))));
    }
    const auto z = frmAssistant_R::ComputeLoadImpedance(v, i);
    ASSERT_TRUE(z);
    // The amplitude ratio of 2 times the scale factors gives 3.84; the tolerance covers the
    // rounding of the samples to whole numbers.
    EXPECT_NEAR(*z, 2 * 1.875 / 0.9765625, 0.2);
    EXPECT_FALSE(frmAssistant_R::ComputeLoadImpedance(v.mid(0, 100), i)) << "a voltage capture shorter than the current";
    EXPECT_FALSE(frmAssistant_R::ComputeLoadImpedance(v.mid(0, 21), i.mid(0, 21))) << "nothing to measure";
    EXPECT_EQ(frmAssistant_R::measuredImpedanceText(std::nullopt), "Z = ---");
    // The two texts switch at different limits: a measured value of 50 is already high, while a
    // polled one is still printed at 100 and becomes HiZ only above it.
    EXPECT_EQ(frmAssistant_R::measuredImpedanceText(50), "Z = Hi (>50Ohm)");
    // One decimal with halves to even: 12.25 gives 12.2, and 7.25 below gives 7.2.
    EXPECT_EQ(frmAssistant_R::measuredImpedanceText(12.25), "Z = 12.2Ohm");
    EXPECT_EQ(frmAssistant_R::polledImpedanceText(100), "Z=100 Ohm");
    EXPECT_EQ(frmAssistant_R::polledImpedanceText(100.01), "Z = HiZ");
    EXPECT_EQ(frmAssistant_R::polledImpedanceText(7.25), "Z=7.2 Ohm");
}

} // namespace
