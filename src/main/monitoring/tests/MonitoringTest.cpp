// The main window's watch over the plant, on a clock the test moves: status
// evaluation into the plant view and the alarm table, raising after the
// activation time (across midnight and the 32-bit tick wrap), the alarm
// windows, the parallel alarm line on a fake port, the event list and log,
// and the main tick with its fault durations.
#include "FileSizeLimit.h"
#include "app/tests/FaceFixture.h"

#include "CLogFile.h"
#include "monitoring/EventLog.h"
#include "monitoring/FaultDurations.h"
#include "GroupAdministrator.h"
#include "monitoring/NotificationSettings.h"
#include "Screenshot.h"
#include "monitoring/frmAlert.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"
#include "app/tests/TeranoxProbe.h"

#include <ParallelPort.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstring>
#include <stdexcept>

namespace {

using Kind = MonitoringSettings::AlarmKind;

// Stands in a row for a load that is not known, and as a learned average for "no window". It is a
// float because comparing it with the double 655.35 would never match.
constexpr float kNoValue = 655.35f;

// An output damping window as the monitoring sees it: found by name, asked
// for its amplifier and channel, handed the measured load.
class DampingStandIn : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId MEMBER AmplifierId)
    Q_PROPERTY(qint16 Channel MEMBER Channel)
public:
    DampingStandIn(qint16 id, qint16 channel) : AmplifierId(id), Channel(channel)
    {
        // The name is what the monitoring looks for, and the entry in the list of open windows is
        // what lets it be found. Both are needed.
        setObjectName(QStringLiteral("frmOutput"));
        platform::OpenWindows::add(this);
    }
    // Taken off the list before the widget goes, or the list would keep a pointer to a destroyed
    // window.
    ~DampingStandIn() override { platform::OpenWindows::remove(this); }
    // Q_INVOKABLE and the two properties make this reachable through Qt's meta-object by name,
    // without the caller knowing the class. Changing a name here breaks that without a compile
    // error.
    Q_INVOKABLE void SetZOut(double ohms) { received.append(ohms); }

    qint16 AmplifierId;
    qint16 Channel;
    QList<double> received;
};

// An amplifier window's event list.
class AmpStandIn : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmpInterf_IdDevice MEMBER AmpInterf_IdDevice)
public:
    explicit AmpStandIn(qint16 id) : AmpInterf_IdDevice(id)
    {
        setObjectName(QStringLiteral("frmAmp_R"));
        platform::OpenWindows::add(this);
    }
    ~AmpStandIn() override { platform::OpenWindows::remove(this); }
    Q_INVOKABLE void AmpInterf_ClearList() { rows.clear(); }
    Q_INVOKABLE void AmpInterf_addEvent(const QString &text, const QString &date, qint16 type)
    {
        // The three values are joined into one string so that a test can compare whole rows and
        // their order in one step.
        rows.append(text + QLatin1Char('|') + date + QLatin1Char('|') + QString::number(type));
    }

    qint16 AmpInterf_IdDevice;
    QStringList rows;
};

class MonitoringTest : public FaceTest
{
protected:
    MonitoringTest()
    {
        // The function is reached through a shared reference, so the old one is kept and put back
        // later. The replacement makes no sound and notes pitch and length, for example
        // "360/1000".
        m_oldTone = frmAlert::toneFunction();
        frmAlert::toneFunction() = [this](int hertz, int ms) { tones.append(QStringLiteral("%1/%2").arg(hertz).arg(ms)); };
        // These are globals that outlive a test. Without the reset a mark or a delay from one test
        // would count in the next.
        FaultDurations = {};
        EMailSendOn = {};
        EMailFaultDelay = {};
        SMSSendOn = {};
        SMSFaultDelay = {};
    }

    // The replacement holds a pointer to this fixture and must not stay in place once the fixture
    // is gone.
    ~MonitoringTest() override { frmAlert::toneFunction() = m_oldTone; }

    // The main window on line with amplifiers 5 and 6 (R3, two channels) in
    // the control's table and in the group "Stage", alarms on.
    frmGroup *openOnLine()
    {
        // Returns null when the window does not come up, so each test checks the result before it
        // uses w.
        w = StartUp::ShowMainWindow();
        if (!w)
            return nullptr;
        // No poll: the records change only as the test says.
        w->ocxTeranox1->StopTimer();
        for (const qint16 id : {5, 6})
            w->ocxTeranox1->AddDevice(id, Real_Device_Model::REAL_MODEL_R3_Amplifier);
        w->GroupAdministrator1->NewFolder(QStringLiteral("Stage"));
        w->GroupAdministrator1->NewAmp(5, QStringLiteral("Front left"), false, false, false, true, 2,
                                       QStringLiteral("R3"));
        w->GroupAdministrator1->NewAmp(6, QStringLiteral("Front right"), false, false, false, true, 2,
                                       QStringLiteral("R3"));
        w->ocxTeranox1->setOnLine(true);
        // Set after the window is up, because loading replaces Monitoring with what settings.ini
        // holds. A test that wants other values has to set them after this call for the same
        // reason.
        Monitoring.UseAlert = true;
        Monitoring.MinuteAttivation = 2;
        return w;
    }

    // Gives access to the control's own records; what is written through record() is what the main
    // tick reads next.
    ocxTeranoxProbe probe() { return ocxTeranoxProbe(*w->ocxTeranox1); }

