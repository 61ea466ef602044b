/*
 * Checks the CRC-16 routine and the Tools helpers for byte blocks, scaling, waiting, dates,
 * numbers, models, searching and decibels. Most tests run a table of cases through one helper,
 * with edge cases beside the ordinary ones. Several helpers depend on state outside their
 * arguments: the default locale, the clock and an environment variable. Tests that change such
 * state do so through scope objects or put it back by hand, so that later tests in the same
 * process are not affected. Invalid input is expected to raise CommonError, except where a table
 * shows a fallback value.
 */
#include "CommonError.h"
#include "Crc16.h"
#include "Tools.h"

#include "Clock.h"
#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "TestEnv.h"
#include "Timer.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using testenv::bytes;
using testenv::hex;

namespace {

// Runs a test body under a given default locale and puts the old one back.
struct LocaleScope
{
    // A default-constructed QLocale takes on the current default, and members are initialised
    // before the constructor body runs. The old locale is therefore saved before setDefault()
    // replaces it.
    QLocale previous;
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(previous); }
};

const QLocale kComma(QLocale::German, QLocale::Germany);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(Crc16, CcittFalse)
{
    EXPECT_EQ(crc16::compute(QByteArray("123456789")), 0x29B1);
    // With no input the register keeps its starting value 0xFFFF. Two 0xFF bytes, as in the case
    // further down, cancel that start value and leave 0.
    EXPECT_EQ(crc16::compute(QByteArray()), 0xFFFF);
    EXPECT_EQ(crc16::compute(QByteArray("A")), 0xB915);
    EXPECT_EQ(crc16::compute(bytes({0x00})), 0xE1F0);
    EXPECT_EQ(crc16::compute(bytes({0xFF, 0xFF})), 0x0000);
    QByteArray all;
    // Covers zero bytes and bytes from 0x80 up, which would go wrong if the data were cut at a
    // zero or taken as signed characters.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(crc16::compute(all), 0x3FBD);

    Tools t;
    EXPECT_EQ(t.CalculateCrc16("123456789"), 0x29B1);
    // A block with every byte value and its high bytes set: bytes, not characters.
    QByteArray block;
    for (int i = 0; i < 256; ++i)
        block.append(static_cast<char>(255 - i));
    const qint32 crc = t.CalculateCrc16(block);
    EXPECT_EQ(crc, crc16::compute(block));
    // The result is a 32-bit signed number, so a checksum with its top bit set must still come out
    // positive and not be sign-extended from 16 bits.
    EXPECT_GE(crc, 0);
    EXPECT_LE(crc, 65535);
    // Order matters.
    EXPECT_NE(t.CalculateCrc16(bytes({1, 2})), t.CalculateCrc16(bytes({2, 1})));
}

TEST(Crc16, EmptyTextHasNoChecksum)
{
    Tools t;
    // Differs from crc16::compute(), which returns 0xFFFF for empty input; the Tools wrapper
    // refuses it instead.
    EXPECT_THROW(t.CalculateCrc16(QByteArray()), CommonError);
}

TEST(ToolsBlocks, FormatLittleEndian)
{
    struct Case { qint32 value; qint16 width; QByteArray expected; };
    // The lowest bytes come first and those beyond the width are dropped without an error: 300 is
    // 0x12C, so width 1 keeps 0x2C. For -1330 the low 16 bits are 0xFACE, written as CE FA. Beyond
    // four bytes the block is filled with zeros even for negative values, and width 0 gives an
    // empty block.
    const Case cases[] = {
        {5, 2, bytes({0x05, 0x00})},
        {-1, 2, bytes({0xFF, 0xFF})},
        {300, 1, bytes({0x2C})},
        {-2, 4, bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {0, 1, bytes({0x00})},
        {-1330, 2, bytes({0xCE, 0xFA})},
        {0x12345, 4, bytes({0x45, 0x23, 0x01, 0x00})},
        {0x12345678, 3, bytes({0x78, 0x56, 0x34})},
        {std::numeric_limits<qint32>::min(), 4, bytes({0x00, 0x00, 0x00, 0x80})},
        {-1, 6, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})}, // no sign extension
        {7, 0, QByteArray()},
    };
    Tools t;
    for (const Case &c : cases)
        EXPECT_EQ(hex(t.FormatLittleEndian(c.value, c.width)), hex(c.expected)) << c.value << " width " << c.width;
    // Unlike zero, a negative width is an error.
    EXPECT_THROW(t.FormatLittleEndian(1, -1), CommonError);
}

