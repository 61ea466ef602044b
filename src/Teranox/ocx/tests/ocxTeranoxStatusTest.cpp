// The status decoders of the three families, fed by emulated amplifiers (or,
// for the worked vectors, by the literal texts): what each stores in the
// record, which events it raises in which order, and what it queues.
#include "ControlFixture.h"
#include "DSPChannelSetting.h"
#include "DspSettings.h"
#include "TAVOLimiters.h"

using Family = ampsim::Family;
using Model = Real_Device_Model;

namespace {

const QString COM = QStringLiteral("COM:");

class StatusTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        clock->advance(200000); // past the first temperature sample's two minutes
    }

    ampsim::Amplifier &liveAmplifier(qint16 id, Family family, Model model)
    {
        ampsim::Amplifier &amp = addAmplifier(id, family, model);
        amp.live().enabled = true;
        amp.state().power = true;
        settle();
        return amp;
    }
    // A status reply of the amplifier arriving on the line as asked, confirmed.
    void arrive(qint16 id, const QByteArray &text) { deliverStatus(id, text); }
    void arrive(const ampsim::Amplifier &amp) { arrive(amp.id(), amp.statusText()); }
    // A group's mute of channel 1 and standby, and their release.
    void groupSet(qint16 id)
    {
        control->SetMute(id, 1, true, true);
        control->SetOnOff(id, false, true);
    }
    void groupRelease(qint16 id)
    {
        control->SetMute(id, 1, false, true);
        control->SetOnOff(id, true, true);
    }
    QList<typeEvent> entries(qint16 id) { return record(id).arrEvents.mid(1); }
};

// ---- V/W ------------------------------------------------------------------------------

TEST_F(StatusTest, TheVwWorkedVectorOnAFreshRecord)
{
    control->AddDevice(7, Model::REAL_MODEL_W_Amplifier);
    control->Connect(7, true);
    settle();
    arrive(7, "0505000000000264000000030300");
    const Amplifiers &r = record(7);
    EXPECT_EQ(r.intV0, 20);
    EXPECT_EQ(r.intV1, 20);
    for (int c = 3; c <= 6; ++c)
        EXPECT_EQ(r.Volume(c), 30) << c;
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(r.Mute(c), c == 2) << c;
    EXPECT_EQ(r.intTemp0, 63);
    EXPECT_EQ(r.intTemp1, 0);
    EXPECT_EQ(r.intTemp2, 0);
    EXPECT_FALSE(control->ProtectionStatus(0, 7));
    EXPECT_TRUE(r.blnMains);
    EXPECT_TRUE(r.blnOn);
    EXPECT_FALSE(r.blnReady0 || r.blnReady1 || r.blnReady2);
    EXPECT_EQ(r.intNChannel, 2);
    EXPECT_TRUE(r.blnSignal0 && r.blnSignal1);
    EXPECT_FALSE(r.blnSignal2);
    EXPECT_EQ(events.names(), (QStringList{"NewEvent", "NewEvent", "TemperaturesChanged", "StatusChanged"}));
    ASSERT_EQ(entries(7).size(), 2);
    EXPECT_EQ(entries(7)[0].intChannel, ChannelConst::C_CH12);
    EXPECT_EQ(entries(7)[0].intEvent, EventConst::C_TEMPERATURE_NORMAL);
    EXPECT_EQ(entries(7)[1].intEvent, EventConst::C_MAINS_OK);
    EXPECT_EQ(r.dblZOut[0], static_cast<double>(655.34f)) << "V/W records carry 655.34";
    EXPECT_EQ(r.dblZOutAverage[1], static_cast<double>(655.34f));
}

