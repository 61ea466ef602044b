// What the control takes from the line: statuses only whole, only as the
// answer of their own request, only from where their amplifier is bound, and
// nothing acted on from one status; and the fault countdown of amplifiers
// whose replies come late or stay bad.
#include "ControlFixture.h"

#include <functional>

using Family = ampsim::Family;
using Model = Real_Device_Model;

namespace {

const QString COM = QStringLiteral("COM:");

// The text with the hexadecimal digit at a position (from 1) changed by
// exclusive-or with `bits`.
QByteArray flip(QByteArray text, int position, int bits)
{
    const int digit = QByteArray(1, text.at(position - 1)).toInt(nullptr, 16) ^ bits;
    text[position - 1] = QByteArray::number(digit, 16).toUpper().at(0);
    return text;
}

// A row of a table run for amplifiers of several families.
struct FamilyCase
{
    const char *name;
    qint16 id;
    Family family;
    Model model;
};

class StatusCheckTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        clock->advance(200000); // past the first temperature sample's two minutes
    }
    // An amplifier on the line (R unless told), on, whose status the control
    // has taken; its temperature reads 0x40 (degrees, or a V/W sensor code).
    // An R amplifier answers statuses of `length` characters when told (66:
    // with its processor).
    ampsim::Amplifier &knownAmplifier(qint16 id, Family family = Family::RSeries,
                                      Model model = Model::REAL_MODEL_R3_Amplifier, int length = 0)
    {
        ampsim::Amplifier &amp = addAmplifier(id, family, model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().hasDsp = length == 66;
        amp.state().volume = {4, 6};
        amp.live().changeCounter = 100;
        amp.live().temperature = {0x40, 0x40, 0x40};
        deliverStatus(id, statusOf(amp, length));
        EXPECT_TRUE(record(id).blnInitialized);
        EXPECT_EQ(proto().GetChannelForDevice(id), COM);
        ownTurn(amp);
        settle();
        amp.clearReceived();
        return amp;
    }
    // The amplifier's status cut to its first `length` characters (all of it
    // for 0), in a buffer of exactly that size: a write past its end is one
    // past the allocation.
    static QByteArray statusOf(const ampsim::Amplifier &amp, int length)
    {
        const QByteArray whole = amp.statusText();
        return length == 0 ? whole : QByteArray(whole.constData(), std::min<qsizetype>(length, whole.size()));
    }
    // The amplifier's own turn of the poll, after whatever the queue holds:
    // until the next, its status may be asked again once.
    void ownTurn(const ampsim::Amplifier &amp)
    {
        const auto asked = [&] { return amp.received('S') + amp.received('T'); };
        const int before = asked();
        for (int guard = 0; guard < 200 && asked() == before; ++guard) {
            probe().setPollCounter(4);
            probe().pollTick(COM);
            clock->advance(100);
        }
        EXPECT_GT(asked(), before) << "its turn came";
    }
    // A status request of the PC's to it goes unanswered in its time: a
    // status that comes after may be that request's, late.
    void statusUnanswered(qint16 id, ampsim::Amplifier &amp)
    {
        amp.dropNext(1, 'S');
        control->GetStatus(id);
        probe().timer().setEnabled(true);
        clock->advance(700); // the time-out is 600 ms
        probe().timer().setEnabled(false);
        settle();
        EXPECT_TRUE(proto().StatusMayComeLate(id));
    }
    // The amplifier's statuses, as they stand, taken one after another.
    void statuses(qint16 id, const ampsim::Amplifier &amp, int n)
    {
        for (int i = 0; i < n; ++i) {
            deliverStatus(id, amp.statusText());
            settle();
        }
    }
    // What a status taken over or pushed back would change.
    static auto settings(const Amplifiers &r)
    {
        return std::tuple{r.intV0,          r.intV1,          r.blnOn,         r.blnMute0,
                          r.blnMute1,       r.lngChangeCounter, r.blnProtection0, r.blnMains,
                          r.deviceModel->ID(), r.intInputGain[0], r.lngIdleTime,   r.arrEvents.size()};
    }
    // The amplifier's settings that went out (the poll's own reads are 'x'
    // requests too, so the processor's are left out).
    // Its next tries of `letter` taken, each acknowledgement lost on the way back.
    static void loseAnswers(ampsim::Amplifier &amp, char letter)
    {
        ampsim::Fault lost;
        lost.answerLost = true;
        for (int i = 0; i < ProtocolConst::C_NUM_RETRAY; ++i)
            amp.queueFault(lost, letter);
    }
    static QByteArray setCommands(const ampsim::Amplifier &amp)
    {
        QByteArray out;
        for (const char c : {'p', 'm', 'v', 'w', 'R', 'c', 'e'})
            out += QByteArray(amp.received(c), c);
        return out;
    }
};

TEST_F(StatusCheckTest, ACorruptedStatusIsNeverActedOn)
{
    auto &amp = knownAmplifier(12);
    const QByteArray intact = amp.statusText();
    ASSERT_EQ(intact.size(), 50);
    struct Case
    {
        const char *name;
        QByteArray text;
        bool held; // whole, so held for confirmation (else refused outright)
    };
    const QList<Case> cases = {
        {"power bit", flip(intact, 14, 2), true},
        {"mute bit", flip(intact, 8, 1), true},
        {"change counter digit", flip(intact, 40, 1), true},
        {"power bit and counter", flip(flip(intact, 14, 2), 39, 2), true},
        {"model prefix R0 to R2", flip(intact, 2, 2), true},
        {"protection bit", flip(intact, 12, 1), true},
        {"two lost '0's", intact.left(16) + intact.mid(18), false},
        {"short", intact.left(49), false},
        {"long", intact + "00", false},
        {"a non-hex digit", intact.left(19) + 'G' + intact.mid(20), false},
        {"DSP flag without the DSP block", flip(intact, 44, 8), false},
    };
    const auto before = settings(record(12));
    const std::tuple askedAgain{qint16(12), ProtocolCmd::ProtocolCmd_GetStatus, qint16(0)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.text, intact);
        events.list.clear();
        answerStatus(12, c.text);
        EXPECT_EQ(probe().statusHeld(12), c.held);
        const auto queued = probe().queued(COM);
        EXPECT_EQ(queued.contains(askedAgain), c.held);
        if (c.held) {
            EXPECT_EQ(queued.first(), askedAgain) << "a status held is asked again first";
        }
        answerStatus(12, intact); // what the amplifier really reports
        EXPECT_FALSE(probe().statusHeld(12));
        EXPECT_FALSE(probe().queued(COM).contains(askedAgain)) << "answered meanwhile";
        for (const char *event : {"StatusManuallyChanged", "MismatchFound", "NewEvent", "Protection 0"})
            EXPECT_EQ(events.count(QString::fromLatin1(event)), 0) << event;
        EXPECT_EQ(settings(record(12)), before);
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed";
        EXPECT_EQ(record(12).intConnected, 5);
        ownTurn(amp);
    }

    // A real change reads the same twice: taken at the second status.
    amp.state().volume[0] = 9;
    amp.state().power = false;
    ++amp.live().changeCounter;
    events.list.clear();
    answerStatus(12, amp.statusText());
    EXPECT_EQ(record(12).intV0, 4);
    EXPECT_EQ(events.count(QStringLiteral("StatusManuallyChanged")), 0);
    answerStatus(12, amp.statusText());
    EXPECT_EQ(record(12).intV0, 9);
    EXPECT_FALSE(record(12).blnOn);
    EXPECT_EQ(events.count(QStringLiteral("StatusManuallyChanged")), 1);
    EXPECT_EQ(setCommands(amp), QByteArray());
}

TEST_F(StatusCheckTest, ADifferentModelIsReportedOnlyWhenConfirmed)
{
    auto &amp = knownAmplifier(12);
    amp.live().prefix = "R2";
    answerStatus(12, amp.statusText());
    EXPECT_EQ(events.count(QStringLiteral("MismatchFound")), 0);
    answerStatus(12, amp.statusText());
    EXPECT_EQ(events.count(QStringLiteral("MismatchFound")), 1);
}

TEST_F(StatusCheckTest, ALateOrUnaskedStatusTakesNothing)
{
    auto &amp = knownAmplifier(12);
    const auto before = settings(record(12));
    amp.state().power = false;
    amp.live().changeCounter = 101;
    const QByteArray newer = amp.statusText();
    events.list.clear();
    for (int i = 0; i < 2; ++i) {
        serial->inject(ampsim::wire::encode(12, 'S', newer)); // nothing in flight
        platform::processPendingEvents();
    }
    EXPECT_FALSE(probe().statusHeld(12));
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_EQ(settings(record(12)), before);
    EXPECT_EQ(setCommands(amp), QByteArray());
}