TEST(ToolsBlocks, ConvertLittleEndianToLong)
{
    struct Case { QByteArray text; bool isUnsigned; qint32 expected; };
    // The signed reading applies to two-byte texts only: FF FF gives -1, while a single FF stays
    // 255 and three give 16777215. 38 FF is 0xFF38 = 65336, and minus 65536 that makes -200.
    // Anything above 2147483647 returns -1, so a caller cannot tell an overflow from a genuine
    // two-byte -1. An empty text reads as 0.
    const Case cases[] = {
        {bytes({0xFF, 0xFF}), false, -1},
        {bytes({0xFF, 0xFF}), true, 65535},
        {bytes({0x38, 0xFF}), false, -200},
        {bytes({0xFF}), false, 255},
        {bytes({0xFF}), true, 255},
        {bytes({0xFF, 0xFF, 0xFF}), false, 16777215},
        {bytes({0xFF, 0xFF, 0xFF}), true, 16777215},
        {bytes({0xFF, 0xFF, 0xFF, 0x7F}), false, 2147483647},
        {bytes({0x00, 0x00, 0x00, 0x80}), false, -1},
        {bytes({0x00, 0x00, 0x00, 0x80}), true, -1},
        {QByteArray(), false, 0},
        {QByteArray(), true, 0},
        {bytes({0x00, 0x80}), false, -32768},
        {bytes({0xFF, 0x7F}), false, 32767},
        {bytes({0x01, 0x00, 0x00, 0x00, 0x00}), false, 1},     // zero bytes beyond the fourth add nothing
        {bytes({0x01, 0x00, 0x00, 0x00, 0x01}), false, -1},    // a nonzero one overflows
        {QByteArray(300, '\0'), false, 0},
        {QByteArray(300, '\0') + bytes({1}), false, -1},
    };
    Tools t;
    for (const Case &c : cases)
        EXPECT_EQ(t.ConvertLittleEndianToLong(c.text, c.isUnsigned), c.expected)
            << qPrintable(hex(c.text)) << (c.isUnsigned ? " unsigned" : " signed");
}

TEST(ToolsBlocks, TwoByteFieldRoundTrip)
{
    Tools t;
    // A two-byte field does not record its sign, so the reader must know it: 40000 comes back as
    // 40000 - 65536 = -25536 when read as signed.
    EXPECT_EQ(t.ConvertLittleEndianToLong(t.FormatLittleEndian(-200, 2), false), -200);
    EXPECT_EQ(t.ConvertLittleEndianToLong(t.FormatLittleEndian(40000, 2), false), -25536);
    EXPECT_EQ(t.ConvertLittleEndianToLong(t.FormatLittleEndian(40000, 2), true), 40000);
    for (qint32 v : {-32768, -1330, -1, 0, 1, 25, 32767})
        EXPECT_EQ(t.ConvertLittleEndianToLong(t.FormatLittleEndian(v, 2), false), v);
    // Only values from zero up are used, because a four-byte block of a negative number exceeds
    // the largest positive result and is not turned back into its negative value.
    for (qint32 v : {0, 1, 16777215, 2147483647})
        EXPECT_EQ(t.ConvertLittleEndianToLong(t.FormatLittleEndian(v, 4), false), v);
}

