// A rack as it runs: eight amplifiers of every family on one serial line,
// polled by the real poll on the fake clock, while one of them reads what a
// working amplifier reads (a temperature hovering, a limiter following
// programme peaks, a byte nobody decodes), or has its change counter go back
// or wrap. What it decides (a protection, a mains loss, a mute at its front
// panel, a reset, another unit at its id) is handled within two of its status
// polls, and the seven others keep their poll period.
#include "NoisyPlant.h"

using namespace noisy;

namespace {

constexpr int kStepMs = 100;

class RackTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        putPlantOnLine(*serial, *control);
        QObject::connect(control.get(), &ocxTeranox::MismatchFound, [this](qint16 id) { mismatches << id; });
        control->SetOnLine(true, true);
        probe().timer().setEnabled(true);
    }

    ampsim::Amplifier &amp(qint16 id) { return *onTheLine(id); }
    // Another unit put in at the id: fresh, its counter at 0.
    ampsim::Amplifier &swap(qint16 id, ampsim::Family family)
    {
        return *(onTheLine(id) = std::make_unique<ampsim::Amplifier>(id, family));
    }
    static const PlantAmp &plantAmp(qint16 id)
    {
        for (const PlantAmp &p : kPlant)
            if (p.id == id)
                return p;
        throw std::out_of_range("no such amplifier");
    }

    // Status requests each amplifier received.
    QHash<qint16, int> statusesAsked()
    {
        QHash<qint16, int> n;
        for (const PlantAmp &p : kPlant)
            n.insert(p.id, amp(p.id).received('S'));
        return n;
    }
    // Runs the poll for a while; the warming amplifier (if any) gains a
    // degree at every status read, up to 65.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += kStepMs)
            step();
    }
    void step()
    {
        clock->advance(kStepMs);
        if (neverShown && neverShown())
            ++timesShown;
        events.list.clear();
        if (warming > 0) {
            ampsim::Amplifier &a = amp(warming);
            const int reads = a.received('S');
            if (reads != warmingReads && a.live().temperature[0] < 65) {
                for (quint8 &t : a.live().temperature)
                    ++t;
            }
            warmingReads = reads;
        }
    }
    // Milliseconds of the poll until the condition holds (-1: not within the limit).
    int msUntil(const std::function<bool()> &done, int limitMs)
    {
        for (int t = 0; t <= limitMs; t += kStepMs) {
            if (done())
                return t;
            step();
        }
        return -1;
    }
    // The period of each amplifier's status polls, measured over a steady stretch.
    QHash<qint16, double> statusPeriods(int ms)
    {
        const QHash<qint16, int> before = statusesAsked();
        run(ms);
        const QHash<qint16, int> after = statusesAsked();
        QHash<qint16, double> period;
        for (const PlantAmp &p : kPlant)
            period.insert(p.id, double(ms) / std::max(1, after.value(p.id) - before.value(p.id)));
        return period;
    }
    // Every amplifier but one asked its status about as often as over the
    // steady stretch.
    void expectOthersAtTheirPeriod(qint16 except, const QHash<qint16, int> &from, int ms,
                                   const QHash<qint16, double> &period)
    {
        const QHash<qint16, int> now = statusesAsked();
        for (const PlantAmp &p : kPlant) {
            if (p.id == except)
                continue;
            const double expected = ms / period.value(p.id);
            EXPECT_GE(now.value(p.id) - from.value(p.id), expected * 0.9 - 1) << "amplifier " << p.id << " polled as usual";
        }
    }

    qint16 warming = 0; // the amplifier that warms a degree per status read
    int warmingReads = 0;
    std::function<bool()> neverShown; // checked at every step
    int timesShown = 0;
    QList<qint16> mismatches;
};

// ---- readings that move on every read ----------------------------------------------