    // A healthy, answering amplifier with a learned load of 8 ohm.
    Amplifiers healthy(qint16 id)
    {
        // This writes straight into the control's table, so calling healthy() already repairs the
        // stored record, even before report(). What comes back is a separate copy that a test can
        // spoil without touching the table.
        Amplifiers &rec = probe().record(id);
        rec.intConnected = 5;
        rec.blnOn = rec.blnSwitchOn = true;
        rec.blnReady0 = rec.blnReady1 = rec.blnReady2 = true;
        rec.blnMains = true;
        // All six sensors are set, because the alarms look beyond the first three that the plant
        // view shows.
        rec.intTemp0 = rec.intTemp1 = rec.intTemp2 = 40;
        rec.intTemp3 = rec.intTemp4 = rec.intTemp5 = 40;
        rec.blnProtection0 = rec.blnProtection1 = rec.blnProtection2 = false;
        rec.blnProtection3 = rec.blnProtection4 = rec.blnProtection5 = false;
        rec.dblZOut[0] = rec.dblZOut[1] = 8.0;
        // With the 20 percent admitted, an average of 8 ohm gives the window from 6.4 to 9.6 ohm
        // that the load tests work against.
        rec.dblZOutAverage[0] = rec.dblZOutAverage[1] = 8.0;
        rec.blnCk12 = rec.blnCk34 = true;
        rec.intP12p = rec.intP34p = 60;
        rec.intP12m = rec.intP34m = -60;
        rec.intA12p = rec.intA34p = 15;
        rec.intA12m = rec.intA34m = -15;
        Amplifiers copy;
        w->ocxTeranox1->ReadStatus(id, copy);
        return copy;
    }

    // The record into the control's table (what the tick reads) and through
    // the evaluation (what a status report does).
    void report(const Amplifiers &rec, bool onlyReadable = false)
    {
        // The table comes first, so that ticks which follow see the same state as the evaluation.
        // With the call alone they would go on reading the old record.
        probe().record(rec.intIdDevice) = rec;
        w->UpdateAmpStatus(rec.intIdDevice, rec, onlyReadable);
    }

    // Collects the kinds by rising number, so expected lists must be written in the order of the
    // AlarmKind values, not in the order in which the faults occurred.
    QList<int> kindsIn(qint16 id, quint8 state) const
    {
        QList<int> out;
        for (int k = 0; k < AlertRecord::Kinds; ++k) {
            if (w->AlertTable[id].AlertState[k] == state)
                out << k;
        }
        return out;
    }

    // The tree's key for an amplifier is "A" and its id, for example "A5". The amplifier has to be
    // in the tree already.
    const Albero &item(qint16 id) const
    {
        const PlantStructure &s = w->GroupAdministrator1->structure();
        return s.at(s.FindIndex(QStringLiteral("A") + QString::number(id)));
    }

    // The list of open windows holds other windows as well, so the cast picks out the alarm
    // windows and leaves the order as it is.
    static QList<frmAlert *> alertWindows()
    {
        QList<frmAlert *> out;
        for (QWidget *window : platform::OpenWindows::list()) {
            if (auto *alert = qobject_cast<frmAlert *>(window))
                out << alert;
        }
        return out;
    }

    // Built from the name and group the tree holds now, for example "Amp. Front left ID 5 Group
    // Stage MAINS LOST!". The suffix brings its own leading blank.
    QString alarmText(qint16 id, const char *suffix) const
    {
        return QStringLiteral("Amp. ") + w->GroupAdministrator1->GetDeviceName(id) + QStringLiteral(" ID ")
            + QString::number(id) + QStringLiteral(" Group ") + w->GroupAdministrator1->GetDeviceParent(id)
            + QLatin1String(suffix);
    }

    // As a member this exists before a test opens the main window, so the alarm output finds the
    // fake port from the start.
    platform::FakeParallelPort port;
    frmGroup *w = nullptr;
    QStringList tones;

private:
    frmAlert::ToneFunction m_oldTone;
};

TEST_F(MonitoringTest, ALiveReportFillsTheRowAndALostLinkWritesTheLinkLostRow)
{
    ASSERT_NE(openOnLine(), nullptr);
    Amplifiers rec = healthy(5);
    rec.intTemp1 = 55;
    rec.intTemp4 = 66; // not one of the three the list shows
    rec.dblZOut[0] = 7.5;
    report(rec);
    EXPECT_TRUE(item(5).blnOn);
    EXPECT_TRUE(item(5).blnConnection);
    EXPECT_TRUE(item(5).blnMains);
    // The row shows the highest of the first three sensors: 55 out of 40, 55 and 40, not the 66 of
    // the fifth.
    EXPECT_EQ(item(5).intTemp, 55);
    EXPECT_FLOAT_EQ(item(5).sngLoad1, 7.5f);
    EXPECT_FLOAT_EQ(item(5).sngAverageLoad1, 8.0f);
    EXPECT_FLOAT_EQ(item(5).sngPercentAdmitted, 20.0f);
    EXPECT_TRUE(item(5).blnEnableParallel == false); // UseParallel is off
    // 66 degrees is not above the limit of 70, and 7.5 ohm lies inside 6.4 to 9.6, so nothing is
    // marked.
    EXPECT_TRUE(kindsIn(5, AlertRecord::Pending).isEmpty());

    // The link goes; the switch of the link-lost kind is off, so the lost
    // link also marks not ready and mains lost.
    Monitoring.AlertOn[Kind::LinkLost] = false;
    rec.intConnected = 0;
    report(rec);
    EXPECT_FALSE(item(5).blnConnection);
    EXPECT_FALSE(item(5).blnMains);
    // The record still carries 55 degrees and 7.5 ohm. With the link lost the row gets 0 and the
    // no-value mark instead of these stale readings.
    EXPECT_EQ(item(5).intTemp, 0);
    EXPECT_FLOAT_EQ(item(5).sngLoad1, kNoValue);
    EXPECT_FLOAT_EQ(item(5).sngAverageLoad1, kNoValue);
    // The link-lost kind is marked although its switch is off. The switch keeps a kind from being
    // raised, not from being noted as pending.
    EXPECT_EQ(kindsIn(5, AlertRecord::Pending), (QList<int>{Kind::Ready, Kind::Mains, Kind::LinkLost}));
    EXPECT_EQ(w->AlertTable[5].AlertText[Kind::LinkLost], alarmText(5, " LINK LOST!"));
}