TEST_F(StatusTest, VwFieldsAndLengths)
{
    control->AddDevice(7, Model::REAL_MODEL_V_Amplifier);
    settle();
    for (const QByteArray &text : {QByteArray(27, '0'), QByteArray(29, '0')}) {
        arrive(7, text);
        EXPECT_TRUE(events.list.isEmpty()) << text.size() << " characters change nothing";
    }
    struct Case
    {
        QByteArray text;
        std::function<void(const Amplifiers &)> check;
    };
    // On a record not yet initialised a status takes the amplifier's volumes.
    const QList<Case> cases = {
        {"0000000000000000000000600000", [](const Amplifiers &r) { EXPECT_EQ(r.intNChannel, 6); }},
        {"0000000000000000000000200000", [](const Amplifiers &r) { EXPECT_EQ(r.intNChannel, 4); }},
        {"0000000000000000000000000000", [](const Amplifiers &r) { EXPECT_EQ(r.intNChannel, 2); }},
        {QByteArray("000F10000000") + "0000000000" + "20" + "000A", // four channels, as configured
         [](const Amplifiers &r) {
             EXPECT_EQ(r.intV0, 30);
             EXPECT_EQ(r.intV1, 0);
             EXPECT_EQ(r.intV2, -2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        control->SetInitialized(7, false);
        arrive(7, c.text);
        c.check(record(7));
    }
}

TEST_F(StatusTest, VwTemperaturesAtSeventyAndAbove)
{
    control->AddDevice(7, Model::REAL_MODEL_W_Amplifier);
    settle();
    arrive(7, "0000000000000000000000070000");
    // Sensor code 76 reads 70 degrees, 77 reads 71.
    events.list.clear();
    arrive(7, "0000000000000076000000070000");
    EXPECT_EQ(record(7).intTemp0, 70);
    EXPECT_EQ(entries(7).last().intEvent, EventConst::C_TEMPERATURE_HIGH) << "70 degrees is high in the list";
    EXPECT_EQ(events.count(QStringLiteral("TemperatureTreshold 0")), 0) << "but not past the threshold";
    events.list.clear();
    arrive(7, "0000000000000077000000070000");
    EXPECT_EQ(record(7).intTemp0, 71);
    EXPECT_EQ(events.count(QStringLiteral("NewEvent")), 0) << "still high: no second entry";
    EXPECT_EQ(events.count(QStringLiteral("TemperatureTreshold 0")), 1);
}

// ---- the event list --------------------------------------------------------------------------

TEST_F(StatusTest, AProtectionIsListedOncePerChangeButReportedAtEveryStatus)
{
    auto &amp = liveAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    amp.live().protection[0] = true;
    const QStringList perStatus{"Protection 0"};
    for (int i = 0; i < 3; ++i) {
        events.list.clear();
        arrive(amp);
        EXPECT_EQ(events.count(QStringLiteral("Protection 0")), 1) << i;
        EXPECT_EQ(events.count(QStringLiteral("Protection 1")), 0) << i;
    }
    amp.live().protection[0] = false;
    arrive(amp);
    amp.live().protection[0] = true;
    arrive(amp);
    QList<EventConst> channel1;
    for (const typeEvent &e : entries(12)) {
        if (e.intChannel == ChannelConst::C_CH1)
            channel1.append(e.intEvent);
    }
    EXPECT_EQ(channel1, (QList<EventConst>{EventConst::C_PROTECTION_ON, EventConst::C_PROTECTION_OFF,
                                           EventConst::C_PROTECTION_ON}));
}

// ---- R series ------------------------------------------------------------------------------

TEST_F(StatusTest, AnRStatusRaisesItsEventsInTheOverviewsOrder)
{
    auto &amp = liveAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    amp.live().temperature[0] = 71;
    amp.live().protection = {true, true};
    arrive(amp);
    EXPECT_EQ(events.names(),
              (QStringList{"NewEvent", "NewEvent", "NewEvent", "NewEvent", "StatusManuallyChanged",
                           "TemperaturesChanged", "StatusChanged", "TemperatureTreshold 0", "Protection 0",
                           "Protection 1"}));
    QList<EventConst> kinds;
    for (const typeEvent &e : entries(12))
        kinds.append(e.intEvent);
    EXPECT_EQ(kinds, (QList<EventConst>{EventConst::C_TEMPERATURE_HIGH, EventConst::C_PROTECTION_ON,
                                        EventConst::C_PROTECTION_ON, EventConst::C_MAINS_OK}));
    EXPECT_EQ(record(12).intConnected, 5);
    EXPECT_TRUE(record(12).blnInitialized);
}

TEST_F(StatusTest, RFieldsByteByByte)
{
    auto &amp = liveAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    arrive(amp); // takes the amplifier over
    struct Case
    {
        const char *name;
        std::function<void(ampsim::LiveStatus &)> set;
        std::function<void(const Amplifiers &)> check;
    };
    const QList<Case> cases = {
        {"impedance 04 B0 is 12.00 ohms", [](ampsim::LiveStatus &l) { l.impedance = {0x04B0, 0xFFFF}; },
         [](const Amplifiers &r) {
             EXPECT_DOUBLE_EQ(r.dblZOut[0], 12.0);
             EXPECT_DOUBLE_EQ(r.dblZOut[1], 655.35);
         }},
        {"protection byte 11: both channels", [](ampsim::LiveStatus &l) { l.protection = {true, true}; },
         [](const Amplifiers &r) { EXPECT_TRUE(r.blnProtection0 && r.blnProtection1); }},
        {"channel 1 idle only: ready, no mains", [](ampsim::LiveStatus &l) {
             l.mains = false;
             l.ready[0] = false;
             l.idle = {true, false};
         },
         [](const Amplifiers &r) {
             EXPECT_TRUE(r.blnReady0 && r.blnReady1 && r.blnReady2);
             EXPECT_TRUE(r.blnIdleCh1);
             EXPECT_FALSE(r.blnIdleCh2);
             EXPECT_FALSE(r.blnMains);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        amp.live() = ampsim::LiveStatus{};
        amp.live().enabled = true;
        amp.live().prefix = "R0";
        c.set(amp.live());
        arrive(amp);
        c.check(record(12));
    }
    // Byte 11-12 = 30: channel 2 only (the high nibble).
    arrive(12, amp.statusText().replace(10, 2, "30"));
    EXPECT_FALSE(record(12).blnProtection0);
    EXPECT_TRUE(record(12).blnProtection1);
}

TEST_F(StatusTest, TheChangeCountersDecideWhoIsRight)
{
    struct Case
    {
        qint32 stored;
        quint16 reported;
        bool changedOffLine;
        bool takenOver;
    };
    const QList<Case> cases = {
        {100, 101, false, true},  // changed at the amplifier
        {100, 100, false, false}, // the record is right: pushed back
        {65000, 10, false, true}, // the amplifier's counter wrapped
        {65000, 600, false, false},
        {100, 101, true, false}, // changed off line: the PC wins
    };
    auto &amp = liveAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    arrive(amp);
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2%3").arg(c.stored).arg(c.reported).arg(c.changedOffLine ? " off line" : "")
                         .toStdString());
        Amplifiers &r = record(12);
        r.intV0 = 0;
        r.lngChangeCounter = c.stored;
        r.blnChangedOnOffLine = c.changedOffLine;
        amp.state().volume[0] = 7; // set at the amplifier
        amp.live().changeCounter = c.reported;
        events.list.clear();
        probe().forgetStatuses(12); // each case as the first status the program reads
        arrive(amp);
        EXPECT_EQ(events.count(QStringLiteral("StatusManuallyChanged")), c.takenOver ? 1 : 0);
        EXPECT_EQ(record(12).intV0, c.takenOver ? 7 : 0);
        EXPECT_EQ(amp.state().volume[0], c.takenOver ? 7 : 0) << "pushed back where the record is right";
        if (c.takenOver)
            EXPECT_EQ(record(12).lngChangeCounter, c.reported);
        else // the record follows the amplifier's counter, and then counts its own pushes
            EXPECT_GT(record(12).lngChangeCounter, c.reported);
        EXPECT_FALSE(record(12).blnChangedOnOffLine);
    }
}

TEST_F(StatusTest, UnknownDevicesAreAddedOnlyDuringAScan)
{
    struct Case
    {
        Family family;
        bool dsp;
        Model model;
        qint16 channels;
    };
    const QList<Case> cases = {
        {Family::RSeries, false, Model::REAL_MODEL_R3_Amplifier, 2},
        {Family::RSeries, true, Model::REAL_MODEL_R3_DSP_Amplifier, 2},
        {Family::VW, false, Model::REAL_MODEL_W_Amplifier, 2},
        {Family::TAVO, false, Model::REAL_MODEL_TAVO, 1},
    };
    qint16 id = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(id);
        ampsim::Amplifier amp(++id, c.family);
        amp.live().enabled = true;
        amp.state().hasDsp = c.dsp;
        amp.state().channels = 2;
        events.list.clear();
        arrive(amp);
        EXPECT_EQ(control->intFindDevice(id), -1) << "ignored outside a scan";
        EXPECT_TRUE(events.list.isEmpty());
        probe().setScanning(true);
        arrive(amp);
        probe().setScanning(false);
        ASSERT_GT(control->intFindDevice(id), 0);
        EXPECT_EQ(record(id).deviceModel->ID(), c.model);
        EXPECT_EQ(record(id).intNChannel, c.channels);
        EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), id), 1);
    }
}