TEST(ToolsBlocks, Floats)
{
    struct Case { float value; QByteArray text; QByteArray block; };
    // The text shows the bits with the highest byte first, while the block holds the same four
    // bytes reversed: 1.0 is 3F800000 as text and 00 00 80 3F as a block. The last case is the
    // smallest positive float, which would be lost if tiny values were flushed to zero.
    const Case cases[] = {
        {1.0f, "3F800000", bytes({0x00, 0x00, 0x80, 0x3F})},
        {-2.5f, "C0200000", bytes({0x00, 0x00, 0x20, 0xC0})},
        {0.0f, "00000000", bytes({0x00, 0x00, 0x00, 0x00})},
        {-0.0f, "80000000", bytes({0x00, 0x00, 0x00, 0x80})},
        {0.1f, "3DCCCCCD", bytes({0xCD, 0xCC, 0xCC, 0x3D})},
        {1e-45f, "00000001", bytes({0x01, 0x00, 0x00, 0x00})},
    };
    Tools t;
    for (const Case &c : cases) {
        EXPECT_EQ(t.Float2String(c.value), c.text) << c.value;
        EXPECT_EQ(hex(t.FloatToLittleEndian(c.value)), hex(c.block)) << c.value;
        const float back = t.String2Float(c.block);
        // Negative zero compares equal to zero, so its sign has to be checked separately from the
        // value.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
        EXPECT_EQ(back, c.value);
    }
    // Only the first four bytes count; a fifth one is ignored.
    EXPECT_EQ(t.String2Float(bytes({0x00, 0x00, 0x80, 0x3F, 0x55})), 1.0f);
    EXPECT_TRUE(std::isinf(t.String2Float(t.FloatToLittleEndian(std::numeric_limits<float>::infinity()))));
    // A text that ends inside a float field only has to give some float.
    EXPECT_EQ(t.String2Float(bytes({0x00, 0x00})), 0.0f);
    EXPECT_EQ(t.String2Float(QByteArray()), 0.0f);
    EXPECT_TRUE(t.FormatFloat().isEmpty());
}

TEST(ToolsScale, ScaleAndReverse)
{
    Tools t;
    // A step from 0 to n is spread linearly over the range: 32768 * 30 / 65536 - 15 = 0.
    EXPECT_DOUBLE_EQ(t.ScaleVal(0, -15, 15, 65536), -15);
    EXPECT_DOUBLE_EQ(t.ScaleVal(32768, -15, 15, 65536), 0);
    EXPECT_DOUBLE_EQ(t.ScaleVal(65536, -15, 15, 65536), 15);
    // The reverse direction limits its result to 0 through n. Without that, -20 would give about
    // -10923 steps.
    EXPECT_DOUBLE_EQ(t.ReverseScaleVal(-20, -15, 15, 65536), 0);
    EXPECT_DOUBLE_EQ(t.ReverseScaleVal(20, -15, 15, 65536), 65536);
    EXPECT_DOUBLE_EQ(t.ReverseScaleVal(0, -15, 15, 65536), 32768);
    // The result is not rounded to a whole step: 1 * 3 / 10 = 0.3.
    EXPECT_DOUBLE_EQ(t.ReverseScaleVal(1, 0, 10, 3), 0.3);
    // Zero steps and an empty range are each a zero divisor in just one direction, yet both
    // functions must refuse both.
    for (auto [minVal, maxVal, n] : {std::tuple{0.0, 10.0, 0}, std::tuple{5.0, 5.0, 10}}) {
        EXPECT_THROW(t.ScaleVal(1, minVal, maxVal, n), CommonError);
        // A plain try block is used because the error's kind is wanted as well as its type.
        // ADD_FAILURE() catches the case where nothing is thrown.
        try {
            t.ReverseScaleVal(1, minVal, maxVal, n);
            ADD_FAILURE();
        } catch (const CommonError &e) {
            EXPECT_EQ(e.kind(), CommonError::Kind::DivisionByZero);
        }
    }
}

TEST(ToolsDelay, ZeroReturnsAtOnce)
{
    platform::FakeClock clock;
    const qint64 start = clock.monotonicMs();
    Tools().Delay(0);
    Tools().Delay(-5);
    EXPECT_EQ(clock.monotonicMs(), start);
}

