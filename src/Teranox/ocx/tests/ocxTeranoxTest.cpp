// The control's life, properties, on-line switch and tick; holding channels,
// the fault countdown and the time-outs that reach the host.
#include "ControlFixture.h"
#include "CommChannels.h"
#include "DSPChannelSetting.h"
#include "TAVOLimiters.h"
#include "DspSettings.h"
#include "Timer.h"

#include <QCoreApplication>

using namespace ProtocolConst;

namespace {

const QString COM = QStringLiteral("COM:");

std::shared_ptr<CommChannel> channelOf(clsProtocol &p, const QString &id)
{
    for (const auto &c : p.GetAvailableCommChannels()->NewEnum()) {
        if (c->Identifier() == id)
            return c;
    }
    return nullptr;
}

} // namespace

TEST(ocxTeranoxNew, StartsOffLineWithItsDefaults)
{
    platform::FakeClock clock;
    auto control = std::make_unique<ocxTeranox>();
    EXPECT_EQ(control->TrasmissionStatus(), -1);
    EXPECT_EQ(control->LogLevel(), 0);
    EXPECT_FALSE(control->OnLine());
    EXPECT_FALSE(control->UseSocket());
    EXPECT_FALSE(control->EnableAutoSearch());
    EXPECT_FALSE(control->TimerEnable());
    EXPECT_EQ(control->Connected(), QList<qint16>{0});
    EXPECT_EQ(control->getSolo(), 0);
    ASSERT_NE(control->ProtocollClass(), nullptr);
    EXPECT_FALSE(control->ProtocollClass()->OnLine());
    EXPECT_TRUE(ocxTeranoxProbe(*control).timer().enabled());
    EXPECT_EQ(ocxTeranoxProbe(*control).timer().interval(), 30);
}

TEST(ocxTeranoxNew, PropertiesSignalTheirChangeAndReachTheProtocolObject)
{
    platform::FakeClock clock;
    ocxTeranox control;
    QStringList changed;
    QObject::connect(&control, &ocxTeranox::PropertyChanged, [&](const QString &name) { changed.append(name); });
    control.setLogLevel(2);
    control.setOnLine(true);
    control.setEnableAutoSearch(true);
    control.setUseSocket(false);
    EXPECT_EQ(changed, (QStringList{"LogLevel", "OnLine", "EnableAutoSearch", "UseSocket"}));
    EXPECT_TRUE(control.ProtocollClass()->OnLine());
    EXPECT_EQ(control.LogLevel(), 2);
    EXPECT_TRUE(control.EnableAutoSearch());
}

TEST(ocxTeranoxNew, DestructionStopsTheTickBeforeTheProtocolObjectsGo)
{
    QFile::remove(controlLogPath());
    platform::FakeClock clock;
    {
        ocxTeranox control;
        control.setLogLevel(toInt(LogLevels::Debugging));
        control.setOnLine(true);
        clock.advance(100); // the tick runs
    }
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Errore in tmrVuMeter_Timer")));
}

TEST(ocxTeranoxNew, DestructionRunsNoPendingEvent)
{
    // An owner deleting the control from its own destructor must not see its
    // queued work run in the middle of that.
    platform::FakeClock clock;
    auto control = std::make_unique<ocxTeranox>();
    control->setOnLine(true);
    bool ran = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { ran = true; }, Qt::QueuedConnection);
    control.reset();
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(ControlTest, TheTickCountsToTwoThousandAndWrapsAlsoOffLine)
{
    probe().timer().setEnabled(true);
    control->setOnLine(false);
    const qint16 start = probe().timerTick();
    clock->advance(30 * 10);
    EXPECT_EQ(probe().timerTick(), start + 10);
    clock->advance(30 * (2000 - probe().timerTick()));
    EXPECT_EQ(probe().timerTick(), 2000);
    clock->advance(30);
    EXPECT_EQ(probe().timerTick(), 0);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ControlTest, StopRestartPauseAndResumeTheTickAndTheChannels)
{
    control->StopTimer();
    EXPECT_FALSE(probe().timer().enabled());
    EXPECT_TRUE(control->ChannelHeld(COM));
    const qint16 stopped = probe().timerTick();
    clock->advance(300);
    EXPECT_EQ(probe().timerTick(), stopped);

    control->RestartTimer();
    EXPECT_TRUE(probe().timer().enabled());
    EXPECT_FALSE(control->ChannelHeld(COM));
    control->RestartTimer(); // on an enabled tick: stays enabled
    EXPECT_TRUE(probe().timer().enabled());

    control->PauseTimer();
    EXPECT_TRUE(control->ChannelHeld(COM));
    EXPECT_TRUE(probe().timer().enabled()) << "the tick goes on";
    control->ResumeTimer();
    EXPECT_FALSE(control->ChannelHeld(COM));
}

