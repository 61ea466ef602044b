// Record copies, the per-device properties and AlignAmp.
#include "ControlFixture.h"
#include "DSPChannelSetting.h"

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

// The command letters in the order they first appear.
QByteArray distinct(const QByteArray &letters)
{
    QByteArray out;
    for (char c : letters) {
        // Kept in order of first appearance, so a mute sent once per channel counts as one letter:
        // "wpmmZR" becomes "wpmZR".
        if (!out.contains(c))
            out += c;
    }
    return out;
}

} // namespace

TEST_F(ControlTest, ACopyOfAnUnknownDeviceIsTheEmptyRecord)
{
    Amplifiers a;
    // A stale id is put in first, so the 0 expected below can only come from ReadStatus clearing
    // the caller's record rather than leaving it alone.
    a.intIdDevice = 9;
    control->ReadStatus(42, a);
    EXPECT_EQ(a.intIdDevice, 0);
    EXPECT_FALSE(a.deviceModel);
    EXPECT_FALSE(a.objDspConfig);
    EXPECT_TRUE(a.arrEvents.isEmpty()) << "no event list";
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ControlTest, CopiesShareNothingThatChangesWithTheTableOrEachOther)
{
    // The model with a processor is needed here: without one the record has no objDspConfig to
    // share or to edit.
    addAmplifier(3, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    record(3).arrEvents.append({ChannelConst::C_CH12, EventConst::C_TEMPERATURE_HIGH, QDateTime()});
    record(3).strAmpNick = QStringLiteral("STAGE LEFT");

    Amplifiers first;
    control->ReadStatus(3, first);
    EXPECT_TRUE(first.objDspConfig.sharesWith(record(3).objDspConfig)) << "cheap: shared until changed";
    ASSERT_EQ(first.arrEvents.size(), 2) << "the table's upper bound";
    EXPECT_EQ(first.arrEvents[0], typeEvent{}) << "element 0 stays empty";
    EXPECT_EQ(first.arrEvents[1].intEvent, EventConst::C_TEMPERATURE_HIGH);

    // The host changes its copy: fields, texts, events and objects.
    first.intV0 = 77;
    first.strAmpNick[0] = QLatin1Char('X');
    first.arrEvents[1].intEvent = EventConst::C_MAINS_LOST;
    first.intInputGain[1] = 3;
    // Copies share the object until one is written to, and edit() must part this copy from the
    // table's first. The next edit reaches into a channel's nested settings, so the parting has to
    // go that deep as well; a shallow copy would show up in the Initialized() check below.
    first.objDspConfig.edit().setMainDelay(500);
    first.objDspConfig.edit().ChannelsSettings()->Item(1)->setInitialized(true);
    first.deviceModel.edit().setID(Model::REAL_MODEL_TAVO);

    // Taken only after the first copy was altered. The loop then checks the table's own record and
    // this fresh copy alike, so a write that leaked through either way of sharing is caught.
    Amplifiers second;
    control->ReadStatus(3, second);
    for (const Amplifiers *a : {&record(3), &second}) {
        EXPECT_EQ(a->intV0, 0);
        EXPECT_EQ(a->strAmpNick, QStringLiteral("STAGE LEFT"));
        EXPECT_EQ(a->arrEvents[1].intEvent, EventConst::C_TEMPERATURE_HIGH);
        EXPECT_EQ(a->intInputGain[1], 26);
        EXPECT_EQ(a->objDspConfig->MainDelay(), 0);
        EXPECT_FALSE(a->objDspConfig->ChannelsSettings()->Item(1)->Initialized());
        EXPECT_EQ(a->deviceModel->ID(), Model::REAL_MODEL_R3_DSP_Amplifier);
    }

    // The table changes: copies already handed out keep what they had.
    control->SetInputSelect(3, InputType::AES3DSPOut);
    EXPECT_EQ(second.InputSelection, InputType::AnalogOut);
    EXPECT_EQ(second.objDspConfig->InputMux(), 0);
    EXPECT_EQ(record(3).objDspConfig->InputMux(), 1);
}

TEST_F(ControlTest, TheEventListKeepsTheNewestThirty)
{
    addAmplifier(3, Family::VW, Model::REAL_MODEL_V_Amplifier);
    const QDateTime start = clock->now();
    // The clock moves one second before each append, so entry i is dated start + i seconds. After
    // 31 appends the entry of second 1 has been dropped, second 2 stands at index 1 and second 31
    // at index 30. Only the last is C_MAINS_LOST, which marks the newest.
    for (int i = 1; i <= 31; ++i) {
        clock->advance(1000);
        probe().appendEvent(3, i % 2 ? ChannelConst::C_CH1 : ChannelConst::C_CH12,
                            i == 31 ? EventConst::C_MAINS_LOST : EventConst::C_PROTECTION_ON);
    }
    const QList<typeEvent> &list = record(3).arrEvents;
    ASSERT_EQ(list.size(), 31) << "element 0 and thirty entries";
    EXPECT_EQ(list[0], typeEvent{});
    EXPECT_EQ(list[1].dtDate, start.addSecs(2)) << "the first one appended is gone";
    EXPECT_EQ(list[30].intEvent, EventConst::C_MAINS_LOST);
    EXPECT_EQ(list[30].dtDate, start.addSecs(31));
    // The limit applies to the list, not to the events raised: the host hears of all 31 although
    // thirty are kept.
    EXPECT_EQ(events.count(QStringLiteral("NewEvent"), 3), 31);
    EXPECT_EQ(events.list.last().record.arrEvents.size(), 31) << "each with the list as it then was";
}

TEST_F(ControlTest, EventsCarryTheirOwnCopies)
{
    addAmplifier(3, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    control->SetMute(3, 1, true);
    control->SetMute(3, 2, true);
    // Both mutes are already in the table when the events are examined. Event 0 can show channel 2
    // unmuted only if it holds a copy made when it was raised, not a reference to the record.
    ASSERT_EQ(events.list.size(), 2);
    EXPECT_TRUE(events.list[0].record.blnMute0);
    EXPECT_FALSE(events.list[0].record.blnMute1) << "the state at its own moment";
    EXPECT_TRUE(events.list[1].record.blnMute1);
}

TEST_F(ControlTest, PerDevicePropertiesReadAndWriteSingleFields)
{
    addAmplifier(3, Family::VW, Model::REAL_MODEL_V_Amplifier);
    addAmplifier(5, Family::VW, Model::REAL_MODEL_V_Amplifier);
    settle();
    // The setters take the device first and then the channel, while the getters below take the
    // channel first: setVolumeArr(3, 4, 18) is read back by Volume(4, 3). Channels count from 1
    // and the fields from 0, so channel 4 is intV3.
    control->setVolumeArr(3, 4, 18);
    control->setMuteArr(3, 2, true);
    control->setOnOffArr(3, true);
    control->SetInitialized(3, true);
    // Channels outside 1..6 and unknown devices are ignored by the setters.
    control->setVolumeArr(3, 0, 1);
    control->setVolumeArr(3, 7, 1);
    control->setVolumeArr(3, -1, 1);
    control->setMuteArr(3, 7, true);
    control->setVolumeArr(42, 1, 1);
    control->setOnOffArr(42, true);
    EXPECT_EQ(record(3).intV3, 18);
    EXPECT_EQ(record(3).intV0, 0);
    EXPECT_TRUE(record(3).blnMute1);
    EXPECT_TRUE(record(3).blnOn);
    EXPECT_TRUE(record(3).blnInitialized);
    // A setter given an unknown device must not add it to the table as a side effect.
    EXPECT_EQ(control->intFindDevice(42), -1);

    record(3).blnSignal2 = true;
    record(3).blnProtection5 = true;
    struct Get
    {
        const char *name;
        std::function<int()> call;
        int want;
    };
    // Channel 0 has a meaning for ProtectionStatus only: it asks whether any channel is in
    // protection. Device 3 answers 1 because of channel 6 alone, and device 5, with none, answers
    // 0. For Volume, channel 0 is simply out of range and reads 0.
    const QList<Get> gets = {
        {"Volume 4", [&] { return control->Volume(4, 3); }, 18},
        {"Volume 0", [&] { return control->Volume(0, 3); }, 0},
        {"Volume 7", [&] { return control->Volume(7, 3); }, 0},
        {"Volume -1", [&] { return control->Volume(-1, 3); }, 0},
        {"MuteStatus 2", [&] { return int(control->MuteStatus(2, 3)); }, 1},
        {"MuteStatus -3", [&] { return int(control->MuteStatus(-3, 3)); }, 0},
        {"SignalStatus 3", [&] { return int(control->SignalStatus(3, 3)); }, 1},
        {"SignalStatus 7", [&] { return int(control->SignalStatus(7, 3)); }, 0},
        {"ProtectionStatus 0", [&] { return int(control->ProtectionStatus(0, 3)); }, 1},
        {"ProtectionStatus 6", [&] { return int(control->ProtectionStatus(6, 3)); }, 1},
        {"ProtectionStatus 5", [&] { return int(control->ProtectionStatus(5, 3)); }, 0},
        {"ProtectionStatus 7", [&] { return int(control->ProtectionStatus(7, 3)); }, 0},
        {"ProtectionStatus 0 of 5", [&] { return int(control->ProtectionStatus(0, 5)); }, 0},
    };
    for (const Get &g : gets)
        EXPECT_EQ(g.call(), g.want) << g.name;
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Errore in"))) << "a channel outside the range is no error";

    // An unknown device gives the same 0 or False as a bad channel, but it also leaves an error in
    // the log, which is how the two can be told apart.
    EXPECT_EQ(control->Volume(1, 42), 0);
    EXPECT_FALSE(control->MuteStatus(1, 42));
    EXPECT_FALSE(control->ProtectionStatus(0, 42));
    for (const char *name : {"Volume", "MuteStatus", "ProtectionStatus"})
        EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in %1: Subscript out of range").arg(name))) << name;
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ControlTest, MuteStatusShowsTheMutesFromBeforeAnotherAmplifiersSolo)
{
    addAmplifier(3, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    addAmplifier(5, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // The two fields are given opposite values on both amplifiers, so each answer below reveals
    // which of them MuteStatus read.
    for (qint16 id : {3, 5}) {
        record(id).blnMute0 = true;          // now: muted
        record(id).blnMutePrecSolo0 = false; // before the solo: not
    }
    // With the solo on amplifier 3, amplifier 5 answers from blnMutePrecSolo0, while amplifier 3
    // itself still answers from blnMute0. Setting the solo to 0 ends it, and amplifier 5 answers
    // from blnMute0 again.
    probe().setSolo(3);
    EXPECT_FALSE(control->MuteStatus(1, 5));
    EXPECT_TRUE(control->MuteStatus(1, 3));
    probe().setSolo(0);
    EXPECT_TRUE(control->MuteStatus(1, 5));
}

// ---- AlignAmp -------------------------------------------------------------------------

class AlignTest : public ControlTest
{
protected:
    // The table record of the id made ready and on, and a copy of it as read back.
    Amplifiers readBack(qint16 id)
    {
        // A reference, so the flags go into the table itself and the copy read afterwards agrees
        // with it. Each test then alters the copy to stand for what an amplifier reports; AlignAmp
        // compares it with the table and sends the table's values.
        Amplifiers &t = record(id);
        t.blnReady0 = t.blnReady1 = t.blnReady2 = true;
        t.blnOn = true;
        Amplifiers a;
        control->ReadStatus(id, a);
        settle();
        return a;
    }
};

TEST_F(AlignTest, AVolumeThatDiffersOnAMutedChannelIsNoReasonToPush)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    record(2).blnMute0 = true;
    Amplifiers a = readBack(2);
    a.intV0 = 9;
    control->AlignAmp(a);
    EXPECT_TRUE(sent().isEmpty());

    // Channel 1 still differs, but channel 2 now gives the reason to push. The push is the mute of
    // the muted channel, the levels, the power, and last the unmute of channel 2: "mwpm".
    a.intV1 = 9; // channel 2 is not muted
    control->AlignAmp(a);
    EXPECT_EQ(letters(), "mwpm");
}

TEST_F(AlignTest, ADifferenceOnChannelFiveOfASixChannelAmplifierPushesTheWholeState)
{
    auto &amp = addAmplifier(6, Family::VW, Model::REAL_MODEL_V_Amplifier);
    amp.state().channels = 6;
    control->SetNChannel(6, 6);
    // The levels are 2, 4, 6, 8, 10 and 12 dB down. A V/W step is (30 - level) / 2, so they travel
    // as 14 down to 9, which is 0E0D0C0B0A09 in the frame checked below.
    for (int c = 1; c <= 6; ++c)
        record(6).Volume(c) = static_cast<qint16>(2 * c);
    record(6).blnMute5 = true;
    Amplifiers a = readBack(6);
    a.intV4 = 0;
    control->AlignAmp(a);
    EXPECT_EQ(letters(), "mwpmmmmm");
    const QList<ampsim::Request> r = sent();
    EXPECT_EQ(r[1].params, "0E0D0C0B0A09") << "the table's six volumes, as V/W steps";
    EXPECT_EQ(r[0].params, "61") << "and its six mutes, the muted one first";
    EXPECT_TRUE(amp.state().mute[5]);
    // Channel 5 is 10 dB down in the table, which is step (30 - 10) / 2 = 10: the step and the
    // level happen to be the same number.
    EXPECT_EQ(amp.state().volume[4], 10);
}

// The amplifier plays channel 1, which the table holds muted at another
// level (its panel, an unmute the line held back), and holds channel 2 muted
// at another level than the table's: the push mutes before any level moves
// and unmutes only once the level is taken, so each channel is heard only at
// the level it played at or the one the table gives it.
TEST_F(AlignTest, ThePushNeverPlaysAChannelAtALevelItWasNotGiven)
{
    struct Case
    {
        const char *name;
        int lostMutes; // tries of the first mute the amplifier never hears
        const char *letters;
    };
    const QList<Case> cases = {
        {"every frame taken", 0, "mwpm"},
        // The levels wait for the mute; the unmute waits for its level.
        {"the mute lost", 3, "mmm"},
    };
    qint16 id = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &amp = addAmplifier(++id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
        // One level serves both channels. Channel 1 plays at it on the amplifier before the push,
        // and channel 2 is given it by the table. Hearing either channel at 0, the level on its
        // other side, means that a step went out of order.
        constexpr quint8 kPlayed = 20;
        record(id).blnMute0 = true;
        record(id).intV0 = 0;
        record(id).intV1 = kPlayed;
        // Read back before the amplifier's side is set up: the copy starts equal to the table, and
        // the lines after it make the copy and the simulated amplifier tell the same differing
        // state.
        Amplifiers a = readBack(id);
        a.blnMute0 = false;
        a.intV0 = kPlayed;
        a.blnMute1 = true;
        a.intV1 = 0;
        amp.state().power = true;
        amp.state().mute[0] = false;
        amp.state().volume[0] = kPlayed;
        amp.state().mute[1] = true;
        amp.state().volume[1] = 0;
        amp.dropNext(c.lostMutes, 'm');
        amp.setRequestWatch([&](const ampsim::Amplifier &held, const ampsim::Request &r) {
            for (std::size_t i = 0; i < 2; ++i) {
                // A channel that is muted, or whose amplifier is in standby, may hold any level,
                // since it is not heard.
                if (held.state().power && !held.state().mute[i] && held.state().volume[i] != kPlayed)
                    ADD_FAILURE() << "channel " << i + 1 << " heard at " << int(held.state().volume[i]) << " after '"
                                  << r.command << "'";
            }
        });
        control->AlignAmp(a);
        amp.setRequestWatch({});
        EXPECT_EQ(letters(), c.letters);
        settle();
    }
}

TEST_F(AlignTest, EachFamilyGetsOnlyWhatItHas)
{
    struct Case
    {
        Family family;
        Model model;
        QByteArray letters;
    };
    // Everything differs: power, input selection and the R-series settings.
    const QList<Case> cases = {
        {Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier, "wpmZR"},
        {Family::RSeries, Model::REAL_MODEL_R3_Amplifier, "wpmR"},
        {Family::VW, Model::REAL_MODEL_W_Amplifier, "wpm"},
        {Family::TAVO, Model::REAL_MODEL_TAVO, "Z"}, // held with one channel: no state push
    };
    qint16 id = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        addAmplifier(++id, c.family, c.model);
        Amplifiers a = readBack(id);
        // The table says on, so this difference causes the state push where the family has one. No
        // channel is muted in the table, so no mute goes ahead of the levels and the first letter
        // is 'w'. The input adds 'Z' only where there is a processor, and the mains current adds
        // 'R' only for the R series.
        a.blnOn = false;
        a.InputSelection = InputType::CobranetOut;
        a.intMaxMainsCurrent = 3;
        control->AlignAmp(a);
        EXPECT_EQ(distinct(letters()), c.letters);
    }
}

TEST_F(AlignTest, AnIdleTimeBeyondTheRequestsRangeStillLetsEveryStepRun)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    // The record can hold 40000, but the request carries at most 32767. The value is brought down
    // to that limit instead of failing the settings step, which comes last in "wpmmZR".
    record(2).lngIdleTime = 40000;
    record(2).InputSelection = InputType::AES3Out;
    Amplifiers a = readBack(2);
    a.blnOn = false;
    a.InputSelection = InputType::AnalogOut;
    a.lngIdleTime = 0;
    control->AlignAmp(a);
    EXPECT_EQ(letters(), "wpmmZR");
    EXPECT_EQ(amp.state().r.idleTime, 32767);
    EXPECT_EQ(amp.state().inputSelect, 2);
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Errore in AlignAmp")));
    EXPECT_EQ(record(2).lngIdleTime, 32767) << "what was sent is what the record keeps";
}