TEST(ToolsDelay, WaitsAcrossTickWrapAndRunsHandlersInside)
{
    platform::FakeClock clock;
    // The 32-bit tick counter starts 20 below its maximum and so returns to 0 after 21 ms. The
    // wait of 50 ms spans that point, where comparing against a precomputed end tick would stop
    // too early or run on.
    clock.setTickCount(0xFFFFFFFFu - 20);
    platform::Timer timer;
    timer.setSingleShot(true);
    int fired = 0;
    QObject::connect(&timer, &platform::Timer::timeout, [&] { ++fired; });
    // Due after 30 ms, inside the 50 ms wait, so the handler can only run if Delay() processes
    // events while it waits.
    timer.start(30);

    const qint64 start = clock.monotonicMs();
    Tools().Delay(50);
    const qint64 waited = clock.monotonicMs() - start;
    // The fake clock may move in steps, so a little overshoot is accepted, but never a shorter
    // wait.
    EXPECT_GE(waited, 50);
    EXPECT_LT(waited, 60);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(platform::GetTickCount(), 100u); // the counter did wrap
}

TEST(ToolsDelay, RealClockWaitsAtLeastTheTime)
{
    const qint64 start = platform::monotonicMs();
    Tools().Delay(20);
    // There is no upper bound here, since a busy machine may take any amount of extra time.
    EXPECT_GE(platform::monotonicMs() - start, 20);
}

TEST(ToolsDates, AnsiFormats)
{
    const QDateTime dt(QDate(2024, 3, 8), QTime(14, 5, 7));
    // A year below 1000 has to be padded to four digits, and midnight must show as 00 in the
    // 24-hour form.
    const QDateTime midnight(QDate(999, 12, 31), QTime(0, 0, 9));
    for (const QLocale &l : {kComma, kPoint}) {
        LocaleScope scope(l);
        // Created after the locale has been switched, so the test holds whether Tools looks at the
        // locale when built or when called.
        Tools t;
        EXPECT_EQ(t.GetANSIShortFormat(dt), "2024-03-08");
        EXPECT_EQ(t.GetANSILongFormat(dt), "2024-03-08 14:05:07");
        EXPECT_EQ(t.GetANSILongFormat(midnight), "0999-12-31 00:00:09");
    }
}

TEST(ToolsDates, LongFormatUsesTheLocaleTimeSeparator)
{
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    // The separator comes from the locale data of the installed Qt, so the test is skipped where
    // that does not provide a dot.
    if (!finnish.timeFormat(QLocale::LongFormat).contains(u'.'))
        GTEST_SKIP() << "no locale with a '.' time separator here";
    LocaleScope scope(finnish);
    // Only the time part follows the locale; the date keeps its dashes.
    EXPECT_EQ(Tools().GetANSILongFormat(QDateTime(QDate(2024, 3, 8), QTime(14, 5, 7))), "2024-03-08 14.05.07");
}