struct MovingCase
{
    const char *name;
    qint16 id;
    ampsim::ReadingMotion motion;
    quint8 baseTemperature; // degrees, or a V/W sensor code
    // Each read decides anew (the band against a threshold, a protection or
    // an idle channel in turn, a processor edit): asked again within its
    // budget, once between two of its own polls.
    bool decidesAnew = false;
    // The temperature confirmed before the motion starts; 0: the base.
    quint8 confirmedTemperature = 0;
    // What the record never shows while the reading moves: a condition no
    // two reads in a row agree on.
    bool (*neverShown)(const Amplifiers &) = nullptr;
};
void PrintTo(const MovingCase &c, std::ostream *os)
{
    *os << c.name;
}

using ampsim::MotionKind;
using ampsim::MovingReading;

const MovingCase kMoving[] = {
    {"RTemperature54And55", 1, {MovingReading::Temperature, MotionKind::Alternate, 1, 1}, 54},
    {"RTemperatureAtRandom", 5, {MovingReading::Temperature, MotionKind::Random, 9, 2}, 50},
    // Across the alarm's threshold: the band the temperature stands in differs
    // from read to read, and never holds back what two reads agree on.
    {"RTemperature70And71", 8, {MovingReading::Temperature, MotionKind::Alternate, 1, 11}, 70, true},
    {"TavoTemperature70And71", 3, {MovingReading::Temperature, MotionKind::Alternate, 1, 12}, 70, true},
    {"VwSensorCode0x40And0x41", 2, {MovingReading::Temperature, MotionKind::Alternate, 1, 3}, 0x40},
    {"VwSensorCodeAtRandom", 6, {MovingReading::Temperature, MotionKind::Random, 8, 4}, 0x40},
    {"TavoLimiterAlternating", 3, {MovingReading::TavoLimiter, MotionKind::Alternate, 1, 5}, 40},
    {"TavoLimiterAtRandom", 7, {MovingReading::TavoLimiter, MotionKind::Random, 1, 6}, 40},
    {"RDspUnreadByteAlternating", 4, {MovingReading::UnreadByte, MotionKind::Alternate, 0x5A, 7}, 40},
    {"RUnreadByteAtRandom", 8, {MovingReading::UnreadByte, MotionKind::Random, 255, 8}, 40},
    {"VwUnreadByteAtRandom", 2, {MovingReading::UnreadByte, MotionKind::Random, 255, 9}, 0x40},
    {"TavoUnreadByteAlternating", 7, {MovingReading::UnreadByte, MotionKind::Alternate, 1, 10}, 40},
    // Across two boundaries: both bands read differ from the one confirmed,
    // so the temperature's own row never agrees; nothing else waits for it.
    {"RTemperature69Then70And71", 8, {MovingReading::Temperature, MotionKind::Alternate, 1, 13}, 70, true, 69,
     [](const Amplifiers &r) { return r.intTemp0 >= 70; }},
    {"RTemperature70Then69And71", 5, {MovingReading::Temperature, MotionKind::Alternate, 2, 14}, 69, true, 70,
     [](const Amplifiers &r) { return r.intTemp0 != 70; }},
    {"TavoTemperature69Then70And71", 7, {MovingReading::Temperature, MotionKind::Alternate, 1, 15}, 70, true, 69,
     [](const Amplifiers &r) { return r.intTemp0 >= 70; }},
    // Codes 115, 118 and 119 read 69, 70 and 71 degrees.
    {"VwSensorCode115Then118And119", 6, {MovingReading::Temperature, MotionKind::Alternate, 1, 16}, 118, true, 115,
     [](const Amplifiers &r) { return r.intTemp0 >= 70; }},
    {"RTemperature69To71AtRandom", 1, {MovingReading::Temperature, MotionKind::Random, 2, 17}, 69, true, 70},
    {"VwSensorCode117To119AtRandom", 2, {MovingReading::Temperature, MotionKind::Random, 2, 18}, 117, true, 115},
    // Every read has a channel in protection, never the same one twice.
    {"RProtectionsInTurn", 5, {MovingReading::Protections, MotionKind::Alternate, 1, 19}, 40, true, 0,
     [](const Amplifiers &r) { return r.blnProtection0 || r.blnProtection1; }},
    {"VwProtectionsInTurn", 2, {MovingReading::Protections, MotionKind::Alternate, 1, 20}, 0x40, true, 0,
     [](const Amplifiers &r) { return r.blnProtection0 || r.blnProtection1; }},
    {"RProtectionsAtRandom", 8, {MovingReading::Protections, MotionKind::Random, 1, 21}, 40, true},
    {"VwProtectionsAtRandom", 6, {MovingReading::Protections, MotionKind::Random, 1, 22}, 0x40, true},
    {"RIdleInTurn", 1, {MovingReading::IdleBits, MotionKind::Alternate, 1, 23}, 40, true, 0,
     [](const Amplifiers &r) { return r.blnIdleCh1 || r.blnIdleCh2; }},
    {"RIdleAtRandom", 5, {MovingReading::IdleBits, MotionKind::Random, 1, 24}, 40, true},
    // A knob of the processor turned at the front panel all along.
    {"RDspProcessorEdit", 4, {MovingReading::ProcessorEdit, MotionKind::Alternate, 1, 25}, 40, true},
    {"RDspProcessorEditAtRandom", 4, {MovingReading::ProcessorEdit, MotionKind::Random, 1, 26}, 40, true},
};

