// Power, mute, volume, whole-state push and solo on emulated amplifiers: what
// goes on the wire, what the amplifier makes of it, what the record keeps and
// which events the host gets.
#include "ControlFixture.h"
#include "ProtocolConst.h"
#include "DSPConfig.h"

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

// The value byte of a 'v' request, or the six of a 'w' request.
QList<int> wireValues(const ampsim::Request &r)
{
    // The parameters are pairs of hexadecimal digits. A 'v' request puts the channel digit in
    // front of its pair, so only the last two characters are the value: "20A" gives 10. A 'w'
    // request is pairs from its first character on.
    QList<int> out;
    const QByteArray hex = r.command == 'v' ? r.params.right(2) : r.params;
    // The bound i + 1 < size keeps a lone last digit out of the result, and empty parameters give
    // an empty list.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        out.append(hex.mid(i, 2).toInt(nullptr, 16));
    return out;
}

} // namespace

TEST_F(ControlTest, VolumesGoOutAsTheFamilyReadsThem)
{
    // The amplifiers must be added in the order of their ids, from 1 with no gap: the loop finds
    // the emulated one at position id - 1 of the serial line's list.
    addAmplifier(1, Family::VW, Model::REAL_MODEL_V_Amplifier);
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    addAmplifier(3, Family::TAVO, Model::REAL_MODEL_TAVO);
    struct Case
    {
        qint16 id;
        bool single; // SetVolume of channel 1, else SetVolumes with the value on every channel
        qint16 value;
        int wire;
    };
    // A V/W amplifier takes (30 - value) / 2: a single fader rounds halves to
    // even, a whole set rounds down.
    const QList<Case> cases = {
        {1, true, 0, 15},  {1, true, 30, 0},  {1, true, 1, 14},   {1, true, 3, 14},   {1, true, 5, 12},
        {1, true, 7, 12},  {1, false, 3, 13}, {1, false, 1, 14},  {1, false, 7, 11},  {1, false, 30, 0},
        {2, true, 3, 3},   {2, true, 200, 200}, {2, false, 17, 17}, {3, true, 9, 9},
    };
    // For 3 the exact quotient is 13.5, so the single fader sends 14 and the set sends 13. For 7
    // it is 11.5: 12 from the fader, 11 from the set. For 1 it is 14.5, which both turn into 14.
    // The other two families take the value unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("id %1 %2 %3").arg(c.id).arg(c.single ? "single" : "set").arg(c.value).toStdString());
        settle();
        const bool ok = c.single ? control->SetVolume(c.id, 1, c.value)
                                 : control->SetVolumes(c.id, c.value, c.value, c.value, c.value, c.value, c.value);
        EXPECT_TRUE(ok);
        const QList<ampsim::Request> requests = sent();
        // An assertion that ends the test, because the next lines index the first request. It also
        // holds the set to a single 'w' request instead of one request for each channel.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].command, c.single ? 'v' : 'w');
        EXPECT_EQ(wireValues(requests[0]).value(0), c.wire);
        EXPECT_EQ(serial->amps[static_cast<size_t>(c.id - 1)]->state().volume[0], c.wire);
        // What the amplifier holds, as its status will report it: no change
        // to send again.
        const int held = c.id == 1 ? 30 - 2 * c.wire : c.value;
        // The record takes the value back from the wire and not the one asked for: 3 on the V
        // amplifier's fader goes out as 14 and is stored as 30 - 2 x 14 = 2, while 7 given as a
        // set goes out as 11 and is stored as 8.
        EXPECT_EQ(record(c.id).intV0, held) << "the record keeps what the amplifier holds";
    }
}

TEST_F(ControlTest, AMutedVWChannelKeepsItsRecordedAttenuation)
{
    addAmplifier(1, Family::VW, Model::REAL_MODEL_V_Amplifier);
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // The level has to be set before the mute, since it is the one the V amplifier's record must
    // still show afterwards. Both levels are even, so rounding plays no part: 10 and 20 go out to
    // the V amplifier as 10 and 5 and would be stored exactly.
    for (qint16 id : {1, 2}) {
        control->SetVolume(id, 2, 10);
        control->SetMute(id, 2, true);
        settle();
        EXPECT_TRUE(control->SetVolume(id, 2, 20));
        EXPECT_EQ(letters(), "v") << "sent all the same";
        // The second channel's level is in intV1, as these fields count from 0 while the commands
        // count channels from 1. The R amplifier runs the same steps to show that the exception
        // belongs to the V/W family.
        EXPECT_EQ(record(id).intV1, id == 1 ? 10 : 20);
    }
}