TEST_F(StatusTest, AModelOtherThanTheConfiguredOneIsReportedAndNotDecoded)
{
    auto &amp = liveAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.live().temperature[0] = 50;
    arrive(12, amp.statusText().left(42)); // no DSP byte
    EXPECT_EQ(events.names(), (QStringList{"MismatchFound", "StatusChanged"}));
    EXPECT_EQ(record(12).intTemp0, 0) << "no reading is stored";
    events.list.clear();
    arrive(12, amp.statusText().left(42));
    EXPECT_TRUE(events.list.isEmpty());
    arrive(12, amp.statusText().left(39));
    EXPECT_TRUE(events.list.isEmpty()) << "39 characters are no status";
}

TEST_F(StatusTest, DspChecksumsQueueTheBlockReadsAfterTheGrace)
{
    auto &amp = liveAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.state().hasDsp = true;
    const auto stored = [&] { return record(12).objDspConfig; };
    amp.live().checksum = {static_cast<quint16>(stored()->ChannelsSettings()->Item(1)->CalculateCrc()),
                           static_cast<quint16>(stored()->ChannelsSettings()->Item(2)->CalculateCrc()),
                           static_cast<quint16>(stored()->CalculateCrc())};
    arrive(amp); // take-over; the device is now on the serial channel
    const auto dspReads = [&] {
        QList<qint16> out;
        for (const auto &[id, kind, param] : probe().queued(COM)) {
            if (kind == ProtocolCmd::ProtocolCmd_GetDspStatus)
                out.append(param);
        }
        return out;
    };
    EXPECT_TRUE(dspReads().isEmpty()) << "the checksums agree";

    record(12).objDspConfig.edit().setTickLastSetting(static_cast<qint32>(platform::GetTickCount()));
    amp.live().checksum[2] = static_cast<quint16>(*amp.live().checksum[2] ^ 0x5A5A);
    clock->advance(1000);
    arrive(amp);
    EXPECT_TRUE(dspReads().isEmpty()) << "within 1500 ms of the PC's setting";
    EXPECT_TRUE(record(12).objDspConfig->Initialized());

    clock->advance(600);
    arrive(amp);
    EXPECT_EQ(dspReads(), QList<qint16>{0});
    EXPECT_TRUE(controlLog().contains(QStringLiteral("DSP common Settings  changed")));
    EXPECT_EQ(record(12).objDspConfig->CommonSettingsCRC(), *amp.live().checksum[2]);

    amp.live().checksum[1] = static_cast<quint16>(*amp.live().checksum[1] + 1);
    arrive(amp);
    EXPECT_EQ(dspReads(), (QList<qint16>{0, 2})) << "the pending read is not queued twice";
    EXPECT_TRUE(controlLog().contains(QStringLiteral("DSP Settings Ch2 changed")));
}