class MovingReadingTest : public RackTest, public ::testing::WithParamInterface<MovingCase>
{
};

TEST_P(MovingReadingTest, DecisionsShownWithinTwoPolls)
{
    const MovingCase &c = GetParam();
    ampsim::Amplifier &moving = amp(c.id);
    moving.live().temperature.fill(c.confirmedTemperature ? c.confirmedTemperature : c.baseTemperature);
    run(10000); // every record taken over
    const QHash<qint16, double> period = statusPeriods(30000);

    moving.live().temperature.fill(c.baseTemperature);
    moving.setReadingMotion(c.motion);
    if (c.neverShown)
        neverShown = [&] { return c.neverShown(record(c.id)); };
    QHash<qint16, int> from = statusesAsked();
    run(30000);
    expectOthersAtTheirPeriod(c.id, from, 30000, period);
    const double polls = 30000 / period.value(c.id);
    EXPECT_LE(amp(c.id).received('S') - from.value(c.id), c.decidesAnew ? 2 * polls + 2 : polls + 1)
        << "the moving one is not asked again for its readings, nor beyond its budget";

    const ampsim::Family family = plantAmp(c.id).family;
    const std::size_t muted = family == ampsim::Family::TAVO ? 0 : 1; // a channel not muted yet
    // A protection of a channel whose protection does not come and go already.
    const bool protectionsMove = c.motion.reading == MovingReading::Protections;
    const std::size_t protectedChannel = protectionsMove ? 2 : 0;
    struct Event
    {
        const char *name;
        bool applies;
        std::function<void(bool)> atAmplifier; // raised, or gone again
        std::function<bool(bool)> handled;
    };
    const QList<Event> atTheAmplifier = {
        {"protection", !protectionsMove || family == ampsim::Family::VW,
         [&](bool on) { moving.live().protection[protectedChannel] = on; },
         [&](bool on) { return record(c.id).Protection(static_cast<qint16>(protectedChannel + 1)) == on; }},
        // A TAVO status has no mains bit.
        {"mains loss", family != ampsim::Family::TAVO, [&](bool on) { moving.live().mains = !on; },
         [&](bool on) { return record(c.id).blnMains == !on; }},
        {"front-panel mute", true,
         [&](bool on) {
             moving.state().mute[muted] = on;
             ++moving.live().changeCounter;
         },
         [&](bool on) {
             // The V/W series counts no changes: its record is pushed back.
             if (family == ampsim::Family::VW)
                 return !moving.state().mute[muted];
             return record(c.id).Mute(static_cast<qint16>(muted + 1)) == on;
         }},
    };
    from = statusesAsked();
    const qint64 start = clock->monotonicMs();
    for (const Event &e : atTheAmplifier) {
        if (!e.applies)
            continue;
        for (const bool on : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(e.name), on ? "raised" : "gone").toStdString());
            e.atAmplifier(on);
            const int ms = msUntil([&] { return e.handled(on); }, 20 * int(period.value(c.id)));
            EXPECT_GE(ms, 0) << "handled";
            EXPECT_LE(ms, 2 * period.value(c.id)) << "within two of its status polls";
        }
    }
    expectOthersAtTheirPeriod(c.id, from, int(clock->monotonicMs() - start), period);
    EXPECT_TRUE(control->IsConnected(c.id));
    EXPECT_EQ(timesShown, 0) << "a condition seen in no two reads in a row is never shown";
}