TEST_F(MonitoringTest, EachConditionMarksItsKind)
{
    ASSERT_NE(openOnLine(), nullptr);
    // The learned window of 8 ohm and 20 % is 6.4 to 9.6 ohm.
    const struct
    {
        const char *what;
        std::function<void(Amplifiers &)> change;
        QList<int> pending;
    } rows[] = {
        {"healthy", [](Amplifiers &) {}, {}},
        {"70 degrees is not hot", [](Amplifiers &a) { a.intTemp2 = 70; }, {}},
        {"71 on the sixth sensor", [](Amplifiers &a) { a.intTemp5 = 71; }, {Kind::Temp}},
        {"fourth protection flag", [](Amplifiers &a) { a.blnProtection3 = true; }, {Kind::Protection}},
        {"fifth protection flag counts not", [](Amplifiers &a) { a.blnProtection4 = true; }, {}},
        {"protection without mains",
         [](Amplifiers &a) {
             // The two faults do not hide each other; each one marks its own kind.
             a.blnProtection0 = true;
             a.blnMains = false;
         },
         {Kind::Protection, Kind::Mains}},
        {"on and not ready", [](Amplifiers &a) { a.blnReady2 = false; }, {Kind::Ready}},
        {"off and not ready",
         [](Amplifiers &a) {
             // Not being ready is a fault only for an amplifier that is on, so this row expects
             // nothing.
             a.blnOn = false;
             a.blnReady0 = a.blnReady1 = a.blnReady2 = false;
         },
         {}},
        {"channel 1 below its window", [](Amplifiers &a) { a.dblZOut[0] = 6.0; }, {Kind::LoadLow1}},
        {"channel 2 above its window", [](Amplifiers &a) { a.dblZOut[1] = 12.0; }, {Kind::LoadHigh2}},
        {"channel 1 above, channel 2 below",
         [](Amplifiers &a) {
             // Each value is a tenth outside the window, 9.7 above 9.6 and 6.3 below 6.4, and the
             // channels are judged apart from each other.
             a.dblZOut[0] = 9.7;
             a.dblZOut[1] = 6.3;
         },
         {Kind::LoadHigh1, Kind::LoadLow2}},
        {"no learned load: no window", [](Amplifiers &a) {
             // Without a learned average there is nothing to build a window from, so even 2 ohm
             // marks no load fault.
             a.dblZOutAverage[0] = static_cast<double>(kNoValue);
             a.dblZOut[0] = 2.0;
         }, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Amplifiers rec = healthy(5);
        row.change(rec);
        report(rec);
        EXPECT_EQ(kindsIn(5, AlertRecord::Pending), row.pending);
        // Back to health clears whatever the row marked.
        report(healthy(5));
        // An empty list here also matters for the next row, which would otherwise start with a
        // kind left over from this one.
        EXPECT_TRUE(kindsIn(5, AlertRecord::Pending).isEmpty());
    }
}

TEST_F(MonitoringTest, OffLineNothingIsMarkedButPendingKindsClearAndDampingWindowsStillGetTheLoad)
{
    ASSERT_NE(openOnLine(), nullptr);
    // One window belongs to the reported amplifier and the other to amplifier 6, to show that a
    // load is handed only to the window with the matching id.
    DampingStandIn channel2(5, 2);
    DampingStandIn other(6, 1);
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    report(rec);
    ASSERT_EQ(kindsIn(5, AlertRecord::Pending), (QList<int>{Kind::Mains}));

    w->ocxTeranox1->setOnLine(false);
    rec = healthy(5);
    rec.intConnected = 0; // off line the live row is written all the same
    rec.intTemp0 = 90;
    rec.dblZOut[1] = 9.25;
    report(rec);
    EXPECT_TRUE(item(5).blnMains);
    EXPECT_EQ(item(5).intTemp, 90);
    // The mains fault from before has ended and is cleared. Neither the lost link nor the 90
    // degrees is marked, because off line no new kind begins.
    EXPECT_TRUE(kindsIn(5, AlertRecord::Pending).isEmpty());
    // 8.0 came with the first report on line and 9.25 with the one off line.
    EXPECT_EQ(channel2.received, (QList<double>{8.0, 9.25}));
    EXPECT_TRUE(other.received.isEmpty());
}

TEST_F(MonitoringTest, StoredAveragesOverrideTheLearnedOnesAndNewAmplifiersJoinTheRoot)
{
    ASSERT_NE(openOnLine(), nullptr);
    Monitoring.Ch1Average[5] = 8.2f;
    // A negative stored average means that none is stored, so channel 2 keeps the 10 ohm it
    // learned, while channel 1 is set to 8.2.
    Monitoring.Ch2Average[5] = -1;
    Amplifiers rec = healthy(5);
    rec.dblZOutAverage[0] = 10.0;
    rec.dblZOutAverage[1] = 10.0;
    report(rec);
    Amplifiers after;
    w->ocxTeranox1->ReadStatus(5, after);
    // The stored value is a float and the record holds a double, so the comparison is made in
    // float.
    EXPECT_FLOAT_EQ(static_cast<float>(after.dblZOutAverage[0]), 8.2f);
    EXPECT_DOUBLE_EQ(after.dblZOutAverage[1], 10.0);

    // Amplifier 7 is in the control's table but not in the tree: it is added
    // under the root and its old alarm record goes.
    w->ocxTeranox1->AddDevice(7, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    // A state left from an earlier amplifier with this id. If it stayed, the new one would begin
    // with an alarm that is not its own.
    w->AlertTable[7].AlertState[Kind::Temp] = AlertRecord::Raised;
    Amplifiers seven = healthy(7);
    report(seven);
    const QString name = QStringLiteral("Amp Id7 ") + seven.deviceModel->Description();
    EXPECT_EQ(w->GroupAdministrator1->GetDeviceName(7), name);
    EXPECT_EQ(item(7).strParent, QStringLiteral("R"));
    EXPECT_TRUE(kindsIn(7, AlertRecord::Raised).isEmpty());

    // A report of an amplifier the control does not hold changes nothing.
    Amplifiers stranger = seven;
    stranger.intIdDevice = 8;
    // Called directly, because report() would first write the record into the control's table, and
    // this amplifier must not be there.
    w->UpdateAmpStatus(8, stranger, false);
    EXPECT_EQ(w->GroupAdministrator1->FindIndex(QStringLiteral("A8")), -1);
}

TEST_F(MonitoringTest, APendingAlarmRisesAfterTwoWholeMinutesAcrossMidnightAndTheTickWrap)
{
    ASSERT_NE(openOnLine(), nullptr);
    Monitoring.UseParallel = true;
    // The fault begins half a minute before midnight, with the 32-bit tick
    // ten seconds before it wraps.
    clock.setDateTime(QDateTime(QDate(2024, 3, 8), QTime(23, 59, 30)));
    clock.setTickCount(0xFFFFFFFFu - 10000);
    const quint32 startTick = platform::GetTickCount();
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    report(rec);
    EXPECT_EQ(w->AlertTable[5].AlertTime[Kind::Mains], QDateTime(QDate(2024, 3, 8), QTime(23, 59, 30)));
    EXPECT_EQ(w->AlertTable[5].AlertText[Kind::Mains], alarmText(5, " MAINS LOST!"));

    // One minute and 59 seconds: still pending.
    clock.advance(119000);
    // The tick wrapped ten seconds into the wait, so the present value is smaller than the one at
    // the start. A plain comparison of the two would get the duration wrong.
    EXPECT_LT(platform::GetTickCount(), startTick);
    EXPECT_EQ(kindsIn(5, AlertRecord::Pending), (QList<int>{Kind::Mains}));
    EXPECT_TRUE(alertWindows().isEmpty());

    // Two minutes: the next tick, within three seconds, raises it.
    clock.advance(3000);
    EXPECT_EQ(kindsIn(5, AlertRecord::Raised), (QList<int>{Kind::Mains}));
    const QList<frmAlert *> windows = alertWindows();
    ASSERT_EQ(windows.size(), 1);
    // Each alarm ends with a line break in the window's text, while the text box shows it without
    // the last one.
    EXPECT_EQ(windows[0]->mTestoLabel, alarmText(5, " MAINS LOST!") + QStringLiteral("\r\n"));
    EXPECT_EQ(windows[0]->txtError->toPlainText(), alarmText(5, " MAINS LOST!"));
    EXPECT_EQ(windows[0]->parentWidget(), w);
    EXPECT_EQ(tones, QStringList{QStringLiteral("360/1000")});

    // The next report drives the line and the tree mark; the fault's end
    // clears both.
    report(rec);
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOn);
    EXPECT_TRUE(item(5).blnOnAlert);
    report(healthy(5));
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOff);
    EXPECT_FALSE(item(5).blnOnAlert);
    EXPECT_EQ(port.writes.last(), 0);
}