// ---- TAVO ------------------------------------------------------------------------------------

// ---- the state before group operations ---------------------------------------------
// The amplifiers of these cases are on and not muted, and their records sit
// in a group, as every amplifier in a group does.

namespace {

struct GroupFamily
{
    const char *name;
    Family family;
    Model model;
};

const GroupFamily kGroupFamilies[] = {
    {"R", Family::RSeries, Model::REAL_MODEL_R3_Amplifier},
    {"V/W", Family::VW, Model::REAL_MODEL_V_Amplifier},
    {"TAVO", Family::TAVO, Model::REAL_MODEL_TAVO},
};

} // namespace

// A group command before the amplifier's first status (a record just
// registered) makes no defaults of the record the amplifier's state: the
// status takes the amplifier over as it is, and undoing the command reaches it.
TEST_F(StatusTest, AGroupCommandBeforeTheFirstStatusLeavesTheRestOfTheAmplifierAsItIs)
{
    enum class Command { Mute, Attenuation, Standby };
    qint16 id = 20;
    for (const GroupFamily &f : kGroupFamilies) {
        for (Command command : {Command::Mute, Command::Attenuation, Command::Standby}) {
            ++id;
            SCOPED_TRACE(QStringLiteral("%1, command %2").arg(f.name).arg(int(command)).toStdString());
            ampsim::Amplifier &amp = liveAmplifier(id, f.family, f.model);
            amp.live().changeCounter = 0; // not ahead of the new record's
            control->SetCurrentGroup(id, QStringLiteral("Stage"));
            ASSERT_FALSE(record(id).blnInitialized);
            switch (command) {
            case Command::Mute:
                for (qint16 c = 1; c <= 6; ++c)
                    control->SetMute(id, c, true, true);
                break;
            case Command::Attenuation:
                control->SetVolumes(id, 20, 20, 20, 20, 20, 20, true);
                break;
            case Command::Standby:
                control->SetOnOff(id, false, true);
                break;
            }
            settle();
            arrive(amp);
            arrive(amp);
            EXPECT_TRUE(record(id).blnInitialized);
            EXPECT_FALSE(letters().contains('p')) << "no power command of its own: " << letters().constData();
            EXPECT_EQ(amp.state().power, command != Command::Standby);
            EXPECT_EQ(record(id).blnOn, amp.state().power) << "taken over";

            // The group's unmute and release.
            for (qint16 c = 1; c <= 6; ++c)
                control->SetMute(id, c, false, true);
            control->SetOnOff(id, true, true);
            arrive(amp);
            EXPECT_TRUE(amp.state().power);
            EXPECT_FALSE(amp.state().mute[0]);
            EXPECT_TRUE(record(id).blnOn);
        }
    }
}