// A temperature that hovers across the alarm's threshold (70 and 71 in
// turn) makes every status decide anew: the amplifier is asked again once
// between two of its own turns, no more, and the others keep their period.
TEST_F(RackTest, AnAmplifierWhoseStatusesNeverAgreeTakesOnlyItsShareOfTheLine)
{
    constexpr qint16 kHovering = 5;
    ampsim::Amplifier &hovering = amp(kHovering);
    hovering.live().temperature.fill(60);
    run(10000);
    const QHash<qint16, double> period = statusPeriods(30000);

    hovering.live().temperature.fill(70);
    hovering.setReadingMotion(ampsim::ReadingMotion{MovingReading::Temperature, MotionKind::Alternate, 1, 1});
    const QHash<qint16, int> from = statusesAsked();
    run(60000);
    expectOthersAtTheirPeriod(kHovering, from, 60000, period);
    EXPECT_LE(hovering.received('S') - from.value(kHovering), 2 * (60000 / period.value(kHovering)) + 2)
        << "its own polls and one more each at most";
    EXPECT_TRUE(control->IsConnected(kHovering)) << "answering, so not lost";
}

INSTANTIATE_TEST_SUITE_P(Rack, MovingReadingTest, ::testing::ValuesIn(kMoving),
                         [](const ::testing::TestParamInfo<MovingCase> &i) { return std::string(i.param.name); });

// ---- change counters that go back or wrap ------------------------------------------

enum class CounterKind {
    FactoryReset,
    SpareOfTheSameModel,
    SpareWithItsOwnProcessor,
    SpareShowingTheSameCount,
    SpareBetweenTheCounts,
    SpareWhileASettingIsGiven,
    SpareAsMaster,
    SpareOfAnotherModel,
    SwapOffLineThenOnLine,
    PcCommandAcross65535
};

struct CounterCase
{
    const char *name;
    CounterKind kind;
    qint16 id;
    bool warming; // a degree per status read
};

void PrintTo(const CounterCase &c, std::ostream *os)
{
    *os << c.name;
}

const CounterCase kCounters[] = {
    {"FactoryResetSteady", CounterKind::FactoryReset, 1, false},
    {"FactoryResetWarming", CounterKind::FactoryReset, 1, true},
    {"SpareOfTheSameModelSteady", CounterKind::SpareOfTheSameModel, 5, false},
    {"SpareOfTheSameModelWarming", CounterKind::SpareOfTheSameModel, 5, true},
    {"SpareWithItsOwnProcessorSteady", CounterKind::SpareWithItsOwnProcessor, 4, false},
    {"SpareWithItsOwnProcessorWarming", CounterKind::SpareWithItsOwnProcessor, 4, true},
    {"SpareShowingTheSameCountSteady", CounterKind::SpareShowingTheSameCount, 4, false},
    {"SpareShowingTheSameCountWarming", CounterKind::SpareShowingTheSameCount, 4, true},
    {"SpareBetweenTheCountsSteady", CounterKind::SpareBetweenTheCounts, 4, false},
    {"SpareBetweenTheCountsWarming", CounterKind::SpareBetweenTheCounts, 4, true},
    {"SpareWhileASettingIsGivenSteady", CounterKind::SpareWhileASettingIsGiven, 4, false},
    {"SpareAsMasterSteady", CounterKind::SpareAsMaster, 5, false},
    {"SpareAsMasterWarming", CounterKind::SpareAsMaster, 5, true},
    {"SpareOfAnotherModelSteady", CounterKind::SpareOfAnotherModel, 8, false},
    {"SpareOfAnotherModelWarming", CounterKind::SpareOfAnotherModel, 8, true},
    {"SwapOffLineThenOnLineSteady", CounterKind::SwapOffLineThenOnLine, 8, false},
    {"SwapOffLineThenOnLineWarming", CounterKind::SwapOffLineThenOnLine, 8, true},
    {"PcCommandAcross65535Steady", CounterKind::PcCommandAcross65535, 1, false},
    {"PcCommandAcross65535Warming", CounterKind::PcCommandAcross65535, 1, true},
};