TEST_F(ControlTest, MuteChannelsOutsideTheAmplifierAreAnsweredWithoutARequest)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    EXPECT_TRUE(control->SetMute(2, 3, true)) << "a channel the amplifier lacks";
    EXPECT_TRUE(control->SetMute(2, 9, true));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(events.list.isEmpty());

    // A negative channel is refused before anything is sent or stored.
    EXPECT_FALSE(control->SetMute(2, -1, true));
    EXPECT_FALSE(control->SetVolume(2, -1, 5));
    // The two commands treat a channel that is too high differently: SetMute answers true for 9
    // and sends nothing, while SetVolume returns false for 7, one past the six levels a record
    // holds.
    EXPECT_FALSE(control->SetVolume(2, 7, 5));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_FALSE(record(2).blnMute0);
    // A refused command must not count as a change, so the counter is still 0 after all five
    // calls.
    EXPECT_EQ(record(2).lngChangeCounter, 0);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in SetMute: Subscript out of range")));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in SetVolume: Subscript out of range")));

    // So is a value that one byte cannot carry.
    EXPECT_FALSE(control->SetVolume(2, 1, 256));
    // One bad value refuses the whole set, even though the third channel is one this amplifier
    // lacks. Nothing is sent for the valid values beside it.
    EXPECT_FALSE(control->SetVolumes(2, 0, 0, -1, 0, 0, 0));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(record(2).intV0, 0);
}

TEST_F(ControlTest, MuteAndPowerReachTheAmplifierAndTheRecord)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    EXPECT_TRUE(control->SetOnOff(2, true));
    // Channel 0 goes first so that the release of channel 2 is an exception to it. In the other
    // order the mute of every channel would cover channel 2 again and the expected pair would be
    // true, true.
    EXPECT_TRUE(control->SetMute(2, 0, true));
    EXPECT_TRUE(control->SetMute(2, 2, false));
    EXPECT_TRUE(amp.state().power);
    // The outer parentheses are needed: without them the preprocessor would take the comma in the
    // template arguments as one between macro arguments.
    EXPECT_EQ((std::array<bool, 2>{amp.state().mute[0], amp.state().mute[1]}), (std::array<bool, 2>{true, false}));
    const Amplifiers &r = record(2);
    EXPECT_TRUE(r.blnOn);
    EXPECT_TRUE(r.blnMute0);
    EXPECT_FALSE(r.blnMute1);
    EXPECT_TRUE(r.blnMute5) << "channel 0 is every channel";
    EXPECT_TRUE(r.blnSByStatusBeforeGroupOperation);
    // This array is indexed by the channel as commanded, with 0 for the command to every channel,
    // unlike blnMute0 to blnMute5, where blnMute0 is channel 1.
    EXPECT_EQ(r.blnMuteStatusBeforeGroupOperation[0], true);
    EXPECT_EQ(r.blnMuteStatusBeforeGroupOperation[2], false);
    // One count for each of the three commands; muting every channel counts once, not once per
    // channel.
    EXPECT_EQ(r.lngChangeCounter, 3);
    EXPECT_FALSE(r.blnInitialized) << "commands make no record never read the control's own";
    EXPECT_FALSE(r.blnChangedOnOffLine);
    // On line a mute reports itself, power waits for the next status.
    EXPECT_EQ(events.names(), (QStringList{"StatusChanged", "StatusChanged"}));
    // Each event carries the record as it was when raised. The second one follows both mutes, so
    // it shows channel 1 muted and channel 2 released.
    EXPECT_TRUE(events.list[1].record.blnMute0);
    EXPECT_FALSE(events.list[1].record.blnMute1);
}

