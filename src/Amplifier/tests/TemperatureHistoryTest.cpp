#include <LocaleNumber.h>
#include <TemperatureHistory.h>

#include <gtest/gtest.h>

namespace {

constexpr qint32 Minute = 60000;
const TemperatureHistory::Geometry kGeometry{600.0, 8310.0, 3660.0, 900.0};

struct Rings
{
    QVector<qint32> ticks = QVector<qint32>(60);
    QVector<quint8> t12 = QVector<quint8>(60);
    QVector<quint8> t34 = QVector<quint8>(60);
    QVector<quint8> t56 = QVector<quint8>(60);
    // Sample at ring position pos (1-based).
    void set(int pos, qint32 tick, int a, int b = 0)
    {
        ticks[pos - 1] = tick;
        t12[pos - 1] = static_cast<quint8>(a);
        t34[pos - 1] = static_cast<quint8>(b);
    }
};

// A label as shown, in the locale's digits, read back in C notation: the
// tests name the labels in ASCII digits.
QString asWritten(const QString &shown)
{
    return platform::toCNotation(shown);
}

QStringList labels(const TemperatureHistory::Axis &a)
{
    return {asWritten(a.labels[0]), asWritten(a.labels[1]), asWritten(a.labels[2]), asWritten(a.labels[3])};
}

TEST(TemperatureHistory, MinuteFormat)
{
    const struct
    {
        qint32 minutes;
        const char *text;
    } cases[] = {{0, "0'"}, {40, "40'"}, {59, "59'"}, {60, "1h"}, {120, "2h"}, {61, "1h 1'"}, {75, "1h 15'"},
                 {96, "1h 36'"}, {725, "12h 5'"}};
    for (const auto &c : cases)
        EXPECT_EQ(asWritten(TemperatureHistory::minuteText(c.minutes)), QString::fromUtf8(c.text)) << c.minutes;
}

TEST(TemperatureHistory, TimeAxisFromTheFirstSample)
{
    const quint32 now = 10'000'000;
    const struct
    {
        const char *what;
        qint32 firstAgoMs;   // 0 = no first sample yet
        qint32 oldestAgoMs;  // tick of the oldest sample in the history
        qint32 start, span;
        QStringList text;
    } cases[] = {
        {"no sample yet", 0, 0, 0, 15, {"0'", "5'", "10'", "15'"}},
        {"first 7 minutes ago", 7 * Minute, 7 * Minute, 0, 15, {"0'", "5'", "10'", "15'"}},
        {"first 95 minutes ago", 95 * Minute, 95 * Minute, 0, 96, {"0'", "32'", "1h 4'", "1h 36'"}},
        // The ring no longer holds the first sample: the axis starts after it.
        {"oldest 30 minutes after the first", 150 * Minute, 120 * Minute, 31, 151, {"31'", "1h 11'", "1h 51'", "2h 31'"}},
    };
    for (const auto &c : cases) {
        TemperatureHistory h;
        Rings r;
        const qint32 first = c.firstAgoMs ? static_cast<qint32>(now) - c.firstAgoMs : 0;
        if (c.firstAgoMs)
            r.set(1, static_cast<qint32>(now) - c.oldestAgoMs, 40);
        ASSERT_TRUE(h.setRings(first, r.ticks, r.t12, r.t34, r.t56, 1));
        TemperatureHistory::Axis axis;
        EXPECT_TRUE(h.timeAxis(now, &axis)) << c.what;
        EXPECT_EQ(axis.startMinute, c.start) << c.what;
        EXPECT_EQ(axis.spanMinutes, c.span) << c.what;
        EXPECT_EQ(labels(axis), c.text) << c.what;
    }
}

TEST(TemperatureHistory, TheRingIsStoredOldestFirst)
{
    Rings r;
    for (int i = 1; i <= 60; ++i)
        r.set(i, 1000 + i, i, 100 + i);
    const struct
    {
        qint16 punt;
        int firstTemp, lastTemp;
    } cases[] = {{1, 1, 60}, {60, 60, 59}, {30, 30, 29}, {61, 1, 60}};
    for (const auto &c : cases) {
        TemperatureHistory h;
        ASSERT_TRUE(h.setRings(1001, r.ticks, r.t12, r.t34, r.t56, c.punt)) << c.punt;
        EXPECT_EQ(h.temp12().first(), c.firstTemp) << c.punt;
        EXPECT_EQ(h.temp12().last(), c.lastTemp) << c.punt;
        EXPECT_EQ(h.ticks().first(), 1000 + c.firstTemp) << c.punt;
        EXPECT_EQ(h.temp34().first(), 100 + c.firstTemp) << c.punt;
    }
}

TEST(TemperatureHistory, RingsOfWrongShapeAreRefusedAndChangeNothing)
{
    Rings r;
    r.set(1, 5000, 40);
    TemperatureHistory h;
    ASSERT_TRUE(h.setRings(5000, r.ticks, r.t12, r.t34, r.t56, 1));
    Rings bad;
    for (qint16 punt : {0, 62, -1})
        EXPECT_FALSE(h.setRings(9, bad.ticks, bad.t12, bad.t34, bad.t56, punt)) << punt;
    bad.t34.resize(59);
    EXPECT_FALSE(h.setRings(9, bad.ticks, bad.t12, bad.t34, bad.t56, 1));
    EXPECT_EQ(h.firstTick(), 5000);
    EXPECT_EQ(h.temp12().first(), 40);

    // The lenient copy skips what does not exist and goes on.
    TemperatureHistory lenient;
    Rings s;
    for (int i = 1; i <= 60; ++i)
        s.set(i, 1000 + i, i);
    lenient.setRingsLenient(1001, s.ticks, s.t12, 0);
    EXPECT_EQ(lenient.temp12()[0], 0);  // its source (ring place 0) does not exist
    EXPECT_EQ(lenient.temp12()[1], 1);
    EXPECT_EQ(lenient.temp12()[59], 59);
    lenient.setRingsLenient(1001, s.ticks, s.t12.mid(0, 10), 1);
    EXPECT_EQ(lenient.temp12()[9], 10);
    EXPECT_EQ(lenient.temp12()[10], 0);
}

TEST(TemperatureHistory, SegmentsNeedBothChannels12Values)
{
    const quint32 now = 50 * Minute;
    const qint32 first = 10 * Minute;
    Rings r;
    r.set(1, first, 30, 20);
    r.set(2, first + 3 * Minute, 50, 25);
    r.set(3, first + 6 * Minute, 0, 40); // no channels 1-2 value: no segment around it
    r.set(4, first + 9 * Minute, 60, 45);
    r.set(5, first + 12 * Minute, 70, 0);
    TemperatureHistory h;
    ASSERT_TRUE(h.setRings(first, r.ticks, r.t12, r.t34, r.t56, 1));

    std::vector<TemperatureHistory::Segment> segs;
    TemperatureHistory::Axis axis;
    ASSERT_TRUE(h.segments(now, true, true, kGeometry, &axis, &segs));
    EXPECT_EQ(axis.spanMinutes, 41);
    using C = TemperatureHistory::Curve;
    ASSERT_EQ(segs.size(), 4u);
    EXPECT_EQ(segs[0].curve, C::Channels12);
    // Sample 1 lies at the left end, 30 degrees up the scale.
    EXPECT_EQ(segs[0].tw.p1(), QPointF(600, 3660 - 828));
    EXPECT_EQ(segs[1].curve, C::Channels34);
    EXPECT_EQ(segs[2].curve, C::Channels12); // samples 4-5
    // The channels 3-4 curve follows its own first value only: 45 to 0.
    EXPECT_EQ(segs[3].curve, C::Channels34);
    EXPECT_EQ(segs[3].tw.y2(), 3660);

    ASSERT_TRUE(h.segments(now, true, false, kGeometry, &axis, &segs));
    EXPECT_EQ(segs.size(), 2u);
    ASSERT_TRUE(h.segments(now, false, false, kGeometry, &axis, &segs));
    EXPECT_TRUE(segs.empty());
}

TEST(TemperatureHistory, PlotPointsRoundToWholeTwips)
{
    TemperatureHistory::Axis axis;
    axis.startMinute = 0;
    axis.spanMinutes = 15;
    EXPECT_EQ(TemperatureHistory::plotPoint(0, 0, axis, kGeometry), QPointF(600, 3660));
    EXPECT_EQ(TemperatureHistory::plotPoint(100, 15, axis, kGeometry), QPointF(8310, 900));
    // 7710 x 1 / 3 = 2570 exactly; 1 degree is 27.6 twips; 112 degrees plot above the top line.
    EXPECT_EQ(TemperatureHistory::plotPoint(1, 5, axis, kGeometry), QPointF(3170, 3632));
    EXPECT_EQ(TemperatureHistory::plotPoint(112, 5, axis, kGeometry).y(), 569);
}

TEST(TemperatureHistory, NothingToDrawFromIsReported)
{
    TemperatureHistory::Axis axis;
    std::vector<TemperatureHistory::Segment> segs;
    TemperatureHistory never;
    EXPECT_FALSE(never.segments(1000, true, true, kGeometry, &axis, &segs));
    EXPECT_EQ(asWritten(axis.labels[3]), QStringLiteral("15'")); // the labels are written all the same

    // A first sample but no sample time in the history.
    Rings empty;
    TemperatureHistory noTicks;
    ASSERT_TRUE(noTicks.setRings(5000, empty.ticks, empty.t12, empty.t34, empty.t56, 1));
    TemperatureHistory::Axis untouched;
    EXPECT_FALSE(noTicks.segments(9000, true, true, kGeometry, &untouched, &segs));
    EXPECT_TRUE(untouched.labels[0].isEmpty());

    // The only sample lies in the axis' last minute: the axis has no width.
    Rings late;
    late.set(1, 14 * Minute + 30000, 40);
    TemperatureHistory h;
    ASSERT_TRUE(h.setRings(1, late.ticks, late.t12, late.t34, late.t56, 1));
    EXPECT_FALSE(h.segments(14 * Minute + 40000, true, true, kGeometry, &axis, &segs));
}

TEST(TemperatureHistory, ElapsedTimeSurvivesTheTickCounterWrapping)
{
    const qint32 first = static_cast<qint32>(0xFFFFFFFFu - 5u * Minute); // 5 minutes before the wrap
    const quint32 now = 94u * Minute;                                    // 99 minutes after the first sample
    Rings r;
    r.set(1, first, 40);
    r.set(2, static_cast<qint32>(static_cast<quint32>(first) + 10u * Minute), 45);
    TemperatureHistory h;
    ASSERT_TRUE(h.setRings(first, r.ticks, r.t12, r.t34, r.t56, 1));
    TemperatureHistory::Axis axis;
    std::vector<TemperatureHistory::Segment> segs;
    ASSERT_TRUE(h.segments(now, true, true, kGeometry, &axis, &segs));
    EXPECT_EQ(axis.spanMinutes, 100);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].tw.x2(), 600 + std::nearbyint(7710.0 * 10 / 100));
}

} // namespace