class CounterTest : public RackTest, public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(CounterTest, HandledWithinTwoPolls)
{
    const CounterCase &c = GetParam();
    if (c.kind == CounterKind::PcCommandAcross65535)
        amp(c.id).live().changeCounter = 65535; // taken over with the record
    amp(c.id).live().temperature.fill(30);
    if (c.warming)
        warming = c.id;
    run(10000);
    const QHash<qint16, double> period = statusPeriods(20000);
    const ampsim::AmpState held = amp(c.id).state(); // what the record holds
    ASSERT_EQ(record(c.id).intV0, held.volume[0]);
    const auto spare = [&](ampsim::Family family) -> ampsim::Amplifier & {
        ampsim::Amplifier &unit = swap(c.id, family);
        unit.live().enabled = true;
        unit.state().power = true;
        unit.state().volume = {1, 2};
        unit.live().temperature.fill(30);
        return unit;
    };

    std::function<bool()> handled;
    switch (c.kind) {
    // A counter gone back: the record takes the unit's own state over; what
    // it held was the unit's before, and is never pushed onto this one.
    case CounterKind::FactoryReset:
        amp(c.id).factoryReset(); // its counter 41 to 0, its settings the factory's
        handled = [&] {
            const ampsim::AmpState &now = amp(c.id).state();
            return record(c.id).intV0 == now.volume[0] && record(c.id).intV1 == now.volume[1]
                   && record(c.id).intInputGain[0] == now.r.inputGain[0] && record(c.id).blnOn == now.power;
        };
        break;
    case CounterKind::SpareOfTheSameModel:
        spare(ampsim::Family::RSeries);
        handled = [&] { return record(c.id).intV0 == 1 && record(c.id).intV1 == 2; };
        break;
    case CounterKind::SpareWithItsOwnProcessor: {
        // Its blocks and input its own: taken, not realigned to the unit's before.
        ampsim::Amplifier &unit = spare(ampsim::Family::RSeries);
        unit.state().hasDsp = true;
        unit.loadFactorySettings();
        unit.live().prefix = QByteArrayLiteral("R2");
        unit.state().volume = {1, 2};
        unit.dsp().set("03", "8100", "0064"); // delay 100 on channel 1
        unit.selectInput(held.inputSelect == 3 ? 1 : 3);
        handled = [&] {
            const Amplifiers &r = record(c.id);
            return r.intV0 == 1 && r.intV1 == 2 && static_cast<int>(r.InputSelection) == amp(c.id).state().inputSelect
                   && r.objDspConfig->ChannelsSettings()->Item(1)->Delay() == 100;
        };
        break;
    }
    case CounterKind::SpareWhileASettingIsGiven: {
        // The operator's gains given between the unit's first two statuses:
        // its settings never read alike twice, while its blocks do. Its
        // input is its own all the same, not the unit's before.
        ampsim::Amplifier &unit = spare(ampsim::Family::RSeries);
        unit.state().hasDsp = true;
        unit.loadFactorySettings();
        unit.live().prefix = QByteArrayLiteral("R2");
        unit.state().volume = {1, 2};
        unit.selectInput(held.inputSelect == 3 ? 1 : 3);
        unit.live().changeCounter = static_cast<quint16>(amp(c.id).live().changeCounter + 400);
        const int asked = unit.received('S');
        ASSERT_GE(msUntil([&] { return amp(c.id).received('S') > asked; }, 20 * int(period.value(c.id))), 0);
        const Amplifiers &r = record(c.id);
        EXPECT_TRUE(control->SetRSettings(c.id, static_cast<qint16>((r.intInputGain[0] + 1) % 8), r.intInputGain[1],
                                          r.intMaxOutputVoltage[0], r.intMaxOutputVoltage[1], r.blnClipLimiter[0],
                                          r.blnClipLimiter[1], r.blnGate[0], r.blnGate[1], r.intMaxMainsCurrent,
                                          static_cast<qint16>(r.lngIdleTime)));
        handled = [&] {
            const Amplifiers &now = record(c.id);
            return now.intV0 == 1 && now.intV1 == 2
                   && static_cast<int>(now.InputSelection) == amp(c.id).state().inputSelect;
        };
        break;
    }
    case CounterKind::SpareShowingTheSameCount: {
        // The operator's level taken just before another unit is put in,
        // which shows the count the unit before showed last, the level
        // given, another input and another level on channel 2: its count
        // stands behind the record's, yet nothing of the unit before is its.
        const quint16 shown = amp(c.id).live().changeCounter;
        EXPECT_TRUE(control->SetVolume(c.id, 1, 9));
        ampsim::Amplifier &unit = spare(ampsim::Family::RSeries);
        unit.state().hasDsp = true;
        unit.loadFactorySettings();
        unit.live().prefix = QByteArrayLiteral("R2");
        unit.state().volume = {9, static_cast<quint8>(held.volume[1] == 2 ? 3 : 2)};
        unit.selectInput(held.inputSelect == 3 ? 1 : 3);
        unit.live().changeCounter = shown;
        handled = [&] {
            const Amplifiers &r = record(c.id);
            return r.intV0 == 9 && r.intV1 == amp(c.id).state().volume[1]
                   && static_cast<int>(r.InputSelection) == amp(c.id).state().inputSelect;
        };
        break;
    }
    case CounterKind::SpareBetweenTheCounts: {
        // Channel 2's level given and shown, then two levels of channel 1,
        // then another unit put in that shows one change more than the unit
        // before showed last: its count stands between that and the
        // record's, which counts the PC's frames. Its channel 2 reads
        // another level, which the PC gave none of since: the unit's own.
        const qint16 level2 = static_cast<qint16>(held.volume[1] == 5 ? 6 : 5);
        EXPECT_TRUE(control->SetVolume(c.id, 2, level2));
        const int asked = amp(c.id).received('S');
        ASSERT_GE(msUntil([&] { return amp(c.id).received('S') >= asked + 2; }, 20 * int(period.value(c.id))), 0);
        ASSERT_EQ(record(c.id).intV1, level2);
        const quint16 shown = amp(c.id).live().changeCounter;
        EXPECT_TRUE(control->SetVolume(c.id, 1, 9));
        EXPECT_TRUE(control->SetVolume(c.id, 1, 8));
        ampsim::Amplifier &unit = spare(ampsim::Family::RSeries);
        unit.state().hasDsp = true;
        unit.loadFactorySettings();
        unit.live().prefix = QByteArrayLiteral("R2");
        // All else as the unit before held it: channel 2 tells alone.
        unit.state().volume = {8, static_cast<quint8>(level2 + 1)};
        unit.state().power = held.power;
        unit.state().mute = held.mute;
        unit.state().r = held.r;
        unit.selectInput(held.inputSelect);
        unit.live().changeCounter = static_cast<quint16>(shown + 1);
        handled = [&, level2] {
            const Amplifiers &r = record(c.id);
            return r.intV0 == 8 && r.intV1 == level2 + 1;
        };
        break;
    }
    case CounterKind::SpareAsMaster:
        // Swapped while off line, then on line as master: the system the PC
        // holds goes to whatever unit answers at the id, not taken over.
        control->SetOnLine(false, false);
        run(2000);
        control->SetVolume(c.id, 1, 9);
        spare(ampsim::Family::RSeries);
        control->SetOnLine(true, false);
        handled = [&] {
            const qint16 v = record(c.id).intV0;
            return amp(c.id).state().volume[0] == v && v != 1;
        };
        break;
    case CounterKind::SpareOfAnotherModel:
        spare(ampsim::Family::TAVO);
        handled = [&] { return mismatches.contains(c.id); };
        break;
    case CounterKind::SwapOffLineThenOnLine:
        control->SetOnLine(false, false);
        run(2000);
        spare(ampsim::Family::RSeries);
        control->SetOnLine(true, true);
        handled = [&] { return record(c.id).intV0 == 1 && record(c.id).intV1 == 2; };
        break;
    case CounterKind::PcCommandAcross65535:
        ASSERT_EQ(record(c.id).lngChangeCounter, 65535);
        EXPECT_TRUE(control->SetVolume(c.id, 1, 7));
        ASSERT_EQ(amp(c.id).live().changeCounter, 0) << "wrapped at the amplifier";
        handled = [&] { return record(c.id).lngChangeCounter == 0 && record(c.id).intV0 == 7; };
        break;
    }
    amp(c.id).clearReceived();
    warmingReads = amp(c.id).received('S');
    const QHash<qint16, int> from = statusesAsked();
    const qint64 start = clock->monotonicMs();
    const int ms = msUntil(handled, 20 * int(period.value(c.id)));
    EXPECT_GE(ms, 0) << "handled";
    EXPECT_LE(ms, 2 * period.value(c.id)) << "within two of its status polls";
    if (c.kind == CounterKind::PcCommandAcross65535 || c.kind == CounterKind::SwapOffLineThenOnLine
        || c.kind == CounterKind::SpareOfTheSameModel || c.kind == CounterKind::SpareWithItsOwnProcessor) {
        EXPECT_EQ(amp(c.id).state().volume[0], c.kind == CounterKind::PcCommandAcross65535 ? 7 : 1) << "not pushed";
    }
    if (c.kind == CounterKind::FactoryReset || c.kind == CounterKind::SpareOfTheSameModel
        || c.kind == CounterKind::SpareWithItsOwnProcessor || c.kind == CounterKind::SpareShowingTheSameCount
        || c.kind == CounterKind::SpareBetweenTheCounts || c.kind == CounterKind::SpareWhileASettingIsGiven) {
        EXPECT_NE(amp(c.id).state().volume, held.volume) << "the record before not pushed";
        for (const char letter : {'p', 'm', 'v', 'w', 'R', 'Z'}) {
            if (letter == 'R' && c.kind == CounterKind::SpareWhileASettingIsGiven)
                continue; // the operator's
            EXPECT_EQ(amp(c.id).received(letter), 0) << "nothing set: " << letter;
        }
        for (const ampsim::Request &r : amp(c.id).requests()) {
            EXPECT_FALSE(r.command == 'x' && r.params.mid(2, 1) == "H") << "no processor write: " << r.params.constData();
        }
    }
    if (c.kind == CounterKind::SpareWithItsOwnProcessor) {
        EXPECT_EQ(amp(c.id).dsp().value("03", "8100"), QByteArray("0064")) << "its processor's own";
    }
    if (c.kind == CounterKind::SpareOfAnotherModel) {
        EXPECT_EQ(mismatches.count(c.id), 1);
    } else {
        // A protection raised afterwards.
        amp(c.id).live().protection[1] = true;
        const int shown = msUntil([&] { return record(c.id).blnProtection1; }, 20 * int(period.value(c.id)));
        EXPECT_GE(shown, 0) << "protection shown";
        EXPECT_LE(shown, 2 * period.value(c.id)) << "protection within two of its status polls";
        EXPECT_EQ(record(c.id).lngChangeCounter, amp(c.id).live().changeCounter) << "in step";
    }
    if (c.kind != CounterKind::SwapOffLineThenOnLine)
        expectOthersAtTheirPeriod(c.id, from, int(clock->monotonicMs() - start), period);
    EXPECT_TRUE(control->IsConnected(c.id));
}