namespace {

// Every processor block of the record read from its amplifier, as the
// replies to the program's reads mark them.
void readBlocks(Amplifiers &r)
{
    if (r.objDspConfig && r.objDspConfig->ChannelsSettings()) {
        DSPConfig &config = r.objDspConfig.edit();
        config.setInitialized(true);
        for (const auto &ch : config.ChannelsSettings()->NewEnum())
            ch->setInitialized(true);
    }
    if (r.objTAVOConfig && r.objTAVOConfig->Item(1)) {
        const auto ch = r.objTAVOConfig.edit().Item(1);
        ch->setInitialized(true);
        ch->TAVOLimiter()->setInitialized(true);
        ch->Equalizer()->setInitialized(true);
    }
}

} // namespace

TEST_F(ControlTest, SetOnLineMarksWhichSideOfTheSettingsPrevails)
{
    addAmplifier(1, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    addAmplifier(2, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
    addAmplifier(3, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    // A configuration left on a record whose model has no processor keeps its marks.
    record(3).objDspConfig.reset(std::make_shared<DSPConfig>());

    const auto marks = [&](qint16 id) {
        QList<bool> out;
        const Amplifiers &r = record(id);
        out << r.blnInitialized << r.blnChangedOnOffLine;
        if (r.objDspConfig) {
            out << r.objDspConfig->Initialized();
            for (const auto &ch : r.objDspConfig->ChannelsSettings() ? r.objDspConfig->ChannelsSettings()->NewEnum()
                                                                       : QList<std::shared_ptr<DSPChannelSetting>>{})
                out << ch->Initialized();
        }
        if (r.objTAVOConfig) {
            const auto ch = r.objTAVOConfig->Item(1);
            out << ch->Initialized() << ch->TAVOLimiter()->Initialized() << ch->Equalizer()->Initialized();
        }
        return out;
    };
    control->SetOnLine(true, true);
    EXPECT_EQ(marks(1), (QList<bool>{false, false, false, false, false}));
    EXPECT_EQ(marks(2), (QList<bool>{false, false, false, false, false}));
    // As master the first status still fills the record; the processor
    // blocks count as the PC's once read or written whole, never while the
    // record only made them up.
    control->SetOnLine(true, false);
    EXPECT_EQ(marks(1), (QList<bool>{false, true, false, false, false}));
    EXPECT_EQ(marks(2), (QList<bool>{false, true, false, false, false}));
    EXPECT_EQ(marks(3), (QList<bool>{false, true, false, false, false}))
        << "no processor: its configuration is left alone";
    // A status read, the blocks' reads not come back before the amplifier
    // went silent: they are still the record's own making.
    record(1).blnEverRead = true;
    record(2).blnEverRead = true;
    control->SetOnLine(true, false);
    EXPECT_EQ(marks(1), (QList<bool>{false, true, false, false, false})) << "status read, blocks not";
    EXPECT_EQ(marks(2), (QList<bool>{false, true, false, false, false})) << "status read, blocks not";
    readBlocks(record(1));
    readBlocks(record(2));
    control->SetOnLine(true, false);
    EXPECT_EQ(marks(1), (QList<bool>{false, true, true, true, true})) << "read once: the PC's";
    EXPECT_EQ(marks(2), (QList<bool>{false, true, true, true, true})) << "read once: the PC's";
    control->SetOnLine(false, true);
    EXPECT_FALSE(control->OnLine());
    EXPECT_EQ(marks(1), (QList<bool>{false, true, true, true, true})) << "going off line changes no record";
    EXPECT_TRUE(sent().isEmpty());
}

// What a saved system says beside an amplifier's values: those its record
// only made up, and those asked that the amplifier has not taken.
TEST_F(ControlTest, ASavedSystemNamesWhatARecordOnlyMadeUpAndWhatWasAsked)
{
    const QByteArrayList rRows{"Power", "Mute1", "Mute2", "Volume1", "Volume2", "InputGain1", "InputGain2",
                               "MaxOutputVoltage1", "MaxOutputVoltage2", "MaxMainsCurrent", "ClipLimiter1",
                               "ClipLimiter2", "Gate1", "Gate2", "IdleTime", "InputSelection"};
    QByteArrayList rRowsButVolume1 = rRows;
    rRowsButVolume1.removeOne("Volume1");
    struct Row
    {
        const char *name;
        ampsim::Family family;
        Real_Device_Model model;
        bool read;
        bool silentVolume; // a volume of channel 1 given, the amplifier not answering
        bool volume;       // a volume of channel 1 given and taken
        QByteArrayList unset;
        QByteArrayList asked;
        bool slaveAgain = false; // then off line and on line again as slave
        bool groupVolume = false; // its volume set by a group instead (taken unless silentVolume)
        bool blocksUnread = false; // read, the reads of its processor blocks not come back
    };
    const Row rows[] = {
        {"R never read", ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, false, false, false,
         rRows + QByteArrayList{"Blocks"}, {}},
        {"R read", ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, true, false, false, {}, {}},
        {"R never read, asked a volume", ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, false,
         true, false, rRowsButVolume1 + QByteArrayList{"Blocks"}, {"Volume1"}},
        {"R never read, its volume taken", ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, false,
         false, true, rRowsButVolume1 + QByteArrayList{"Blocks"}, {}},
        {"TAVO read: its power is its readiness, no volume in its status", ampsim::Family::TAVO,
         Real_Device_Model::REAL_MODEL_TAVO, true, false, false, {"Power", "Volume1"}, {}},
        {"TAVO read, its volume set", ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO, true, false, true,
         {"Power"}, {}},
        {"TAVO never read, asked a volume", ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO, false, true,
         false, {"Power", "Mute1", "Blocks"}, {"Volume1"}},
        {"TAVO read, its volume set, on line again as slave: the amplifier's, unknown", ampsim::Family::TAVO,
         Real_Device_Model::REAL_MODEL_TAVO, true, false, true, {"Power", "Volume1"}, {}, true},
        {"TAVO read, its volume set by a group", ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO, true, false,
         true, {"Power"}, {}, false, true},
        {"TAVO read, a group's volume it did not take", ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO, true,
         true, false, {"Power", "Volume1"}, {}, false, true},
        {"R read, its volume set by a group", ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, true,
         false, true, {}, {}, false, true},
        {"R with processor read, its blocks too", ampsim::Family::RSeries,
         Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, true, false, false, {}, {}},
        {"R with processor read, its blocks not yet", ampsim::Family::RSeries,
         Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, true, false, false, {"Blocks"}, {}, false, false, true},
        {"TAVO read, its blocks not yet", ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO, true, false, false,
         {"Power", "Volume1", "Blocks"}, {}, false, false, true},
    };
    qint16 id = 10;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ampsim::Amplifier &amp = addAmplifier(++id, r.family, r.model);
        record(id).blnEverRead = r.read;
        if (r.read && !r.blocksUnread)
            readBlocks(record(id));
        if (r.silentVolume) {
            ampsim::Fault f;
            f.silent = true;
            amp.setFault(f);
        }
        if (r.groupVolume)
            control->SetVolumes(id, 7, 7, 7, 7, 7, 7, true);
        else if (r.silentVolume || r.volume)
            control->SetVolume(id, 1, 7);
        if (r.slaveAgain) {
            control->SetOnLine(false, true);
            control->SetOnLine(true, true);
        }
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(id, unset, asked);
        EXPECT_EQ(unset, r.unset);
        EXPECT_EQ(asked, r.asked);
        // Saved, the asked volume is what the record is to hold.
        Amplifiers given;
        control->ReadGivenStatus(id, given);
        if (!r.slaveAgain) {
            EXPECT_EQ(given.intV0, r.silentVolume || r.volume ? 7 : 0);
        }
        if (!r.groupVolume)
            continue;
        // Loaded again as master, the level is given where it was the PC's:
        // where the amplifier took it, whose panel turned it since.
        control->SetOnLine(false, true);
        control->SettingsLoaded(id, unset, asked);
        control->SetOnLine(true, false);
        const bool pcs = !unset.contains("Volume1");
        EXPECT_EQ(record(id).udtGiven[GivenRow::Volume1], pcs ? std::optional<qint32>(7) : std::nullopt);
        amp.clearFault();
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().volume[0] = 3;
        ++amp.live().changeCounter;
        amp.clearReceived();
        for (int i = 0; i < 2; ++i) {
            deliverStatus(id, amp.statusText());
            settle();
        }
        EXPECT_EQ(amp.state().volume[0], pcs ? 7 : 3);
        EXPECT_EQ(amp.received('v') + amp.received('w') > 0, pcs);
    }
}

// A system just loaded off line: what its file named unset is not given,
// what it named asked is given also as slave; the rest only as master.
TEST_F(ControlTest, ALoadedSystemGivesWhatItsFileSaysAsMasterAndWhatWasAskedAsSlaveToo)
{
    for (bool master : {false, true}) {
        SCOPED_TRACE(master ? "master" : "slave");
        const qint16 id = master ? 21 : 20;
        addAmplifier(id, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
        control->setOnLine(false);
        control->SetOnOff(id, false);
        control->SetMute(id, 1, false);
        control->SetMute(id, 2, true);
        control->SetVolumes(id, 0, 30, 0, 0, 0, 0);
        control->SettingsLoaded(id, {"Mute1", "Volume2", "NoSuchSetting"}, {"Mute2"});
        EXPECT_FALSE(record(id).udtGiven[GivenRow::Mute1]);
        EXPECT_FALSE(record(id).udtGiven[GivenRow::Volume2]);
        control->SetOnLine(true, !master);
        const GivenSettings &g = record(id).udtGiven;
        EXPECT_EQ(g[GivenRow::Mute2], 1);
        EXPECT_EQ(g[GivenRow::Power], master ? std::optional<qint32>(0) : std::nullopt) << "standby as the PC's";
        EXPECT_EQ(g[GivenRow::Volume1], master ? std::optional<qint32>(0) : std::nullopt) << "0 dB as the PC's";
        EXPECT_FALSE(g[GivenRow::Mute1]);
        EXPECT_FALSE(g[GivenRow::Volume2]);
    }
}

// As master the record is given where the amplifier holds otherwise, but a
// channel's unmute only with a level the PC knows: where the record only made
// its level up (a TAVO's status tells none), the unmute would play whatever
// level the amplifier holds, so the channel keeps the amplifier's mute and
// the record shows it. So does the operator's unmute off line over a level
// the record showed only from off line, dropped going on line as slave.
TEST_F(ControlTest, AsMasterAnUnmuteGoesOnlyWithALevelThePcKnows)
{
    struct Row
    {
        const char *name;
        bool level; // the PC gave its level
        bool muted; // the record's mute, its panel's the other
        bool mutedAfter;
        int muteFrames;
        bool unmutedOffLine = false; // read muted, the operator unmuted it off line
        bool levelDropped = false;   // off line given a level, dropped going on line as slave
    };
    const Row rows[] = {
        {"unmuted, its level made up: the panel's mute stays", false, false, true, 0},
        {"unmuted, its level given: the level, then the unmute", true, false, false, 1},
        {"muted, its level made up: the mute goes", false, true, true, 1},
        {"unmuted off line, its level given: the level, then the unmute", true, false, false, 1, true},
        {"unmuted off line over a level dropped as slave: the panel's mute stays", false, false, true, 0, true, true},
    };
    qint16 id = 40;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ampsim::Amplifier &amp = addAmplifier(++id, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
        amp.loadFactorySettings();
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().mute[0] = r.muted || r.unmutedOffLine;
        for (int i = 0; i < 2; ++i) {
            deliverStatus(id, amp.statusText());
            settle();
        }
        ASSERT_EQ(record(id).Mute(1), r.muted || r.unmutedOffLine);
        if (r.level) {
            ASSERT_TRUE(control->SetVolume(id, 1, 7));
        }
        // Saved, and loaded again as master.
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(id, unset, asked);
        ASSERT_EQ(unset.contains("Volume1"), !r.level);
        control->SetOnLine(false, true);
        control->SettingsLoaded(id, unset, asked);
        if (r.levelDropped) {
            // A TAVO's status tells no level: as slave it is the amplifier's.
            ASSERT_TRUE(control->SetVolume(id, 1, 7));
            control->SetOnLine(true, true);
            control->SetOnLine(false, true);
        }
        if (r.unmutedOffLine) {
            ASSERT_TRUE(control->SetMute(id, 1, false));
        }
        control->SetOnLine(true, false);
        // Its panel turned the channel up and muted or unmuted it meanwhile.
        amp.state().mute[0] = !r.muted;
        amp.state().volume[0] = 33;
        ++amp.live().changeCounter;
        amp.clearReceived();
        for (int i = 0; i < 2; ++i) {
            deliverStatus(id, amp.statusText());
            settle();
        }
        EXPECT_EQ(amp.state().mute[0], r.mutedAfter);
        EXPECT_EQ(record(id).Mute(1), r.mutedAfter) << "the record shows what the amplifier holds";
        EXPECT_EQ(amp.state().volume[0], r.level ? 7 : 33);
        EXPECT_EQ(amp.received('m'), r.muteFrames);
    }
}

// A level given to a muted V/W channel goes aside: the record's level stays
// what it was, made up where nobody read or set it, and is never given as
// the PC's once the control goes on line as master.
TEST_F(ControlTest, ALevelGivenAsideLeavesAMadeUpLevelMadeUp)
{
    addAmplifier(50, ampsim::Family::VW, Real_Device_Model::REAL_MODEL_V_Amplifier);
    control->setOnLine(false);
    control->SetMute(50, 1, true);
    control->SetVolume(50, 1, 4);
    control->SetOnLine(true, true);
    control->SetOnLine(true, false);
    const GivenSettings &g = record(50).udtGiven;
    EXPECT_NE(g[GivenRow::Volume1], std::optional<qint32>(0)) << "the record's made-up 0 dB is nobody's";
    QByteArrayList unset;
    QByteArrayList asked;
    control->SavedSettingsMarks(50, unset, asked);
    EXPECT_TRUE(unset.contains("Volume1") || g[GivenRow::Volume1] == 4);
}

TEST_F(ControlTest, TrasmissionStatusReadsTwoAfterAFailure)
{
    auto &amp = addAmplifier(4, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    EXPECT_TRUE(control->SetOnOff(4, true));
    EXPECT_EQ(control->TrasmissionStatus(), 1);
    amp.dropNext(3);
    EXPECT_FALSE(control->SetOnOff(4, false));
    EXPECT_EQ(probe().trasmissionState(), 4);
    EXPECT_EQ(control->TrasmissionStatus(), 2);
}

TEST_F(ControlTest, NumFaultConnectedChangesNoRecordButTheNextConnect)
{
    addAmplifier(4, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    control->setNumFaultConnected(3);
    EXPECT_EQ(record(4).intConnected, 5);
    control->Connect(4, true);
    EXPECT_EQ(record(4).intConnected, 3);
    control->Connect(4, false);
    EXPECT_EQ(record(4).intConnected, 0);
    control->Connect(99, true);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in Connect: Subscript out of range")));
}

// ---- fault countdown and time-outs ----------------------------------------------------

TEST_F(ControlTest, ASilentDeviceCountsDownReportsItselfLostAndAgainEveryFifthTimeOut)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    ampsim::Fault silent;
    silent.silent = true;
    amp.setFault(silent);
    settle();

    struct Step
    {
        int timeOut;
        qint16 logged;
        QStringList raised;
        qint16 after;
    };
    const QList<Step> steps = {
        {1, 4, {}, 4},
        {2, 3, {}, 3},
        {3, 2, {}, 2},
        {4, 1, {}, 1},
        {5, 0, {"DeviceNotConnected", "StatusChanged"}, -5},
        {6, -5, {}, -4},
        {7, -4, {}, -3},
        {8, -3, {}, -2},
        {9, -2, {}, -1},
        {10, -1, {"StatusChanged"}, -5},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.timeOut);
        events.list.clear();
        QFile::remove(controlLogPath());
        QByteArray time("12:00");
        EXPECT_FALSE(control->SetTime(12, time)); // one try, one time-out
        EXPECT_TRUE(controlLog().contains(QStringLiteral("Timeout IDDevice: 12 Connected %1\r\n").arg(s.logged)))
            << controlLog().toStdString();
        EXPECT_EQ(events.names(), s.raised);
        EXPECT_EQ(record(12).intConnected, s.after);
    }
    const auto *lost = events.last(QStringLiteral("StatusChanged"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->record.intConnected, -5) << "the host sees the device as lost";
    EXPECT_FALSE(control->IsConnected(12));

    // Back: an answer restores the countdown.
    amp.clearFault();
    amp.live().enabled = true; // a whole status
    Real_Device_Model model{};
    EXPECT_TRUE(control->RequestDeviceModel(12, model));
    EXPECT_EQ(record(12).intConnected, 5);
    EXPECT_TRUE(control->IsConnected(12));
}

TEST_F(ControlTest, TimeOutsWhileLoadingAPresetChangeAndLogNothing)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.dropNext(3);
    settle();
    QFile::remove(controlLogPath());
    control->setLoadingPreset(true);
    EXPECT_FALSE(control->SetOnOff(12, true));
    EXPECT_EQ(record(12).intConnected, 5);
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Timeout IDDevice")));
    EXPECT_TRUE(events.list.isEmpty());
}

TEST_F(ControlTest, ConnectFalseThenATimeOutReportsTheDeviceLost)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.dropNext(1);
    control->Connect(12, false);
    settle();
    QByteArray time("12:00");
    control->SetTime(12, time);
    EXPECT_EQ(events.names(), QStringList{"StatusChanged"});
    EXPECT_EQ(record(12).intConnected, -5);
}

TEST_F(ControlTest, ACommandWaitsForTheRequestInFlightOnItsChannel)
{
    // Answered: the command goes out as soon as the reply is in.
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.setReplyDelayMs(80);
    settle();
    control->GetStatus(12); // not waited for: the channel stays busy
    qint64 before = clock->monotonicMs();
    EXPECT_TRUE(control->SetOnOff(12, true));
    EXPECT_GE(clock->monotonicMs() - before, 80 + 80);
    EXPECT_LT(clock->monotonicMs() - before, 600);
    EXPECT_EQ(record(12).intConnected, 5);

    // Unanswered: the command waits until that request outlives its time-out,
    // which counts one failure of its device.
    amp.setReplyDelayMs(0);
    amp.dropNext(1, 'S');
    settle();
    control->GetStatus(12);
    before = clock->monotonicMs();
    EXPECT_TRUE(control->SetOnOff(12, false));
    EXPECT_GE(clock->monotonicMs() - before, 600);
    EXPECT_EQ(record(12).intConnected, 4);
    EXPECT_EQ(letters(), "Sp");
}

TEST_F(ControlTest, ABroadcastCommandNeverWaitsForAChannel)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.dropNext(1, 'S');
    settle();
    control->GetStatus(12); // the serial channel is busy for 600 ms
    const qint64 before = clock->monotonicMs();
    control->SetOnOff(255, true);
    EXPECT_LT(clock->monotonicMs() - before, 600);
}

TEST_F(ControlTest, ANestedCommandDoesNotFreeTheChannelThatAnOuterOneHolds)
{
    addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    settle();
    // SendStatus holds the channel while its inner commands hold and free it
    // again; every inner mute reports itself.
    QList<bool> heldDuringPush;
    QObject::connect(control.get(), &ocxTeranox::StatusChanged,
                     [&] { heldDuringPush.append(control->ChannelHeld(COM)); });
    EXPECT_TRUE(control->SendStatus(12, true, 1, 2, 0, 0, 0, 0, true, false, false, false, false, false));
    EXPECT_EQ(heldDuringPush, (QList<bool>{true, true}));
    EXPECT_FALSE(control->ChannelHeld(COM));
    ASSERT_TRUE(channelOf(proto(), COM));
    EXPECT_FALSE(channelOf(proto(), COM)->TimerStopped());
}

TEST_F(ControlTest, TheTickEndsAnExpiredRequestAndTheHostHearsOfIt)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.dropNext(1, 'S');
    settle();
    control->GetStatus(12);
    probe().timer().setEnabled(true);
    clock->advance(700); // no command follows: the tick's look at the channel ends it
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Timeout IDDevice: 12 Connected 4\r\n")));
    EXPECT_EQ(control->TimeoutReceived(12), 1);
}