TEST_F(MonitoringTest, AKindClearedBeforeItsTimeStartsAgainAndOneWithoutActivationRisesAtOnce)
{
    ASSERT_NE(openOnLine(), nullptr);
    Amplifiers hot = healthy(5);
    hot.intTemp0 = 80;
    report(hot);
    clock.advance(100000);
    // The fault ends after 100 s, before its two minutes are full, and the time it has gathered is
    // dropped.
    report(healthy(5));
    clock.advance(30000);
    report(hot); // pending again from now
    clock.advance(100000);
    // 230 s have passed since the first report but only 100 since the fault came back, so it is
    // still pending.
    EXPECT_EQ(kindsIn(5, AlertRecord::Pending), (QList<int>{Kind::Temp}));
    // This makes 123 s since the restart, past the 120 that are needed.
    clock.advance(23000);
    EXPECT_EQ(kindsIn(5, AlertRecord::Raised), (QList<int>{Kind::Temp}));

    // No activation time: the report that marks the kind raises it and opens
    // the window from within the evaluation.
    Monitoring.MinuteAttivation = 0;
    Amplifiers six = healthy(6);
    six.blnProtection1 = true;
    report(six);
    EXPECT_EQ(kindsIn(6, AlertRecord::Raised), (QList<int>{Kind::Protection}));
    // The window of amplifier 5 is still open beside the new one, as no one has pressed OK.
    EXPECT_EQ(alertWindows().size(), 2);
}