TEST_F(ControlTest, GroupCommandsDoNotUndoAnIndividualStandbyOrMute)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    control->SetOnOff(2, false);   // the operator's own standby
    control->SetMute(2, 1, true);  // and mute of channel 1
    settle();

    // The last argument marks a command as a group's. A group release that meets the operator's
    // own standby or mute still returns true, although no request goes out, so the result alone
    // does not tell that the amplifier changed.
    EXPECT_TRUE(control->SetOnOff(2, true, true));
    EXPECT_TRUE(control->SetMute(2, 1, false, true));
    EXPECT_TRUE(sent().isEmpty()) << "left as the operator set them";
    EXPECT_FALSE(amp.state().power);
    EXPECT_TRUE(amp.state().mute[0]);

    EXPECT_TRUE(control->SetMute(2, 2, true, true)); // a group mute goes out...
    EXPECT_TRUE(control->SetOnOff(2, false, true));  // ...and so does a group standby
    EXPECT_EQ(letters(), "mp");
    // Were the group's mute stored here, a later group release of channel 2 would be taken for an
    // attempt to undo the operator's own mute and be held back.
    EXPECT_FALSE(record(2).blnMuteStatusBeforeGroupOperation[2]) << "...without becoming the individual state";

    // This changes the individual state to on, which lets a later group switch-on through. It
    // comes before settle() so that its own 'p' is not among the two counted below.
    control->SetOnOff(2, true); // the operator's own power-on
    settle();
    control->SetOnOff(2, false, true);
    EXPECT_TRUE(control->SetOnOff(2, true, true));
    EXPECT_EQ(letters(), "pp") << "now a group switch-on goes out";
    EXPECT_TRUE(amp.state().power);
}