// Statuses that show the group's own mute and standby do not pass for the
// amplifier's own state: the group's unmute and release reach it. A record
// in a group took the amplifier's own at its first status.
TEST_F(StatusTest, StatusesBetweenGroupCommandsDoNotPassForTheAmplifiersOwnState)
{
    qint16 id = 40;
    for (const GroupFamily &f : kGroupFamilies) {
        ++id;
        SCOPED_TRACE(f.name);
        ampsim::Amplifier &amp = liveAmplifier(id, f.family, f.model);
        control->SetCurrentGroup(id, QStringLiteral("Stage"));
        arrive(amp);
        ASSERT_TRUE(record(id).blnInitialized);
        for (int round = 1; round <= 2; ++round) {
            groupSet(id);
            ASSERT_TRUE(amp.state().mute[0]);
            ASSERT_FALSE(amp.state().power);
            arrive(amp);
            arrive(amp);
            groupRelease(id);
            EXPECT_FALSE(amp.state().mute[0]) << "round " << round;
            EXPECT_TRUE(amp.state().power) << "round " << round;
            arrive(amp);
        }
        // The operator's own standby and mute stay as they are.
        control->SetOnOff(id, false);
        control->SetMute(id, 1, true);
        arrive(amp);
        groupRelease(id);
        EXPECT_TRUE(amp.state().mute[0]);
        EXPECT_FALSE(amp.state().power);
    }
}

