// The emulator reads as a working rack does: readings that move on every
// status read, its own factory reset, counters that wrap, a spare unit put in
// at an id, and the plant options that ask for them.
#include "Amplifier.h"
#include "Clock.h"
#include "PlantOptions.h"
#include "SerialBus.h"
#include "SerialControl.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <QObject>
#include <gtest/gtest.h>

#include <set>

using namespace ampsim;

namespace {

// Drives emulated amplifiers with encoded requests and checks the readings, counters and settings
// they report. ask passes a request to handle and decodes the first reply; statusOf uses it to
// fetch the status text, from which the tests cut fields by position. The swap tests go further
// and reach a replaced unit through a real serial device or UDP socket, and the last tests turn
// command-line options into a plant whose events run on a fake clock. A status read is not
// neutral: it advances a moving reading, so the number and order of reads matter.
std::optional<Request> ask(Amplifier &amp, char command, const QByteArray &params = {})
{
    const QList<Outgoing> out = amp.handle(wire::decode(wire::encode(amp.id(), command, params)));
    // No reply is kept apart from a reply with empty parameters: nullopt here, an empty params
    // there.
    if (out.isEmpty())
        return std::nullopt;
    return wire::decode(out[0].bytes);
}

// Without live.enabled the status is the fixed text "T0STATUS", which has no fields to check, so
// tests of readings start from this unit.
Amplifier liveAmplifier(Family family, qint16 id = 7)
{
    Amplifier amp(id, family);
    amp.live().enabled = true;
    amp.state().power = true;
    return amp;
}

// A missing reply becomes an empty text, so the caller's comparison fails instead of an empty
// optional being read.
QByteArray statusOf(Amplifier &amp)
{
    const auto reply = ask(amp, 'S');
    return reply ? reply->params : QByteArray();
}

// The status without the characters [at, at + size).
QByteArray without(const QByteArray &status, qsizetype at, qsizetype size)
{
    return status.left(at) + status.mid(at + size);
}

} // namespace

TEST(ReadingMotion, AlternatingReadingsMoveOnlyTheirFieldOnEveryRead)
{
    struct Case
    {
        const char *name;
        Family family;
        MovingReading reading;
        // Added to the base on odd reads and held at 255: base 0x36 with span 3 reads 0x39, while
        // base 255 with span 9 stays FF. The limiter row changes its lowest bit only, 0x04 to
        // 0x05.
        int span;
        qsizetype at, size;        // where the reading is in the status text
        QByteArray first, second;  // what the field reads on even and odd reads
    };
    // Bases: R and TAVO at 54 degrees (0x36), V/W sensor codes 0x40, unread byte 0x20.
    const Case cases[] = {
        {"R degrees", Family::RSeries, MovingReading::Temperature, 1, 8, 2, "36", "37"},
        {"V/W codes of the three pairs", Family::VW, MovingReading::Temperature, 1, 14, 6, "404040", "414141"},
        {"TAVO degrees", Family::TAVO, MovingReading::Temperature, 3, 4, 2, "36", "39"},
        {"a reading held at 255", Family::RSeries, MovingReading::Temperature, 9, 8, 2, "FF", "FF"},
        {"TAVO clip limiter", Family::TAVO, MovingReading::TavoLimiter, 1, 22, 2, "04", "05"},
        {"R has no limiter activity", Family::RSeries, MovingReading::TavoLimiter, 1, 8, 2, "36", "36"},
        {"V/W has no limiter activity", Family::VW, MovingReading::TavoLimiter, 1, 14, 2, "40", "40"},
        {"R unread byte", Family::RSeries, MovingReading::UnreadByte, 0x10, 16, 2, "20", "30"},
        {"V/W unread byte", Family::VW, MovingReading::UnreadByte, 1, 26, 2, "20", "21"},
        {"TAVO unread byte", Family::TAVO, MovingReading::UnreadByte, 2, 26, 2, "20", "22"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Amplifier amp = liveAmplifier(c.family);
        amp.state().hasDsp = c.family == Family::RSeries;
        const bool vw = c.family == Family::VW;
        amp.live().temperature = vw ? std::array<quint8, 3>{0x40, 0x40, 0x40} : std::array<quint8, 3>{54, 54, 54};
        // The row is picked by the text of its name, here and in the check of the base below, so
        // renaming it changes the test.
        if (QByteArray(c.name).contains("255"))
            amp.live().temperature[0] = 255;
        amp.live().limiters = 0x04; // the current clamp holds still beside it
        amp.live().unread = 0x20;
        // Has to be read before the motion is set: it is the reference for all characters outside
        // the moving field.
        const QByteArray steady = statusOf(amp);
        amp.setReadingMotion(ReadingMotion{c.reading, MotionKind::Alternate, c.span, 1});

        // All four reads are taken before anything is checked. Another status read in between
        // would swap the even and odd values.
        QList<QByteArray> reads;
        for (int i = 0; i < 4; ++i)
            reads.append(statusOf(amp));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(reads[i].mid(c.at, c.size), i % 2 == 0 ? c.first : c.second) << "read " << i;
            // Cuts the moving field out of both texts, so a motion that spilled into a
            // neighbouring field would show.
            EXPECT_EQ(without(reads[i], c.at, c.size), without(steady, c.at, c.size)) << "read " << i;
        }
        // The motion is added to what is reported, not to the live value. Otherwise alternating
        // readings would drift further from the base with each odd read.
        EXPECT_EQ(amp.live().temperature[0], vw ? 0x40 : QByteArray(c.name).contains("255") ? 255 : 54)
            << "the base stays as set";
        EXPECT_EQ(amp.live().unread, 0x20);
        EXPECT_EQ(amp.live().limiters, 0x04);
    }
}