TEST(ToolsNumbers, ChangeDecimalPointReadsEitherSign)
{
    struct Case { const char *text; double expected; };
    // Comma and point both count as the decimal sign, and reading stops at the second one:
    // "1.234,5" gives 1.234, not 1234.5. Spaces are skipped even between digits, so "1 2,5" is
    // 12.5. Reading also ends at the first character that does not fit, an incomplete exponent is
    // ignored, and text without a number gives 0.
    const Case cases[] = {
        {"1,5", 1.5}, {"1.5", 1.5}, {"1.234,5", 1.234}, {"", 0}, {"abc", 0},
        {"  -2,25 dB", -2.25}, {"1 2,5", 12.5}, {",5", 0.5}, {"-", 0}, {"+3", 3},
        {"1e3", 1000}, {"1,5E-1x", 0.15}, {"2e", 2}, {"7.", 7}, {"12.5", 12.5}, {"6,3", 6.3},
    };
    for (const char *lang : testenv::numberLocales()) {
        testenv::ProgramLocale scope(lang);
        Tools t;
        for (const Case &c : cases)
            EXPECT_DOUBLE_EQ(t.ChangeDecimalPoint(QString::fromLatin1(c.text)), c.expected) << c.text << " " << lang;
        // What the locale shows reads back, exponent and all.
        for (double v : {6.59, -1.8, 28.16, 6.6e-5, -6.6e-5})
            EXPECT_DOUBLE_EQ(t.ChangeDecimalPoint(platform::localeNumber(v)), v) << v << " " << lang;
        // A number too large for a double becomes infinity with its sign kept, and no error is
        // raised.
        EXPECT_TRUE(std::isinf(t.ChangeDecimalPoint(QStringLiteral("1e999")))) << lang;
        EXPECT_EQ(t.ChangeDecimalPoint(QStringLiteral("-1e999")), -std::numeric_limits<double>::infinity()) << lang;
    }
}