// What a group command that did not reach the amplifier leaves: missed until
// one for the same setting reaches it; a release missed keeps the hold.
TEST_F(ControlTest, AGroupSettingNotTakenIsMissedUntilOneForTheSameSettingReachesTheAmplifier)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // "mute missed, power missed, volume missed | mute held, standby held" for channel 1.
    const auto state = [this] {
        // The record is looked up anew at each call, so the text shows what the latest step left.
        const Amplifiers &r = record(2);
        // A dash means nothing is missed. Otherwise the digit is the setting still to be given: 1
        // for a mute or a switch-on, 0 for an unmute or a standby.
        const auto flag = [](const std::optional<bool> &v) { return v ? (*v ? "1" : "0") : "-"; };
        const GroupSettingsMissed &m = r.udtGroupMissed;
        return QStringLiteral("%1 %2 %3 | %4 %5")
            .arg(flag(m.mute[1]), flag(m.on), m.volume ? QString::number(*m.volume) : QStringLiteral("-"))
            .arg(int(r.blnMuteHeldByGroup[1]))
            .arg(int(r.blnSByHeldByGroup));
    };
    // Drops as many requests of this letter as one command has tries, so that command fails
    // completely and the next one of the same letter gets through.
    const auto lost = [&](char command) { amp.dropNext(ProtocolConst::C_NUM_RETRAY, command); };
    struct Step
    {
        const char *what;
        std::function<void()> act;
        const char *after;
    };
    // The steps share one amplifier and one record, and each starts from what the one before left,
    // so adding, removing or moving a step changes what the later ones must show. For example, the
    // first lost mute gives "1 - - | 1 0": the hold is set although the mute is still missed, and
    // giving it again clears only the missed part.
    const QList<Step> steps = {
        {"a group mute lost", [&] { lost('m'); control->SetMute(2, 1, true, true); }, "1 - - | 1 0"},
        {"the mute given again", [&] { control->SetMute(2, 1, true, true); }, "- - - | 1 0"},
        {"its release lost", [&] { lost('m'); control->SetMute(2, 1, false, true); }, "0 - - | 1 0"},
        {"no group holds it: the release still to go keeps it held",
         [&] { control->SetGroupHold(2, false, false); }, "0 - - | 1 0"},
        {"held only by the group whose release still goes out: the release is still to give",
         [&] { control->SetGroupHold(2, true, false, true); }, "0 - - | 1 0"},
        {"a group holds it again: no release to give", [&] { control->SetGroupHold(2, true, false); }, "- - - | 1 0"},
        {"the release reaches it", [&] { control->SetMute(2, 1, false, true); }, "- - - | 0 0"},
        {"an unmute of what no group held and the record shows unmuted is nothing to give",
         [&] { lost('m'); control->SetMute(2, 1, false, true); }, "- - - | 0 0"},
        {"a group mute taken", [&] { control->SetMute(2, 1, true, true); }, "- - - | 1 0"},
        {"no group holds it any more", [&] { control->SetGroupHold(2, false, false); }, "- - - | 0 0"},
        {"an unmute of what no group holds yet the record shows muted is still to give",
         [&] { lost('m'); control->SetMute(2, 1, false, true); }, "0 - - | 0 0"},
        {"that unmute reaches it", [&] { control->SetMute(2, 1, false, true); }, "- - - | 0 0"},
        {"a group standby lost", [&] { lost('p'); control->SetOnOff(2, false, true); }, "- 0 - | 0 1"},
        {"the standby given", [&] { control->SetOnOff(2, false, true); }, "- - - | 0 1"},
        {"its release lost", [&] { lost('p'); control->SetOnOff(2, true, true); }, "- 1 - | 0 1"},
        {"held only by the group whose release still goes out: the switch-on is still to give",
         [&] { control->SetGroupHold(2, false, true, false, true); }, "- 1 - | 0 1"},
        {"a group holds the standby again: no switch-on to give", [&] { control->SetGroupHold(2, false, true); },
         "- - - | 0 1"},
        {"a group standby lost again", [&] { lost('p'); control->SetOnOff(2, false, true); }, "- 0 - | 0 1"},
        {"no group holds it any more: not to be given", [&] { control->SetGroupHold(2, false, false); },
         "- - - | 0 0"},
        // Past the time the tries lost before may yet be answered.
        {"a group standby lost once more",
         [&] {
             // The clock moves before the tries are dropped, so only this step's own tries can
             // still be answered late. The step after it does not move the clock, which is what
             // puts its release inside that time and makes its acknowledgement doubtful.
             clock->advance(clsProtocol::LateAckMs + 1);
             lost('p');
             control->SetOnOff(2, false, true);
         },
         "- 0 - | 0 1"},
        // Its acknowledgement may be one of the standby's tries, late: the
        // release may not have reached it.
        {"a release whose acknowledgement may be the standby's is missed as a lost one is",
         [&] { control->SetOnOff(2, true, true); }, "- 1 - | 0 1"},
        // Given, and waited for until a status shows it; the group's
        // switch-on, given too, would go after it at every status.
        {"the amplifier's own standby in doubt replaces it", [&] { control->SetOnOff(2, false); }, "- - - | 0 1"},
        {"no group holds the standby any more", [&] { control->SetGroupHold(2, false, false); }, "- - - | 0 0"},
        {"a group attenuation lost", [&] { lost('w'); control->SetVolumes(2, 9, 9, 9, 9, 9, 9, true); }, "- - 9 | 0 0"},
        {"the amplifier's own attenuation replaces it", [&] { control->SetVolume(2, 1, 4); }, "- - - | 0 0"},
        // Past the time the lost unmute's tries may yet be answered: the
        // refusal is surely the mute's own.
        {"a refusal is missed as a lost frame is",
         [&] {
             clock->advance(clsProtocol::LateAckMs + 1);
             // 0x15 is the ASCII negative acknowledgement and 6 the positive one. The byte stays
             // in force until it is set again, so it has to be put back before the next step,
             // whose mute must be accepted.
             amp.setAckByte(0x15);
             control->SetMute(2, 1, true, true);
             amp.setAckByte(6);
         },
         "1 - - | 1 0"},
        {"the mute given again is taken", [&] { control->SetMute(2, 1, true, true); }, "- - - | 1 0"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // A check that does not end the test: after a mismatch the remaining steps still run, so
        // the first step reported is the one to look at, as later ones may fail because of it.
        EXPECT_EQ(state(), QLatin1String(step.after));
    }
}