TEST(ReadingMotion, RandomReadingsStayInTheirSpanAndRepeatWithTheirSeed)
{
    struct Case
    {
        Family family;
        MovingReading reading;
        int span;
        qsizetype at;
        int base;
    };
    const Case cases[] = {
        {Family::RSeries, MovingReading::Temperature, 3, 8, 54},
        {Family::VW, MovingReading::Temperature, 2, 14, 0x40},
        {Family::TAVO, MovingReading::TavoLimiter, 9, 22, 0},
        {Family::TAVO, MovingReading::UnreadByte, 5, 26, 0},
    };
    // Builds a new amplifier for each run, so the random sequence starts over and two runs with
    // one seed can be compared. The base goes into all three temperatures; the limiter and
    // unread-byte rows rely on their own live values starting at 0.
    const auto run = [](const Case &c, quint32 seed) {
        Amplifier amp = liveAmplifier(c.family);
        amp.live().temperature.fill(static_cast<quint8>(c.base));
        amp.setReadingMotion(ReadingMotion{c.reading, MotionKind::Random, c.span, seed});
        QList<int> values;
        // 200 reads for at most six different values. As the seed is fixed, whether every value
        // comes up does not vary from run to run.
        for (int i = 0; i < 200; ++i)
            values.append(statusOf(amp).mid(c.at, 2).toInt(nullptr, 16));
        return values;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reading));
        const QList<int> values = run(c, 5);
        // The limiter is one bit: on or off, whatever the span.
        const int top = c.reading == MovingReading::TavoLimiter ? 1 : c.span;
        // A std::set is sorted, so its first and last elements are the lowest and highest reading.
        // Base 54 with span 3 has to give exactly 54, 55, 56 and 57, which is top + 1 = 4 values.
        const std::set<int> seen(values.begin(), values.end());
        EXPECT_EQ(static_cast<int>(seen.size()), top + 1) << "every value of the span comes up";
        EXPECT_EQ(*seen.begin(), c.base);
        EXPECT_EQ(*seen.rbegin(), c.base + top);
        EXPECT_EQ(run(c, 5), values) << "the same seed, the same readings";
        EXPECT_NE(run(c, 6), values);
    }
}