// A status that shows what a group holds on an amplifier (a system loaded
// while its group held them, an amplifier moved) is the group's doing,
// whether or not the record carries a group name: the group's release
// reaches the amplifier.
TEST_F(StatusTest, StatusesShowingWhatAGroupHoldsNeverBecomeTheAmplifiersOwnState)
{
    qint16 id = 60;
    for (const GroupFamily &f : kGroupFamilies) {
        for (const QString &group : {QString(), QStringLiteral("Stage")}) {
            ++id;
            SCOPED_TRACE(QStringLiteral("%1, group \"%2\"").arg(QLatin1String(f.name), group).toStdString());
            ampsim::Amplifier &amp = liveAmplifier(id, f.family, f.model);
            amp.live().changeCounter = 0;
            control->SetCurrentGroup(id, group);
            control->SetGroupHold(id, true, true);
            amp.state().mute[0] = true;
            amp.state().power = false;
            arrive(amp);
            arrive(amp);
            groupRelease(id);
            EXPECT_FALSE(amp.state().mute[0]);
            EXPECT_TRUE(amp.state().power);
        }
    }
}

// A status costs nothing beyond itself: the host is asked to give group
// settings at the first status after a silence and while one is missed,
// never at every poll.
TEST_F(StatusTest, AStatusAsksForGroupSettingsOnlyWhileOneIsMissed)
{
    qint16 id = 80;
    for (const GroupFamily &f : kGroupFamilies) {
        ++id;
        SCOPED_TRACE(f.name);
        ampsim::Amplifier &amp = liveAmplifier(id, f.family, f.model);
        int asked = 0;
        const QMetaObject::Connection watch =
            QObject::connect(&*control, &ocxTeranox::AnsweredAgain, [&asked, id](qint16 who) { asked += who == id; });
        const auto polls = [&](int n) {
            for (int i = 0; i < n; ++i)
                arrive(amp);
        };
        polls(4);
        EXPECT_EQ(asked, 1) << "the first status only";
        GroupSettingsMissed missed;
        missed.volume = 12;
        control->SetGroupSettingsMissed(id, missed);
        polls(2);
        EXPECT_EQ(asked, 3) << "each status while something is missed";
        control->SetGroupSettingsMissed(id, {});
        polls(4);
        EXPECT_EQ(asked, 3) << "nothing more once given";
        QObject::disconnect(watch);
    }
}

// What the amplifier reports while no group holds it is its own state, in a
// group too: a mute made at the amplifier itself stays through the group's
// mute and unmute.
TEST_F(StatusTest, AMuteReportedWhileNoGroupHoldsItIsTheAmplifiersOwn)
{
    qint16 id = 70;
    for (const GroupFamily &f : kGroupFamilies) {
        if (f.family == Family::VW)
            continue; // no change counter: the program's state goes back to it
        ++id;
        SCOPED_TRACE(f.name);
        ampsim::Amplifier &amp = liveAmplifier(id, f.family, f.model);
        control->SetCurrentGroup(id, QStringLiteral("Stage"));
        arrive(amp);
        ASSERT_TRUE(record(id).blnInitialized);
        amp.state().mute[0] = true;
        ++amp.live().changeCounter;
        arrive(amp);
        arrive(amp);
        ASSERT_TRUE(amp.state().mute[0]);
        control->SetMute(id, 1, true, true);
        arrive(amp);
        control->SetMute(id, 1, false, true);
        EXPECT_TRUE(amp.state().mute[0]);
    }
}

// The group's Enable brings the amplifier to the group's settings whatever
// its own commands left there, and what it switches on and unmutes is the
// amplifier's own state from then on.
TEST_F(StatusTest, EnableAlignsAnAmplifierItsOwnCommandsLeftInStandbyAndMuted)
{
    qint16 id = 80;
    for (const GroupFamily &f : kGroupFamilies) {
        ++id;
        SCOPED_TRACE(f.name);
        ampsim::Amplifier &amp = liveAmplifier(id, f.family, f.model);
        control->SetCurrentGroup(id, QStringLiteral("Stage"));
        arrive(amp);
        control->SetMute(id, 1, true);
        control->SetOnOff(id, false);
        arrive(amp);
        control->SetMute(id, 1, false, true, false, true);
        control->SetOnOff(id, true, true, false, true);
        EXPECT_FALSE(amp.state().mute[0]);
        EXPECT_TRUE(amp.state().power);
        arrive(amp);
        groupSet(id);
        arrive(amp);
        groupRelease(id);
        EXPECT_FALSE(amp.state().mute[0]);
        EXPECT_TRUE(amp.state().power);
    }
}