TEST_F(MonitoringTest, OneWindowPerAmplifierWithItsKindsInOrder)
{
    ASSERT_NE(openOnLine(), nullptr);
    Amplifiers five = healthy(5);
    five.blnMains = false;
    five.intTemp1 = 75;
    Amplifiers six = healthy(6);
    six.blnProtection2 = true;
    report(five);
    report(six);
    clock.advance(123000);
    QList<frmAlert *> windows = alertWindows();
    ASSERT_EQ(windows.size(), 2);
    // Temperature stands before mains by the order of the kinds, although the test set the mains
    // fault first.
    EXPECT_EQ(windows[0]->mTestoLabel, alarmText(5, " HIGH TEMPERATURE!") + QStringLiteral("\r\n")
                                           + alarmText(5, " MAINS LOST!") + QStringLiteral("\r\n"));
    EXPECT_EQ(windows[1]->mTestoLabel, alarmText(6, " PROTECTION!") + QStringLiteral("\r\n"));
    EXPECT_TRUE(windows[0]->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(windows[1]->windowFlags() & Qt::WindowStaysOnTopHint);
    testenv::saveScreenshot(windows[0], QStringLiteral("alarm_window_two_alarms"));

    // Raised kinds are not shown again; the windows stay until OK.
    clock.advance(60000);
    // Twenty more ticks have passed. A raised kind must not open a window again, or they would
    // pile up for as long as the fault lasts.
    EXPECT_EQ(alertWindows().size(), 2);
}

TEST_F(MonitoringTest, SwitchedOffKindsAndMismatchedModelsStayPending)
{
    ASSERT_NE(openOnLine(), nullptr);
    Monitoring.UseParallel = true;
    Monitoring.AlertOn[Kind::LoadLow1] = false;
    Amplifiers five = healthy(5);
    five.dblZOut[0] = 5.0;
    report(five);
    // Amplifier 6 answers as another model than the one it was set up as.
    auto other = std::make_shared<ModelType>();
    // openOnLine() set amplifier 6 up as an R3, so an R5 in the answer makes the mismatch.
    other->InitializeByRealModel(Real_Device_Model::REAL_MODEL_R5_Amplifier);
    probe().record(6).deviceModel.reset(other);
    Amplifiers six;
    // Read after the model was exchanged, so that the copy handed to the evaluation carries the
    // new one.
    w->ocxTeranox1->ReadStatus(6, six);
    six.intConnected = 5;
    six.blnOn = six.blnReady0 = six.blnReady1 = six.blnReady2 = six.blnMains = true;
    six.intTemp0 = 99;
    report(six);
    EXPECT_TRUE(item(6).blnMismatch);
    // Ten minutes is five times the activation time, so it cannot be the waiting that keeps the
    // two kinds pending.
    clock.advance(10 * 60000);
    EXPECT_EQ(kindsIn(5, AlertRecord::Pending), (QList<int>{Kind::LoadLow1}));
    EXPECT_EQ(kindsIn(6, AlertRecord::Pending), (QList<int>{Kind::Temp}));
    EXPECT_TRUE(alertWindows().isEmpty());
    report(five);
    // The line follows raised alarms only; a kind that stays pending does not switch it on.
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOff);
    EXPECT_FALSE(item(5).blnOnAlert);
}

TEST_F(MonitoringTest, ARaisedProtectionDrivesTheLineButNotTheTreeMark)
{
    ASSERT_NE(openOnLine(), nullptr);
    Monitoring.UseParallel = true;
    Monitoring.MinuteAttivation = 0;
    Amplifiers rec = healthy(5);
    rec.blnProtection0 = true;
    report(rec);
    report(rec);
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOn);
    // The line goes on for a raised protection, but the mark in the tree does not, unlike for the
    // lost mains in the test across midnight.
    EXPECT_FALSE(item(5).blnOnAlert);

    // An amplifier not assigned to the output leaves it off.
    report(healthy(5));
    Monitoring.ParallelPortAmp[6] = false;
    Amplifiers six = healthy(6);
    six.blnProtection0 = true;
    report(six);
    report(six);
    // The alarm itself is raised as usual; the assignment to the output governs only the line.
    EXPECT_EQ(kindsIn(6, AlertRecord::Raised), (QList<int>{Kind::Protection}));
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOff);
}