TEST(ReadingMotion, FollowsTheBaseAndStopsWhenCleared)
{
    Amplifier amp = liveAmplifier(Family::RSeries);
    amp.live().temperature[0] = 54;
    // A default ReadingMotion alternates the temperature with span 1, as the reads below show:
    // 0x36, then 0x37.
    amp.setReadingMotion(ReadingMotion{});
    EXPECT_EQ(statusOf(amp).mid(8, 2), "36");
    EXPECT_EQ(amp.statusText().mid(8, 2), "37") << "a status built by hand is a read too";
    // Two reads have been made, so the next is an even one and shows the new base itself, 60 =
    // 0x3C; the one after adds the span, 0x3D.
    amp.live().temperature[0] = 60; // warming
    EXPECT_EQ(statusOf(amp).mid(8, 2), "3C");
    EXPECT_EQ(statusOf(amp).mid(8, 2), "3D");
    ASSERT_TRUE(amp.readingMotion());
    EXPECT_EQ(amp.readingMotion()->reading, MovingReading::Temperature);

    amp.setReadingMotion(std::nullopt);
    EXPECT_FALSE(amp.readingMotion());
    // Two reads in a row would differ if the motion still ran.
    EXPECT_EQ(statusOf(amp), statusOf(amp));
    EXPECT_EQ(statusOf(amp).mid(8, 2), "3C");

    // Left without live.enabled, so it answers the fixed text even with a motion set.
    Amplifier canned(3, Family::TAVO);
    canned.setReadingMotion(ReadingMotion{});
    EXPECT_EQ(statusOf(canned), "T0STATUS") << "a canned status has no readings to move";
}