TEST_F(ControlTest, ASerialErrorAtATimeOutReachesTheHost)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.dropNext(1, 'S');
    settle();
    control->GetStatus(12);
    serial->countFails = true;
    probe().timer().setEnabled(true);
    clock->advance(700);
    EXPECT_EQ(events.count(QStringLiteral("ComError")), 1);
}

TEST_F(ControlTest, AControlDestroyedByAHandlerDuringACommandIsNotTouchedAgain)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.setReplyDelayMs(20);
    settle();
    // The reply to the push's first request is 20 ms away when the window
    // holding the control goes; sanitizer runs catch any later touch of it.
    platform::Timer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &platform::Timer::timeout, [&] { control.reset(); });
    closer.start(10);
    ocxTeranox *raw = control.get();
    const bool result = raw->SendStatus(12, true, 1, 2, 0, 0, 0, 0, true, false, false, false, false, false);
    EXPECT_EQ(control, nullptr);
    EXPECT_FALSE(result);
}

TEST_F(ControlTest, StopLastOperationCountsAFailureOfTheDeviceInFlight)
{
    auto &amp = addAmplifier(12, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    amp.dropNext(1, 'S');
    control->GetStatus(12);
    control->StopLastOperation();
    EXPECT_EQ(record(12).intConnected, 4);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Timeout IDDevice: 12 Connected 4")));
}