TEST_F(ControlTest, OffLineCommandsUpdateTheRecordAndTellTheHost)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // Takes the connection count away from 5, so that the 5 expected after the power command can
    // come only from that command. The same is done again before the mute.
    control->Connect(2, false);
    control->setOnLine(false);
    settle();
    EXPECT_TRUE(control->SetOnOff(2, true));
    EXPECT_EQ(record(2).intConnected, 5);
    control->Connect(2, false);
    EXPECT_TRUE(control->SetMute(2, 1, true));
    EXPECT_EQ(record(2).intConnected, 5);
    EXPECT_TRUE(control->SetVolume(2, 1, 12));
    EXPECT_TRUE(sent().isEmpty());
    // Three commands but two events: the volume changes the record without raising StatusChanged.
    EXPECT_EQ(events.names(), (QStringList{"StatusChanged", "StatusChanged"}));
    EXPECT_TRUE(events.list[0].record.blnOn);
    EXPECT_TRUE(events.list[1].record.blnMute0);
    EXPECT_TRUE(record(2).blnChangedOnOffLine) << "pushed once on line as PC master";
    EXPECT_EQ(record(2).intV0, 12);
}

TEST_F(ControlTest, AnUnknownIdIsAddedBeforeTheCommand)
{
    // Goes to the serial line directly, so the amplifier answers there but the control's table
    // does not hold it yet, as the -1 on the next line confirms.
    serial->addAmplifier(8, Family::RSeries);
    EXPECT_EQ(control->intFindDevice(8), -1);
    EXPECT_TRUE(control->SetOnOff(8, true));
    // The test must end here if the device was not added, because the checks below read its
    // record.
    ASSERT_GT(control->intFindDevice(8), 0);
    EXPECT_EQ(record(8).deviceModel->ID(), Model::REAL_MODEL_UNKNOWN);
    EXPECT_TRUE(record(8).blnOn);
}

TEST_F(ControlTest, AModelMismatchSendsNothingAndTouchesNothing)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    auto other = std::make_shared<ModelType>();
    other->InitializeByRealModel(Model::REAL_MODEL_R4_Amplifier);
    // Exchanges the model in the record alone: the control was told R3 and the emulated amplifier
    // is still one, but the record now says R4. That disagreement has to stop each of the six
    // commands below.
    record(2).deviceModel.reset(other);
    settle();
    EXPECT_FALSE(control->SetOnOff(2, true));
    EXPECT_FALSE(control->SetMute(2, 1, true));
    EXPECT_FALSE(control->SetVolume(2, 1, 4));
    EXPECT_FALSE(control->SetVolumes(2, 1, 1, 1, 1, 1, 1));
    EXPECT_FALSE(control->SetRSettings(2, 1, 1, 1, 1, false, false, false, false, 1, 1));
    EXPECT_FALSE(control->SetInputSelect(2, InputType::AES3Out));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_FALSE(record(2).blnOn);
    EXPECT_EQ(record(2).intV0, 0);
    EXPECT_EQ(record(2).lngChangeCounter, 0);
    // The commands return early here, and none of those returns may leave the line's channel held.
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
}

TEST_F(ControlTest, AFailedRequestKeepsWhatItStoredAndLeavesTheCountdownToTimeOuts)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // Three drops use up all the tries of the volume command below. No letter is named, so they
    // apply to whatever request comes next.
    amp.dropNext(3);
    settle();
    // A record never read shows nothing the amplifier did not take: the
    // value is given as it answers.
    EXPECT_FALSE(control->SetVolume(2, 1, 40));
    EXPECT_EQ(control->TrasmissionStatus(), 2);
    EXPECT_EQ(record(2).intV0, 0);
    // What was asked is kept apart from what the record shows: 40 is remembered as given while
    // intV0 stays 0, so the value is not lost with the failed request.
    EXPECT_EQ(record(2).udtGiven[GivenRow::Volume1], 40);
    EXPECT_EQ(record(2).lngChangeCounter, 0) << "the amplifier's counter did not move";
    // The count stands at 5 after contact with the amplifier; three time-outs bring it to 2. A
    // further one taken off for the failed command would make it 1.
    EXPECT_EQ(record(2).intConnected, 2) << "one failure per time-out, none for the command";
    EXPECT_EQ(amp.state().volume[0], 0);
    // One read from its amplifier keeps what was asked.
    record(2).blnInitialized = true;
    // The first command used up the earlier drops, so three more are needed to make this one fail
    // in the same way.
    amp.dropNext(3);
    EXPECT_FALSE(control->SetVolume(2, 1, 41));
    EXPECT_EQ(record(2).intV0, 41);
    EXPECT_EQ(record(2).udtGiven[GivenRow::Volume1], 41);
}

