/*
 * Checks number parsing, box validation, file names, cable tables, key filters and the wait,
 * mostly through rows that pair an input with its expected result. The BothLocales cases run once
 * under US English and once under Italian: ParseLocaleNumber must give the same values in both,
 * while the box validators get decimal texts written in the locale in force. That fixture changes
 * the default locale of the whole process, so it sets the C locale again after each case.
 */
#include "public/Modulo1.h"
#include "public/Public.h"

#include "Clock.h"
#include "Timer.h"

#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Each case runs under a "." and a "," locale.
class BothLocales : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override
    {
        // Only QLocale objects made by default after this call take the new locale, so it has to
        // come before the case's own code.
        QLocale::setDefault(GetParam() == QLocale::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                           : QLocale(QLocale::Italian, QLocale::Italy));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    bool commaLocale() const { return GetParam() == QLocale::Italian; }
};

QColor baseColour(const QLineEdit &box)
{
    // Base is the background behind the text, where ValidateRange leaves its red or white.
    return box.palette().color(QPalette::Base);
}

} // namespace

// Supplies the parameter of every TEST_P here; without it those cases would not run.
INSTANTIATE_TEST_SUITE_P(Locales, BothLocales, ::testing::Values(QLocale::English, QLocale::Italian));

TEST_P(BothLocales, ParseLocaleNumberReadsTheLeadingNumberWithEitherSeparator)
{
    struct Row { const char *text; double value; };
    // There is no thousands grouping: in "1,234.5" the comma is the decimal point and the second
    // separator ends the number, giving 1.234. An exponent without digits is dropped, so "1E" is
    // 1. Hexadecimal is signed by its size: "&HFFFF" fits 16 bits and gives -1, while "&H10000"
    // needs more and gives 65536.
    const Row rows[] = {
        {"1,5", 1.5}, {"1.5", 1.5}, {"1,234.5", 1.234}, {"1 2,5", 12.5}, {"abc", 0}, {"", 0},
        {"-3", -3}, {"+7", 7}, {" \t-\n4", -4}, {".5", 0.5}, {"-,25", -0.25}, {"12abc", 12},
        {"1.5E3", 1500}, {"2e-2", 0.02}, {"1E", 1}, {"1e+", 1}, {"3.e1", 30},
        {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
        {"&O17", 15}, {"&H", 0}, {"&HG", 0}, {"-", 0}, {".", 0}, {"1e999", 0},
    };
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(ParseLocaleNumber(QString::fromUtf8(r.text)), r.value) << r.text;
}

TEST_P(BothLocales, ValidateRangeClampsAndMarksTheBox)
{
    // max stands before min, the order in which ValidateRange takes them.
    struct Row { const char *text; qint32 max; qint32 min; bool result; const char *after; };
    // Both bounds are allowed, and a number outside becomes the nearer one: -1 in the range -20 to
    // -10 turns into -10.
    const Row rows[] = {
        {"60", 50, 0, false, "50"},
        {"-5", 50, 0, false, "0"},
        {"25", 50, 0, true, "25"},
        {"50", 50, 0, true, "50"},
        {"abc", 50, 0, true, "abc"},  // not numeric: left alone, white
        {"", 50, 0, true, ""},
        {"-1", -10, -20, false, "-10"},
    };
    for (const Row &r : rows) {
        QLineEdit box(QString::fromUtf8(r.text));
        EXPECT_EQ(ValidateRange(&box, r.max, r.min), r.result) << r.text;
        EXPECT_EQ(box.text(), QString::fromUtf8(r.after)) << r.text;
        // Red tells that the text was changed, not that it is still wrong: "60" ends as a valid
        // "50" in a red box.
        EXPECT_EQ(baseColour(box), r.result ? QColor(255, 255, 255) : QColor(255, 0, 0)) << r.text;
    }
    // A box marked red turns white again once its value is good.
    QLineEdit box("99");
    // Only turns the box red, as 99 is over 10.
    ValidateRange(&box, 10, 0);
    box.setText("5");
    EXPECT_TRUE(ValidateRange(&box, 10, 0));
    EXPECT_EQ(baseColour(box), QColor(255, 255, 255));
    // The locale's decimal separator makes a text numeric.
    QLineEdit decimal(commaLocale() ? "10,5" : "10.5");
    // 10.5 is over 10, so false shows that the separator was understood; a text that is not
    // numeric would give true and stay.
    EXPECT_FALSE(ValidateRange(&decimal, 10, 0));
    EXPECT_EQ(decimal.text(), "10");
}

TEST_P(BothLocales, ValidateSpeakerFieldsWantsEachFieldStrictlyInside)
{
    // Decimal texts in the locale in force.
    auto dec = [this](const char *t) { return commaLocale() ? QString(t).replace('.', ',') : QString(t); };
    struct Row { QString b1, b2, b3, b4; bool ok; };
    // Each failing row differs from the first in one field, so only that field can cause the
    // false. The rejected 1, 0.2, 500 and 0.001 are bounds; 0.21 and 0.002 lie just inside theirs.
    const Row rows[] = {
        {dec("0.5"), "8", "100", dec("0.5"), true},
        {dec("0.00002"), dec("0.21"), dec("1.5"), dec("0.002"), true},
        {"1", "8", "100", dec("0.5"), false},          // the bounds themselves are outside
        {dec("0.5"), dec("0.2"), "100", dec("0.5"), false},
        {dec("0.5"), "8", "500", dec("0.5"), false},
        {dec("0.5"), "8", "100", dec("0.001"), false},
        {dec("0.5"), "8", "100", "x", false},           // not numeric
        {dec("0.5"), "", "100", dec("0.5"), false},
    };
    for (const Row &r : rows) {
        QLineEdit b1(r.b1), b2(r.b2), b3(r.b3), b4(r.b4);
        EXPECT_EQ(ValidateSpeakerFields(&b1, &b2, &b3, &b4), r.ok) << qPrintable(r.b1 + " " + r.b2 + " " + r.b3 + " " + r.b4);
    }
}

TEST(Public, GetFileName)
{
    struct Row { const char *path; bool without; const char *name; };
    // Only the last dot starts the extension, so "a.b.c" without it is "a.b". A path that ends in
    // a separator has an empty file name.
    const Row rows[] = {
        {"C:\\Plants\\hall.grp", false, "hall.grp"}, {"C:\\Plants\\hall.grp", true, "hall"},
        {"/home/op/plants/hall.grp", false, "hall.grp"}, {"/home/op/plants/hall.grp", true, "hall"},
        {"archive.backup", false, "archive.bac"}, {"archive.backup", true, "archive"},
        {"/data/README", false, "README"}, {"/data/README", true, "README"},
        {"a.b.c", false, "a.b.c"}, {"a.b.c", true, "a.b"}, {"/data/", false, ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(GetFileName(r.path, r.without), r.name) << r.path << " " << r.without;
}

TEST(Public, CableTables)
{
    // Index 3 works out as 1 mm²: 10 * 0.0175 / 1 * 2 = 0.35, the 2 counting both conductors.
    EXPECT_DOUBLE_EQ(CableResistance(true, 3, 10), 0.35);
    EXPECT_DOUBLE_EQ(CableResistance(false, 0, 100), 0.07904);
    EXPECT_DOUBLE_EQ(CableResistance(false, 18, 1000), 51.34);
    EXPECT_DOUBLE_EQ(CableResistance(true, 39, 100), 100 * 0.0175 / 10 * 2);
    for (qint16 bad : {qint16(-1), qint16(40)})
        EXPECT_EQ(CableResistance(true, bad, 10), 0) << bad;
    // The AWG table is the shorter one: 19 is past its end but still a valid metric index.
    for (qint16 bad : {qint16(-1), qint16(19)})
        EXPECT_EQ(CableResistance(false, bad, 10), 0) << bad;

    EXPECT_DOUBLE_EQ(CableSizeFromIndex(true, 0), 0.25);
    EXPECT_DOUBLE_EQ(CableSizeFromIndex(true, 39), 10);
    EXPECT_DOUBLE_EQ(CableSizeFromIndex(false, 0), 6);
    EXPECT_DOUBLE_EQ(CableSizeFromIndex(false, 18), 24);
    EXPECT_EQ(CableSizeFromIndex(true, 40), 0);
    EXPECT_EQ(CableSizeFromIndex(false, 19), 0);
}

TEST(Public, KeyFilters)
{
    // The filters change the code in place, so each lambda works on a copy and returns what is
    // left, 0 for a discarded key.
    auto numeric = [](int code) { qint16 k = static_cast<qint16>(code); FilterNumericKey(k); return int(k); };
    auto edit = [](int code) { qint16 k = static_cast<qint16>(code); FilterEditKey(k); return int(k); };
    for (int pass : std::initializer_list<int>{'0', '5', '9', 8, 13, 38, '(', ',', '.', '+', '-'})
        EXPECT_EQ(numeric(pass), pass) << pass;
    for (int drop : std::initializer_list<int>{'a', 'Z', ' ', '/', '*', 3, 9, 27})
        EXPECT_EQ(numeric(drop), 0) << drop;
    // What an Arabic, Persian or Devanagari keyboard types for a number, and
    // the minus sign of the Nordic locales; letters of those scripts are not.
    for (int pass : {0x0660, 0x0669, 0x066B, 0x06F5, 0x0966, 0x2212})
        EXPECT_EQ(numeric(pass), pass) << pass;
    for (int drop : {0x0627, 0x05D0, 0x0915, 0x00D7, 0x200E})
        EXPECT_EQ(numeric(drop), 0) << drop;
    for (int pass : {3, 8, 9, 13, 37, 38, 39, 40, 46})
        EXPECT_EQ(edit(pass), pass) << pass;
    // Digits are dropped here although the numeric filter passes them; 22 is Ctrl+V and 27 is
    // Escape.
    for (int drop : std::initializer_list<int>{'a', 'Z', '0', '9', ' ', 27, 22})
        EXPECT_EQ(edit(drop), 0) << drop;
}

TEST(Public, MaxOfThree)
{
    EXPECT_EQ(MaxOfThree(3, 1, 2), 3);
    EXPECT_EQ(MaxOfThree(1, 3, 2), 3);
    EXPECT_EQ(MaxOfThree(1, 2, 3), 3);
    EXPECT_EQ(MaxOfThree(2, 2, 1), 2);
    // A maximum that started from 0 would fail here.
    EXPECT_EQ(MaxOfThree(-1, -1, -1), -1);
}

TEST(Public, WaitMillisecondsKeepsTheProgramRunning)
{
    // Made before the timer, so it also outlives it.
    platform::FakeClock clock;
    platform::Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &platform::Timer::timeout, [&] { ++ticks; });
    timer.start(100);

    const qint64 start = clock.monotonicMs();
    WaitMilliseconds(350);
    EXPECT_GE(clock.monotonicMs() - start, 350);
    // Ticks fall at 100, 200 and 300 ms; the next is due at 400, after the wait has ended.
    EXPECT_EQ(ticks, 3);  // timers ran during the wait

    const qint64 before = clock.monotonicMs();
    WaitMilliseconds(0);
    WaitMilliseconds(-5);
    // Exact equality is possible because the clock is fake; a real one could move on between the
    // two readings.
    EXPECT_EQ(clock.monotonicMs(), before);
}