// A late reply lands on the next request of its letter: a status older than
// a command the amplifier took may be taken after the acknowledgement. It
// pushes no record back and loses nothing: the command is asked once more at
// most, and kept until a status shows it held.
TEST_F(StatusCheckTest, AStatusOlderThanATakenCommandPushesNothingBackAndLosesNothing)
{
    using Case = FamilyCase;
    const Case cases[] = {
        {"V/W", 30, Family::VW, Model::REAL_MODEL_V_Amplifier},
        {"R", 31, Family::RSeries, Model::REAL_MODEL_R3_Amplifier},
        {"TAVO", 32, Family::TAVO, Model::REAL_MODEL_TAVO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, c.family, c.model);
        const QByteArray older = amp.statusText();
        ASSERT_TRUE(control->SetMute(c.id, 1, true));
        ASSERT_TRUE(amp.state().mute[0]);
        deliverStatus(c.id, older);
        settle();
        EXPECT_TRUE(record(c.id).Mute(1)) << "the record shows what the amplifier took";
        for (int i = 0; i < 2; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_LE(amp.received('m'), 2) << "asked once more at most";
        EXPECT_EQ(setCommands(amp).replace('m', ""), QByteArray()) << "no record pushed back";
        EXPECT_TRUE(amp.state().mute[0]);
        EXPECT_TRUE(record(c.id).Mute(1));
        EXPECT_FALSE(record(c.id).udtGiven.any());
    }
}

// An amplifier that acknowledged a mute yet does not hold it: the statuses
// that show it unmuted have the mute asked once more, and a mute lost once
// then arrives. One that keeps losing it is believed after a few statuses:
// its record shows what it holds, and no status after that sends anything.
// A second level given while the first is still waited for is a command of
// its own: lost the same way, it is asked once more too. A level believed
// where the amplifier holds the channel muted was never heard there: the
// channel is not unmuted at it, neither by the record pushed back nor later.
TEST_F(StatusCheckTest, ATakenSettingAStatusDeniesIsAskedOnceMoreThenTheStatusesAreBelieved)
{
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        bool losesItAgain; // the mute asked once more is lost too
        qint16 second = 0; // else a level of 20 dB on channel 1, then this one
        bool mutedThere = false; // each level lost as its panel muted the channel at 4 dB
        bool unmuteLost = false; // then an unmute given, lost until the level is believed
    };
    const Case cases[] = {
        {"V/W lost once", 40, Family::VW, Model::REAL_MODEL_V_Amplifier, false},
        {"R lost once", 41, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false},
        {"TAVO lost once", 42, Family::TAVO, Model::REAL_MODEL_TAVO, false},
        {"V/W never held", 43, Family::VW, Model::REAL_MODEL_V_Amplifier, true},
        {"R never held", 44, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, true},
        {"TAVO never held", 45, Family::TAVO, Model::REAL_MODEL_TAVO, true},
        {"V/W second level lost like the first", 46, Family::VW, Model::REAL_MODEL_V_Amplifier, false, 10},
        {"R second level lost like the first", 47, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false, 10},
        {"V/W level never held", 52, Family::VW, Model::REAL_MODEL_V_Amplifier, true, 10},
        {"V/W level never held, its panel muted the channel", 49, Family::VW, Model::REAL_MODEL_V_Amplifier, true, 10,
         true},
        {"R level never held, its panel muted the channel", 50, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, true,
         10, true},
        {"V/W level never held, its panel muted the channel, an unmute lost meanwhile", 51, Family::VW,
         Model::REAL_MODEL_V_Amplifier, true, 10, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, c.family, c.model);
        ASSERT_FALSE(amp.state().mute[0]);
        const bool level = c.second != 0;
        const char letter = level ? 'v' : 'm';
        const bool vw = c.family == Family::VW;
        // What its panel set: what a frame acknowledged and not held leaves.
        const quint8 panel = amp.state().volume[0];
        const auto lose = [&] {
            if (c.mutedThere) {
                amp.state().mute[0] = true;
                amp.state().volume[0] = vw ? 13 : 4;
            } else if (level)
                amp.state().volume[0] = panel;
            else
                amp.state().mute[0] = false;
        };
        // A level in dB as the amplifier holds it.
        const auto heldLevel = [&] { return vw ? 30 - 2 * amp.state().volume[0] : amp.state().volume[0]; };
        ASSERT_TRUE(level ? control->SetVolume(c.id, 1, 20) : control->SetMute(c.id, 1, true));
        ASSERT_EQ(amp.received(letter), 1);
        lose(); // acknowledged, not held
        deliverStatus(c.id, amp.statusText());
        settle();
        EXPECT_EQ(amp.received(letter), 2) << "asked once more";
        if (level) {
            // No status showed the first yet.
            ASSERT_EQ(heldLevel(), 20);
            ASSERT_TRUE(control->SetVolume(c.id, 1, c.second));
            ASSERT_EQ(amp.received(letter), 3);
            lose();
            deliverStatus(c.id, amp.statusText());
            settle();
            EXPECT_EQ(amp.received(letter), 4) << "the second asked once more";
        }
        if (c.losesItAgain)
            lose();
        // Its three tries, and those at each status that still waits for
        // the level: none reaches it.
        const int unmutesLost = c.unmuteLost ? 9 : 0;
        if (c.unmuteLost) {
            amp.dropNext(unmutesLost, 'm');
            control->SetMute(c.id, 1, false);
        }
        for (int i = 0; i < 8; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(amp.received(letter), level ? 4 : 2) << "asked once more, not more";
        EXPECT_EQ(setCommands(amp).replace(letter, ""), QByteArray(unmutesLost, 'm')) << "no record pushed back";
        if (c.mutedThere) {
            // A level taken where the channel is muted was never heard: the
            // record keeps the channel muted, as the amplifier holds it.
            EXPECT_EQ(heldLevel(), 4);
            EXPECT_TRUE(amp.state().mute[0]) << "not unmuted at a level nobody gave";
            EXPECT_EQ(record(c.id).Volume(1), 4) << "the record shows what the amplifier holds";
            EXPECT_TRUE(record(c.id).Mute(1));
        } else if (level) {
            // The second level, or the panel's where neither was held.
            const int believed = c.losesItAgain ? (vw ? 30 - 2 * panel : panel) : c.second;
            EXPECT_EQ(heldLevel(), believed);
            EXPECT_EQ(record(c.id).Volume(1), believed) << "the record shows what the amplifier holds";
            EXPECT_FALSE(record(c.id).Mute(1));
        } else {
            EXPECT_EQ(amp.state().mute[0], !c.losesItAgain);
            EXPECT_EQ(record(c.id).Mute(1), amp.state().mute[0]) << "the record shows what the amplifier holds";
        }
        EXPECT_FALSE(record(c.id).udtGiven.any()) << "nothing waited for";
        // A status after that, equal to the last, sends nothing either.
        amp.clearReceived();
        deliverStatus(c.id, amp.statusText());
        settle();
        EXPECT_EQ(setCommands(amp), QByteArray());
    }
}

// An unmute a V/W took, then the channel muted at the amplifier and turned
// louder there before any status showed the unmute: the unmute is not asked
// again, which would play the channel at a level nobody gave here; its
// statuses are believed.
TEST_F(StatusCheckTest, ATakenUnmuteAStatusDeniesIsNotAskedAgain)
{
    const qint16 id = 48;
    ampsim::Amplifier &amp = knownAmplifier(id, Family::VW, Model::REAL_MODEL_V_Amplifier);
    ASSERT_TRUE(control->SetMute(id, 1, true));
    for (int i = 0; i < 3; ++i) {
        deliverStatus(id, amp.statusText());
        settle();
    }
    ASSERT_TRUE(amp.state().mute[0]);
    ASSERT_FALSE(record(id).udtGiven.any());
    ASSERT_TRUE(control->SetMute(id, 1, false));
    ASSERT_EQ(amp.received('m'), 2);
    amp.state().mute[0] = true;
    amp.state().volume[0] = 0; // full, at its panel
    for (int i = 0; i < 8; ++i) {
        deliverStatus(id, amp.statusText());
        settle();
    }
    EXPECT_EQ(amp.received('m'), 2) << "the unmute is not asked again";
    EXPECT_TRUE(amp.state().mute[0]);
    EXPECT_TRUE(record(id).Mute(1)) << "the record shows what the amplifier holds";
    EXPECT_FALSE(record(id).udtGiven.any()) << "nothing waited for";
}

// A command an R never took (every try lost) leaves its change counter, and
// so the record's, where it was: a change at its panel after that reads as
// newer than the record and is taken, not switched back by the record.
TEST_F(StatusCheckTest, ACommandTheAmplifierNeverTookLeavesTheCountersInStep)
{
    struct Case
    {
        const char *name;
        qint16 id;
        char letter;
        std::function<bool(ocxTeranox &, qint16)> command;
        // The level its panel turns channel 1 to as well (0: left alone),
        // and whether the tries after the command's own are lost too.
        quint8 panelLevel = 0;
        bool everyTryLost = true;
    };
    const Case cases[] = {
        {"level", 70, 'v', [](ocxTeranox &c, qint16 id) { return c.SetVolume(id, 1, 40); }},
        {"levels", 71, 'w', [](ocxTeranox &c, qint16 id) { return c.SetVolumes(id, 30, 31, 0, 0, 0, 0); }},
        {"mute", 72, 'm', [](ocxTeranox &c, qint16 id) { return c.SetMute(id, 1, true); }},
        // A mute still to go goes over any level the amplifier took since.
        {"mute, its level turned at the panel", 75, 'm', [](ocxTeranox &c, qint16 id) { return c.SetMute(id, 1, true); },
         30, false},
        {"power", 73, 'p', [](ocxTeranox &c, qint16 id) { return c.SetOnOff(id, false); }},
        {"R settings", 74, 'R',
         [](ocxTeranox &c, qint16 id) { return c.SetRSettings(id, 3, 3, 30, 35, false, false, false, false, 9, 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id);
        const qint32 counter = amp.live().changeCounter;
        amp.dropNext(c.everyTryLost ? 100 : ProtocolConst::C_NUM_RETRAY, c.letter);
        c.command(*control, c.id);
        settle();
        ASSERT_EQ(amp.live().changeCounter, counter) << "never taken";
        EXPECT_EQ(record(c.id).lngChangeCounter, counter) << "in step with the amplifier";
        amp.state().mute[1] = true; // at its panel
        if (c.panelLevel != 0)
            amp.state().volume[0] = c.panelLevel;
        ++amp.live().changeCounter;
        for (int i = 0; i < 5; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_TRUE(amp.state().mute[1]) << "its panel's mute stays";
        EXPECT_TRUE(record(c.id).Mute(2)) << "and is the record's";
        if (c.letter == 'm' && !c.everyTryLost) {
            EXPECT_TRUE(amp.state().mute[0]) << "the mute asked goes again";
        }
        // What was asked goes again (levels one by one); nothing else.
        EXPECT_EQ(setCommands(amp).replace(c.letter, "").replace(c.letter == 'w' ? 'v' : c.letter, ""), QByteArray())
            << "nothing pushed";
    }
}

// A power command whose acknowledgement may be the late one of the other
// power state's, which went before it unanswered, is given and not taken: it
// goes again at a status that shows the amplifier otherwise, and no more
// once one shows it. Where the amplifier took the first command and an
// acknowledgement came in the place of the second (which it did not take),
// an R's change counter, which counted the first, reads newer than the
// record's: a second command taken for sure would be forgotten there, and
// the amplifier left at the first.
TEST_F(StatusCheckTest, APowerCommandWhoseAcknowledgementMayBeTheOthersIsGivenUntilAStatusShowsIt)
{
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        bool on;         // the second command's power state; the amplifier starts at the other (an R's panel)
        bool firstTaken; // the first command taken, its answers lost (else lost on the way)
        bool lastTaken;  // the second taken (else an acknowledgement comes in its place)
        const char *frames; // the power frames the statuses send
    };
    const Case cases[] = {
        {"R switch-on, the standby before it taken", 90, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, true, true,
         false, "p"},
        {"R standby, the switch-on before it taken", 91, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false, true,
         false, "p"},
        {"V/W standby, the switch-on before it taken", 92, Family::VW, Model::REAL_MODEL_V_Amplifier, false, true,
         false, "p"},
        {"R switch-on taken, the standby before it lost", 93, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, true,
         false, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, c.family, c.model);
        if (amp.state().power == c.on) {
            amp.state().power = !c.on;
            ++amp.live().changeCounter;
            deliverStatus(c.id, amp.statusText());
            settle();
            ASSERT_EQ(record(c.id).blnOn, !c.on);
            ASSERT_FALSE(record(c.id).udtGiven.any());
        }
        ampsim::Fault first;
        first.answerLost = c.firstTaken;
        first.silent = !c.firstTaken;
        for (int i = 0; i < ProtocolConst::C_NUM_RETRAY; ++i)
            amp.queueFault(first, 'p');
        EXPECT_FALSE(control->SetOnOff(c.id, !c.on));
        ASSERT_EQ(amp.state().power, !c.on);
        if (!c.lastTaken) {
            ampsim::Fault standIn;
            standIn.refuse = 0x06;
            amp.queueFault(standIn, 'p');
        }
        EXPECT_FALSE(control->SetOnOff(c.id, c.on)) << "not known taken";
        EXPECT_EQ(amp.received('p'), ProtocolConst::C_NUM_RETRAY + 1) << "not tried again: the next try is in doubt too";
        EXPECT_TRUE(control->GivenOnceItAnswers(c.id, GivenRow::Power)) << "given, not taken";
        EXPECT_EQ(record(c.id).blnOn, c.on);
        amp.clearReceived();
        for (int i = 0; i < 4; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(setCommands(amp), QByteArray(c.frames));
        EXPECT_EQ(amp.state().power, c.on);
        EXPECT_EQ(record(c.id).blnOn, c.on) << "the record shows what the amplifier holds";
        EXPECT_FALSE(record(c.id).udtGiven.any()) << "nothing waited for";
        control->RemoveDevice(c.id);
        settle();
    }
}

// A change at the amplifier's panel, told by its change counter, comes after
// a command it took and no status showed yet: the panel's setting stays, and
// the PC's is not sent over it.
TEST_F(StatusCheckTest, APanelChangeReplacesACommandNoStatusShowedYet)
{
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        char letter;
        std::function<bool(ocxTeranox &, qint16)> command;
        std::function<void(ampsim::AmpState &)> atThePanel;
        std::function<bool(const ampsim::AmpState &, const Amplifiers &)> panelsHeld;
    };
    const Case cases[] = {
        {"R level", 50, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'v',
         [](ocxTeranox &c, qint16 id) { return c.SetVolume(id, 1, 40); },
         [](ampsim::AmpState &s) { s.volume[0] = 30; },
         [](const ampsim::AmpState &s, const Amplifiers &r) { return s.volume[0] == 30 && r.Volume(1) == 30; }},
        {"R mute", 51, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'm',
         [](ocxTeranox &c, qint16 id) { return c.SetMute(id, 1, true); },
         [](ampsim::AmpState &s) { s.mute[0] = false; },
         [](const ampsim::AmpState &s, const Amplifiers &r) { return !s.mute[0] && !r.Mute(1); }},
        {"TAVO mute", 52, Family::TAVO, Model::REAL_MODEL_TAVO, 'm',
         [](ocxTeranox &c, qint16 id) { return c.SetMute(id, 1, true); },
         [](ampsim::AmpState &s) { s.mute[0] = false; },
         [](const ampsim::AmpState &s, const Amplifiers &r) { return !s.mute[0] && !r.Mute(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, c.family, c.model);
        ASSERT_TRUE(c.command(*control, c.id));
        ASSERT_EQ(amp.received(c.letter), 1);
        c.atThePanel(amp.state());
        ++amp.live().changeCounter;
        for (int i = 0; i < 5; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(amp.received(c.letter), 1) << "the PC's setting not sent again";
        EXPECT_EQ(setCommands(amp), QByteArray(1, c.letter)) << "nothing pushed";
        EXPECT_TRUE(c.panelsHeld(amp.state(), record(c.id))) << "the panel's setting, on the amplifier and its record";
        EXPECT_FALSE(record(c.id).udtGiven.any());
    }
}

// What waits for an amplifier to answer: a setting it has not taken, on
// line, while its statuses are read. Not one it took and a status is still
// to show. One it refused waits as one lost does.
TEST_F(StatusCheckTest, WhatWaitsForTheAmplifierToAnswerIsWhatItHasNotTaken)
{
    ampsim::Fault silent;
    silent.silent = true;
    ampsim::Amplifier &away = knownAmplifier(60);
    away.setFault(silent);
    EXPECT_FALSE(control->SetMute(60, 1, true));
    EXPECT_TRUE(control->GivenOnceItAnswers(60, givenMute(1)));
    EXPECT_FALSE(control->GivenOnceItAnswers(60, givenVolume(1))) << "nothing given";

    knownAmplifier(61);
    ASSERT_TRUE(control->SetMute(61, 1, true));
    EXPECT_FALSE(control->GivenOnceItAnswers(61, givenMute(1))) << "taken, a status still to show it";

    ampsim::Amplifier &refusing = knownAmplifier(62);
    refusing.setAckByte(0x15);
    EXPECT_FALSE(control->SetInputSelect(62, static_cast<InputType>(1)));
    EXPECT_TRUE(control->GivenOnceItAnswers(62, GivenRow::InputSelection)) << "refused";

    // Once it reports another model than the one configured for it, its
    // statuses are not read: nothing is given it.
    away.clearFault();
    const QByteArray own = away.live().prefix;
    away.live().prefix = "R2";
    for (int i = 0; i < 2; ++i)
        answerStatus(60, away.statusText());
    ASSERT_EQ(events.count(QStringLiteral("MismatchFound"), 60), 1);
    EXPECT_FALSE(control->GivenOnceItAnswers(60, givenMute(1)));
    away.live().prefix = own;
    for (int i = 0; i < 2; ++i)
        answerStatus(60, away.statusText());
    away.setFault(silent);
    EXPECT_FALSE(control->SetMute(60, 2, true));
    ASSERT_TRUE(control->GivenOnceItAnswers(60, givenMute(2)));
    control->setOnLine(false);
    EXPECT_FALSE(control->GivenOnceItAnswers(60, givenMute(2))) << "off line";
}

// A command the amplifier took shows in its next status before a second
// status agrees on it: that status holds the setting the record has (the PC
// gave it), and nothing is sent again, in every family. The setting the
// statuses then show changed is the PC's, not one changed at the amplifier:
// nothing is taken over.
TEST_F(StatusCheckTest, ASettingTheAmplifierTookIsSentOnce)
{
    struct Case
    {
        const char *name;
        Family family;
        Model model;
        char letter;                    // the command's
        std::function<bool(ocxTeranox &, qint16)> give;
        std::function<bool(const Amplifiers &)> shown; // the record shows what was given
    };
    const auto volume = [](ocxTeranox &c, qint16 id) { return c.SetVolume(id, 1, 12); };
    const auto mute = [](ocxTeranox &c, qint16 id) { return c.SetMute(id, 1, true); };
    const auto standby = [](ocxTeranox &c, qint16 id) { return c.SetOnOff(id, false); };
    const QList<Case> cases = {
        {"V/W volume", Family::VW, Model::REAL_MODEL_V_Amplifier, 'v', volume,
         [](const Amplifiers &r) { return r.Volume(1) == 12; }},
        {"V/W mute", Family::VW, Model::REAL_MODEL_V_Amplifier, 'm', mute,
         [](const Amplifiers &r) { return r.Mute(1); }},
        {"V/W standby", Family::VW, Model::REAL_MODEL_V_Amplifier, 'p', standby,
         [](const Amplifiers &r) { return !r.blnOn; }},
        {"R volume", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'v', volume,
         [](const Amplifiers &r) { return r.Volume(1) == 12; }},
        {"R mute", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'm', mute,
         [](const Amplifiers &r) { return r.Mute(1); }},
        {"R standby", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'p', standby,
         [](const Amplifiers &r) { return !r.blnOn; }},
        {"R group mute", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'm',
         [](ocxTeranox &c, qint16 id) { return c.SetMute(id, 2, true, true); },
         [](const Amplifiers &r) { return r.Mute(2); }},
        {"R group level", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'w',
         [](ocxTeranox &c, qint16 id) { return c.SetVolumes(id, 12, 13, 12, 12, 12, 12, true); },
         [](const Amplifiers &r) { return r.Volume(1) == 12 && r.Volume(2) == 13; }},
        {"R settings", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 'R',
         [](ocxTeranox &c, qint16 id) { return c.SetRSettings(id, 5, 6, 31, 36, true, false, true, true, 10, 7); },
         [](const Amplifiers &r) {
             return r.intInputGain[0] == 5 && r.intInputGain[1] == 6 && r.intMaxOutputVoltage[0] == 31
                    && r.intMaxOutputVoltage[1] == 36 && r.intMaxMainsCurrent == 10 && r.blnClipLimiter[0]
                    && !r.blnClipLimiter[1] && r.blnGate[0] && r.blnGate[1];
         }},
        {"TAVO mute", Family::TAVO, Model::REAL_MODEL_TAVO, 'm', mute,
         [](const Amplifiers &r) { return r.Mute(1); }},
    };
    qint16 id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &amp = knownAmplifier(++id, c.family, c.model);
        ASSERT_TRUE(c.give(*control, id));
        ASSERT_EQ(amp.received(c.letter), 1);
        settle();
        for (int status = 1; status <= 3; ++status) {
            answerStatus(id, amp.statusText());
            EXPECT_EQ(events.count(QStringLiteral("StatusManuallyChanged"), id), 0) << "status " << status;
            settle();
            EXPECT_TRUE(c.shown(record(id))) << "status " << status;
        }
        EXPECT_FALSE(probe().statusHeld(id));
        EXPECT_EQ(setCommands(amp), QByteArray(1, c.letter)) << "sent once";
        EXPECT_FALSE(record(id).udtGiven.any());
        control->RemoveDevice(id);
        settle();
    }
}

// A group's level an amplifier took is waited for, as the operator's own is,
// until a status shows it. The unit that answers next may be another at the
// id showing what the last status did, its count too: over channels muted
// there no push would ever tell, and the record would keep a level nothing
// holds. The level goes once more, alone; the record shows what the
// amplifier holds.
TEST_F(StatusCheckTest, AGroupsLevelTakenIsWaitedForUntilAStatusShowsIt)
{
    using Case = FamilyCase;
    const Case cases[] = {
        {"an R", 60, Family::RSeries, Model::REAL_MODEL_R3_Amplifier},
        {"a V/W", 61, Family::VW, Model::REAL_MODEL_V_Amplifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, c.family, c.model);
        const qint16 channels = record(c.id).intNChannel;
        for (qint16 ch = 1; ch <= channels; ++ch) {
            ASSERT_TRUE(control->SetMute(c.id, ch, true));
        }
        for (int i = 0; i < 2; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        const ampsim::AmpState before = amp.state();
        const quint16 shown = amp.live().changeCounter;
        const Amplifiers was = record(c.id);
        ASSERT_TRUE(control->SetVolumes(c.id, 12, 12, 12, 12, 12, 12, true));
        const ampsim::AmpState took = amp.state();
        ASSERT_NE(took.volume, before.volume);
        const qint16 given = record(c.id).Volume(1);
        ASSERT_NE(given, was.Volume(1));
        // Another unit, as the last status showed the one before.
        amp.state() = before;
        amp.live().changeCounter = shown;
        amp.clearReceived();
        for (int i = 0; i < 5; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        for (qint16 ch = 1; ch <= channels; ++ch) {
            const auto i = static_cast<std::size_t>(ch - 1);
            EXPECT_EQ(amp.state().volume[i], took.volume[i]) << "given once more, channel " << ch;
            EXPECT_EQ(record(c.id).Volume(ch), given) << "channel " << ch;
            EXPECT_TRUE(amp.state().mute[i]) << "nothing else, channel " << ch;
        }
        const QByteArray sent = setCommands(amp);
        EXPECT_FALSE(sent.contains('m') || sent.contains('p')) << sent.constData();
        EXPECT_FALSE(record(c.id).udtGiven.any());
        control->RemoveDevice(c.id);
        settle();
    }
}

// A TAVO's change counter cannot tell a frame of the PC's it took from one
// it counted in its place: the operator's mute sent twice (its first
// acknowledgement late, both tries taken), then a group's unmute lost on the
// way while an acknowledgement (that late one) comes in its place. The counts agree;
// the statuses show the channel muted, and the record shows what they show.
// Nothing is pushed: the unmute was the group's, and the line lost it.
TEST_F(StatusCheckTest, ATavoRecordShowsTheMuteItsStatusesShowWhereTheCounterCannotTell)
{
    ampsim::Amplifier &amp = knownAmplifier(66, Family::TAVO, Model::REAL_MODEL_TAVO);
    ASSERT_FALSE(amp.state().mute[0]);
    // Late past its try's time-out.
    ampsim::Fault late;
    late.delayMs = clsProtocol::RequestTimeOutMs + 300;
    amp.queueFault(late, 'm');
    ASSERT_TRUE(control->SetMute(66, 1, true));
    ASSERT_EQ(amp.received('m'), 2);
    // The unmute lost; an acknowledgement comes in its place.
    ampsim::Fault standIn;
    standIn.refuse = 0x06;
    amp.queueFault(standIn, 'm');
    control->SetMute(66, 0, false, true);
    ASSERT_TRUE(amp.state().mute[0]) << "the group's unmute never reached it";
    ASSERT_FALSE(record(66).Mute(1));
    amp.clearReceived();
    int told = 0;
    for (int i = 0; i < 4; ++i) {
        // Told with the mute at the status that shows it taken.
        const bool changes = !record(66).Mute(1);
        deliverStatus(66, amp.statusText());
        for (const ControlEvents::Raised &e : events.list)
            told += e.name == QLatin1String("StatusChanged") && e.record.blnMute0 && changes ? 1 : 0;
        settle();
    }
    EXPECT_TRUE(record(66).Mute(1)) << "as its statuses show";
    EXPECT_GE(told, 1) << "the windows told";
    EXPECT_TRUE(amp.state().mute[0]);
    EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed";
}

// A group's setting an R missed (every try lost) is shown by its record
// already, and given by the groups as it answers: the statuses that show the
// amplifier without it push nothing of the record meanwhile, which would
// send it what no group asked (the power with a mute, the mutes and levels
// with a standby or a level). Only the group's frame reaches it.
TEST_F(StatusCheckTest, AGroupSettingAnRMissedIsTheOnlyFrameItIsGiven)
{
    struct Case
    {
        const char *name;
        bool standby; // the amplifier switched to standby at its panel first
        char letter;  // the group's frame
        std::function<void(ocxTeranox &, qint16)> group;
        std::function<bool(const ampsim::AmpState &)> holds; // what the group asked
        bool muted = false; // channel 1 muted at its panel first
        // How the groups give what it missed, where not as the group asked:
        // each channel's missed mute alone.
        std::function<void(ocxTeranox &, qint16)> give = nullptr;
        // How often the group asks it before it answers, every try lost.
        int asks = 1;
    };
    const QList<Case> cases = {
        {"a group mute, in standby", true, 'm', [](ocxTeranox &c, qint16 id) { c.SetMute(id, 0, true, true); },
         [](const ampsim::AmpState &s) { return s.mute[0] && s.mute[1] && !s.power; }},
        {"a group standby", false, 'p', [](ocxTeranox &c, qint16 id) { c.SetOnOff(id, false, true); },
         [](const ampsim::AmpState &s) { return !s.power && !s.mute[0] && !s.mute[1]; }},
        {"a group level", false, 'w',
         [](ocxTeranox &c, qint16 id) { c.SetVolumes(id, 9, 9, 9, 9, 9, 9, true); },
         [](const ampsim::AmpState &s) { return s.volume[0] == 9 && s.volume[1] == 9 && s.power; }},
        {"a group unmute, channel 1 muted at its panel", false, 'm',
         [](ocxTeranox &c, qint16 id) { c.SetMute(id, 0, false, true); },
         [](const ampsim::AmpState &s) { return s.mute[0] && !s.mute[1] && s.power; }, true,
         [](ocxTeranox &c, qint16 id) {
             c.SetMute(id, 1, false, true);
             c.SetMute(id, 2, false, true);
         }},
        // The record shows the channel unmuted since the first ask: the
        // second is still one the amplifier missed, not one of nothing.
        {"a group unmute asked twice, channel 1 muted at its panel", false, 'm',
         [](ocxTeranox &c, qint16 id) { c.SetMute(id, 0, false, true); },
         [](const ampsim::AmpState &s) { return s.mute[0] && !s.mute[1] && s.power; }, true,
         [](ocxTeranox &c, qint16 id) {
             c.SetMute(id, 1, false, true);
             c.SetMute(id, 2, false, true);
         },
         2},
    };
    qint16 id = 70;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(++id);
        if (c.standby) {
            amp.state().power = false;
            ++amp.live().changeCounter;
            deliverStatus(id, amp.statusText());
            settle();
            ASSERT_FALSE(record(id).blnOn);
        }
        if (c.muted) {
            amp.state().mute[0] = true;
            ++amp.live().changeCounter;
            deliverStatus(id, amp.statusText());
            settle();
            ASSERT_TRUE(record(id).blnMute0);
        }
        amp.dropNext(ProtocolConst::C_NUM_RETRAY * c.asks, c.letter);
        for (int ask = 1; ask <= c.asks; ++ask)
            c.group(*control, id);
        ASSERT_TRUE(record(id).udtGroupMissed.any());
        amp.clearReceived(); // the tries lost
        int asked = 0;
        const QMetaObject::Connection watch = QObject::connect(
            &*control, &ocxTeranox::AnsweredAgain, [&asked, id](qint16 who) { asked += who == id; });
        for (int status = 1; status <= 2; ++status) {
            answerStatus(id, amp.statusText());
            settle();
        }
        QObject::disconnect(watch);
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed over what the groups give";
        EXPECT_GE(asked, 1) << "the groups are asked to give it";
        // The groups give what it missed.
        (c.give ? c.give : c.group)(*control, id);
        EXPECT_FALSE(record(id).udtGroupMissed.any());
        for (int status = 1; status <= 2; ++status) {
            answerStatus(id, amp.statusText());
            settle();
        }
        EXPECT_EQ(setCommands(amp), QByteArray(1, c.letter)) << "the group's frame only";
        EXPECT_TRUE(c.holds(amp.state()));
        control->RemoveDevice(id);
        settle();
    }
}

// What was given a V/W amplifier while it did not answer goes as it answers
// again: a mute first, the level next, then the switch-on and the unmute
// last, each only once what precedes it was taken. Channel 1 is watched as
// each frame arrives: it is never heard but at the level it had or at the
// one it ends at, whatever frame is lost, late or refused on the way; what
// waits goes at a later status, in the same order.
TEST_F(StatusCheckTest, AChannelIsHeardOnlyAtTheLevelItHadOrTheOneItIsGiven)
{
    // Refused: it takes the frame, yet answers NAK. Rejected: it answers
    // NAK and keeps nothing; Unread: ENQ, for a frame it could not read.
    enum class Fault { None, Lost, Late, Refused, Rejected, Unread };
    struct Case
    {
        const char *name;
        // Left at its panel: power, channel 1's mute and level step.
        bool on;
        bool muted;
        quint8 step;
        std::function<void(ocxTeranox &, qint16)> give;
        char letter; // the command whose three tries meet the fault
        Fault fault;
        const char *frames; // the settings sent, each status's apart by '|'
        // What it holds in the end.
        bool endOn;
        bool endMuted;
        quint8 endStep;
        // Channel 1 muted from here first, taken and shown; the panel then
        // leaves it playing (as would an unmute sent before, landing late).
        bool mutedHere = false;
        // What the operator asked that is still to go after the first
        // status, as a saved system names it.
        QByteArrayList stillAsked = {};
    };
    // 20 dB down: step 5; 0 dB: step 15.
    const auto levelAndUnmute = [](ocxTeranox &c, qint16 id) {
        c.SetVolume(id, 1, 20);
        c.SetMute(id, 1, false);
    };
    const auto muteAndFull = [](ocxTeranox &c, qint16 id) {
        c.SetMute(id, 1, true);
        c.SetVolume(id, 1, 0);
    };
    const auto muteAndOn = [](ocxTeranox &c, qint16 id) {
        c.SetMute(id, 1, true);
        c.SetOnOff(id, true);
    };
    const auto muteFullAndOn = [muteAndFull](ocxTeranox &c, qint16 id) {
        muteAndFull(c, id);
        c.SetOnOff(id, true);
    };
    const auto levelAndOn = [](ocxTeranox &c, qint16 id) {
        c.SetVolume(id, 1, 20);
        c.SetOnOff(id, true);
    };
    const QList<Case> cases = {
        // Muted at full at its panel, unmuted at 20 dB.
        {"level taken", true, true, 15, levelAndUnmute, 0, Fault::None, "vm", true, false, 5},
        {"level lost", true, true, 15, levelAndUnmute, 'v', Fault::Lost, "vvv|vm", true, false, 5},
        {"level late", true, true, 15, levelAndUnmute, 'v', Fault::Late, "vvv|m", true, false, 5},
        {"level refused", true, true, 15, levelAndUnmute, 'v', Fault::Refused, "vvv|m", true, false, 5},
        {"level rejected", true, true, 15, levelAndUnmute, 'v', Fault::Rejected, "vvv|vm", true, false, 5},
        {"level unread", true, true, 15, levelAndUnmute, 'v', Fault::Unread, "vvv|vm", true, false, 5},
        // Playing quietly at its panel, muted and turned to full.
        {"mute before a louder level", true, false, 3, muteAndFull, 0, Fault::None, "mv", true, true, 15},
        {"mute lost before a louder level", true, false, 3, muteAndFull, 'm', Fault::Lost, "mmm|mv", true, true, 15},
        {"mute rejected before a louder level", true, false, 3, muteAndFull, 'm', Fault::Rejected, "mmm|mv", true,
         true, 15},
        // In standby at its panel, its channel unmuted.
        {"mute before the switch-on", false, false, 3, muteAndOn, 0, Fault::None, "mp", true, true, 3},
        {"mute lost before the level and switch-on", false, false, 3, muteFullAndOn, 'm', Fault::Lost, "mmm|mvp",
         true, true, 15},
        {"level lost before the switch-on", false, false, 3, levelAndOn, 'v', Fault::Lost, "vvv|vp", true, false, 5},
        {"mute rejected before the switch-on", false, false, 3, muteAndOn, 'm', Fault::Rejected, "mmm|mp", true, true,
         3},
        // Muted from here, playing at its panel: the record's mute goes again
        // before anything still to go.
        {"muted here, unmuted there before the switch-on", false, false, 3,
         [](ocxTeranox &c, qint16 id) { c.SetOnOff(id, true); }, 0, Fault::None, "mp", true, true, 3, true},
        {"muted here, unmuted there before a louder level", true, false, 3,
         [](ocxTeranox &c, qint16 id) { c.SetVolume(id, 1, 0); }, 0, Fault::None, "mv", true, true, 15, true},
        {"muted here, asked again and lost, unmuted there before the switch-on", false, false, 3, muteAndOn, 'm',
         Fault::Lost, "mmm|mp", true, true, 3, true, {"Power", "Mute1"}},
    };
    qint16 id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(++id, Family::VW, Model::REAL_MODEL_V_Amplifier);
        if (c.mutedHere) {
            ASSERT_TRUE(control->SetMute(id, 1, true));
            deliverStatus(id, amp.statusText());
            settle();
            ASSERT_FALSE(record(id).udtGiven.any());
        }
        ampsim::Fault silent;
        silent.silent = true;
        amp.setFault(silent);
        c.give(*control, id);
        amp.clearFault();
        amp.state().power = c.on;
        amp.state().mute[0] = c.muted;
        amp.state().volume[0] = c.step;
        amp.clearReceived();
        // A channel in standby or muted is not heard.
        const auto heard = [](const ampsim::Amplifier &a) -> std::optional<quint8> {
            if (!a.state().power || a.state().mute[0])
                return std::nullopt;
            return a.state().volume[0];
        };
        const std::optional<quint8> before = heard(amp);
        const std::optional<quint8> after =
            c.endOn && !c.endMuted ? std::optional<quint8>(c.endStep) : std::nullopt;
        QByteArray frames;
        std::vector<std::pair<char, quint8>> heardAt;
        amp.setRequestWatch([&](const ampsim::Amplifier &a, const ampsim::Request &r) {
            if (QByteArray("mvwp").contains(r.command))
                frames += r.command;
            if (const auto level = heard(a); level && level != before && level != after)
                heardAt.push_back({r.command, *level});
        });
        for (int tries = 0; tries < 3; ++tries) {
            ampsim::Fault f;
            if (c.fault == Fault::Lost)
                f.silent = true;
            else if (c.fault == Fault::Late)
                f.delayMs = 4 * ProtocolConst::C_DEFAULT_TIMEOUT;
            else if (c.fault == Fault::Refused) {
                f.replaceParams = true;
                f.params = QByteArray(1, '\x15');
            } else if (c.fault == Fault::Rejected) {
                f.refuse = '\x15';
            } else if (c.fault == Fault::Unread) {
                f.refuse = '\x05';
            }
            if (c.fault != Fault::None)
                amp.queueFault(f, c.letter);
        }
        const auto holds = [&] {
            return amp.state().power == c.endOn && amp.state().mute[0] == c.endMuted
                   && amp.state().volume[0] == c.endStep && !record(id).udtGiven.any();
        };
        for (int status = 0; status < 12 && !(holds() && status > 6); ++status) {
            const qsizetype sent = frames.size();
            deliverStatus(id, amp.statusText());
            settle();
            if (frames.size() > sent)
                frames += '|';
            if (status == 0 && !c.stillAsked.isEmpty()) {
                QByteArrayList unset;
                QByteArrayList asked;
                control->SavedSettingsMarks(id, unset, asked);
                EXPECT_EQ(asked, c.stillAsked);
            }
        }
        amp.setRequestWatch({});
        frames.chop(frames.endsWith('|') ? 1 : 0);
        EXPECT_TRUE(holds());
        EXPECT_EQ(frames, QByteArray(c.frames));
        for (const auto &[command, level] : heardAt)
            ADD_FAILURE() << "heard at step " << int(level) << " after '" << command << "'";
        EXPECT_EQ(record(id).blnOn, c.endOn);
        EXPECT_EQ(record(id).Mute(1), c.endMuted);
        // A muted V/W channel's record keeps its level.
        if (!c.endMuted) {
            EXPECT_EQ(record(id).Volume(1), 30 - 2 * c.endStep);
        }
        control->RemoveDevice(id);
        settle();
    }
}

// A level the operator gives a muted V/W channel reaches the amplifier, but
// the record keeps the channel's level: the statuses that show the
// amplifier holding it take nothing into the record, and push nothing back.
TEST_F(StatusCheckTest, AnOperatorsLevelOnAMutedVwChannelStaysBesideTheRecord)
{
    ampsim::Amplifier &amp = knownAmplifier(30, Family::VW, Model::REAL_MODEL_V_Amplifier);
    ASSERT_TRUE(control->SetMute(30, 1, true));
    deliverStatus(30, amp.statusText());
    settle();
    const qint16 recorded = record(30).intV0;
    ASSERT_TRUE(control->SetVolume(30, 1, 20));
    EXPECT_EQ(amp.state().volume[0], 5);
    for (int i = 0; i < 3; ++i) {
        deliverStatus(30, amp.statusText());
        settle();
    }
    EXPECT_EQ(record(30).intV0, recorded);
    EXPECT_EQ(amp.state().volume[0], 5);
    EXPECT_EQ(setCommands(amp), QByteArray("mv")) << "nothing pushed back";
    EXPECT_FALSE(record(30).udtGiven.any());
}

// Unmuted, a V/W channel plays the level the operator gave it aside: the
// record shows that level from the unmute on, whether a status had shown it
// taken or not, and no status pushes the record's old level back over it.
// Not so where the amplifier no longer holds it (its panel moved it since).
TEST_F(StatusCheckTest, AnUnmutedVwChannelShowsTheLevelGivenItAside)
{
    struct Case
    {
        const char *name;
        qint16 id;
        bool group;         // muted and unmuted by a group, not the operator's own
        int statusesBefore; // statuses between the level and the unmute
        int panelWire;      // the level the amplifier's panel gives it after them (-1: none)
        bool levelsAfter;   // every channel given 16 dB (wire 7) after them
        qint16 shownAtUnmute;
        int endWire; // the level the amplifier ends at (-1: either)
    };
    // The record reads 22 dB (wire 4) from the amplifier; the level given
    // aside is 20 dB (wire 5), the panel's wire 9.
    const Case cases[] = {
        {"unmuted before any status", 40, false, 0, -1, false, 20, 5},
        {"unmuted after statuses showed it taken", 41, false, 3, -1, false, 20, 5},
        {"a group's unmute after statuses showed it taken", 42, true, 3, -1, false, 20, 5},
        {"moved at the amplifier since", 43, false, 3, 9, false, 22, -1},
        {"every channel's level given since", 44, false, 3, -1, true, 16, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, Family::VW, Model::REAL_MODEL_V_Amplifier);
        ASSERT_EQ(record(c.id).intV0, 22);
        ASSERT_TRUE(control->SetMute(c.id, c.group ? 0 : 1, true, c.group));
        deliverStatus(c.id, amp.statusText());
        settle();
        ASSERT_TRUE(control->SetVolume(c.id, 1, 20));
        ASSERT_EQ(amp.state().volume[0], 5);
        for (int i = 0; i < c.statusesBefore; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        if (c.panelWire >= 0) {
            amp.state().volume[0] = static_cast<quint8>(c.panelWire);
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        if (c.levelsAfter) {
            ASSERT_TRUE(control->SetVolumes(c.id, 16, 16, 16, 16, 16, 16));
        } else {
            ASSERT_EQ(record(c.id).intV0, 22) << "muted, the record keeps its level";
        }
        ASSERT_TRUE(control->SetMute(c.id, c.group ? 0 : 1, false, c.group));
        ASSERT_FALSE(amp.state().mute[0]);
        EXPECT_EQ(record(c.id).intV0, c.shownAtUnmute);
        for (int i = 0; i < 3; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(record(c.id).intV0, 30 - 2 * amp.state().volume[0]) << "the record shows what it plays";
        if (c.endWire >= 0) {
            EXPECT_EQ(amp.state().volume[0], c.endWire) << "the level given, nothing pushed back over it";
        }
        EXPECT_FALSE(record(c.id).udtGiven.any());
        control->RemoveDevice(c.id);
        settle();
    }
}

// A command sent again after a late acknowledgement counts twice in the
// amplifier's change counter: the take-over that follows keeps the level the
// PC set a TAVO, which its status never tells. So does a processor parameter
// set sent twice after the level.
TEST_F(StatusCheckTest, ATavoKeepsTheLevelThePcSetWhenItsCounterRunsAhead)
{
    struct Case
    {
        const char *name;
        qint16 id;
        char letter; // of the command sent twice
        std::function<bool(ocxTeranox &, qint16)> give;
        bool firstLost = false; // its first try lost on the way instead: the amplifier takes one
    };
    const Case cases[] = {
        {"its level", 33, 'v', [](ocxTeranox &c, qint16 id) { return c.SetVolume(id, 1, 6); }},
        {"a parameter after its level", 34, 'x', [](ocxTeranox &c, qint16 id) { return c.SetTAVOChSafeMode(id, 1, true); }},
        {"its level, the first try lost", 35, 'v', [](ocxTeranox &c, qint16 id) { return c.SetVolume(id, 1, 6); },
         true},
        {"a parameter after its level, the first try lost", 36, 'x',
         [](ocxTeranox &c, qint16 id) { return c.SetTAVOChSafeMode(id, 1, true); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
        if (c.letter != 'v') {
            ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
            for (int i = 0; i < 2; ++i) {
                deliverStatus(c.id, amp.statusText());
                settle();
            }
            ASSERT_EQ(record(c.id).lngChangeCounter, amp.live().changeCounter);
        }
        // Its first acknowledgement comes past the time-out: the same command
        // goes again and the amplifier takes both.
        ampsim::Fault late;
        late.delayMs = 2000;
        if (c.firstLost)
            amp.dropNext(1, c.letter);
        else
            amp.queueFault(late, c.letter);
        const int took = c.firstLost ? 1 : 2;
        const quint16 counter = amp.live().changeCounter;
        const int before = amp.received(c.letter);
        ASSERT_TRUE(c.give(*control, c.id));
        ASSERT_EQ(amp.received(c.letter) - before, 2);
        ASSERT_EQ(amp.live().changeCounter, counter + took);
        settle();
        clock->advance(2000);
        deliverStatus(c.id, amp.statusText());
        settle();
        EXPECT_EQ(record(c.id).lngChangeCounter, counter + took) << "taken over";
        EXPECT_EQ(record(c.id).Volume(1), 6);
        EXPECT_EQ(amp.state().volume[0], 6);
        EXPECT_EQ(amp.received('v'), c.letter == 'v' ? 2 : 1);
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(c.id, unset, asked);
        EXPECT_FALSE(unset.contains("Volume1")) << "the PC's, not made up";
    }
}

// A TAVO's level is the PC's while its change counter counts nothing but the
// PC's own frames the amplifier acknowledged: a change at its panel (or from
// another control) that the counter counts makes it unknown, and a save marks
// it made up. So does a move the PC cannot tell from one: a try the
// amplifier may have taken unacknowledged, or a wrap that may have skipped 0.
TEST_F(StatusCheckTest, ATavoLevelIsUnknownOnceItsCounterCountsAChangeThePcDidNotMake)
{
    struct Case
    {
        const char *name;
        qint16 id;
        int statusesBetween; // statuses taken between the PC's level and the panel's
        QList<quint8> panel; // the levels turned at its panel, a status after each
        bool resent;         // the PC's command went twice (a late acknowledgement)
        bool older = false;  // then a status older than one that showed it counted
        bool lost = false;   // every try of the PC's command lost on the way (given again)
        quint16 start = 100; // the amplifier's counter before the PC's command
        bool skipsZero = false; // its counter goes from 65535 to 1, as the PC's does
        int lostTries = 0;      // tries of the PC's command lost on the way before one arrives
        bool refused = false;   // the tries that arrive are refused (given again)
        bool spoiledAck = false; // the first try taken, its acknowledgement spoiled: sent again
        bool readded = false;    // a level the one there before took, then another at its address
        bool unknownAtOnce = false; // the PC cannot tell its frames from another's before the panel
        bool doubledAck = false;    // the line delivers its acknowledgement twice
        int lateMs = 2000;          // how late the acknowledgement of a command sent twice comes
        bool statusBeforeAck = false; // a status counts both tries before the late acknowledgement comes
        bool staleFirst = false;      // the first status after it one from before it (a late reply)
    };
    const Case cases[] = {
        {"at once", 40, 0, {2}, false},
        {"after statuses showed the PC's", 41, 3, {2}, false},
        {"twice", 42, 1, {2, 11}, false},
        {"sent twice, then the panel", 43, 0, {2}, true},
        {"sent twice, statuses, then the panel", 44, 2, {2}, true},
        {"an older status between", 45, 1, {2}, false, true},
        {"lost, given again, statuses, then the panel", 46, 6, {2}, false, false, true},
        {"sent twice across the counter's wrap", 47, 1, {2}, true, false, false, 65534},
        {.name = "sent twice across a wrap that skips 0: one more than it took", .id = 48, .statusesBetween = 1,
         .panel = {2}, .resent = true, .start = 65534, .skipsZero = true, .unknownAtOnce = true},
        {.name = "first try lost, the retry taken, a status, then the panel", .id = 49, .statusesBetween = 1,
         .panel = {2}, .resent = false, .lostTries = 1},
        {.name = "refused, a status, then the panel", .id = 50, .statusesBetween = 1, .panel = {2}, .resent = false,
         .refused = true},
        {.name = "first try lost, the retries refused, given again, then the panel", .id = 51,
         .statusesBetween = 1, .panel = {2},
         .resent = false, .lostTries = 1, .refused = true},
        {.name = "acknowledgement spoiled, the retry taken: either may be another's", .id = 52,
         .statusesBetween = 1, .panel = {2}, .resent = false, .spoiledAck = true, .unknownAtOnce = true},
        {.name = "the panel across the counter's wrap", .id = 53, .statusesBetween = 0, .panel = {2},
         .resent = false, .start = 65535},
        {.name = "a status, then the panel across the counter's wrap", .id = 54, .statusesBetween = 1, .panel = {2},
         .resent = false, .start = 65534},
        {.name = "removed, another added at its address", .id = 55, .statusesBetween = 1, .panel = {2},
         .resent = false, .start = 40, .readded = true},
        {.name = "its acknowledgement delivered twice, a status, then the panel", .id = 56, .statusesBetween = 1,
         .panel = {2}, .resent = false, .doubledAck = true},
        {.name = "sent twice, acknowledged too late to tell from another's", .id = 57, .statusesBetween = 1,
         .panel = {2}, .resent = true, .unknownAtOnce = true, .lateMs = clsProtocol::LateAckMs + 1000},
        {.name = "sent twice, a status before the late acknowledgement, then the panel", .id = 58,
         .statusesBetween = 1, .panel = {2}, .resent = true, .statusBeforeAck = true},
        {.name = "a late status from before it first, one that shows it counted, then the panel", .id = 59,
         .statusesBetween = 1, .panel = {2}, .resent = false, .staleFirst = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
        if (c.readded) {
            // The one there before took a level a status showed counted.
            ASSERT_TRUE(control->SetVolume(c.id, 1, 9));
            deliverStatus(c.id, amp.statusText());
            settle();
            ASSERT_EQ(record(c.id).Volume(1), 9);
            control->RemoveDevice(c.id);
            settle();
            control->AddDevice(c.id, Model::REAL_MODEL_TAVO);
            control->Connect(c.id, true);
            amp.state().volume[0] = 4;
            amp.clearReceived();
        }
        if (c.start != amp.live().changeCounter) {
            amp.live().changeCounter = c.start;
            for (int i = 0; i < 2; ++i) {
                deliverStatus(c.id, amp.statusText());
                settle();
            }
            ASSERT_EQ(record(c.id).lngChangeCounter, c.start);
        }
        const QByteArray before = amp.statusText();
        if (c.resent) {
            ampsim::Fault late;
            late.delayMs = c.lateMs;
            amp.queueFault(late, 'v');
        }
        if (c.doubledAck) {
            ampsim::Fault doubled;
            doubled.after = ampsim::wire::encode(c.id, 'v', QByteArray(1, '\x06'));
            amp.queueFault(doubled, 'v');
        }
        if (c.lost)
            amp.dropNext(ProtocolConst::C_NUM_RETRAY, 'v');
        if (c.lostTries > 0)
            amp.dropNext(c.lostTries, 'v');
        if (c.spoiledAck) {
            ampsim::Fault spoiled;
            spoiled.corruptChecksum = true;
            amp.queueFault(spoiled, 'v');
        }
        if (c.refused)
            amp.setAckByte(0x15);
        EXPECT_EQ(control->SetVolume(c.id, 1, 6), !c.lost && !c.refused);
        amp.setAckByte(0x06);
        const int tries = c.resent || c.spoiledAck           ? 2
                          : c.lost || c.refused ? ProtocolConst::C_NUM_RETRAY
                                                : 1 + c.lostTries;
        ASSERT_EQ(amp.received('v'), tries);
        if (c.skipsZero && amp.live().changeCounter < c.start)
            ++amp.live().changeCounter;
        settle();
        if (c.statusBeforeAck) {
            deliverStatus(c.id, amp.statusText());
            settle();
            EXPECT_EQ(record(c.id).Volume(1), 6) << "its acknowledgement awaited still";
        }
        // Past the time an acknowledgement still awaited may come.
        clock->advance(std::max(clsProtocol::LateAckMs, c.lateMs));
        amp.clearReceived();
        if (c.staleFirst) {
            statusUnanswered(c.id, amp);
            deliverStatus(c.id, before);
            settle();
        }
        for (int i = 0; i < c.statusesBetween; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        if (c.older) {
            deliverStatus(c.id, before);
            settle();
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(amp.state().volume[0], 6);
        if (c.unknownAtOnce) {
            EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown before the panel";
        } else {
            EXPECT_EQ(record(c.id).Volume(1), 6) << "the PC's, until the panel";
        }
        EXPECT_EQ(amp.received('v'), c.lost || c.refused ? 1 : 0) << "given again once it answers";
        amp.clearReceived();
        for (const quint8 level : c.panel) {
            amp.state().volume[0] = level;
            ++amp.live().changeCounter;
            deliverStatus(c.id, amp.statusText());
            settle();
            EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown";
        }
        EXPECT_EQ(record(c.id).lngChangeCounter, amp.live().changeCounter);
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(c.id, unset, asked);
        EXPECT_TRUE(unset.contains("Volume1")) << "made up, not the PC's";
        EXPECT_EQ(amp.state().volume[0], c.panel.back()) << "nothing pushed";
        EXPECT_EQ(setCommands(amp), QByteArray());
        // Set by the PC again, then turned at the panel again: unknown again.
        ASSERT_TRUE(control->SetVolume(c.id, 1, 7));
        deliverStatus(c.id, amp.statusText());
        settle();
        EXPECT_EQ(record(c.id).Volume(1), 7);
        amp.state().volume[0] = 3;
        ++amp.live().changeCounter;
        deliverStatus(c.id, amp.statusText());
        settle();
        EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown again";
    }
}

// A TAVO's change counter tells whose change it counted only from a status
// that showed it before: a level the amplifier took before its first status
// may have been changed there since (its panel, a preset recalled at it). As
// slave that level is unknown at the first status, as master it is given
// again. So is one a change the counter counts leaves before a status filled
// the record again, and one a counter gone back further than the PC's own
// frames leaves (a reset, or another unit at the id), whose mute is taken
// over, and one whose counter never shows the PC's frames counted, those
// taken before it went off line and on line again among them. An unmute
// still to go to a channel whose level became unknown is not sent: it would
// play the level nobody gave.
TEST_F(StatusCheckTest, ATavoLevelTheCounterCannotVouchForIsUnknownOrGivenAgain)
{
    enum class Road
    {
        BeforeFirstStatus, // the level taken, then the panel, then its first status
        OnLineAgain,       // read, on line again, the level taken, the panel
        AnotherUnit,       // read with the PC's level and mute, another unit answers
        UnmuteLost,        // read, muted, an unmute lost on the way, the panel
        ReaddedAckLate,    // a mute sent twice (its first acknowledgement late), removed and
                           // added again, its first status, the level taken, the late
                           // acknowledgement, the panel
        OnLineAgainAckLate, // read, the level sent twice (its first acknowledgement late), a
                            // status, on line again, the level taken again, the late
                            // acknowledgement, the panel
    };
    struct Case
    {
        const char *name;
        qint16 id;
        Road road;
        bool master = false;
        bool group = false; // the level a group's fader gave
        quint16 unitCounter = 20; // the other unit's change counter
        bool unshown = false;     // no status showed the PC's level and mute before the other unit
        bool firstTryLost = false; // the mute's first try lost, not late (a status once it may no longer come)
        int statusesAfter = 3;     // statuses of the other unit (or after the panel) that are taken
        // The other unit unmuted while the PC's mute, which no status showed
        // yet, is still to go: the operator's mute goes to it, nothing else.
        bool muteToGo = false;
        bool lateAckAfterPanel = false; // the late acknowledgement still awaited at the panel's status
        bool offLine = false; // the PC's level, off line and on line again before the road's frames
        bool standby = false; // the PC's standby where its mute would be, the other unit on
        bool groupMute = false; // a group's mute where the PC's own would be
        // The other unit muted as the PC's mute left this one; after two of
        // its statuses a change of its own (a preset recalled at it) moves
        // its counter one on.
        bool catchUp = false;
        // With catchUp: a level of the PC's and that change come before its
        // next status, which shows them and the frame it never counted all
        // counted, as if the status that lagged were a late one. None could
        // be: no status request went unanswered.
        bool levelBetween = false;
    };
    const Case cases[] = {
        {"before its first status, as slave", 70, Road::BeforeFirstStatus},
        {"before its first status, a group's level, as slave", 71, Road::BeforeFirstStatus, false, true},
        {"before its first status, as master", 72, Road::BeforeFirstStatus, true},
        {"before its first status, a group's level, as master", 73, Road::BeforeFirstStatus, true, true},
        {"on line again as master", 74, Road::OnLineAgain, true},
        {"another unit at the id", 75, Road::AnotherUnit},
        // Its counter where this one's was before the PC's two frames: as a
        // late status shows, but no status after it shows them again.
        {"another unit at the id, its counter as before the PC's frames", 77, Road::AnotherUnit, false, false, 100},
        {"an unmute lost, then the panel", 76, Road::UnmuteLost},
        // The frames it took before cannot be told from the other unit's:
        // the panel turned as often later is no frame of the PC's.
        {"another unit at the id before a status showed the PC's frames", 78, Road::AnotherUnit, false, false, 20,
         true},
        // The first status may have counted the try whose acknowledgement
        // comes after it.
        {"removed and added again, a late acknowledgement after its first status", 79, Road::ReaddedAckLate},
        {.name = "removed and added again, a try unanswered at its first status", .id = 80,
         .road = Road::ReaddedAckLate, .firstTryLost = true},
        // Its counter one past where this one's stood before the PC's two
        // frames: no late status, however many come, shows the other frame
        // counted.
        {.name = "another unit at the id before a status showed the PC's frames, its counter one past",
         .id = 81, .road = Road::AnotherUnit, .unitCounter = 101, .unshown = true, .statusesAfter = 8,
         .muteToGo = true},
        // The count starts afresh on line: the late acknowledgement is of a
        // frame the status before already showed counted, no account of the
        // panel's change after it.
        {.name = "on line again as master, a late acknowledgement of a try counted before", .id = 82,
         .road = Road::OnLineAgainAckLate, .master = true},
        {.name = "on line again as master, a try counted before still awaited at the panel", .id = 83,
         .road = Road::OnLineAgainAckLate, .master = true, .lateAckAfterPanel = true},
        // The PC's level, off line and on line again, then its level and
        // mute, no status between: the other unit's counter where the PC's
        // frames since on line again would leave this one's. The first
        // level, which no status showed counted, is still to be shown: once
        // none does, the level is unknown, as master too (its first status
        // went by as the PC's), and the operator's mute goes to it.
        {.name = "another unit at the id, its counter as the PC's frames since on line again would leave it",
         .id = 84, .road = Road::AnotherUnit, .unitCounter = 102, .unshown = true, .statusesAfter = 8,
         .muteToGo = true, .offLine = true},
        {.name = "as master, another unit at the id, its counter as the PC's frames since on line again would "
                 "leave it",
         .id = 85, .road = Road::AnotherUnit, .master = true, .unitCounter = 102, .unshown = true,
         .statusesAfter = 8, .muteToGo = true, .offLine = true},
        // Its counter where the PC's two frames leave this one's, and every
        // batch of them shown counted: only the mute (or the standby) the
        // PC's frame set, which its status denies, tells that a change the
        // PC did not make was counted. That one goes to it again.
        {.name = "another unit at the id, its counter where the PC's frames leave this one's, unmuted",
         .id = 86, .road = Road::AnotherUnit, .unitCounter = 102, .unshown = true, .statusesAfter = 8,
         .muteToGo = true},
        {.name = "another unit at the id, its counter where the PC's frames leave this one's, on",
         .id = 87, .road = Road::AnotherUnit, .unitCounter = 102, .unshown = true, .statusesAfter = 8,
         .muteToGo = true, .standby = true},
        {.name = "another unit at the id, its counter where the PC's frames leave this one's, unmuted after a "
                 "group's mute",
         .id = 88, .road = Road::AnotherUnit, .unitCounter = 102, .unshown = true, .statusesAfter = 8,
         .groupMute = true},
        // Its counter one behind where the PC's frames leave this one's, and
        // muted as the PC left it: the frame it never counted is told by the
        // second of its statuses, not made up later by its own change.
        {.name = "another unit at the id, its counter one behind where the PC's frames leave this one's, then a "
                 "change of its own",
         .id = 89, .road = Road::AnotherUnit, .unitCounter = 101, .unshown = true, .statusesAfter = 8,
         .catchUp = true},
        {.name = "another unit at the id, its counter one behind, then the PC's level and a change of its own "
                 "before its next status",
         .id = 90, .road = Road::AnotherUnit, .unitCounter = 101, .unshown = true, .statusesAfter = 8,
         .catchUp = true, .levelBetween = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier *added = nullptr;
        if (c.road == Road::BeforeFirstStatus) {
            added = &addAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
            added->live().enabled = true;
            added->state().power = true;
            added->state().volume[0] = 4;
            added->live().changeCounter = 100;
            control->SetOnLine(true, !c.master);
        } else {
            added = &knownAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
        }
        ampsim::Amplifier &amp = *added;
        if (c.road == Road::OnLineAgain)
            control->SetOnLine(true, false);
        if (c.road == Road::ReaddedAckLate) {
            ampsim::Fault late;
            late.delayMs = 2000;
            if (c.firstTryLost)
                amp.dropNext(1, 'm');
            else
                amp.queueFault(late, 'm');
            ASSERT_TRUE(control->SetMute(c.id, 1, true));
            ASSERT_EQ(amp.received('m'), 2);
            control->RemoveDevice(c.id);
            settle();
            control->AddDevice(c.id, Model::REAL_MODEL_TAVO);
            control->Connect(c.id, true);
            statuses(c.id, amp, 1);
            ASSERT_TRUE(record(c.id).blnInitialized);
            if (c.firstTryLost) {
                clock->advance(clsProtocol::LateAckMs);
                statuses(c.id, amp, 1);
            }
        }
        if (c.road == Road::OnLineAgainAckLate) {
            ampsim::Fault late;
            late.delayMs = 2000;
            amp.queueFault(late, 'v');
            ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
            ASSERT_EQ(amp.received('v'), 2);
            statuses(c.id, amp, 1);
            ASSERT_EQ(record(c.id).Volume(1), 6);
            control->SetOnLine(false, false);
            control->SetOnLine(true, !c.master);
            ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
            if (!c.lateAckAfterPanel) {
                clock->advance(clsProtocol::LateAckMs);
                settle();
            }
        } else if (c.road == Road::AnotherUnit || c.road == Road::UnmuteLost) {
            if (c.offLine) {
                ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
                control->SetOnLine(false, false);
                control->SetOnLine(true, !c.master);
            }
            ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
            if (!c.unshown)
                statuses(c.id, amp, 1);
            ASSERT_TRUE(c.standby ? control->SetOnOff(c.id, false) : control->SetMute(c.id, c.groupMute ? 0 : 1, true, c.groupMute));
            if (!c.unshown)
                statuses(c.id, amp, 1);
            ASSERT_EQ(record(c.id).Volume(1), 6);
            ASSERT_EQ(record(c.id).Mute(1), !c.standby);
        } else {
            ASSERT_TRUE(c.group ? control->SetVolumes(c.id, 6, 6, 6, 6, 6, 6, true) : control->SetVolume(c.id, 1, 6));
        }
        if (c.road == Road::UnmuteLost) {
            amp.dropNext(ProtocolConst::C_NUM_RETRAY, 'm');
            EXPECT_FALSE(control->SetMute(c.id, 1, false));
            // Past the time its tries may yet be found taken.
            clock->advance(clsProtocol::LateAckMs);
        }
        if (c.road == Road::ReaddedAckLate) {
            clock->advance(clsProtocol::LateAckMs);
            settle();
            statuses(c.id, amp, 1);
            EXPECT_EQ(record(c.id).Volume(1), 6) << "the PC's, the counter moved by its frames only";
        }
        ASSERT_EQ(amp.state().volume[0], 6);
        amp.clearReceived();
        if (c.road == Road::AnotherUnit) {
            amp.state().mute[0] = c.catchUp;
            amp.state().power = true;
            amp.state().volume[0] = 11;
            amp.live().changeCounter = c.unitCounter;
        } else {
            amp.state().volume[0] = 15;
            ++amp.live().changeCounter;
        }
        statuses(c.id, amp, 1);
        if (c.road == Road::AnotherUnit && c.unitCounter < 100) {
            EXPECT_EQ(record(c.id).Volume(1), 0) << "further back than the PC's frames: unknown at once";
        }
        if (c.catchUp) {
            if (c.levelBetween) {
                ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
                ASSERT_EQ(amp.state().volume[0], 6);
                amp.clearReceived();
            } else {
                statuses(c.id, amp, 1);
            }
            amp.state().volume[0] = 12;
            ++amp.live().changeCounter;
            statuses(c.id, amp, c.statusesAfter - 2);
        } else {
            statuses(c.id, amp, c.statusesAfter - 1);
        }
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(c.id, unset, asked);
        const QByteArray toGo = c.muteToGo ? QByteArray(c.standby ? "p" : "m") : QByteArray();
        if (c.master && !c.offLine) {
            EXPECT_EQ(setCommands(amp), QByteArray("v")) << "given again";
            EXPECT_EQ(amp.state().volume[0], 6);
            EXPECT_EQ(record(c.id).Volume(1), 6);
            EXPECT_FALSE(unset.contains("Volume1"));
        } else {
            EXPECT_EQ(setCommands(amp), toGo) << "nothing pushed";
            EXPECT_NE(amp.state().volume[0], 6);
            EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown";
            EXPECT_TRUE(unset.contains("Volume1")) << "made up";
        }
        EXPECT_EQ(record(c.id).Mute(1), amp.state().mute[0]);
        if (c.road == Road::UnmuteLost) {
            EXPECT_TRUE(amp.state().mute[0]) << "kept muted";
        }
        if (c.muteToGo) {
            EXPECT_TRUE(c.standby ? !amp.state().power : amp.state().mute[0]) << "the operator's mute or standby";
        }
        if (c.unshown) {
            // Set by the PC, then turned at the panel twice: unknown again.
            ASSERT_TRUE(control->SetVolume(c.id, 1, 7));
            for (const quint8 level : {3, 2}) {
                amp.state().volume[0] = level;
                ++amp.live().changeCounter;
            }
            statuses(c.id, amp, 1);
            EXPECT_EQ(amp.state().volume[0], 2);
            EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown again";
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// The line holds back every try of a TAVO's level past the PC's next level,
// and lands them after it: the amplifier holds the older level, its counter
// moved by the PC's frames only, and their acknowledgements come within the
// late limit. The record cannot tell which level it holds: unknown, made up,
// nothing pushed. Landed before the next level is sent, or carrying the same
// level, they leave the PC's level known.
TEST_F(StatusCheckTest, ATavoLevelIsUnknownWhereAnOlderLevelOfThePcsLandsAfterTheNewer)
{
    struct Case
    {
        const char *name;
        qint16 id;
        qint16 older;              // the level whose tries the line holds back
        bool volumes = false;      // the newer level goes with the volumes of every channel
        bool landedBefore = false; // they land before the newer level is sent
    };
    const Case cases[] = {
        {"another level after it", 90, 3},
        {"the volumes after it", 91, 3, true},
        {"the same level after it", 92, 6},
        {"landed before the next level", 93, 3, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
        QList<QByteArray> held;
        ampsim::wire::FrameCutter cutter;
        serial->towardsAmplifiers = [&](const QByteArray &bytes) {
            QByteArray out;
            for (const QByteArray &frame : cutter.feed(bytes)) {
                if (ampsim::wire::decode(frame).command == 'v')
                    held << frame;
                else
                    out += frame;
            }
            return out;
        };
        EXPECT_FALSE(control->SetVolume(c.id, 1, c.older));
        serial->towardsAmplifiers = nullptr;
        ASSERT_EQ(held.size(), ProtocolConst::C_NUM_RETRAY);
        const auto land = [&] {
            for (const QByteArray &frame : std::as_const(held)) {
                for (const ampsim::Outgoing &o : amp.handle(ampsim::wire::decode(frame)))
                    serial->injectLater(std::max(1, o.atMs), o.bytes);
            }
            settle();
        };
        if (c.landedBefore) {
            land();
            ASSERT_EQ(amp.state().volume[0], c.older);
        }
        const bool older = !c.landedBefore && c.older != 6;
        // An acknowledgement that may be one of the older level's tries
        // (the same letter, another level, late or landed): not taken, and
        // given again until one is surely its own. The volumes' is no
        // level's: its counter judges it.
        const bool inDoubt = !c.volumes && c.older != 6;
        EXPECT_EQ(c.volumes ? control->SetVolumes(c.id, 6, 6, 6, 6, 6, 6) : control->SetVolume(c.id, 1, 6), !inDoubt);
        ASSERT_EQ(amp.state().volume[0], 6);
        if (!c.landedBefore)
            land();
        ASSERT_EQ(amp.state().volume[0], older ? c.older : 6);
        amp.clearReceived();
        for (int i = 0; i < 2; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        // Past the time a try still awaited may be found taken.
        clock->advance(clsProtocol::LateAckMs);
        for (int i = 0; i < 2; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(record(c.id).lngChangeCounter, amp.live().changeCounter);
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(c.id, unset, asked);
        const QByteArray sent = setCommands(amp);
        if (older && !inDoubt) {
            EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown";
            EXPECT_TRUE(unset.contains("Volume1")) << "made up";
            EXPECT_EQ(sent, QByteArray()) << "nothing pushed";
            EXPECT_EQ(amp.state().volume[0], c.older);
        } else {
            EXPECT_EQ(record(c.id).Volume(1), 6);
            EXPECT_FALSE(unset.contains("Volume1")) << "the PC's";
            EXPECT_EQ(sent, QByteArray(sent.size(), 'v')) << "nothing but the level";
            EXPECT_EQ(sent.isEmpty(), !inDoubt) << "the newer level given again";
            EXPECT_EQ(amp.state().volume[0], 6);
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// A TAVO holds the PC's level; tries of another setting of the PC's are
// still awaited (their requests lost), as many as its counter moves by a
// change made there (its panel, a preset recalled at it): the counter cannot
// tell. Its status shows a mute, or a power, that the last one did not and
// no frame of the PC's set: the level is unknown. A mute the PC sent, whose
// acknowledgements were lost, and a late status from before the PC's mute
// tell nothing of the kind.
TEST_F(StatusCheckTest, ATavoMuteOrPowerNoFrameOfThePcsSetTellsAChangeItDidNotMake)
{
    enum class Road
    {
        PanelMute,       // muted and turned at its panel, the PC's standby awaited
        PanelStandby,    // switched to standby and turned at its panel, the PC's mute awaited
        OwnMuteUnheard,  // the PC's mute taken, its acknowledgements lost
        LateStatus,      // the PC's mute taken and shown, then a status from before it
        SwitchOnUndone,  // the PC's standby unheard, its switch-on taken with every
                         // acknowledgement lost, then switched to standby and turned at its panel
        UnmuteThenMute,  // the PC's unmute taken with every acknowledgement lost, then its mute
    };
    struct Case
    {
        const char *name;
        qint16 id;
        Road road;
        bool earlierMute = false; // the PC muted and unmuted it long before
    };
    const Case cases[] = {
        {"muted at its panel", 60, Road::PanelMute},
        {"muted at its panel, the PC's mute long before", 61, Road::PanelMute, true},
        {"switched to standby at its panel", 62, Road::PanelStandby},
        {"the PC's mute, its acknowledgements lost", 64, Road::OwnMuteUnheard},
        {"the PC's mute, then a late status from before it", 65, Road::LateStatus},
        // The tries still awaited would account for the counter's move, but
        // for the switch-on's, which no status showing standby leaves.
        {"its switch-on undone at its panel, the PC's standby unheard before", 66, Road::SwitchOnUndone},
        // Its unmute's tries leave the channel muted where the PC's mute
        // went after them: they may account for the counter's move.
        {"the PC's unmute unheard, then its mute", 67, Road::UnmuteThenMute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
        if (c.earlierMute) {
            ASSERT_TRUE(control->SetMute(c.id, 1, true));
            statuses(c.id, amp, 1);
            ASSERT_TRUE(control->SetMute(c.id, 1, false));
            statuses(c.id, amp, 1);
            clock->advance(2 * clsProtocol::LateAckMs);
        }
        ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
        statuses(c.id, amp, 1);
        ASSERT_EQ(record(c.id).Volume(1), 6);
        amp.clearReceived();
        const QByteArray before = amp.statusText();
        const bool changedThere =
            c.road == Road::PanelMute || c.road == Road::PanelStandby || c.road == Road::SwitchOnUndone;
        if (changedThere) {
            amp.dropNext(ProtocolConst::C_NUM_RETRAY, c.road == Road::PanelStandby ? 'm' : 'p');
            EXPECT_FALSE(c.road == Road::PanelStandby ? control->SetMute(c.id, 1, true) : control->SetOnOff(c.id, false));
            if (c.road == Road::SwitchOnUndone) {
                clock->advance(10);
                loseAnswers(amp, 'p');
                EXPECT_FALSE(control->SetOnOff(c.id, true));
            }
            if (c.road == Road::PanelMute)
                amp.state().mute[0] = true;
            else
                amp.state().power = false;
            amp.state().volume[0] = 15;
            ++amp.live().changeCounter;
        } else if (c.road == Road::UnmuteThenMute) {
            loseAnswers(amp, 'm');
            EXPECT_FALSE(control->SetMute(c.id, 1, false));
            clock->advance(10);
            // Its acknowledgement may be a late one of the unmute's.
            control->SetMute(c.id, 1, true);
            ASSERT_TRUE(amp.state().mute[0]);
        } else if (c.road == Road::OwnMuteUnheard) {
            loseAnswers(amp, 'm');
            EXPECT_FALSE(control->SetMute(c.id, 1, true));
            ASSERT_TRUE(amp.state().mute[0]);
        } else {
            ASSERT_TRUE(control->SetMute(c.id, 1, true));
            statuses(c.id, amp, 1);
            // Long past the mute: what the next status is judged against is
            // the one before, not this.
            clock->advance(2 * clsProtocol::LateAckMs);
            deliverStatus(c.id, before);
            settle();
        }
        statuses(c.id, amp, 3);
        QByteArrayList unset;
        QByteArrayList asked;
        control->SavedSettingsMarks(c.id, unset, asked);
        const QByteArray sent = setCommands(amp);
        if (changedThere) {
            EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown";
            EXPECT_TRUE(unset.contains("Volume1")) << "made up";
            EXPECT_FALSE(sent.contains('v')) << "nothing pushed";
            EXPECT_EQ(amp.state().volume[0], 15);
        } else {
            EXPECT_EQ(record(c.id).Volume(1), 6);
            EXPECT_FALSE(unset.contains("Volume1")) << "the PC's";
            EXPECT_EQ(amp.state().volume[0], 6);
            EXPECT_FALSE(sent.contains('v'));
        }
        EXPECT_EQ(record(c.id).Mute(1), amp.state().mute[0]);
        control->RemoveDevice(c.id);
        settle();
    }
}

// On line again as slave, a TAVO muted there takes the operator's unmute,
// whose acknowledgements are lost; then a preset recalled at it mutes it at
// a level of its own. Its counter moves past the PC's frames, or no further
// than its tries still awaited may take it, which then cannot tell the
// preset from the PC's unmute. Its own state prevails: the unmute is not
// sent again over a level nobody here knows.
TEST_F(StatusCheckTest, ATavoUnmuteUnheardIsNotSentAgainOverALevelChangedThere)
{
    struct Case
    {
        const char *name;
        qint16 id;
        // Each try's fault: its answer lost (taken), or nothing heard.
        std::array<bool, ProtocolConst::C_NUM_RETRAY> taken;
        // The status comes once no acknowledgement can still be late; else
        // the tries still awaited may account for the counter's move.
        bool afterLateAcks;
        // On line throughout, the PC's level known; before the unmute a mute
        // of the PC's whose every try went unheard, still awaited: with the
        // unmute's, more tries than the counter moved by. The status shows
        // the channel muted, which no try of the unmute taken leaves.
        bool muteUnheardBefore = false;
        // Then a mute of the PC's taken, the unmute's first try in the same
        // tick after it.
        bool muteTakenJustBefore = false;
        // That unheard mute asked this many times (none: only on line
        // throughout): with 2 its tries still awaited are as many as the
        // counter moved by, unmute and preset.
        int mutesUnheard = 1;
        // A preset recalled at it after the unmute; without, nothing changed
        // there, and the PC's level and unmute stand.
        bool preset = true;
        // Levels of the PC's taken and shown before (what it acknowledged
        // before the last status counts for nothing after), and one taken
        // after the unmute (9; 0: none).
        int levelsBefore = 0;
        qint16 levelAfter = 0;
    };
    const Case cases[] = {
        {"every try taken, the status after the late acknowledgements", 66, {true, true, true}, true},
        {"the first try taken, the status while the others are awaited", 67, {true, false, false}, false},
        {"on line, a mute unheard before, every try taken, the status while all are awaited", 68,
         {true, true, true}, false, true},
        {"on line, a mute unheard, then one taken in the first try's tick, every try taken", 69,
         {true, true, true}, false, true, true},
        {"on line, a mute unheard twice before, every try taken, the status while all are awaited", 71,
         {true, true, true}, false, true, false, 2, true, 4},        {"on line, every try taken, no preset, the status while all are awaited", 72, {true, true, true}, false, true,
         false, 0, false},
        {"on line, nothing heard, no preset, the status while all are awaited", 73, {false, false, false}, false, true,
         false, 0, false},
        {"on line, nothing heard, then a level taken, no preset", 74, {false, false, false}, false, true, false, 0,
         false, 0, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = knownAmplifier(c.id, Family::TAVO, Model::REAL_MODEL_TAVO);
        ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
        ASSERT_TRUE(control->SetMute(c.id, 1, true));
        statuses(c.id, amp, 1);
        for (int i = 0; i < c.levelsBefore; ++i) {
            ASSERT_TRUE(control->SetVolume(c.id, 1, static_cast<qint16>(i % 2 == 0 ? 7 : 6)));
            statuses(c.id, amp, 1);
        }
        if (c.muteUnheardBefore) {
            ASSERT_EQ(record(c.id).Volume(1), 6);
            for (int i = 0; i < c.mutesUnheard; ++i) {
                amp.dropNext(ProtocolConst::C_NUM_RETRAY, 'm');
                EXPECT_FALSE(control->SetMute(c.id, 1, true));
                clock->advance(10);
            }
            if (c.muteTakenJustBefore) {
                ASSERT_TRUE(control->SetMute(c.id, 1, true));
            }
        } else {
            control->SetOnLine(false, false);
            control->SetOnLine(true, true);
        }
        for (const bool taken : c.taken) {
            ampsim::Fault fault;
            fault.answerLost = taken;
            fault.silent = !taken;
            amp.queueFault(fault, 'm');
        }
        EXPECT_FALSE(control->SetMute(c.id, 1, false));
        ASSERT_EQ(amp.state().mute[0], !c.taken[0]);
        if (c.levelAfter != 0) {
            ASSERT_TRUE(control->SetVolume(c.id, 1, c.levelAfter));
        }
        if (c.preset) {
            amp.state().mute[0] = true;
            amp.state().volume[0] = 15;
            ++amp.live().changeCounter;
        }
        if (c.afterLateAcks)
            clock->advance(clsProtocol::LateAckMs);
        amp.clearReceived();
        statuses(c.id, amp, 3);
        if (!c.preset) {
            EXPECT_EQ(setCommands(amp), QByteArray(c.taken[0] ? "" : "m")) << "given again where none was taken";
            const qint16 pcs = c.levelAfter != 0 ? c.levelAfter : 6;
            EXPECT_FALSE(amp.state().mute[0]);
            EXPECT_EQ(amp.state().volume[0], pcs);
            EXPECT_EQ(record(c.id).Volume(1), pcs) << "the PC's";
            EXPECT_FALSE(record(c.id).Mute(1));
            continue;
        }
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing sent again";
        EXPECT_TRUE(amp.state().mute[0]) << "muted as the preset left it";
        EXPECT_EQ(amp.state().volume[0], 15);
        EXPECT_EQ(record(c.id).Volume(1), 0) << "unknown";
        EXPECT_TRUE(record(c.id).Mute(1));
    }
}

// An amplifier never read took the operator's unmute; going on line as
// master then gives its record whole, where its level is made up. Muted at
// the amplifier since (a preset recalled there, or another unit at its
// address), it is not unmuted again at a level nobody gave. Nor where a
// status read the level since, the channel muted at it: the unmute was
// taken over another.
TEST_F(StatusCheckTest, AnUnmuteTakenIsNotPushedAsMasterAtAMadeUpLevel)
{
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        bool readMuted = false; // a status read, the channel muted, before going on line again
        bool levelGiven = false; // the operator's level taken before the unmute
    };
    const Case cases[] = {
        {"a TAVO", 78, Family::TAVO, Model::REAL_MODEL_TAVO},
        {"an R", 79, Family::RSeries, Model::REAL_MODEL_R3_Amplifier},
        {"a V/W, its level read muted", 76, Family::VW, Model::REAL_MODEL_V_Amplifier, true},
        // The PC's state as master: its level goes first, the unmute plays it.
        {"a V/W, its level given, read muted", 75, Family::VW, Model::REAL_MODEL_V_Amplifier, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = addAmplifier(c.id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().mute[0] = true;
        amp.live().changeCounter = 100;
        if (c.readMuted)
            control->SetOnLine(true, false);
        if (c.levelGiven) {
            ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
        }
        ASSERT_TRUE(control->SetMute(c.id, 1, false));
        ASSERT_FALSE(amp.state().mute[0]);
        if (!c.readMuted)
            control->SetOnLine(true, false);
        amp.state().mute[0] = true;
        amp.state().volume[0] = 15;
        ++amp.live().changeCounter;
        amp.clearReceived();
        if (c.readMuted) {
            deliverStatus(c.id, amp.statusText());
            settle();
            ASSERT_TRUE(record(c.id).blnInitialized);
            control->SetOnLine(true, false);
        }
        for (int i = 0; i < 3; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        if (c.levelGiven) {
            QByteArray order;
            for (const ampsim::Request &r : amp.requests()) {
                if (r.command == 'v' || r.command == 'm')
                    order += r.command;
            }
            EXPECT_EQ(order, QByteArray("vm"));
            EXPECT_FALSE(amp.state().mute[0]);
            EXPECT_NE(amp.state().volume[0], 15);
            EXPECT_FALSE(record(c.id).Mute(1));
        } else {
            EXPECT_EQ(amp.received('m'), 0);
            EXPECT_TRUE(amp.state().mute[0]);
            EXPECT_TRUE(record(c.id).Mute(1));
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// An unmute whose acknowledgements were all lost before a TAVO's first
// status may have been taken there, and the channel muted after it by a
// preset recalled at the amplifier, at a level of its own: nothing tells
// which came first. As slave, where the PC knows no level for the channel,
// the unmute is not sent again: it would play the preset's level. Where the
// PC holds a level for it (lost with it), that level goes first and the
// unmute after it. As master the PC's state is given again, in that order.
// So for an R whose statuses the PC read before, once its counter runs
// ahead of the record's, master or slave: the amplifier's settings are taken
// over, and its level with them.
TEST_F(StatusCheckTest, AnUnmuteLostBeforeItsFirstStatusGoesOnlyAfterALevelThePcKnows)
{
    enum class Level
    {
        None,        // none given
        TakenBefore, // taken before the unmute
        GroupTakenBefore, // a group's, taken before the unmute
        LostWithIt,  // lost on the way, the unmute held back behind it
    };
    struct Case
    {
        const char *name;
        qint16 id;
        bool master;
        Level level;
        Family family = Family::TAVO;
        Model model = Model::REAL_MODEL_TAVO;
        // Its status read before the unmute: the record holds its level.
        bool read = false;
        // The level the preset recalled at the amplifier holds.
        quint8 presetLevel = 15;
        // Off line after the unmute, the preset recalled meanwhile.
        bool offLine = false;
    };
    const Case cases[] = {
        {"as slave", 90, false, Level::None},
        {"as master", 91, true, Level::None},
        {"as master, its level taken before it", 92, true, Level::TakenBefore},
        {"as slave, its level lost with it", 93, false, Level::LostWithIt},
        // A V/W has no counter at all: its first status cannot tell either.
        {"a V/W as slave", 94, false, Level::None, Family::VW, Model::REAL_MODEL_V_Amplifier},
        {"a V/W as master", 95, true, Level::None, Family::VW, Model::REAL_MODEL_V_Amplifier},
        {"a V/W as slave, its level lost with it", 96, false, Level::LostWithIt, Family::VW,
         Model::REAL_MODEL_V_Amplifier},
        {"an R read, as master", 86, true, Level::None, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, true},
        // A V/W read: its status shows the preset's level, which the unmute would play.
        {"a V/W read, as master", 79, true, Level::None, Family::VW, Model::REAL_MODEL_V_Amplifier, true},
        {"an R read, as slave", 87, false, Level::None, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, true},
        // The level the PC set is replaced by the preset's, as the unmute may be.
        {"an R read, as master, its level taken before it", 88, true, Level::TakenBefore, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier, true},
        {"an R read, as master, its level lost with it", 89, true, Level::LostWithIt, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier, true},
        // Never read: the record's level is made up, the preset's is the
        // amplifier's own, even where the two are the same.
        {"an R as slave, the preset at the level its record made up", 77, false, Level::None, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier, false, 0},
        {"an R as master", 82, true, Level::None, Family::RSeries, Model::REAL_MODEL_R3_Amplifier},
        {"an R as master, the preset at the level its record made up", 80, true, Level::None, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier, false, 0},
        // Never read: a group's level taken is waited for, as the PC's own
        // is, until a status shows it; it goes again before the unmute.
        {"an R as master, a group's level taken before it", 84, true, Level::GroupTakenBefore, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier},
        {"an R as master, the preset at a group's level taken before it", 83, true, Level::GroupTakenBefore,
         Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false, 6},
        // The level the unmute was asked over: it plays no other.
        {"an R read, as master, the preset at its level", 85, true, Level::None, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier, true, 5},
        // A TAVO's status never shows its level: read or not, the PC knows none.
        {"a TAVO read, as master", 97, true, Level::None, Family::TAVO, Model::REAL_MODEL_TAVO, true},
        {"a TAVO read, as master, on line again", 98, true, Level::None, Family::TAVO, Model::REAL_MODEL_TAVO, true,
         15, true},
        {"a TAVO read, as master, on line again, its level taken before it", 99, true, Level::TakenBefore,
         Family::TAVO, Model::REAL_MODEL_TAVO, true, 15, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ampsim::Amplifier &amp = addAmplifier(c.id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().mute[0] = true;
        amp.state().volume[0] = 5;
        amp.live().changeCounter = 100;
        control->SetOnLine(true, !c.master);
        if (c.read) {
            // As slave the first statuses are taken once two agree.
            for (int i = 0; i < 3 && !record(c.id).blnInitialized; ++i) {
                deliverStatus(c.id, amp.statusText());
                settle();
            }
            ASSERT_TRUE(record(c.id).blnInitialized);
            if (c.family == Family::RSeries) {
                ASSERT_EQ(record(c.id).Volume(1), 5);
            }
        }
        if (c.level == Level::TakenBefore) {
            ASSERT_TRUE(control->SetVolume(c.id, 1, 6));
        }
        if (c.level == Level::GroupTakenBefore) {
            ASSERT_TRUE(control->SetVolumes(c.id, 6, 6, 6, 6, 6, 6, true));
            ASSERT_EQ(amp.state().volume[0], 6);
        }
        if (c.level == Level::LostWithIt) {
            amp.dropNext(ProtocolConst::C_NUM_RETRAY, 'v');
            EXPECT_FALSE(control->SetVolume(c.id, 1, 6));
        }
        if (c.level == Level::LostWithIt) {
            EXPECT_FALSE(control->SetMute(c.id, 1, false));
            ASSERT_EQ(amp.received('m'), 0) << "held back behind its level";
        } else {
            // Taken, each acknowledgement damaged on the way back.
            ampsim::Fault spoiled;
            spoiled.corruptChecksum = true;
            for (int i = 0; i < ProtocolConst::C_NUM_RETRAY; ++i)
                amp.queueFault(spoiled, 'm');
            EXPECT_FALSE(control->SetMute(c.id, 1, false));
            ASSERT_FALSE(amp.state().mute[0]);
        }
        settle();
        if (c.offLine)
            control->SetOnLine(false, false);
        // The preset recalled at the amplifier.
        amp.state().mute[0] = true;
        amp.state().volume[0] = c.presetLevel;
        ++amp.live().changeCounter;
        amp.clearReceived();
        if (c.offLine)
            control->SetOnLine(true, !c.master);
        for (int i = 0; i < 3; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        QByteArray order;
        for (const ampsim::Request &r : amp.requests()) {
            if (r.command == 'v' || r.command == 'm')
                order += r.command;
        }
        const quint8 askedOver = c.level == Level::GroupTakenBefore ? 6 : 5;
        const bool levelShown = c.presetLevel == askedOver;
        // As master on line again the PC's state is given again, not replaced.
        const bool replaced = c.read && c.level != Level::LostWithIt && !levelShown && !c.offLine;
        // The unmute would play a level of the amplifier's own, not the
        // record's, which nobody read or gave: an R's first status shows it,
        // a TAVO's never does.
        const bool madeUp = (c.family == Family::TAVO || (c.family == Family::RSeries && !c.read))
                            && c.level == Level::None;
        if ((c.level == Level::None && !c.master) || replaced || madeUp) {
            EXPECT_EQ(order, QByteArray()) << "nothing sent";
            EXPECT_TRUE(amp.state().mute[0]);
            EXPECT_TRUE(record(c.id).Mute(1));
        } else if (c.level == Level::None || (c.level == Level::GroupTakenBefore && levelShown)) {
            EXPECT_EQ(order, QByteArray("m")) << "given again";
            EXPECT_FALSE(amp.state().mute[0]);
            EXPECT_FALSE(record(c.id).Mute(1));
        } else {
            EXPECT_EQ(order, QByteArray("vm")) << "the level first";
            EXPECT_FALSE(amp.state().mute[0]);
            if (c.family != Family::VW) {
                EXPECT_EQ(amp.state().volume[0], 6);
            }
            EXPECT_FALSE(record(c.id).Mute(1));
            EXPECT_EQ(record(c.id).Volume(1), 6);
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// On line again a V/W is read afresh: an unmute whose acknowledgements were
// lost before its first status may have been taken, and the channel muted
// there since at a level of its own (a preset recalled at it, or another
// unit at the id). Where that status shows a level other than the one the
// record showed (the PC's, or read from the amplifier before), the unmute is
// not sent: it would play the preset's level.
TEST_F(StatusCheckTest, AVwUnmuteLostOnLineAgainIsNotSentOverALevelChangedThere)
{
    for (const bool read : {false, true})
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "the preset at another level" : "the preset at the PC's level");
        SCOPED_TRACE(read ? "the level read from the amplifier" : "the PC's level");
        const qint16 id = static_cast<qint16>((changed ? 77 : 76) + (read ? 20 : 0));
        ampsim::Amplifier &amp = knownAmplifier(id, Family::VW, Model::REAL_MODEL_V_Amplifier);
        ASSERT_FALSE(amp.state().mute[0]);
        // The PC's level, shown by a status; then its mute.
        if (!read) {
            ASSERT_TRUE(control->SetVolume(id, 1, 20));
            deliverStatus(id, amp.statusText());
            settle();
        }
        ASSERT_TRUE(control->SetMute(id, 1, true));
        deliverStatus(id, amp.statusText());
        settle();
        ASSERT_FALSE(record(id).udtGiven.any()) << "shown";
        const quint8 pcs = amp.state().volume[0];
        control->SetOnLine(false, false);
        control->SetOnLine(true, true);
        // Taken, each acknowledgement damaged on the way back.
        ampsim::Fault spoiled;
        spoiled.corruptChecksum = true;
        for (int i = 0; i < ProtocolConst::C_NUM_RETRAY; ++i)
            amp.queueFault(spoiled, 'm');
        EXPECT_FALSE(control->SetMute(id, 1, false));
        ASSERT_FALSE(amp.state().mute[0]);
        // The preset recalled at the amplifier.
        amp.state().mute[0] = true;
        amp.state().volume[0] = changed ? 15 : pcs;
        amp.clearReceived();
        for (int i = 0; i < 3; ++i) {
            deliverStatus(id, amp.statusText());
            settle();
        }
        EXPECT_EQ(amp.received('m'), changed ? 0 : 1);
        EXPECT_EQ(amp.state().mute[0], changed);
        EXPECT_EQ(record(id).Mute(1), changed);
        control->RemoveDevice(id);
        settle();
    }
}

// A level given off line is the PC's state, which the amplifier's replaces
// when the control goes on line as slave. An unmute asked over it before the
// amplifier answered is not sent then: it would play the channel at the
// amplifier's own level, which the operator never saw.
TEST_F(StatusCheckTest, AnUnmuteOverALevelGivenOffLineIsNotSentAsSlave)
{
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        qint16 level; // as the operator gives it
        bool offLine = true; // the level given off line, else on line as master
        bool mute = false;   // a mute asked over it instead, the channel playing
        bool group = false;  // the level a group's
    };
    const Case cases[] = {
        {"an R without processor", 80, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1},
        {"a V/W", 81, Family::VW, Model::REAL_MODEL_V_Amplifier, 28},
        {"an R, a group's level", 84, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, true, false, true},
        {"a V/W, a group's level", 85, Family::VW, Model::REAL_MODEL_V_Amplifier, 28, true, false, true},
        // Asked on line, the level is the operator's: it goes, the unmute after it.
        {"an R, the level given on line", 82, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, false},
        // A mute never plays anything: it goes.
        {"an R, a mute over it", 83, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->SetOnLine(false, false);
        ampsim::Amplifier &amp = addAmplifier(c.id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().mute[0] = !c.mute;
        amp.state().volume[0] = 13;
        ampsim::Fault silent;
        silent.silent = true;
        amp.setFault(silent);
        if (c.offLine && c.group)
            control->SetVolumes(c.id, c.level, c.level, c.level, c.level, c.level, c.level, true);
        else if (c.offLine)
            control->SetVolume(c.id, 1, c.level);
        control->SetOnLine(true, false);
        if (!c.offLine)
            control->SetVolume(c.id, 1, c.level);
        control->SetMute(c.id, 1, c.mute);
        control->SetOnLine(true, true);
        amp.clearFault();
        amp.clearReceived();
        for (int i = 0; i < 3; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(setCommands(amp), c.mute ? QByteArray("m") : c.offLine ? QByteArray() : QByteArray("mv"));
        EXPECT_EQ(amp.state().mute[0], c.offLine);
        EXPECT_EQ(record(c.id).Mute(1), c.offLine);
        if (!c.offLine) {
            EXPECT_EQ(amp.state().volume[0], c.level);
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// A group's mute given off line with a level, the amplifier never read and
// playing: as master the mute goes first, the level after it, so that the
// level never reaches the channel playing; as slave the amplifier's state
// prevails and neither goes.
TEST_F(StatusCheckTest, AGroupsMuteGivenOffLineGoesBeforeTheLevelAsMaster)
{
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        qint16 level; // as the operator gives it
        bool slave;
        const char *sent; // the setting commands the amplifier takes, in order (a mute per channel)
        bool unmuteAsked = false; // the operator's unmute asked on line before, never answered
        // Channel 1 muted at its panel, so that the first statuses show the
        // group's mute held; and that unmute, held back on the line, landing
        // after the first of them.
        bool mutedThere = false;
        bool lands = false;
    };
    const Case cases[] = {
        {"a V/W", 86, Family::VW, Model::REAL_MODEL_V_Amplifier, 10, false, "mmmmv"},
        {"an R", 87, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, false, "mmv"},
        {"a V/W as slave", 88, Family::VW, Model::REAL_MODEL_V_Amplifier, 10, true, ""},
        // The group's mute replaces that unmute: nobody's asking, as slave it does not go.
        {"a V/W as slave, an unmute asked before", 89, Family::VW, Model::REAL_MODEL_V_Amplifier, 10, true, "",
         true},
        // The copy's own frame first, then every channel's mute.
        {"a V/W muted there, the unmute asked before landing late", 90, Family::VW, Model::REAL_MODEL_V_Amplifier,
         10, false, "mmmmmv", true, true, true},
        {"a V/W muted there, the unmute asked before never landing", 91, Family::VW, Model::REAL_MODEL_V_Amplifier,
         10, false, "mmmv", true, true},
        {"an R muted there, the unmute asked before landing late", 92, Family::RSeries,
         Model::REAL_MODEL_R3_Amplifier, 1, false, "mmmv", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->SetOnLine(false, false);
        ampsim::Amplifier &amp = addAmplifier(c.id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().volume[0] = 13;
        amp.state().mute[0] = c.mutedThere;
        std::optional<ampsim::Request> unheard;
        if (c.unmuteAsked) {
            ampsim::Fault silent;
            silent.silent = true;
            amp.setFault(silent);
            control->SetOnLine(true, true);
            amp.clearReceived();
            control->SetMute(c.id, 1, false);
            ASSERT_FALSE(amp.requests().isEmpty());
            unheard = amp.requests().constLast();
            control->SetOnLine(false, false);
            amp.clearFault();
        }
        control->SetVolume(c.id, 1, c.level);
        control->SetMute(c.id, 0, true, true);
        ASSERT_TRUE(record(c.id).Mute(1));
        QByteArray sent;
        bool heard = false;
        amp.setRequestWatch([&](const ampsim::Amplifier &a, const ampsim::Request &r) {
            if (QByteArray("pmvw").contains(r.command))
                sent += r.command;
            heard = heard || (!a.state().mute[0] && a.state().volume[0] != 13);
        });
        control->SetOnLine(true, c.slave);
        for (int i = 0; i < 3; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
            if (i == 0 && c.lands)
                amp.handle(*unheard);
        }
        // Once no copy can land, whatever its statuses show holds.
        clock->advance(clsProtocol::LateAckMs);
        for (int i = 0; i < 2; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        amp.setRequestWatch({});
        EXPECT_EQ(sent, QByteArray(c.sent));
        EXPECT_FALSE(heard) << "the level reached the channel playing";
        EXPECT_EQ(amp.state().mute[0], !c.slave);
        EXPECT_EQ(record(c.id).Mute(1), !c.slave) << "the record shows what the amplifier holds";
        control->RemoveDevice(c.id);
        settle();
    }
}
// A status whose settings wait (an unmute of the PC's may still land) reads
// none of them: what the record only made up is never given as master as if
// the amplifier had shown it.
TEST_F(StatusCheckTest, AStatusWhoseSettingsWaitReadsNothingForTheRecord)
{
    const qint16 id = 93;
    ampsim::Amplifier &amp = addAmplifier(id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    amp.live().enabled = true;
    amp.state().power = true;
    amp.state().mute[0] = true;
    amp.state().r.inputGain = {3, 5};
    amp.state().r.maxOutVoltage = {7, 9};
    ampsim::Fault silent;
    silent.silent = true;
    amp.setFault(silent);
    EXPECT_FALSE(control->SetMute(id, 1, false));
    amp.clearFault();
    // Not sent before it answers: a mute still to go.
    control->SetMute(id, 1, true);
    statuses(id, amp, 2);
    ASSERT_FALSE(record(id).blnInitialized) << "its settings wait";
    EXPECT_FALSE(record(id).blnEverRead);
    control->SetOnLine(false, false);
    control->SetOnLine(true, false);
    clock->advance(clsProtocol::LateAckMs);
    amp.clearReceived();
    statuses(id, amp, 3);
    EXPECT_TRUE(record(id).blnInitialized);
    EXPECT_EQ(amp.received('R'), 0) << "nothing the record made up";
    EXPECT_EQ(amp.state().r.inputGain, (std::array<quint8, 2>{3, 5}));
    control->RemoveDevice(id);
    settle();
}


// The same once on line as slave: until the amplifier's first status the
// record still shows the level given off line, which the amplifier's then
// replaces. The operator's unmute asked meanwhile neither goes at once nor
// once that status came, for a channel whose level was given off line; it
// goes for the others, and after a level the operator gives again.
TEST_F(StatusCheckTest, AnUnmuteAskedAsSlaveOverALevelGivenOffLineIsNotSent)
{
    enum class Then {
        Unmute,      // the operator's unmute
        Level,       // the operator's level on line, then the unmute
        MasterAgain, // on line as master again (the channel muted off line), then the unmute
        Group,       // a group's unmute, the group panel's to give
    };
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        qint16 level; // as the operator gives it
        Then then;
        qint16 channel;  // the unmute's (0: both, the second one's level the amplifier's)
        const char *sent; // the commands the amplifier takes, by letter, the statuses taken
        bool plays;       // the first channel plays at last
    };
    const Case cases[] = {
        {"an R", 90, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, Then::Unmute, 1, "", false},
        {"a V/W", 91, Family::VW, Model::REAL_MODEL_V_Amplifier, 28, Then::Unmute, 1, "", false},
        {"an R, both channels", 92, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, Then::Unmute, 0, "m", false},
        {"an R, the level given again", 93, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, Then::Level, 1, "mv",
         true},
        {"an R, on line as master again", 94, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, Then::MasterAgain,
         1, "mv", true},
        {"an R, a group's unmute", 95, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 1, Then::Group, 1, "m", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->SetOnLine(false, false);
        ampsim::Amplifier &amp = addAmplifier(c.id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().mute[0] = true;
        amp.state().mute[1] = c.channel == 0;
        amp.state().volume[0] = 13;
        control->SetVolume(c.id, 1, c.level);
        if (c.then == Then::MasterAgain)
            control->SetMute(c.id, 1, true);
        control->SetOnLine(true, true);
        if (c.then == Then::MasterAgain)
            control->SetOnLine(true, false);
        if (c.then == Then::Level)
            control->SetVolume(c.id, 1, c.level);
        control->SetMute(c.id, c.channel, false, c.then == Then::Group);
        for (int i = 0; i < 3; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        EXPECT_EQ(setCommands(amp), QByteArray(c.sent));
        EXPECT_EQ(amp.state().mute[0], !c.plays);
        EXPECT_EQ(record(c.id).Mute(1), !c.plays);
        EXPECT_EQ(amp.state().volume[0], c.plays && c.then != Then::Group ? c.level : 13);
        if (c.channel == 0) {
            EXPECT_FALSE(amp.state().mute[1]);
            EXPECT_FALSE(record(c.id).Mute(2));
        }
        if (!c.plays) {
            // Once the status showed the channel's level, its unmute plays it.
            amp.clearReceived();
            control->SetMute(c.id, 1, false);
            settle();
            EXPECT_EQ(setCommands(amp), QByteArray("m"));
            EXPECT_FALSE(amp.state().mute[0]);
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// Off line a group's level is the PC's state as the operator's own is: going
// on line as master gives it where the amplifier, never read, holds another,
// and an unmute the operator asked before it goes after it, never at the
// amplifier's own level. A group's unmute off line is not given so: the
// group panel gives again what a group holds. Nor is an unmute given at the
// amplifier's own level where the group's level, given once on line, did
// not reach it: the operator's level of another channel, taken since, is
// that channel's alone.
TEST_F(StatusCheckTest, AGroupsLevelGivenOffLineIsGivenAsMasterBeforeAnUnmute)
{
    // How the group's level goes on line, before the amplifier's first status.
    enum class OnLine
    {
        No,
        // Held back behind mutes given off line on channels 2 and 3 (which
        // the amplifier holds), then the operator's levels of those two
        // channels, held back too.
        BehindMutes,
        // Its frames lost, then the operator's level of every channel, taken.
        LostThenEveryChannel,
        // Its status read first, the group's frames lost, then the
        // operator's level of channel 1, taken.
        ReadLostThenOwn,
    };
    struct Case
    {
        const char *name;
        qint16 id;
        Family family;
        Model model;
        qint16 level; // as the group gives it off line; channel 1's in the end
        quint8 wire;  // as the amplifier holds it
        bool unmute;  // the operator's unmute asked before it
        bool groupUnmute = false; // the group's unmute instead of its level
        OnLine onLine = OnLine::No;
        std::array<quint8, 3> others{}; // channels 2 to 4 in the end
    };
    // The group's level and the operator's on line, as given (V/W
    // attenuation) and held.
    constexpr qint16 kGroup = 20;
    constexpr qint16 kSecond = 10, kThird = 16, kEvery = 24;
    constexpr quint8 kSecondWire = 10, kThirdWire = 7, kEveryWire = 3;
    constexpr qint16 kOwn = 9;
    const Case cases[] = {
        {"an R without processor", 90, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 19, 19, true},
        {"a V/W", 91, Family::VW, Model::REAL_MODEL_V_Amplifier, 20, 5, true},
        {"a TAVO", 92, Family::TAVO, Model::REAL_MODEL_TAVO, 6, 6, true},
        {"an R, the level alone", 93, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 19, 19, false},
        // The channel keeps its own mute and level.
        {"an R, a group's unmute", 94, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, 3, 3, false, true},
        {"a V/W, the level on line behind mutes, others' levels after it", 95, Family::VW,
         Model::REAL_MODEL_V_Amplifier, kGroup, 5, true, false, OnLine::BehindMutes, {kSecondWire, kThirdWire, 5}},
        {"a V/W, the level on line lost, every channel's after it", 96, Family::VW, Model::REAL_MODEL_V_Amplifier,
         kEvery, kEveryWire, true, false, OnLine::LostThenEveryChannel, {kEveryWire, kEveryWire, kEveryWire}},
        {"a TAVO read, the level on line lost, its own after it", 97, Family::TAVO, Model::REAL_MODEL_TAVO, kOwn,
         kOwn, false, false, OnLine::ReadLostThenOwn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->SetOnLine(false, false);
        ampsim::Amplifier &amp = addAmplifier(c.id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().mute[0] = true;
        amp.state().volume[0] = 3;
        amp.live().changeCounter = 100;
        if (c.family == Family::VW && c.onLine != OnLine::No) {
            amp.state().channels = 4;
            amp.state().mute = {true, true, true, true};
            amp.state().volume = {3, 3, 3, 3};
        }
        if (c.unmute) {
            ASSERT_TRUE(control->SetMute(c.id, 1, false));
        }
        if (c.onLine == OnLine::BehindMutes) {
            ASSERT_TRUE(control->SetMute(c.id, 2, true));
            ASSERT_TRUE(control->SetMute(c.id, 3, true));
        }
        if (c.onLine != OnLine::No)
            control->SetOnLine(true, false);
        if (c.onLine == OnLine::ReadLostThenOwn) {
            for (int i = 0; i < 2; ++i) {
                deliverStatus(c.id, amp.statusText());
                settle();
            }
            ASSERT_EQ(record(c.id).lngChangeCounter, amp.live().changeCounter) << "its counter watched";
        }
        if (c.onLine == OnLine::LostThenEveryChannel || c.onLine == OnLine::ReadLostThenOwn)
            amp.dropNext(ProtocolConst::C_NUM_RETRAY, 'w');
        if (c.groupUnmute) {
            ASSERT_TRUE(control->SetMute(c.id, 0, false, true));
        } else if (c.onLine != OnLine::No) {
            ASSERT_FALSE(control->SetVolumes(c.id, kGroup, kGroup, kGroup, kGroup, kGroup, kGroup, true));
            ASSERT_TRUE(record(c.id).udtGroupMissed.volume) << "missed";
        } else {
            ASSERT_TRUE(control->SetVolumes(c.id, c.level, c.level, c.level, c.level, c.level, c.level, true));
        }
        if (c.onLine == OnLine::BehindMutes) {
            control->SetVolume(c.id, 2, kSecond);
            control->SetVolume(c.id, 3, kThird);
            ASSERT_EQ(amp.received('v'), 0) << "held back behind the mutes";
        }
        if (c.onLine == OnLine::LostThenEveryChannel) {
            ASSERT_TRUE(control->SetVolume(c.id, 0, kEvery));
        }
        if (c.onLine == OnLine::ReadLostThenOwn) {
            ASSERT_TRUE(control->SetVolume(c.id, 1, kOwn));
        }
        if (c.onLine == OnLine::No)
            control->SetOnLine(true, false);
        amp.clearReceived();
        std::optional<quint8> unmutedAt;
        amp.setRequestWatch([&](const ampsim::Amplifier &a, const ampsim::Request &) {
            if (!unmutedAt && !a.state().mute[0])
                unmutedAt = a.state().volume[0];
        });
        for (int i = 0; i < 4; ++i) {
            deliverStatus(c.id, amp.statusText());
            settle();
        }
        amp.setRequestWatch({});
        EXPECT_EQ(amp.state().volume[0], c.wire) << "given";
        EXPECT_EQ(record(c.id).Volume(1), c.level);
        if (c.onLine != OnLine::No) {
            for (int ch = 2; ch <= amp.state().channels; ++ch)
                EXPECT_EQ(amp.state().volume[static_cast<std::size_t>(ch - 1)],
                          c.others[static_cast<std::size_t>(ch - 2)])
                    << "channel " << ch;
        }
        EXPECT_EQ(amp.state().mute[0], !c.unmute);
        EXPECT_EQ(record(c.id).Mute(1), !c.unmute);
        EXPECT_EQ(amp.received('m'), c.unmute ? 1 : 0);
        if (c.unmute) {
            EXPECT_EQ(unmutedAt, std::optional<quint8>(c.wire)) << "unmuted at the group's level only";
        }
        control->RemoveDevice(c.id);
        settle();
    }
}

// Readings move from one read to the next and decide nothing: a status that
// differs from the last one taken only in them is taken at once, and shows
// them.
TEST_F(StatusCheckTest, AStatusDifferingOnlyInReadingsIsTakenAtOnce)
{
    // The text with the byte at a position (from 1) replaced.
    const auto withByte = [](QByteArray text, int position, int value) {
        const QByteArray digits = QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
        text.replace(position - 1, 2, digits);
        return text;
    };
    struct Case
    {
        const char *name;
        Family family;
        Model model;
        std::function<QByteArray(ampsim::Amplifier &)> read; // the amplifier's next status
        std::function<bool(const Amplifiers &)> shown;       // the reading, in the record
    };
    const auto status = [](ampsim::Amplifier &a) { return a.statusText(); };
    const QList<Case> cases = {
        {"R temperature 64 to 65", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [&](ampsim::Amplifier &a) { a.live().temperature[0] = 0x41; return status(a); },
         [](const Amplifiers &r) { return r.intTemp0 == 65; }},
        {"R signal", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [&](ampsim::Amplifier &a) { a.live().signal[1] = true; return status(a); },
         [](const Amplifiers &r) { return r.blnSignal1; }},
        {"R impedance", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [&](ampsim::Amplifier &a) { a.live().impedance[0] = 800; return status(a); },
         [](const Amplifiers &r) { return r.dblZOut[0] == 8.0; }},
        {"R spare byte", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [&](ampsim::Amplifier &a) { return withByte(status(a), 17, 0x5A); }, nullptr},
        {"R flag byte, not the DSP flag", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [&](ampsim::Amplifier &a) { return withByte(status(a), 43, 0x81); }, nullptr},
        {"V/W sensor code 0x40 to 0x41 (48 degrees both)", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [&](ampsim::Amplifier &a) { a.live().temperature[0] = 0x41; return status(a); },
         [](const Amplifiers &r) { return r.intTemp0 == 48; }},
        {"V/W sensor code 0x40 to 0x4A (52 degrees)", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [&](ampsim::Amplifier &a) { a.live().temperature[2] = 0x4A; return status(a); },
         [](const Amplifiers &r) { return r.intTemp2 == 52; }},
        {"V/W signal", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [&](ampsim::Amplifier &a) { a.live().signal[3] = true; return status(a); },
         [](const Amplifiers &r) { return r.blnSignal3; }},
        {"V/W last byte", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [&](ampsim::Amplifier &a) { return withByte(status(a), 27, 0x33); }, nullptr},
        {"TAVO temperature", Family::TAVO, Model::REAL_MODEL_TAVO,
         [&](ampsim::Amplifier &a) { a.live().temperature[0] = 0x45; return status(a); },
         [](const Amplifiers &r) { return r.intTemp0 == 0x45; }},
        {"TAVO limiter activity", Family::TAVO, Model::REAL_MODEL_TAVO,
         [&](ampsim::Amplifier &a) { a.live().limiters = 0x03; return status(a); },
         [](const Amplifiers &r) { return r.blnClipLimiter[0] && r.blnPowerLimiter[0]; }},
        {"TAVO energy saving", Family::TAVO, Model::REAL_MODEL_TAVO,
         [&](ampsim::Amplifier &a) { a.live().energySaving = true; return status(a); },
         [](const Amplifiers &r) { return r.blnEnergySaving; }},
        {"TAVO impedance", Family::TAVO, Model::REAL_MODEL_TAVO,
         [&](ampsim::Amplifier &a) { a.live().impedance[0] = 400; return status(a); },
         [](const Amplifiers &r) { return r.dblZOut[0] == 4.0; }},
        {"TAVO bytes nobody reads", Family::TAVO, Model::REAL_MODEL_TAVO,
         [&](ampsim::Amplifier &a) { return withByte(withByte(withByte(status(a), 13, 0x11), 21, 0x22), 27, 0x33); },
         nullptr},
    };
    qint16 id = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &amp = knownAmplifier(++id, c.family, c.model);
        const QByteArray last = amp.statusText();
        const QByteArray next = c.read(amp);
        ASSERT_NE(next, last);
        answerStatus(id, next);
        EXPECT_FALSE(probe().statusHeld(id));
        EXPECT_FALSE(probe().queued(COM).contains(std::tuple{id, ProtocolCmd::ProtocolCmd_GetStatus, qint16(0)}))
            << "not asked again";
        if (c.shown) {
            EXPECT_TRUE(c.shown(record(id))) << "shown from the status";
        }
        EXPECT_EQ(setCommands(amp), QByteArray());
        EXPECT_EQ(events.count(QStringLiteral("StatusManuallyChanged")), 0);
    }
}

// Whatever a status decides anew (a setting to take over or push, an event
// or alarm condition, the model) waits for one status that decides the same,
// asked at once; a reading that moves meanwhile does not hold it back.
TEST_F(StatusCheckTest, WhatAStatusDecidesWaitsForOneAgreeingStatus)
{
    struct Case
    {
        const char *name;
        Family family;
        Model model;
        std::function<void(ampsim::Amplifier &)> change;
        std::function<bool(const Amplifiers &)> taken;
    };
    const QList<Case> cases = {
        {"R temperature to 70, listed high", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().temperature[0] = 70; },
         [](const Amplifiers &r) { return r.intTemp0 == 70; }},
        {"R temperature to 71, an alarm", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().temperature[0] = 71; },
         [](const Amplifiers &r) { return r.intTemp0 == 71; }},
        {"R protection of channel 1", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().protection[0] = true; },
         [](const Amplifiers &r) { return r.blnProtection0 && !r.blnProtection1; }},
        {"R protection of channel 2", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().protection[1] = true; },
         [](const Amplifiers &r) { return r.blnProtection1; }},
        {"R mains lost", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().mains = false; }, [](const Amplifiers &r) { return !r.blnMains; }},
        {"R not ready", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().ready[0] = false; }, [](const Amplifiers &r) { return !r.blnReady0; }},
        {"R channel 2 idle", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().idle[1] = true; }, [](const Amplifiers &r) { return r.blnIdleCh2; }},
        {"R mute at its front panel", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) {
             a.state().mute[1] = true;
             ++a.live().changeCounter;
         },
         [](const Amplifiers &r) { return r.blnMute1 && r.lngChangeCounter == 101; }},
        {"R input gain at its front panel", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) {
             a.state().r.inputGain[1] = 30;
             ++a.live().changeCounter;
         },
         [](const Amplifiers &r) { return r.intInputGain[1] == 30; }},
        {"V/W protection of channel 2", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [](ampsim::Amplifier &a) { a.live().protection[1] = true; },
         [](const Amplifiers &r) { return r.blnProtection1 && !r.blnProtection0; }},
        {"V/W pair 3-4 to 71 degrees", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [](ampsim::Amplifier &a) { a.live().temperature[1] = 119; },
         [](const Amplifiers &r) { return r.intTemp1 == 71; }},
        {"V/W pair 3-4 not ready", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [](ampsim::Amplifier &a) { a.live().ready[1] = false; }, [](const Amplifiers &r) { return !r.blnReady1; }},
        {"V/W mains lost", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [](ampsim::Amplifier &a) { a.live().mains = false; }, [](const Amplifiers &r) { return !r.blnMains; }},
        {"TAVO protection", Family::TAVO, Model::REAL_MODEL_TAVO,
         [](ampsim::Amplifier &a) { a.live().protection[0] = true; },
         [](const Amplifiers &r) { return r.blnProtection0; }},
        {"TAVO external gain", Family::TAVO, Model::REAL_MODEL_TAVO,
         [](ampsim::Amplifier &a) { a.live().externalGain = 12; },
         [](const Amplifiers &r) { return r.objTAVOConfig->Item(1)->ExtGain() == 1.2; }},
        {"TAVO limiters block checksum", Family::TAVO, Model::REAL_MODEL_TAVO,
         [](ampsim::Amplifier &a) { a.live().checksum[1] = 0x1234; },
         [](const Amplifiers &r) { return r.objTAVOConfig->Item(1)->TAVOLimiter()->SettingsCRC() == 0x1234; }},
    };
    qint16 id = 40;
    const auto askedAgain = [](qint16 device) {
        return std::tuple{device, ProtocolCmd::ProtocolCmd_GetStatus, qint16(0)};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &amp = knownAmplifier(++id, c.family, c.model);
        const Amplifiers before = record(id);
        c.change(amp);
        answerStatus(id, amp.statusText());
        EXPECT_TRUE(probe().statusHeld(id));
        ASSERT_FALSE(probe().queued(COM).isEmpty());
        EXPECT_EQ(probe().queued(COM).first(), askedAgain(id)) << "asked again first";
        EXPECT_FALSE(c.taken(record(id))) << "nothing of it taken yet";
        EXPECT_EQ(record(id).arrEvents.size(), before.arrEvents.size());
        // A temperature is shown as read within the band confirmed, which may
        // move what the screen shows; nothing decided is raised.
        QStringList raised = events.names();
        raised.removeAll(QStringLiteral("ReadOnlyStatusChanged"));
        EXPECT_TRUE(raised.isEmpty()) << raised.join(QLatin1Char(' ')).toStdString();

        amp.live().temperature[2] = 0x3F; // a reading moves meanwhile
        answerStatus(id, amp.statusText());
        EXPECT_FALSE(probe().statusHeld(id));
        EXPECT_FALSE(probe().queued(COM).contains(askedAgain(id))) << "answered";
        EXPECT_TRUE(c.taken(record(id)));
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed";
        control->RemoveDevice(id);
        settle();
    }
}

// An R status comes in 42, 44, 50 or 66 characters, and an amplifier may
// answer in another length from one read to the next. A change made at its
// panel (its settings, or its processor's blocks, with the counter that counts
// them) is taken at the status that agrees with the one before, whatever the
// length; the rows a shorter status lacks (input, idle time, the processor's)
// neither hold it back nor are written.
TEST_F(StatusCheckTest, APanelChangeIsTakenFromAnRStatusOfEveryLength)
{
    struct Case
    {
        const char *name;
        int confirmedLength; // the status taken before the change
        int length;          // the statuses after it
        bool processor;      // the processor's blocks changed, else a volume
        int changes;         // statuses that change it again before one agrees
    };
    const QList<Case> cases = {
        {"42, volume, two statuses", 42, 42, false, 1},
        {"42, volume, three statuses", 42, 42, false, 2},
        {"44, volume, two statuses", 44, 44, false, 1},
        {"44, volume, three statuses", 44, 44, false, 2},
        {"50, volume, two statuses", 50, 50, false, 1},
        {"50, volume, three statuses", 50, 50, false, 2},
        {"66, volume, two statuses", 66, 66, false, 1},
        {"66, volume, three statuses", 66, 66, false, 2},
        {"66, processor, two statuses", 66, 66, true, 1},
        {"66, processor, three statuses", 66, 66, true, 2},
        {"50 then 42, volume", 50, 42, false, 1},
        {"42 then 50, volume", 42, 50, false, 1},
        {"44 then 50, volume", 44, 50, false, 1},
        {"50 then 44, volume", 50, 44, false, 1},
        {"44 then 42, volume, three statuses", 44, 42, false, 2},
        {"42 then 44, volume, three statuses", 42, 44, false, 2},
    };
    qint16 id = 80;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Model model = c.confirmedLength == 66 ? Model::REAL_MODEL_R3_DSP_Amplifier : Model::REAL_MODEL_R3_Amplifier;
        auto &amp = knownAmplifier(++id, Family::RSeries, model, c.confirmedLength);
        const qint32 processorCounter = record(id).objDspConfig ? record(id).objDspConfig->Counter() : -1;
        const auto taken = [&] {
            if (c.processor)
                return record(id).objDspConfig->Counter() == amp.live().dspCounter;
            return record(id).intV0 == amp.state().volume[0] && record(id).lngChangeCounter == amp.live().changeCounter;
        };
        for (int change = 1; change <= c.changes; ++change) {
            if (c.processor) {
                ++amp.live().dspCounter;
            } else {
                amp.state().volume[0] = static_cast<qint16>(8 + change);
                ++amp.live().changeCounter;
            }
            answerStatus(id, statusOf(amp, c.length));
            EXPECT_TRUE(probe().statusHeld(id)) << "status " << change;
            EXPECT_EQ(record(id).intV0, 4) << "status " << change;
            EXPECT_EQ(record(id).lngChangeCounter, 100) << "status " << change;
            if (c.processor) {
                EXPECT_EQ(record(id).objDspConfig->Counter(), processorCounter) << "status " << change;
            }
        }
        answerStatus(id, statusOf(amp, c.length));
        EXPECT_FALSE(probe().statusHeld(id));
        EXPECT_TRUE(taken());
        EXPECT_EQ(events.count(QStringLiteral("MismatchFound")), 0);
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed";
        control->RemoveDevice(id);
        settle();
    }
}

// A device whose statuses never agree is asked again once between two of its
// own turns of the poll, and no more.
TEST_F(StatusCheckTest, AStatusIsAskedAgainOnceBetweenTheDevicesOwnTurns)
{
    auto &amp = knownAmplifier(12, Family::TAVO, Model::REAL_MODEL_TAVO); // its turns always ask its status
    const auto askedAgain = std::tuple{qint16(12), ProtocolCmd::ProtocolCmd_GetStatus, qint16(0)};
    // What its first statuses queued (its information) goes out first.
    for (int guard = 0; guard < 10 && !probe().queued(COM).isEmpty(); ++guard) {
        probe().pollTick(COM);
        clock->advance(100);
    }
    ASSERT_TRUE(probe().queued(COM).isEmpty());
    amp.clearReceived();
    const auto statusesAsked = [&] { return amp.received('S'); };
    const auto anotherDecision = [&] { ++amp.live().changeCounter; };
    anotherDecision();
    answerStatus(12, amp.statusText());
    EXPECT_EQ(probe().queued(COM), (QList{askedAgain}));

    // The poll serves the request put first; the answer decides yet another thing.
    anotherDecision();
    probe().pollTick(COM);
    clock->advance(100);
    EXPECT_EQ(statusesAsked(), 1);
    EXPECT_TRUE(probe().statusHeld(12));
    EXPECT_TRUE(probe().queued(COM).isEmpty()) << "not asked again before its own turn";
    anotherDecision();
    answerStatus(12, amp.statusText());
    EXPECT_TRUE(probe().queued(COM).isEmpty());

    // Its own turn of the poll: it may be asked again once more.
    anotherDecision();
    probe().setPollCounter(4);
    probe().pollTick(COM);
    clock->advance(100);
    EXPECT_EQ(statusesAsked(), 2);
    EXPECT_EQ(probe().queued(COM), (QList{askedAgain}));
    probe().pollTick(COM);
    clock->advance(100);
    EXPECT_EQ(statusesAsked(), 3);
    EXPECT_FALSE(probe().statusHeld(12)) << "the same again: taken";
    EXPECT_EQ(record(12).lngChangeCounter, amp.live().changeCounter);
}

// A change counter that goes back (a reset, another unit at the id), stands
// while what it counts changed (another unit showing the same count) or wraps
// past 65535 is read like any other new decision: at the second status,
// however the temperature moves, and then taken over: what the record holds
// was the unit's before, never this one's, and is not pushed onto it.
TEST_F(StatusCheckTest, ACounterThatGoesBackOrWrapsIsReadAtTheSecondStatus)
{
    struct Case
    {
        const char *name;
        quint16 stored;
        quint16 reported;
        bool takenOver; // else the record is pushed back
    };
    const QList<Case> cases = {
        {"reset 300 to 0", 300, 0, true},
        {"back by one", 100, 99, true},
        {"stood at 100 while a level changed", 100, 100, true},
        {"wrapped 65535 to 0", 65535, 0, true},
        {"wrapped 65530 to 3", 65530, 3, true},
        {"up by one", 100, 101, true},
    };
    qint16 id = 60;
    for (const Case &c : cases) {
        for (const bool warming : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(c.name), warming ? "warming" : "steady").toStdString());
            auto &amp = addAmplifier(++id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
            amp.live().enabled = true;
            amp.state().power = true;
            amp.state().volume = {4, 6};
            amp.live().changeCounter = c.stored;
            amp.live().temperature[0] = 50;
            deliverStatus(id, amp.statusText());
            ASSERT_EQ(record(id).lngChangeCounter, c.stored);
            settle();
            amp.clearReceived();

            amp.state().volume[0] = 0;
            amp.live().changeCounter = c.reported;
            answerStatus(id, amp.statusText());
            EXPECT_EQ(record(id).intV0, 4) << "held";
            if (warming)
                ++amp.live().temperature[0];
            answerStatus(id, amp.statusText());
            EXPECT_FALSE(probe().statusHeld(id));
            EXPECT_EQ(record(id).lngChangeCounter, amp.live().changeCounter) << "in step with the amplifier";
            if (c.takenOver) {
                EXPECT_EQ(record(id).intV0, 0);
                EXPECT_EQ(setCommands(amp), QByteArray());
            } else {
                EXPECT_EQ(record(id).intV0, 4);
                EXPECT_EQ(amp.state().volume[0], 4) << "pushed back";
            }
            settle();
            amp.live().protection[1] = true; // raised afterwards
            answerStatus(id, amp.statusText());
            answerStatus(id, amp.statusText());
            EXPECT_EQ(events.count(QStringLiteral("Protection 1"), id), 1);
        }
    }
}

// What was learnt of an id's statuses belongs to the amplifier there then: a
// status of a unit put in its place is confirmed afresh.
TEST_F(StatusCheckTest, WhatStatusesSaidIsForgottenWhenTheIdIsAddedOrRemovedOrTheControlGoesOnLine)
{
    struct Case
    {
        const char *name;
        std::function<void()> act;
    };
    const QList<Case> cases = {
        {"removed and added again",
         [&] {
             control->RemoveDevice(12);
             control->AddDevice(12, Model::REAL_MODEL_R3_Amplifier);
             control->Connect(12, true);
         }},
        {"on line, reading the amplifiers", [&] { control->SetOnLine(true, true); }},
        {"on line as master", [&] { control->SetOnLine(true, false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &amp = knownAmplifier(12);
        c.act();
        settle();
        answerStatus(12, amp.statusText()); // the same as the last one decoded
        EXPECT_TRUE(probe().statusHeld(12)) << "judged afresh";
        EXPECT_FALSE(record(12).blnInitialized);
        answerStatus(12, amp.statusText());
        EXPECT_TRUE(record(12).blnInitialized);
        control->RemoveDevice(12);
        serial->amps.clear();
        settle();
    }
}

// An amplifier of which nothing is confirmed yet (found, or just on line):
// what its first two statuses agree on is taken at once, whatever else they
// read. An alarm condition they do not agree on reads as quiet until two
// statuses agree; a setting they do not agree on holds the status back, as
// nothing is taken over from one read.
TEST_F(StatusCheckTest, TheFirstStatusesTakeWhatTheyAgreeOnAndRaiseNothingSeenOnce)
{
    using Change = std::function<void(ampsim::Amplifier &)>;
    const auto temperature = [](quint8 t) { return [t](ampsim::Amplifier &a) { a.live().temperature.fill(t); }; };
    struct Case
    {
        const char *name;
        Family family;
        Model model;
        Change first, second; // the amplifier at its first status, and what changes for its second
        bool takenAtTheSecond;
        std::function<bool(const Amplifiers &)> quiet; // the record after the second status
    };
    const QList<Case> cases = {
        {"R temperature 70 then 71", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, temperature(70),
         temperature(71), true, [](const Amplifiers &r) { return r.intTemp0 == 70 && r.blnProtection0; }},
        {"R temperature 71 then 69", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, temperature(71),
         temperature(69), true, [](const Amplifiers &r) { return r.intTemp0 == 69; }},
        {"R protection of channel 2, then of none", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().protection[1] = true; },
         [](ampsim::Amplifier &a) { a.live().protection[1] = false; }, true,
         [](const Amplifiers &r) { return !r.blnProtection1 && r.blnProtection0; }},
        {"R mains lost, then back", Family::RSeries, Model::REAL_MODEL_R3_Amplifier,
         [](ampsim::Amplifier &a) { a.live().mains = false; }, [](ampsim::Amplifier &a) { a.live().mains = true; },
         true, [](const Amplifiers &r) { return r.blnMains; }},
        {"V/W protection of channel 2, then of channel 3", Family::VW, Model::REAL_MODEL_V_Amplifier,
         [](ampsim::Amplifier &a) { a.live().protection[1] = true; },
         [](ampsim::Amplifier &a) {
             a.live().protection[1] = false;
             a.live().protection[2] = true;
         },
         true, [](const Amplifiers &r) { return !r.Protection(2) && !r.Protection(3) && r.Protection(1); }},
        {"V/W sensor code 118 then 119", Family::VW, Model::REAL_MODEL_V_Amplifier, temperature(118),
         temperature(119), true, [](const Amplifiers &r) { return r.intTemp0 == 70; }},
        {"TAVO temperature 72 then 70", Family::TAVO, Model::REAL_MODEL_TAVO, temperature(72), temperature(70), true,
         [](const Amplifiers &r) { return r.intTemp0 == 70; }},
        {"R volume at its front panel", Family::RSeries, Model::REAL_MODEL_R3_Amplifier, [](ampsim::Amplifier &) {},
         [](ampsim::Amplifier &a) {
             a.state().volume[0] = 9;
             ++a.live().changeCounter;
         },
         false, nullptr},
        {"V/W volume", Family::VW, Model::REAL_MODEL_V_Amplifier, [](ampsim::Amplifier &) {},
         [](ampsim::Amplifier &a) { a.state().volume[0] = 9; }, false, nullptr},
    };
    qint16 id = 70;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &amp = addAmplifier(++id, c.family, c.model);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().volume = {4, 6};
        amp.live().changeCounter = 100;
        amp.live().protection[0] = true;
        amp.live().temperature.fill(c.family == Family::VW ? 0x40 : 50);
        c.first(amp);
        events.list.clear();
        answerStatus(id, amp.statusText());
        EXPECT_FALSE(record(id).blnInitialized) << "nothing taken from one status";
        c.second(amp);
        answerStatus(id, amp.statusText());
        EXPECT_EQ(record(id).blnInitialized, c.takenAtTheSecond);
        EXPECT_TRUE(probe().statusHeld(id)) << "what differed is asked again";
        if (c.quiet) {
            EXPECT_TRUE(c.quiet(record(id)));
        }
        for (const char *event : {"TemperatureTreshold 0", "Protection 1", "Protection 2", "MismatchFound"})
            EXPECT_EQ(events.count(QString::fromLatin1(event)), 0) << event;
        for (const typeEvent &e : record(id).arrEvents)
            EXPECT_NE(e.intEvent, EventConst::C_MAINS_LOST);

        answerStatus(id, amp.statusText()); // the same again: all of it agreed
        EXPECT_TRUE(record(id).blnInitialized);
        EXPECT_FALSE(probe().statusHeld(id));
        if (c.family != Family::TAVO) { // whose status carries no volume
            EXPECT_EQ(record(id).intV0, c.family == Family::VW ? 30 - 2 * amp.state().volume[0] : amp.state().volume[0]);
        }
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed";
        control->RemoveDevice(id);
        settle();
    }
}

TEST_F(StatusCheckTest, AStatusFromElsewhereMovesOnlyAnAmplifierNotAnswering)
{
    auto &amp = knownAmplifier(12);
    auto &other = addAmplifier(13, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    other.live().enabled = true;
    const QString otherAddress = QStringLiteral("127.0.0.13:8002");
    deliverStatus(13, other.statusText(), otherAddress);
    ASSERT_EQ(proto().GetChannelForDevice(13), otherAddress);
    amp.state().power = false;
    ++amp.live().changeCounter;
    struct Case
    {
        const char *name;
        QString from;
        qint16 countdown;
        bool moved;
    };
    const QList<Case> cases = {
        {"another port, answering", QStringLiteral("127.0.0.1:9000"), 5, false},
        {"another amplifier's address, answering", otherAddress, 5, false},
        {"another port, lost", QStringLiteral("127.0.0.1:9000"), -5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record(12).intConnected = c.countdown;
        events.list.clear();
        deliverStatus(12, amp.statusText(), c.from);
        EXPECT_EQ(proto().GetChannelForDevice(12), c.moved ? c.from : COM);
        EXPECT_EQ(record(12).blnOn, !c.moved) << "decoded only where it is bound";
        EXPECT_EQ(proto().GetChannelForDevice(13), otherAddress);
    }
}

TEST_F(StatusCheckTest, RepliesAlwaysLateReportTheAmplifierLost)
{
    auto &amp = knownAmplifier(12);
    amp.setReplyDelayMs(700); // the time-out is 600 ms
    probe().timer().setEnabled(true);
    // Each reply lands while the next request is in flight, where it is no
    // answer: the requests time out, and five status requests without a
    // status report the amplifier (25 poll turns at most, one a time-out).
    int step = 0;
    for (; step < 600 && events.count(QStringLiteral("DeviceNotConnected"), 12) == 0; ++step)
        clock->advance(100);
    EXPECT_EQ(events.count(QStringLiteral("DeviceNotConnected"), 12), 1);
    EXPECT_LE(step, 25 * 7) << "tenths of a second";
    EXPECT_EQ(events.count(QStringLiteral("StatusManuallyChanged")), 0);
    EXPECT_EQ(setCommands(amp), QByteArray());
}

TEST_F(StatusCheckTest, OnlyRepliesThatStayBadCountLikeTimeOuts)
{
    // Threshold 5: a device whose replies stay bad counts each after the
    // 40th in a row as a time-out, so it is lost at the 45th; one whose
    // statuses stay bad is lost at the 40th status, also while its level
    // meters come whole.
    struct Case
    {
        const char *name;
        char letter;
        QByteArray bad;
        bool metersBetween; // a whole level meter answers between two bad replies
        int lostAt;
    };
    const QList<Case> cases = {
        {"statuses, level meters whole", 'S', "R0" + QByteArray(47, '0'), true, 40},
        {"statuses, nothing else asked", 'S', "R0" + QByteArray(47, '0'), false, 40},
        {"level meters", 'L', "R0000000", false, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serial->amps.clear();
        auto &amp = knownAmplifier(12);
        Q_UNUSED(amp);
        const auto reply = [&](char letter, const QByteArray &params) {
            clsProtocolProbe(proto()).markInFlight(COM, letter, 12);
            serial->inject(ampsim::wire::encode(12, letter, params));
            platform::processPendingEvents();
        };
        const auto badReply = [&] {
            reply(c.letter, c.bad);
            if (c.metersBetween)
                reply('L', "R0" + QByteArray(8, '0'));
        };
        // Isolated bad replies, between good statuses: never lost.
        for (int round = 0; round < 3; ++round) {
            for (int i = 1; i < c.lostAt; ++i)
                badReply();
            answerStatus(12, serial->amps.front()->statusText());
        }
        EXPECT_EQ(events.count(QStringLiteral("DeviceNotConnected"), 12), 0);
        EXPECT_EQ(record(12).intConnected, 5);
        int n = 0;
        while (events.count(QStringLiteral("DeviceNotConnected"), 12) == 0 && n < 100) {
            badReply();
            ++n;
        }
        EXPECT_EQ(n, c.lostAt);
        control->RemoveDevice(12);
        settle();
    }
}

} // namespace

namespace {

TEST_F(StatusCheckTest, ADamagedReplyIsAnAnswerOnlySilenceCountsDown)
{
    // Threshold 5. Each letter is one request of amplifier 12: T got no
    // answer at all (noise kept the request from it), D was answered but
    // damaged on the way back (a wrong checksum), m is a level meter answered
    // whole. Only a run of five time-outs with no answer between, and 5.4 s
    // with nothing heard (a time-out, then twice the four more the threshold
    // allows, back to back), reports the amplifier lost, on the line as over
    // the network.
    auto &amp = knownAmplifier(12);
    const QString udp = QStringLiteral("127.0.0.12:8002");
    const QByteArray fourThenDamaged = QByteArray("TTTTD").repeated(8);
    const QByteArray eightThenDamaged = QByteArray("TTTTTTTTD").repeated(5);
    const QByteArray nine(9, 'T');
    struct Case
    {
        const char *name;
        QString channel;
        char letter;
        QByteArray outcomes;
        int timeOutMs; // how long each T waits for its answer
        int lostAt; // the outcome (from 1) that reports it, 0: never
    };
    const QList<Case> cases = {
        {"statuses, four time-outs between damaged ones", COM, 'S', fourThenDamaged, 601, 0},
        {"meters, four time-outs between damaged ones", COM, 'L', fourThenDamaged, 601, 0},
        {"damaged, then silent", COM, 'S', "DTDTD" + nine, 601, 14},
        // Asked again as soon as a request times out: a run of five is no
        // silence yet, nine are.
        {"silent, asked often", COM, 'L', nine, 601, 9},
        // Asked a few times a minute, as on a line of many: five are.
        {"silent, asked seldom", COM, 'L', "TTTTT", 1500, 5},
        // Level meters tell nothing of statuses that go unanswered: the
        // ninth in a row reports it, however seldom they are asked.
        {"statuses unanswered, level meters answered between", COM, 'S', QByteArray("Tm").repeated(10), 1500, 17},
        {"statuses over the network", udp, 'S', fourThenDamaged, 601, 0},
        {"meters over the network, eight time-outs between damaged ones", udp, 'L', eightThenDamaged, 601, 0},
        {"silent over the network", udp, 'S', "D" + nine, 601, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = c.channel == COM ? QString() : c.channel;
        if (proto().GetChannelForDevice(12) != c.channel) {
            record(12).intConnected = 0; // moves only while not answering
            deliverStatus(12, amp.statusText(), c.channel);
            ASSERT_EQ(proto().GetChannelForDevice(12), c.channel);
        }
        answerStatus(12, amp.statusText(), c.channel);
        ASSERT_EQ(record(12).intConnected, 5);
        events.list.clear();
        int lostAt = 0;
        for (int i = 0; i < c.outcomes.size() && lostAt == 0; ++i) {
            const char outcome = c.outcomes.at(i);
            clsProtocolProbe(proto()).markInFlight(c.channel, outcome == 'm' ? 'L' : c.letter, 12);
            if (outcome == 'D') {
                clsProtocolProbe(proto()).receive(ampsim::wire::encode(12, c.letter, amp.statusText(), true), from);
            } else if (outcome == 'm') {
                clsProtocolProbe(proto()).receive(ampsim::wire::encode(12, 'L', "R0" + QByteArray(8, '0')), from);
            } else {
                clock->advance(c.timeOutMs);
                EXPECT_TRUE(proto().ChannelStatusReady(c.channel));
            }
            platform::processPendingEvents();
            if (events.count(QStringLiteral("DeviceNotConnected"), 12) > 0)
                lostAt = i + 1;
        }
        EXPECT_EQ(lostAt, c.lostAt);
        EXPECT_EQ(setCommands(amp), QByteArray());
    }
}

} // namespace