TEST_F(MonitoringTest, TheAlarmLineGoesBackToZeroWhenSwitchedOffAndWhenTheProgramEnds)
{
    ASSERT_NE(openOnLine(), nullptr);
    Monitoring.MinuteAttivation = 0;

    // Output off: the port is never written, whatever the alarms.
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    report(rec);
    report(rec);
    EXPECT_TRUE(port.writes.isEmpty());

    Monitoring.UseParallel = true;
    report(rec);
    ASSERT_EQ(port.lines(), ParallelAlarmOutput::AlarmOn);
    // The operator switches the output off in the preferences.
    Monitoring.UseParallel = false;
    // Changing Monitoring alone does nothing to the port. WriteSettings() also applies the alarm
    // switches, and that is what puts the line back.
    w->WriteSettings();
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOff);
    report(rec);
    // The report after switching off adds no write, so the port has seen one 255 and one 0.
    EXPECT_EQ(port.writes, (QList<quint8>{255, 0}));

    // Alarms switched off: what was raised ends, the line with it.
    Monitoring.UseParallel = true;
    w->WriteSettings();
    report(rec);
    ASSERT_EQ(port.lines(), ParallelAlarmOutput::AlarmOn);
    Monitoring.UseAlert = false;
    w->WriteSettings();
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOff);
    // Switching the alarms off also clears kinds already raised, not just new ones, so neither
    // line nor tree mark is left standing.
    EXPECT_TRUE(kindsIn(5, AlertRecord::Raised).isEmpty());
    EXPECT_FALSE(item(5).blnOnAlert);

    // Raised again, then the program ends.
    Monitoring.UseAlert = true;
    w->WriteSettings();
    report(rec);
    ASSERT_EQ(port.lines(), ParallelAlarmOutput::AlarmOn);
    ui.answer(platform::MsgResult::Yes); // exit?
    ui.answer(platform::MsgResult::No);  // save the changed plant?
    w->close();
    // Closing takes its time on the test's clock, so the clock has to move on by that much before
    // the line can be checked.
    clock.advance(frmGroup::ShutDownMs);
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOff);
}

TEST_F(MonitoringTest, WithoutAPortTheLoadSaysSoAndTheAlarmsGoOn)
{
    // Port, file and answer are all prepared before the window opens, because the message appears
    // while it loads.
    port.setPresent(false);
    writeFile(QStringLiteral("settings.ini"), "[Fault]\r\nUseParallel=1\r\nUseAlert=1\r\nMinuteAttivation=0\r\n");
    ui.answer(platform::MsgResult::Ok);
    ASSERT_NE(openOnLine(), nullptr);
    EXPECT_TRUE(messages().contains(QStringLiteral("Error!|Unable to use parallel port. Please contact your vendor")));
    // openOnLine() has set the activation time to two minutes over the value from the file, so it
    // is put back to zero here.
    Monitoring.MinuteAttivation = 0;
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    report(rec);
    report(rec);
    EXPECT_EQ(kindsIn(5, AlertRecord::Raised), (QList<int>{Kind::Mains}));
    EXPECT_TRUE(port.writes.isEmpty());
    // No value, not AlarmOff: without a port the state of the line is not known.
    EXPECT_FALSE(w->parallelAlarmOutput().lines().has_value());
    // A port that turns up later is taken at the next write.
    port.setPresent(true);
    report(rec);
    EXPECT_EQ(port.lines(), ParallelAlarmOutput::AlarmOn);
}

TEST_F(MonitoringTest, TheAlarmWindowFlashesOnItsOwnTimerUntilOk)
{
    ASSERT_NE(openOnLine(), nullptr);
    auto *alert = new frmAlert(w);
    alert->mTestoLabel = QStringLiteral("Amp. Front left ID 5 Group Stage MAINS LOST!\r\n"
                                        "Amp. Front left ID 5 Group Stage HIGH TEMPERATURE!\r\n");
    // Becomes null when the window is destroyed, which is how the test sees later that OK really
    // removed it.
    const QPointer<frmAlert> guard(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("WARNING"));
    EXPECT_TRUE(alert->Image1->isVisibleTo(alert) && alert->Image2->isVisibleTo(alert));
    // The load flashed once: yellow with red text.
    EXPECT_EQ(alert->textBackColor(), frmAlert::Yellow);
    EXPECT_EQ(alert->textForeColor(), frmAlert::Red);
    alert->show();
    EXPECT_EQ(alert->Timer1->interval(), frmAlert::FlashMs);
    testenv::saveScreenshot(alert, QStringLiteral("alarm_window_yellow"));
    clock.advance(1000);
    EXPECT_EQ(alert->textBackColor(), frmAlert::Red);
    EXPECT_EQ(alert->textForeColor(), frmAlert::Yellow);
    EXPECT_EQ(alert->palette().color(QPalette::Window), QColor(255, 0, 0));
    testenv::saveScreenshot(alert, QStringLiteral("alarm_window_red"));
    // With one change a second, the 600 changes of ten minutes end on red again, and the extra
    // second turns it to yellow. The flashing thus does not stop by itself.
    clock.advance(10 * 60000 + 1000);
    EXPECT_EQ(alert->textBackColor(), frmAlert::Yellow);

    alert->Check1->setChecked(true);
    alert->Command1->click();
    // The window may still be read here, because OK only schedules its deletion.
    EXPECT_EQ(alert->SelectedCheck, 1);
    // No event loop runs in the test, so the scheduled deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // The tick does not suppress the next alarm.
    Monitoring.MinuteAttivation = 0;
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    report(rec);
    EXPECT_EQ(alertWindows().size(), 1);
}

