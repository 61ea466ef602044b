// What the control takes from the line: statuses only whole, only as the
// answer of their own request, only from where their amplifier is bound, and
// nothing acted on from one status; and the fault countdown of amplifiers
// whose replies come late or stay bad.
#include "ControlFixture.h"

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

class StatusCheckTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        clock->advance(200000); // past the first temperature sample's two minutes
    }
    // An R amplifier on the line, on, whose status the control has taken.
    ampsim::Amplifier &knownAmplifier(qint16 id)
    {
        ampsim::Amplifier &amp = addAmplifier(id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
        amp.live().enabled = true;
        amp.state().power = true;
        amp.state().volume = {4, 6};
        amp.live().changeCounter = 100;
        deliverStatus(id, amp.statusText());
        EXPECT_TRUE(record(id).blnInitialized);
        EXPECT_EQ(proto().GetChannelForDevice(id), COM);
        settle();
        amp.clearReceived();
        return amp;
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
        if (c.held)
            EXPECT_EQ(queued.first(), askedAgain) << "a status held is asked again first";
        answerStatus(12, intact); // what the amplifier really reports
        EXPECT_FALSE(probe().statusHeld(12));
        EXPECT_FALSE(probe().queued(COM).contains(askedAgain)) << "answered meanwhile";
        for (const char *event : {"StatusManuallyChanged", "MismatchFound", "NewEvent", "Protection 0"})
            EXPECT_EQ(events.count(QString::fromLatin1(event)), 0) << event;
        EXPECT_EQ(settings(record(12)), before);
        EXPECT_EQ(setCommands(amp), QByteArray()) << "nothing pushed";
        EXPECT_EQ(record(12).intConnected, 5);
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
    const QByteArray older = [&] {
        amp.state().volume[0] = 1;
        amp.live().changeCounter = 99;
        return amp.statusText();
    }();
    amp.state().power = false;
    amp.live().changeCounter = 101;
    const QByteArray newer = amp.statusText();
    struct Case
    {
        const char *name;
        std::function<void()> arrive;
    };
    const QList<Case> cases = {
        {"nothing in flight", [&] { serial->inject(ampsim::wire::encode(12, 'S', newer)); }},
        {"an older change counter", [&] { answerStatus(12, older); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.list.clear();
        for (int i = 0; i < 2; ++i) {
            c.arrive();
            platform::processPendingEvents();
        }
        EXPECT_FALSE(probe().statusHeld(12));
        EXPECT_TRUE(events.list.isEmpty());
        EXPECT_EQ(settings(record(12)), before);
        EXPECT_EQ(setCommands(amp), QByteArray());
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
    // damaged on the way back (a wrong checksum). Only a run of five time-outs
    // with no answer between reports the amplifier lost, on the line as over
    // the network.
    auto &amp = knownAmplifier(12);
    const QString udp = QStringLiteral("127.0.0.12:8002");
    const QByteArray fourThenDamaged = QByteArray("TTTTD").repeated(8);
    struct Case
    {
        const char *name;
        QString channel;
        char letter;
        QByteArray outcomes;
        int lostAt; // the outcome (from 1) that reports it, 0: never
    };
    const QList<Case> cases = {
        {"statuses, four time-outs between damaged ones", COM, 'S', fourThenDamaged, 0},
        {"meters, four time-outs between damaged ones", COM, 'L', fourThenDamaged, 0},
        {"damaged, then silent", COM, 'S', "DTDTDTTTTT", 10},
        {"silent", COM, 'L', "TTTTT", 5},
        {"statuses over the network", udp, 'S', fourThenDamaged, 0},
        {"silent over the network", udp, 'S', "DTTTTT", 6},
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
            clsProtocolProbe(proto()).markInFlight(c.channel, c.letter, 12);
            if (c.outcomes.at(i) == 'D') {
                clsProtocolProbe(proto()).receive(ampsim::wire::encode(12, c.letter, amp.statusText(), true), from);
            } else {
                clock->advance(601);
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