TEST_F(StatusTest, TheFirstTavoStatusOfAScannedDeviceTakesItOver)
{
    ampsim::Amplifier amp(40, Family::TAVO);
    amp.live().enabled = true;
    amp.state().power = true;
    amp.live().changeCounter = 77;
    probe().setScanning(true);
    arrive(amp);
    probe().setScanning(false);
    const QStringList names = events.names();
    ASSERT_TRUE(names.contains(QStringLiteral("StatusManuallyChanged")));
    EXPECT_EQ(names.last(), QStringLiteral("StatusChanged"));
    const Amplifiers &r = record(40);
    EXPECT_EQ(r.intNChannel, 1);
    EXPECT_TRUE(r.blnOn);
    EXPECT_EQ(r.intInputGain[0], 0);
    EXPECT_EQ(r.lngChangeCounter, 77);
    const auto queued = probe().queued(COM);
    EXPECT_TRUE(queued.contains({40, ProtocolCmd::ProtocolCmd_GetInfomation, 0})) << "no information text yet";
}

TEST_F(StatusTest, TavoLengthsAndBlockChecksums)
{
    auto &amp = liveAmplifier(41, Family::TAVO, Model::REAL_MODEL_TAVO);
    arrive(amp);
    const QByteArray full = amp.statusText();
    ASSERT_EQ(full.size(), 44);

    record(41).intConnected = 2;
    events.list.clear();
    // A TAVO status is 44 characters, no fewer and no more: any other is
    // taken for nothing, though as a damaged answer it shows the amplifier
    // is there (its fault countdown starts again).
    for (const QByteArray &text : {full.left(37), full.left(38), full.left(43), full + "0"}) {
        record(41).intConnected = 2;
        arrive(41, text);
        EXPECT_EQ(record(41).intConnected, 5) << text.size() << " characters: answered, nothing taken";
    }
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Errore in StatusArrival_TAVO: ")));
    amp.live().temperature[0] = 50;
    arrive(amp);
    EXPECT_EQ(record(41).intTemp0, 50);

    // A limiter block the amplifier changed: read back after the grace, logged
    // only at the debugging level.
    const auto stored = record(41).objTAVOConfig->Item(1);
    amp.live().checksum = {static_cast<quint16>(stored->CalculateCrc()),
                           static_cast<quint16>(stored->CalculateLimitersCrc() ^ 1),
                           static_cast<quint16>(stored->CalculateEqCrc())};
    control->setLogLevel(toInt(LogLevels::All));
    QFile::remove(controlLogPath());
    clock->advance(2000);
    arrive(amp);
    EXPECT_FALSE(controlLog().contains(QStringLiteral("TAVO DSP Channel limiters Settings  changed")));
    EXPECT_TRUE(probe().queued(COM).contains({41, ProtocolCmd::ProtocolCmd_GetTAVODspStatus, 3}));
    EXPECT_TRUE(record(41).objTAVOConfig->Item(1)->Initialized()) << "the channel block agrees";
    control->setLogLevel(toInt(LogLevels::Debugging));
    arrive(amp);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("TAVO DSP Channel limiters Settings  changed")));
}

TEST_F(StatusTest, ConvertAsciiByteToIntIsSigned16Bit)
{
    const QList<std::pair<QByteArray, qint16>> values = {
        {"00", 0}, {"FF", 255}, {"ff", 255}, {"7FFF", 32767}, {"8000", -32768}, {"FFFF", -1}};
    for (const auto &[text, value] : values)
        EXPECT_EQ(control->ConvertAsciiByteToInt(text), value) << text.toStdString();
    for (const QByteArray &bad : {QByteArray(), QByteArray("G1"), QByteArray("10000")})
        EXPECT_THROW(control->ConvertAsciiByteToInt(bad), std::exception) << bad.toStdString();
}

} // namespace