TEST(FactoryReset, SettingsAndCountersBackToTheFamilysFactoryState)
{
    struct Case
    {
        const char *name;
        Family family;
        bool dsp;
    };
    const Case cases[] = {
        {"R with DSP", Family::RSeries, true},
        {"V/W", Family::VW, false},
        {"TAVO", Family::TAVO, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Amplifier amp = liveAmplifier(c.family);
        amp.state().hasDsp = c.dsp;
        // The settings are moved away from the factory state partly by command and partly by
        // direct writes. The counters and a checksum are set too, so that each has something to be
        // reset from.
        ask(amp, 'v', "006");
        ask(amp, 'm', "11");
        amp.state().r.inputGain = {26, 32};
        amp.state().inputSelect = 3;
        amp.live().changeCounter = 300;
        amp.live().dspCounter = 40;
        amp.live().checksum[1] = 0x1234;
        // A reading, not a setting: it has to survive the reset, as does the information text
        // below.
        amp.live().temperature[0] = 58;
        amp.state().information = "1.0/2.3,RACK 4";
        // The block parameter differs by family in its prefix and layout. V/W gets none in this
        // test.
        if (c.family != Family::VW)
            ask(amp, 'x', c.family == Family::TAVO ? "04H0100000000FF" : "03H8700FF9C");
        // The expected result is a second unit that loads the factory settings, not a list of
        // values. It is given the same temperature and standby, the things loadFactorySettings is
        // not relied on for, so that the two status texts can be compared whole.
        Amplifier factory = liveAmplifier(c.family);
        factory.state().hasDsp = c.dsp;
        factory.state().power = false;
        factory.live().temperature[0] = 58;
        factory.loadFactorySettings();

        amp.factoryReset();
        EXPECT_EQ(amp.live().changeCounter, 0);
        EXPECT_EQ(amp.live().dspCounter, 0);
        EXPECT_EQ(amp.statusText(), factory.statusText())
            << "settings, counters and block checksums as the factory's; readings as they were";
        EXPECT_FALSE(amp.state().power) << "it comes back in standby, as from the factory";
        EXPECT_EQ(amp.state().volume, factory.state().volume);
        EXPECT_EQ(amp.state().mute, factory.state().mute);
        EXPECT_EQ(amp.state().r, factory.state().r);
        EXPECT_EQ(amp.state().inputSelect, 0);
        // The same block names are asked of both units in every case, whatever the family, so one
        // list serves all rows.
        for (const char *block : {"common", "channel1", "channel2", "channel", "limiters", "equalizer"})
            EXPECT_EQ(amp.dsp().block(block), factory.dsp().block(block)) << block;
        EXPECT_EQ(amp.live().temperature[0], 58);
        EXPECT_EQ(amp.state().information, "1.0/2.3,RACK 4");

        ask(amp, 'v', "010");
        EXPECT_EQ(amp.live().changeCounter, 1) << "it counts on from 0";
    }
}

TEST(ChangeCounters, EveryChangeCountsAndWrapsPast65535)
{
    struct Case
    {
        // Used in the trace only; command 0 further down stands for the front panel, which sends
        // no request.
        const char *name;
        Family family;
        char command;
        QByteArray params;
        bool dspCounter;
    };
    const Case cases[] = {
        {"power", Family::RSeries, 'p', "1", false},
        {"mute", Family::VW, 'm', "31", false},
        {"volume", Family::TAVO, 'v', "105", false},
        {"all volumes", Family::VW, 'w', "010203040506", false},
        {"R settings", Family::RSeries, 'R', "1A1A28280F00012C", false},
        {"input", Family::RSeries, 'Z', "02", false},
        {"TAVO parameter", Family::TAVO, 'x', "04H0100000000FF", false},
        {"R DSP parameter", Family::RSeries, 'x', "03H8700FF9C", true},
        {"front-panel standby", Family::TAVO, 0, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Amplifier amp = liveAmplifier(c.family);
        amp.state().power = false;
        amp.state().hasDsp = c.family == Family::RSeries;
        // References into the same unit: counter is the one the row must move, other the one that
        // must stay at 0. An R DSP parameter counts in dspCounter, a TAVO parameter in
        // changeCounter.
        quint16 &counter = c.dspCounter ? amp.live().dspCounter : amp.live().changeCounter;
        const quint16 &other = c.dspCounter ? amp.live().changeCounter : amp.live().dspCounter;
        // Two changes away from the wrap: 0xFFFE goes to 0xFFFF, then to 0.
        counter = 0xFFFE;
        // The second call sends the very same request, so a command that sets the value already in
        // place has to count as well. The front panel toggles instead, on and then off again. The
        // lambda must return void, since ASSERT_EQ returns from it without a value.
        const auto change = [&] {
            if (c.command == 0)
                amp.setPowerAtFrontPanel(!amp.state().power);
            else
                ASSERT_EQ(ask(amp, c.command, c.params)->params.right(1), QByteArray(1, '\x06'));
        };
        change();
        EXPECT_EQ(counter, 0xFFFF);
        change();
        EXPECT_EQ(counter, 0) << "16 bits: past 65535 it wraps to 0";
        EXPECT_EQ(other, 0);
    }
}

TEST(SwapAmplifier, ASpareTakesTheIdOnTheSerialLine)
{
    SerialBus bus;
    ASSERT_TRUE(bus.isOpen());
    bus.addAmplifier(1, Family::VW);
    // Given a counter and a volume that a fresh unit does not have, so that anything carried over
    // to the spare would show. The reference is not used after the swap.
    Amplifier &old = bus.addAmplifier(2, Family::RSeries);
    old.live().enabled = true;
    old.live().changeCounter = 300;
    old.state().volume[0] = 6;
    bus.addAmplifier(3, Family::TAVO);

    // The spare is of another family, so the checks can tell it from the unit it replaces. Its
    // neighbours at 1 and 3 have to stay as they were.
    Amplifier &spare = bus.swapAmplifier(2, Family::TAVO);
    EXPECT_EQ(bus.amplifier(2), &spare);
    EXPECT_EQ(spare.family(), Family::TAVO);
    EXPECT_EQ(spare.live().changeCounter, 0);
    EXPECT_EQ(spare.state().volume[0], 0);
    EXPECT_EQ(bus.amplifier(1)->family(), Family::VW);
    EXPECT_EQ(bus.amplifier(3)->family(), Family::TAVO);
    Amplifier &added = bus.swapAmplifier(4, Family::VW);
    EXPECT_EQ(bus.amplifier(4), &added) << "an empty place takes a unit too";

    // Tells SerialControl which device is behind port 9. It is needed until the port is open and
    // removed after that, so that later tests do not inherit it.
    qputenv("CORVANTA_COM9", bus.devicePath().toLocal8Bit());
    platform::SerialControl com;
    ASSERT_TRUE(com.setCommPort(9));
    ASSERT_TRUE(com.setSettings(QStringLiteral("19200,n,8,1")));
    ASSERT_TRUE(com.setPortOpen(true)) << com.lastErrorString().toStdString();
    qunsetenv("CORVANTA_COM9");
    ASSERT_TRUE(com.Output(wire::encode(2, 'S', "")));
    // The spare was not set live, so its answer is the fixed status text, framed with id 2.
    const QByteArray reply = wire::encode(2, 'S', "T0STATUS");
    QByteArray got;
    // The reply may arrive in several pieces, which are joined until there are enough bytes.
    // Surplus bytes also end the wait and then fail the comparison.
    ASSERT_TRUE(platform::waitUntil([&] {
        if (com.InBufferCount() > 0)
            got += com.Input();
        return got.size() >= reply.size();
    }, 2000));
    EXPECT_EQ(got, reply) << "the spare answers at the id";
    // Exactly one request reached the new unit itself, so the reply did not come from the one it
    // replaced.
    EXPECT_EQ(spare.received('S'), 1);
}

TEST(SwapAmplifier, ASpareTakesTheIdAtTheSameUdpAddress)
{
    // Both amplifiers share this port and differ by loopback address only.
    const quint16 port = testenv::freeUdpPort();
    UdpBus bus;
    ASSERT_NE(bus.addAmplifier(4, QHostAddress(QStringLiteral("127.0.0.14")), port), nullptr);
    ASSERT_NE(bus.addAmplifier(5, QHostAddress(QStringLiteral("127.0.0.15")), port, Family::VW), nullptr);
    // Kept as text from before the swap, to compare with the endpoint afterwards and with the
    // sender of the reply.
    const QString endpoint = bus.endpointOf(4);
    bus.amplifier(4)->live().changeCounter = 300;

    Amplifier &spare = bus.swapAmplifier(4, Family::TAVO);
    EXPECT_EQ(bus.amplifier(4), &spare);
    EXPECT_EQ(spare.live().changeCounter, 0);
    EXPECT_EQ(bus.endpointOf(4), endpoint);

    platform::UdpSocketControl client;
    // The client needs a bound port of its own for the reply to come back to.
    ASSERT_TRUE(client.bind(testenv::freeUdpPort()));
    QList<QByteArray> replies;
    QStringList from;
    QObject::connect(&client, &platform::UdpSocketControl::DataArrival,
                     [&](const QByteArray &d, const QString &h, quint16 p) {
                         replies.append(d);
                         // Joined as host:port, the form endpointOf returns, so that the two can
                         // be compared directly.
                         from.append(h + QLatin1Char(':') + QString::number(p));
                     });
    client.setRemoteHost(QStringLiteral("127.0.0.14"));
    client.setRemotePort(port);
    ASSERT_TRUE(client.SendData(wire::encode(4, 'S', "")));
    ASSERT_TRUE(platform::waitUntil([&] { return !replies.isEmpty(); }, 2000));
    EXPECT_EQ(replies[0], wire::encode(4, 'S', "T0STATUS"));
    EXPECT_EQ(from[0], endpoint);
    EXPECT_EQ(spare.received('S'), 1);
}

TEST(PlantOptions, RackReadingsAndEvents)
{
    // Puts the same four-amplifier plant before the options of each check. Ids 1 to 4 exist, so 9
    // is a well-formed id that is not in the plant.
    const auto read = [](QStringList args, PlantOptions &plant, QString *why) {
        args = QStringList{"--models", "1=vw,2=r,3=r-dsp,4=tavo", "--live", "--seed", "10"} + args;
        return readPlantOptions(args, plant, why);
    };
    PlantOptions p;
    QString why;
    ASSERT_TRUE(read({"--reading-alternate", "1=temperature,4=limiter", "--reading-random", "2=unread:8",
                      "--counter", "3=65535,4=0", "--factory-reset-after", "2=30000", "--swap-after",
                      "3=1000:tavo,4=2000:r-dsp"},
                     p, &why))
        << why.toStdString();
    // QMap returns its keys in ascending order, hence 1, 2, 4 although 4 was given before 2.
    ASSERT_EQ(p.readingMotions.keys(), (QList<qint16>{1, 2, 4}));
    EXPECT_EQ(p.readingMotions[1].reading, MovingReading::Temperature);
    EXPECT_EQ(p.readingMotions[1].kind, MotionKind::Alternate);
    // No span was given for amplifier 1, so it is 1; "unread:8" sets 8 for amplifier 2.
    EXPECT_EQ(p.readingMotions[1].span, 1);
    EXPECT_EQ(p.readingMotions[4].reading, MovingReading::TavoLimiter);
    EXPECT_EQ(p.readingMotions[2].reading, MovingReading::UnreadByte);
    EXPECT_EQ(p.readingMotions[2].kind, MotionKind::Random);
    EXPECT_EQ(p.readingMotions[2].span, 8);
    // Both ends of the 16-bit range are accepted; 65536 is among the refused values below.
    EXPECT_EQ(p.startCounters, (QMap<qint16, quint16>{{3, 65535}, {4, 0}}));
    EXPECT_EQ(p.factoryResetAfterMs, (QMap<qint16, int>{{2, 30000}}));
    ASSERT_EQ(p.swapsAfter.keys(), (QList<qint16>{3, 4}));
    EXPECT_EQ(p.swapsAfter[3].afterMs, 1000);
    EXPECT_EQ(p.swapsAfter[3].model.family, Family::TAVO);
    EXPECT_TRUE(p.swapsAfter[4].model.dsp);

    // One broken rule a row: unknown names, spans outside 0 to 255, a part too many or missing, an
    // id given twice, numbers out of range, parts in the wrong order, and ids not in the plant.
    const QStringList refused[] = {
        {"--reading-alternate", "1=pressure"},    {"--reading-alternate", "1=temperature:256"},
        {"--reading-random", "1=unread:-1"},      {"--reading-random", "1=unread:2:3"},
        {"--reading-alternate", "temperature"},   {"--reading-alternate", "1=temperature,1=unread"},
        {"--counter", "3=65536"},                 {"--counter", "3=x"},
        {"--counter", "0=5"},                     {"--factory-reset-after", "2=-5"},
        {"--factory-reset-after", "2"},           {"--swap-after", "3=1000"},
        {"--swap-after", "3=1000:amp"},           {"--swap-after", "3=tavo:1000"},
        {"--counter", "9=5"},                     {"--swap-after", "9=1000:r"},
    };
    for (const QStringList &args : refused) {
        PlantOptions bad;
        QString reason;
        EXPECT_FALSE(read(args, bad, &reason)) << args.join(QLatin1Char(' ')).toStdString();
        // The first argument of a row is the option itself, and the reason has to open with it so
        // that the user sees which one was refused.
        EXPECT_TRUE(reason.startsWith(args.first())) << reason.toStdString();
    }
    // Each option is valid alone. The refusal comes from the two naming the same amplifier.
    PlantOptions both;
    EXPECT_FALSE(read({"--reading-alternate", "1=temperature", "--reading-random", "1=unread"}, both, &why))
        << "one moving reading an amplifier";
    EXPECT_TRUE(why.contains(QLatin1String("one reading an amplifier"))) << why.toStdString();
    EXPECT_FALSE(read({"--counter", "9=5"}, both, &why));
    EXPECT_EQ(why, QStringLiteral("--counter: amplifier 9 is not in the plant"));
}

TEST(PlantOptions, RackEventsHappenOnTheClock)
{
    // It is handed to nothing: its existence puts the plant's events on fake time, so it has to be
    // created before startPlantEvents. Time then passes only through advance().
    platform::FakeClock clock;
    PlantOptions plant;
    QString why;
    ASSERT_TRUE(readPlantOptions({"--models", "1=r,2=r,3=tavo", "--live", "--on", "--reading-alternate",
                                  "2=temperature:2", "--counter", "1=300,2=65535", "--factory-reset-after", "1=5000",
                                  "--swap-after", "2=8000:tavo"},
                                 plant, &why))
        << why.toStdString();
    std::map<qint16, std::unique_ptr<Amplifier>> units;
    for (qint16 id : plant.ids) {
        units[id] = std::make_unique<Amplifier>(id, plant.modelOf(id).family);
        // Applies the options given for this id, such as its start counter and moving reading. The
        // events are started separately further down.
        plant.setUp(*units[id]);
    }
    EXPECT_EQ(units[1]->live().changeCounter, 300);
    EXPECT_EQ(units[2]->live().changeCounter, 65535);
    EXPECT_EQ(units[3]->live().changeCounter, 0);
    EXPECT_TRUE(units[2]->readingMotion());
    EXPECT_FALSE(units[1]->readingMotion());
    // One change on a counter that starts at 65535 wraps it to 0.
    ask(*units[2], 'v', "105");
    EXPECT_EQ(units[2]->live().changeCounter, 0);

    PlantBus bus;
    // The count() check matters: units[id] alone would add an empty entry for an unknown id.
    bus.amplifier = [&](qint16 id) { return units.count(id) ? units[id].get() : nullptr; };
    bus.swap = [&](qint16 id, Family family) -> Amplifier & {
        // Assigning the new pointer destroys the former unit, so references to it taken earlier
        // become invalid.
        units[id] = std::make_unique<Amplifier>(id, family);
        return *units[id];
    };
    QList<qint16> swapped;
    QObject owner;
    startPlantEvents(plant, &owner, bus, [&](Amplifier &spare) { swapped.append(spare.id()); });
    // Gives the factory reset a setting to clear, besides the counter.
    units[1]->state().volume[0] = 6;
    // The steps add up to 4999, 5000, 7999 and 8000 ms, so each event is checked 1 ms before it is
    // due and at its time.
    clock.advance(4999);
    EXPECT_EQ(units[1]->live().changeCounter, 300);
    clock.advance(1);
    EXPECT_EQ(units[1]->live().changeCounter, 0) << "reset itself at 5 s";
    EXPECT_EQ(units[1]->state().volume[0], 0);
    clock.advance(2999);
    EXPECT_TRUE(swapped.isEmpty());
    clock.advance(1);
    EXPECT_EQ(swapped, QList<qint16>{2});
    // Looked up after the swap, since the unit that was at this id before no longer exists.
    Amplifier &spare = *units[2];
    EXPECT_EQ(spare.family(), Family::TAVO);
    EXPECT_EQ(spare.live().changeCounter, 0) << "a spare starts fresh, not at the id's start counter";
    // Live mode and power come from --live and --on, so the plant's options are applied to the
    // spare as well, all but the start counter.
    EXPECT_TRUE(spare.live().enabled);
    EXPECT_TRUE(spare.state().power);
    ASSERT_TRUE(spare.readingMotion()) << "the id's moving reading stays with the place in the rack";
    EXPECT_EQ(spare.readingMotion()->span, 2);
    EXPECT_EQ(statusOf(spare).left(2), "T0");
}