TEST(ToolsNumbers, FormatNumberRoundsHalfToEvenInTheLocaleForm)
{
    struct Case { double value; qint16 decimals; const char *point; };
    // Halves go to the even digit, so 0.125 gives 0.12 but 0.375 gives 0.38. The tie is judged on
    // the decimal value: -0.05 counts as a half although its stored double lies slightly past it.
    // A result that rounds to zero loses its minus sign, and thousands are not grouped.
    const Case cases[] = {
        {3.14159, 2, "3.14"}, {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {7, 1, "7.0"},
        {0.25, 1, "0.2"}, {0.75, 1, "0.8"}, {-0.001, 2, "0.00"}, {-1.5, 0, "-2"},
        {2.5, 0, "2"}, {12345.678, 1, "12345.7"}, {-0.05, 1, "0.0"}, {-0.06, 1, "-0.1"},
    };
    for (const char *lang : testenv::numberLocales()) {
        testenv::ProgramLocale scope(lang);
        const bool comma = QLocale().decimalPoint() == u',';
        // Some locales use other digits or another minus sign. Their exact text cannot be built
        // from the table, so for them only the value read back is compared.
        const bool plain = QLocale().zeroDigit() == u'0' && QLocale().negativeSign() == u"-";
        Tools t;
        for (const Case &c : cases) {
            const QString shown = t.FormatNumber(c.value, c.decimals);
            QString expected = QString::fromLatin1(c.point);
            // Reading the shown text back works in every locale and also ties FormatNumber() to
            // ChangeDecimalPoint().
            EXPECT_DOUBLE_EQ(t.ChangeDecimalPoint(shown), expected.toDouble()) << shown.toStdString() << " " << lang;
            if (comma)
                expected.replace(u'.', u',');
            if (plain) {
                EXPECT_EQ(shown, expected) << c.value << " " << c.decimals << " " << lang;
            }
        }
    }
}

TEST(ToolsModels, ModelFromStatusPrefix)
{
    struct Case { const char *reply; Device_Model model; };
    // The first two characters decide and the rest is ignored. The digit in the reply is not the
    // digit in the model name: "R2" means MODEL_R5_Amplifier and "R5" means Model_R1_Amplifier.
    // The match respects case and leading spaces, and everything unknown, short or empty falls
    // back to MODEL_VW_Amplifier.
    const Case cases[] = {
        {"R2xx", Device_Model::MODEL_R5_Amplifier}, {"R1", Device_Model::MODEL_R4_Amplifier},
        {"R0", Device_Model::MODEL_R3_Amplifier},   {"R4", Device_Model::MODEL_R2_Amplifier},
        {"R3", Device_Model::MODEL_R6_Amplifier},   {"R5abc", Device_Model::Model_R1_Amplifier},
        {"T0", Device_Model::MODEL_TAVO},           {"r5", Device_Model::MODEL_VW_Amplifier},
        {"t0", Device_Model::MODEL_VW_Amplifier},   {"R", Device_Model::MODEL_VW_Amplifier},
        {"", Device_Model::MODEL_VW_Amplifier},     {"R6", Device_Model::MODEL_VW_Amplifier},
        {"T1", Device_Model::MODEL_VW_Amplifier},   {" R5", Device_Model::MODEL_VW_Amplifier},
    };
    Tools t;
    for (const Case &c : cases)
        EXPECT_EQ(t.GetDeviceModelFromPrefix(QByteArray(c.reply)), c.model) << c.reply;
}

TEST(ToolsSearch, FirstMatchAndIndexOnlyWhenFound)
{
    Tools t;
    // A value no search can return, so an index left untouched after a failed search is
    // recognisable.
    qint16 index = -9;
    EXPECT_TRUE(t.IsInArrayInt(7, {3, 7, 7}, index));
    EXPECT_EQ(index, 1);
    index = -9;
    EXPECT_FALSE(t.IsInArrayInt(8, {3, 7, 7}, index));
    EXPECT_FALSE(t.IsInArrayInt(8, {}, index));
    EXPECT_EQ(index, -9);
    EXPECT_TRUE(t.IsInArrayInt(3, {3}, index));
    EXPECT_EQ(index, 0);

    // String comparison respects case, so "B" at position 1 is passed over.
    EXPECT_TRUE(t.IsInArrayString("b", {"a", "B", "b"}, index));
    EXPECT_EQ(index, 2);
    index = -9;
    EXPECT_FALSE(t.IsInArrayString("c", {"a", "B"}, index));
    EXPECT_EQ(index, -9);

    const QList<udtCheckGainReduction> gains = {{4, 1}, {9, 0}, {9, 1}};
    // Two entries have gain 9; the first one, at position 1, has to win.
    EXPECT_TRUE(t.IsInArrayGain(9, gains, index));
    EXPECT_EQ(index, 1);
    index = -9;
    EXPECT_FALSE(t.IsInArrayGain(1, gains, index)); // channels are not compared
    EXPECT_EQ(index, -9);
}

TEST(ToolsDecibels, Conversions)
{
    Tools t;
    EXPECT_FLOAT_EQ(t.dBToLin(20), 10);
    EXPECT_FLOAT_EQ(t.dBToLin(0), 1);
    EXPECT_FLOAT_EQ(t.dBToLin(-6), 0.50118723f);
    EXPECT_FLOAT_EQ(t.LinTodB(1), 0);
    EXPECT_FLOAT_EQ(t.LinTodB(10), 20);
    EXPECT_FLOAT_EQ(t.LinTodB(0.5f), -6.0206f);
    // Zero and negative factors have no logarithm and raise an error here, with no lower limit
    // value in their place.
    EXPECT_THROW(t.LinTodB(0), CommonError);
    EXPECT_THROW(t.LinTodB(-1), CommonError);
    EXPECT_THROW(t.dBToLin(800), CommonError); // 1e40 does not fit a float
    // 760 dB is 1e38, still below the largest float of about 3.4e38.
    EXPECT_NO_THROW(t.dBToLin(760));
}

TEST(ToolsMisc, IsDebugFollowsTheDevelopmentRun)
{
    // Saved first because the variable belongs to the whole process. The checks are EXPECT and not
    // ASSERT, so a failure does not leave the test before the old state is restored.
    const QByteArray old = qgetenv("CORVANTA_DEVELOPMENT_RUN");
    qunsetenv("CORVANTA_DEVELOPMENT_RUN");
    EXPECT_FALSE(Tools().IsDebug());
    qputenv("CORVANTA_DEVELOPMENT_RUN", "1");
    EXPECT_TRUE(Tools().IsDebug());
    // A null result means the variable was not set; writing it back would define it as empty
    // instead of removing it.
    if (old.isNull())
        qunsetenv("CORVANTA_DEVELOPMENT_RUN");
    else
        qputenv("CORVANTA_DEVELOPMENT_RUN", old);
}