TEST_F(ControlTest, TheChangeCounterRunsFromOneTo65535AndBackToOne)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // The pairs cover the first count, a plain step, the last value and the wrap. After 65535
    // comes 1 and not 0, so a counter that has started does not return to its starting value.
    for (auto [from, to] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{65534, 65535}, std::pair{65535, 1}}) {
        record(2).lngChangeCounter = from;
        // The same level is sent each time: the counter counts commands the amplifier took, not
        // differences in the value.
        control->SetVolume(2, 1, 3);
        EXPECT_EQ(record(2).lngChangeCounter, to) << from;
    }
}

TEST_F(ControlTest, TheDspChangeCounterCountsTheConfigurationOfAProcessorAmplifier)
{
    addAmplifier(1, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    addAmplifier(2, Family::TAVO, Model::REAL_MODEL_TAVO);
    addAmplifier(3, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // Starts at the last value to show that the processor's counter wraps to 1 just as the
    // amplifier's own does.
    record(1).objDspConfig.edit().setCounter(65535);
    clock->setTickCount(777000);
    // Called through the probe, so no command or reply takes part and the change of counter and
    // tick comes from this call alone.
    probe().incrementDspChangeCounter(1);
    EXPECT_EQ(record(1).objDspConfig->Counter(), 1);
    EXPECT_EQ(record(1).objDspConfig->TickLastSetting(), 777000);
    EXPECT_EQ(record(1).lngChangeCounter, 0) << "the amplifier's own counter is not the processor's";
    EXPECT_FALSE(record(1).blnInitialized);
    // Neither of these has an R-series processor configuration to count, so the call moves the
    // amplifier's own counter instead; that includes the TAVO.
    for (qint16 id : {2, 3}) {
        probe().incrementDspChangeCounter(id);
        EXPECT_EQ(record(id).lngChangeCounter, 1) << id;
        EXPECT_FALSE(record(id).blnInitialized) << id << ": a count makes no record never read the control's own";
    }
}

TEST_F(ControlTest, SendStatusPushesAWholeStateAndSucceedsOnlyWhenEveryRequestDid)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    control->Connect(2, false);
    settle();
    EXPECT_TRUE(control->SendStatus(2, true, 10, 20, 30, 40, 50, 60, true, false, true, true, true, true));
    // The state mutes channel 1 and frees channel 2, which gives one 'm' before the levels and one
    // after the power. The mutes given for channels 3 to 6 make no request, as the amplifier has
    // two channels.
    EXPECT_EQ(letters(), "mwpm") << "mutes, levels, power, unmutes";
    EXPECT_TRUE(amp.state().power);
    EXPECT_EQ(amp.state().volume[1], 20);
    EXPECT_TRUE(amp.state().mute[0]);
    EXPECT_FALSE(amp.state().mute[1]);
    const Amplifiers &r = record(2);
    EXPECT_EQ(r.intConnected, 5);
    EXPECT_EQ(r.intV5, 60);
    EXPECT_TRUE(r.blnMute5) << "the given state, also beyond the amplifier's channels";
    EXPECT_FALSE(r.blnSByStatusBeforeGroupOperation) << "a push is no individual command";

    amp.dropNext(3, 'm');
    control->Connect(2, true);
    settle();
    EXPECT_FALSE(control->SendStatus(2, false, 0, 0, 0, 0, 0, 0, false, false, false, false, false, false));
    // With nothing to mute, the push starts at the levels. The first three 'm' are the lost tries
    // for channel 1 and the fourth is channel 2's.
    EXPECT_EQ(letters(), "wpmmmm") << "channel 2's unmute still went out after channel 1's was lost";
    // A false result does not mean that nothing was taken: the standby reached the amplifier
    // before the unmute was lost.
    EXPECT_FALSE(amp.state().power);
}

TEST_F(ControlTest, SetResetDoesNothing)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    EXPECT_FALSE(control->SetReset(2, 1));
    EXPECT_TRUE(sent().isEmpty());
}