INSTANTIATE_TEST_SUITE_P(Rack, CounterTest, ::testing::ValuesIn(kCounters),
                         [](const ::testing::TestParamInfo<CounterCase> &i) { return std::string(i.param.name); });

// ---- scans of amplifiers that run hot ----------------------------------------------

// Ten amplifiers of every family on one serial line, each at the temperature
// alarm's threshold (70 and 71 degrees, V/W sensor codes 118 and 119) and
// each with channel 1 in protection. Whatever its temperature reads, every
// one that answers is found, and once on line shows its protection after at
// most two status requests: what two statuses agree on is taken at once.
struct HotCase
{
    const char *name;
    bool moving;
    MotionKind kind;
    quint8 degrees; // the base; a moving one reads one more in turn, or at random
    quint8 code;    // V/W
};

void PrintTo(const HotCase &c, std::ostream *os)
{
    *os << c.name;
}

const HotCase kHot[] = {
    {"Steady", false, MotionKind::Alternate, 71, 119},
    {"Alternating", true, MotionKind::Alternate, 70, 118},
    {"AtRandom", true, MotionKind::Random, 70, 118},
};

class HotScanTest : public ControlTest, public ::testing::WithParamInterface<HotCase>
{
};

TEST_P(HotScanTest, FoundAndProtectionShownAtSecondStatus)
{
    const HotCase &c = GetParam();
    QList<PlantAmp> plant(std::begin(kPlant), std::end(kPlant));
    plant << PlantAmp{9, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false}
          << PlantAmp{10, Family::VW, Model::REAL_MODEL_V_Amplifier, false};
    for (const PlantAmp &p : plant) {
        ampsim::Amplifier &a = serial->addAmplifier(p.id, p.family);
        giveOwnSettings(a, p);
        a.live().temperature.fill(p.family == Family::VW ? c.code : c.degrees);
        a.live().protection[0] = true;
        if (c.moving)
            a.setReadingMotion(ampsim::ReadingMotion{MovingReading::Temperature, c.kind, 1, quint32(p.id)});
    }
    EXPECT_TRUE(control->ScanNetwork(nullptr));
    QStringList missing;
    for (const PlantAmp &p : plant) {
        if (control->intFindDevice(p.id) < 0)
            missing << QString::number(p.id);
    }
    EXPECT_TRUE(missing.isEmpty()) << "not found: " << missing.join(QStringLiteral(",")).toStdString();

    // On line, nothing confirmed of any of them.
    QHash<qint16, int> asked;
    for (const PlantAmp &p : plant)
        asked.insert(p.id, onTheLine(p.id)->received('S'));
    control->SetOnLine(true, true);
    probe().timer().setEnabled(true);
    QHash<qint16, int> statusesToShow;
    for (int ms = 0; ms < 120000 && statusesToShow.size() < plant.size(); ms += 100) {
        clock->advance(100);
        for (const PlantAmp &p : plant) {
            if (!statusesToShow.contains(p.id) && control->intFindDevice(p.id) >= 0 && record(p.id).blnProtection0)
                statusesToShow.insert(p.id, onTheLine(p.id)->received('S') - asked.value(p.id));
        }
    }
    for (const PlantAmp &p : plant) {
        SCOPED_TRACE(p.id);
        ASSERT_TRUE(statusesToShow.contains(p.id)) << "its protection shown";
        EXPECT_LE(statusesToShow.value(p.id), 2) << "at its second status";
        EXPECT_EQ(events.count(QStringLiteral("MismatchFound"), p.id), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rack, HotScanTest, ::testing::ValuesIn(kHot),
                         [](const ::testing::TestParamInfo<HotCase> &i) { return std::string(i.param.name); });

} // namespace
