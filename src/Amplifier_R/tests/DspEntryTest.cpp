/*
 * Checks the conversions between typed text, fader positions and delay units with tables of inputs
 * and expected results. Reading and writing numbers is repeated under two decimal separators,
 * because the program's default locale decides how a number is written. The remaining tests pin
 * down rounding, limits and the way back from a rounded value.
 */
#include <DspEntry.h>

#include <QLocale>
#include <gtest/gtest.h>

using namespace dspentry;

namespace {

// Runs a body under the "." and the "," decimal separator.
template <typename Body>
void inBothLocales(Body body)
{
    // A default-constructed QLocale holds the current default. That default is shared by the whole
    // program, so it is put back at the end for the tests that follow.
    const QLocale before;
    for (QLocale::Language language : {QLocale::English, QLocale::German}) {
        QLocale::setDefault(QLocale(language));
        body(language == QLocale::German ? QStringLiteral(",") : QStringLiteral("."));
    }
    QLocale::setDefault(before);
}

TEST(DspEntry, ReadDecimalTakesCommaAndPointAlike)
{
    // Reading stops at the first character that no longer fits: "12abc" gives 12, "1,2,3" gives
    // 1.2 and "3e" gives 3. Spaces are skipped, and text without a leading number gives 0.
    const struct
    {
        const char *text;
        double value;
    } cases[] = {{"1,5", 1.5},  {"1.5", 1.5},   {" 2 000", 2000}, {"-5", -5},    {"+7", 7},     {"12abc", 12},
                 {"abc", 0},    {"", 0},        {"1,2,3", 1.2},   {"3e2", 300},  {"3e", 3},     {".5", 0.5},
                 {"-", 0},      {"1-2", 1},     {"7.", 7}};
    inBothLocales([&](const QString &) {
        for (const auto &c : cases)
            EXPECT_DOUBLE_EQ(ReadDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
    });
}

TEST(DspEntry, NumbersAreWrittenInTheUsersFormat)
{
    inBothLocales([](const QString &point) {
        EXPECT_EQ(numberText(0.7), QStringLiteral("0") + point + QStringLiteral("7"));
        EXPECT_EQ(numberText(2000), QStringLiteral("2000"));
        // The sum is not exactly 3.2 in binary; the text has to hide that remainder. The last case
        // shows the limit, 15 significant digits.
        EXPECT_EQ(numberText(-40 + 432 * 55.0 / 550), QStringLiteral("3") + point + QStringLiteral("2"));
        EXPECT_EQ(numberText(-0.0), QStringLiteral("0"));
        EXPECT_EQ(numberText(1000.0 / 340), QStringLiteral("2") + point + QStringLiteral("94117647058824"));
    });
}

TEST(DspEntry, RoundingTakesHalvesToEven)
{
    // 4.25 and 2.5 are exact in binary, so they are true halves and go to the even neighbour.
    EXPECT_EQ(roundTo(4.25, 1), 4.2);
    EXPECT_EQ(roundTo(2.5, 0), 2.0);
    EXPECT_EQ(roundTo(3.5, 0), 4.0);
    EXPECT_EQ(roundTo(0.68, 1), 0.7);
}

TEST(DspEntry, GainFaderMapping)
{
    // Position is (gain - minVal) * nDiv / (maxVal - minVal), cut to the fader's ends. For 3.25
    // that is 43.25 * 10 = 432.5, stored as 432, which reads back as 3.2.
    const struct
    {
        double gain, minVal, maxVal;
        qint16 nDiv;
        qint16 position;
        double back;
    } cases[] = {
        {0.0, -40, 15, 550, 400, 0.0},    {0.04, -40, 15, 550, 400, 0.0}, {3.25, -40, 15, 550, 432, 3.2},
        {20.0, -40, 15, 550, 550, 15.0},  {-50, -40, 15, 550, 0, -40.0},  {-6.0, -20, 10, 300, 140, -6.0},
        {12.0, -20, 10, 300, 300, 10.0},
    };
    for (const auto &c : cases) {
        const qint16 p = gainPosition(c.gain, c.minVal, c.maxVal, c.nDiv);
        EXPECT_EQ(p, c.position) << c.gain;
        EXPECT_NEAR(PositionToValue(p, c.minVal, c.maxVal, c.nDiv), c.back, 1e-9) << c.gain;
    }
    EXPECT_NEAR(ReverseScaleVal(0.04, -40, 15, 550), 400.4, 1e-9);
    EXPECT_NEAR(PositionToValue(401, -40, 15, 550), 0.1, 1e-9);
}

TEST(DspEntry, DelaysLieOnTheirGridAndWithinTheirRange)
{
    const struct
    {
        // Delays are whole milliseconds from 0 to 2000. Sound travels 0.34 m in one, so 2 ms is
        // 0.68 m, shown as 0.7.
        double ms, bounded, metres, feet;
    } ms[] = {{1.5, 2, 0.7, 2.2}, {2.5, 2, 0.7, 2.2}, {2500, 2000, 680, 2231}, {-5, 0, 0, 0}, {2.94, 3, 1, 3.3}};
    for (const auto &c : ms) {
        EXPECT_EQ(boundedMs(c.ms), c.bounded) << c.ms;
        EXPECT_EQ(metresOfMs(c.bounded), c.metres) << c.ms;
        EXPECT_EQ(feetOfMs(c.bounded), c.feet) << c.ms;
    }
    const struct
    {
        // Values snap to multiples of SampleUs, then to whole microseconds. Entering 10 mm means
        // about 29.4 us, which snaps to 31 and reads back as 11 mm.
        double us, snapped, mm, inches;
    } us[] = {{100, 104, 35, 1.4}, {104 + SampleUs, 115, 39, 1.5}, {usOfMm(10), 31, 11, 0.4}, {-20, 0, 0, 0},
              {40000, 32000, 10880, 428.3}};
    for (const auto &c : us) {
        EXPECT_EQ(snappedUs(c.us), c.snapped) << c.us;
        EXPECT_EQ(mmOfUs(c.snapped), c.mm) << c.us;
        EXPECT_EQ(inchesOfUs(c.snapped), c.inches) << c.us;
    }
    EXPECT_NEAR(msOfMetres(1), 2.941176, 1e-6);
    EXPECT_NEAR(msOfFeet(3.2808399), 2.941176, 1e-6);
    EXPECT_NEAR(usOfInches(0.0393700787 * 340), 1000, 1e-6);
}

} // namespace