TEST_F(MonitoringTest, EventsReachTheWindowsListNewestFirstAndTheLog)
{
    ASSERT_NE(openOnLine(), nullptr);
    AmpStandIn window(5);
    Amplifiers rec = healthy(5);
    const QDateTime t1(QDate(2024, 3, 8), QTime(21, 0, 1));
    const QDateTime t2 = t1.addSecs(60);
    const QDateTime t3 = t1.addSecs(120);
    // The first entry is again the empty slot in front of the real events.
    rec.arrEvents = {typeEvent{}, typeEvent{ChannelConst::C_CH1, EventConst::C_MAINS_LOST, t1}};
    // Each call logs just the newest event, so it has to follow every single append. One call
    // after all three would leave the first two out of the log.
    w->LogAmpEvents(rec);
    rec.arrEvents.append(typeEvent{ChannelConst::C_CH2, EventConst::C_PROTECTION_ON, t2});
    w->LogAmpEvents(rec);
    rec.arrEvents.append(typeEvent{ChannelConst::C_CH1, EventConst::C_MAINS_OK, t3});
    w->LogAmpEvents(rec);
    w->SetEvents(rec, &window);
    const QString d1 = CLogFile::dateTimeText(t1);
    const QString d2 = CLogFile::dateTimeText(t2);
    // The window shows the newest first, the log below grows in the order of the events, and the
    // return of the mains appears in neither.
    EXPECT_EQ(window.rows, (QStringList{QStringLiteral("Protection on channel 2|") + d2 + QStringLiteral("|2"),
                                        QStringLiteral("Mains lost|") + d1 + QStringLiteral("|1")}));
    EXPECT_EQ(readFile(QStringLiteral("Log.txt")),
              (d1 + QStringLiteral("  Amp Id: 5  Mains Lost\r\n") + d2
               + QStringLiteral("  Amp Id: 5  Protection of channel 2\r\n"))
                  .toLatin1());
}

TEST_F(MonitoringTest, LogsThatCannotBeWrittenSaySoOnceAndAgainOnceWhenTheyCan)
{
    ASSERT_NE(openOnLine(), nullptr);
    writeFile(QStringLiteral("Log.txt"), "08/03/2024 20:00:00  Amp Id: 5  Mains Lost\r\n");
    const QByteArray oldEvents = readFile(QStringLiteral("Log.txt"));
    ocxTeranox *net = w->ocxTeranox1;
    net->setLogLevel(toInt(LogLevels::All));
    // Gives the communication log some content first, so that the test can show later that a
    // failed write leaves it intact.
    net->AddLog(QStringLiteral("traffic before"), LogLevels::All);
    const QByteArray oldTraffic = readFile(QStringLiteral("CVXCommLog.txt"));
    ASSERT_FALSE(oldTraffic.isEmpty());

    Amplifiers rec = healthy(5);
    const QDateTime t(QDate(2024, 3, 8), QTime(21, 0, 1));
    rec.arrEvents = {typeEvent{}};
    // Adds a mains loss the given number of minutes after t and logs it, so that each line can be
    // told apart by its time.
    const auto newEvent = [&](int minute) {
        rec.arrEvents.append(typeEvent{ChannelConst::C_CH1, EventConst::C_MAINS_LOST, t.addSecs(60 * minute)});
        w->LogAmpEvents(rec);
    };
    const QString eventLog = QDir::toNativeSeparators(path(QStringLiteral("Log.txt")));
    const QString commLog = QDir::toNativeSeparators(path(QStringLiteral("CVXCommLog.txt")));
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    {
        // The event log is already longer than 16 bytes, so every append to it fails while this
        // object lives. The end of the block lifts the limit.
        testenv::FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        for (int i = 0; i < 3; ++i) {
            newEvent(i);
            net->AddLog(QStringLiteral("traffic %1").arg(i), LogLevels::All);
        }
        w->AppendLogLine(EventDateText(t) + QStringLiteral("  Sent E-Mail of status plant"));
        // The messages are posted and not shown from within the write, so they appear only once
        // the posted events are delivered.
        QCoreApplication::sendPostedEvents();
        // Seven writes have failed, four to the event log and three to the communication log, and
        // each file has been reported once.
        EXPECT_EQ(messages(),
                  (QStringList{QStringLiteral("Warning!|Events are not being logged: ") + eventLog
                                   + QStringLiteral(" cannot be written (") + reason
                                   + QStringLiteral(").\r\nThey will be logged again as soon as the file can be written."),
                               QStringLiteral("Warning!|The communication log ") + commLog
                                   + QStringLiteral(" cannot be written (") + reason
                                   + QStringLiteral(").\r\nIt will be written again as soon as the file can be "
                                                    "written.")}));
        EXPECT_EQ(ui.shown().value(0).icon, platform::MsgIcon::Exclamation);
        // Nothing of a failed line is left, and nothing that was there goes.
        EXPECT_EQ(readFile(QStringLiteral("Log.txt")), oldEvents);
        EXPECT_EQ(readFile(QStringLiteral("CVXCommLog.txt")), oldTraffic);
        newEvent(3);
        QCoreApplication::sendPostedEvents();
        // One more failure adds no message as long as the file has not been writable in between.
        EXPECT_EQ(messages().size(), 2);
    }
    // Forgets the two warnings so that the next comparison sees only what comes after the limit is
    // gone.
    ui.clear();
    newEvent(4);
    net->AddLog(QStringLiteral("traffic after"), LogLevels::All);
    newEvent(5);
    net->AddLog(QStringLiteral("traffic after that"), LogLevels::All);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Information|Events are being logged again in ") + eventLog
                                           + QStringLiteral("."),
                                       QStringLiteral("Information|The communication log ") + commLog
                                           + QStringLiteral(" is being written again.")}));
    // Only the events of minutes 4 and 5 are added, at 240 and 300 s. Those that failed are lost
    // and not written later.
    EXPECT_EQ(readFile(QStringLiteral("Log.txt")),
              oldEvents + (EventDateText(t.addSecs(240)) + QStringLiteral("  Amp Id: 5  Mains Lost\r\n")
                           + EventDateText(t.addSecs(300)) + QStringLiteral("  Amp Id: 5  Mains Lost\r\n"))
                              .toLatin1());
    const QByteArray traffic = readFile(QStringLiteral("CVXCommLog.txt"));
    EXPECT_TRUE(traffic.startsWith(oldTraffic));
    EXPECT_EQ(traffic.count("\r\n"), oldTraffic.count("\r\n") + 2);
}