// ---- solo -----------------------------------------------------------------------------

class SoloTest : public ControlTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because it sets up the control and the line that the
        // amplifiers are added to.
        ControlTest::SetUp();
        for (qint16 id : {1, 2, 3})
            addAmplifier(id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    }
    // The mute requests of the last exchange as "<id>:<params>".
    QStringList mutes() const
    {
        // The requests stay in the order sent, which the tests compare. The first digit is the
        // channel, 0 for all of them, and the second is 1 to mute or 0 to release: "2:01" mutes
        // the whole of amplifier 2.
        QStringList out;
        for (const ampsim::Request &r : sent()) {
            if (r.command == 'm')
                out.append(QStringLiteral("%1:%2").arg(r.id).arg(QString::fromLatin1(r.params)));
        }
        return out;
    }
};

TEST_F(SoloTest, StartingASoloMutesEveryOtherAmplifierAndEndingItRestoresThem)
{
    control->SetMute(2, 2, true); // amplifier 2 had channel 2 muted
    control->SetMute(3, 0, true); // amplifier 3 every channel
    settle();

    control->SetSolo(1, true);
    EXPECT_EQ(control->ActiveSolo(), 1);
    EXPECT_EQ(control->getSolo(), 1);
    EXPECT_EQ(mutes(), (QStringList{"2:01", "3:01"}));
    // The soloed amplifier gets no request of its own, yet the host is told once that its status
    // changed, both at the start and at the end of the solo.
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), 1), 1);
    EXPECT_FALSE(control->MuteStatus(1, 2)) << "the host sees the mutes from before the solo";
    EXPECT_TRUE(control->MuteStatus(2, 2));
    // The record holds the solo's own mute, also on channel 1, which was open before. MuteStatus
    // answers from the mutes kept from before the solo, so the two can differ while it lasts.
    EXPECT_TRUE(record(2).blnMute0);

    settle();
    control->SetSolo(1, false);
    EXPECT_EQ(control->ActiveSolo(), 0);
    // (False, True): one request per channel; (True, True): one mute-all.
    EXPECT_EQ(mutes(), (QStringList{"2:10", "2:21", "3:01"}));
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), 1), 1);
    EXPECT_FALSE(record(2).blnMute0);
    EXPECT_TRUE(record(2).blnMute1);
}

TEST_F(SoloTest, EndingASoloUnmutesAllAtOnceWhenNothingWasMuted)
{
    control->SetSolo(1, true);
    settle();
    control->SetSolo(1, false);
    // Both channels were open, so their equal states go out as one release of channel 0 instead of
    // two requests for each amplifier.
    EXPECT_EQ(mutes(), (QStringList{"2:00", "3:00"}));
}

TEST_F(SoloTest, MovingTheSoloMutesTheOldAmplifierAndRestoresTheNewOneSilently)
{
    control->SetMute(1, 1, true);
    control->SetSolo(1, true);
    settle();
    control->SetSolo(2, true);
    EXPECT_EQ(control->ActiveSolo(), 2);
    // Amplifier 3 is missing because the first solo already muted it; moving the solo sends
    // requests only to the amplifiers it leaves and enters.
    EXPECT_EQ(mutes(), (QStringList{"1:01", "2:00"}));
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), 2), 1) << "only the restoring mute's own";
    // Channel 1 muted and channel 2 open is the state from before any solo. It has to be kept
    // before the mute of all channels goes out, or both would read as muted and ending the solo
    // would restore the wrong state.
    EXPECT_TRUE(record(1).blnMutePrecSolo0) << "amplifier 1's mutes are kept for later";
    EXPECT_FALSE(record(1).blnMutePrecSolo1);
    EXPECT_TRUE(record(3).blnMute0) << "the others stay muted";

    settle();
    control->SetSolo(2, false);
    // Amplifier 1 gets back its kept pair, true and false, as one request per channel. Amplifier 2
    // was restored when the solo moved to it and needs nothing more.
    EXPECT_EQ(mutes(), (QStringList{"1:11", "1:20", "3:00"}));
}