// ---- the main tick -------------------------------------------------------------------

TEST_F(MonitoringTest, TheMainTickRunsItsStepsInOrderOneAtATimeAndGoesOnAfterAnError)
{
    ASSERT_NE(openOnLine(), nullptr);
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    report(rec);
    QStringList steps;
    int smsCalls = 0;
    const QString sms = QStringLiteral("CheckSMS");
    // The main window calls this with the name of each step, which lets the test record the order
    // and step in at a chosen point.
    w->tickStepProbe = [&](const char *step) {
        if (sms != QLatin1String(step)) {
            steps << QString::fromLatin1(step);
            return;
        }
        // The fault durations are up to date when the notifications look.
        steps << (FaultDurations[5].Mains.Active ? QStringLiteral("CheckSMS: mains") : sms);
        // A modem that takes 12 s: no tick starts meanwhile.
        if (++smsCalls == 1)
            clock.advance(12000);
    };
    clock.advance(5000);
    // The 12 s spent inside the SMS step would have been room for two more ticks. Only four
    // entries show that none of them ran.
    EXPECT_EQ(steps, (QStringList{"RunSchedule", "CheckFaultDurations", "CheckSMS: mains", "CheckPeriodicEMail"}));
    EXPECT_TRUE(w->Timer1->enabled());

    steps.clear();
    w->tickStepProbe = [&](const char *step) {
        steps << QString::fromLatin1(step);
        if (sms == QLatin1String(step))
            throw std::runtime_error("modem port unreadable");
    };
    clock.advance(5000);
    // The error ends this tick, so the periodic e-mail is not reached, but the timer is on again
    // and the next tick starts over.
    EXPECT_EQ(steps, (QStringList{"RunSchedule", "CheckFaultDurations", "CheckSMS"}));
    EXPECT_TRUE(w->Timer1->enabled());
    clock.advance(5000);
    // One entry from the tick that failed and one from the next, which shows that the timer really
    // goes on.
    EXPECT_EQ(steps.count(sms), 2);
}

TEST_F(MonitoringTest, AFaultLastsAcrossMidnightAndTheTickWrapAndALostLinkRestartsIt)
{
    ASSERT_NE(openOnLine(), nullptr);
    SMSSendOn[static_cast<int>(FaultNotice::MainsLost)] = true;
    SMSFaultDelay[static_cast<int>(FaultNotice::MainsLost)] = 300;
    clock.setDateTime(QDateTime(QDate(2024, 3, 8), QTime(23, 58, 0)));
    clock.setTickCount(0x7FFFFFFFu - 60000); // the signed tick turns over a minute from now
    Amplifiers rec = healthy(5);
    rec.blnMains = false;
    // Writing the table is enough here, since the tick takes the fault durations from it and no
    // alarm evaluation is wanted.
    probe().record(5) = rec;
    const auto due = [&] {
        // Index 4 is the place of the mains loss in both arrays, the same one that was filled
        // above through FaultNotice::MainsLost.
        const FaultMark &m = FaultDurations[5].Mains;
        return FaultNotificationDue(m, SMSSendOn[4], m.SmsSent, SMSFaultDelay[4], platform::monotonicMs());
    };

    clock.advance(5000);
    ASSERT_TRUE(FaultDurations[5].Mains.Active);
    // The fault was there before, but it counts from the first tick that sees it.
    const qint64 start = FaultDurations[5].Mains.StartTick;
    EXPECT_EQ(start, platform::monotonicMs());
    // 300 s exactly is not yet due; the first tick after it is. Midnight and
    // the tick's sign change fall in between.
    clock.advance(300000);
    EXPECT_FALSE(due());
    EXPECT_EQ(FaultDurations[5].Mains.StartTick, start);
    // Ticks come every 5 s, so the first one beyond the delay falls at 305 s.
    clock.advance(5000);
    EXPECT_TRUE(due());
    EXPECT_EQ(platform::currentDateTime().date(), QDate(2024, 3, 9));
    // Set by the test in place of the sender; the fault lasts on but is not due a second time.
    FaultDurations[5].Mains.SmsSent = true;
    EXPECT_FALSE(due());

    // The link is lost for one tick: every mark clears and the fault, still
    // there, starts anew and is told again once it has lasted its delay.
    probe().record(5).intConnected = 0;
    clock.advance(5000);
    EXPECT_FALSE(FaultDurations[5].Mains.Active);
    EXPECT_FALSE(FaultDurations[5].Mains.SmsSent);
    probe().record(5).intConnected = 5;
    clock.advance(5000);
    EXPECT_TRUE(FaultDurations[5].Mains.Active);
    // The start is taken anew after the gap, so the five minutes already gathered do not count.
    EXPECT_GT(FaultDurations[5].Mains.StartTick, start);
    EXPECT_FALSE(due());
    // Another 305 s are needed from the new start. The sent flag went with the mark, so the fault
    // is due again.
    clock.advance(305000);
    EXPECT_TRUE(due());

    // Ids the control does not hold are clear.
    EXPECT_FALSE(FaultDurations[9].Mains.Active);
}

} // namespace

#include "MonitoringTest.moc"
