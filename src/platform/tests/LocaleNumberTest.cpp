#include "LocaleNumber.h"

#include "ProgramLocale.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <string>
#include <gtest/gtest.h>

using namespace platform;
using testenv::ProgramLocale;

namespace {

struct Row { const char *text; bool numeric; double value; };

void check(const Row *rows, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const Row &r = rows[i];
        double v = -999;
        EXPECT_EQ(isNumeric(QString::fromUtf8(r.text)), r.numeric) << r.text;
        EXPECT_EQ(numericValue(QString::fromUtf8(r.text), &v), r.numeric) << r.text;
        if (r.numeric)
            EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        else
            EXPECT_EQ(v, -999) << r.text;
    }
}

class EveryLocale : public ::testing::TestWithParam<const char *>
{
};

std::string localeName(const ::testing::TestParamInfo<const char *> &info)
{
    return testenv::localeLabel(info.param).toStdString();
}

} // namespace

TEST(LocaleNumber, StrictTexts)
{
    ProgramLocale locale("en_US.UTF-8");
    const Row rows[] = {
        {"12", true, 12}, {" -1500 ", true, -1500}, {"+3", true, 3}, {"1.5", true, 1.5},
        {"1,5", true, 1.5}, {".5", true, 0.5}, {"-.5", true, -0.5}, {"7.", true, 7},
        {"1e5", true, 1e5}, {"6.6E-05", true, 6.6e-5}, {"-0", true, 0},
        // A group separator is no decimal point's partner: two separators are no number.
        {"1,234.5", false, 0}, {"1.2.3", false, 0}, {"", false, 0}, {" ", false, 0}, {"-", false, 0},
        {".", false, 0}, {"abc", false, 0}, {"12a", false, 0}, {"1 2", false, 0}, {"--1", false, 0},
        {"1e", false, 0}, {"e5", false, 0},
    };
    check(rows, std::size(rows));
    // Beyond what a double holds: no number, for the test as for the value.
    const std::string huge(400, '4');
    const std::string negative = "-" + huge;
    const std::string long300 = "1" + std::string(300, '0');
    const Row beyond[] = {{huge.c_str(), false, 0}, {negative.c_str(), false, 0}, {long300.c_str(), true, 1e300}};
    check(beyond, std::size(beyond));
}

TEST(LocaleNumber, WholeNumbersRoundHalfToEvenAndRefuseOverflow)
{
    ProgramLocale locale("en_US.UTF-8");
    struct IntRow { const char *text; bool ok; qint32 value; };
    const IntRow rows[] = {
        {"1500", true, 1500}, {"-300", true, -300}, {"2.5", true, 2}, {"3.5", true, 4},
        {"-2.5", true, -2}, {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"x", false, 0},
    };
    for (const IntRow &r : rows) {
        qint32 v = 77;
        EXPECT_EQ(numericToInt32(QString::fromUtf8(r.text), &v), r.ok) << r.text;
        EXPECT_EQ(v, r.ok ? r.value : 77) << r.text;
    }
}

// What each locale writes, as an operator sees it, read back whole.
TEST(LocaleNumber, TheLocalesOwnFormsRead)
{
    struct FormRow { const char *lang; const char *text; double value; };
    const FormRow rows[] = {
        {"sv_SE.UTF-8", "\u22123,0", -3},          // U+2212 minus
        {"fi_FI.UTF-8", "\u22126", -6},
        {"he_IL.UTF-8", "6.6E\u200E-05", 6.6e-5},  // a left-to-right mark before the minus
        {"he_IL.UTF-8", "\u200E-6", -6},
        {"ar_EG.UTF-8", "\u0665\u0660\u0660", 500}, // Arabic-Indic digits
        {"ar_EG.UTF-8", "\u061C-\u0663\u066B\u0665", -3.5},
        {"fa_IR.UTF-8", "\u06F1\u06F2\u066B\u06F5", 12.5}, // Persian digits
        {"mr_IN.UTF-8", "\u0969\u0966", 30},        // Devanagari digits
        {"it_IT.UTF-8", "6,3", 6.3},
        {"it_IT.UTF-8", "12.5", 12.5},              // typed or stored under a point locale
        {"en_US.UTF-8", "8,2", 8.2},
    };
    for (const FormRow &r : rows) {
        ProgramLocale locale(r.lang);
        double v = -999;
        EXPECT_TRUE(numericValue(QString::fromUtf8(r.text), &v)) << r.lang << " " << r.text;
        EXPECT_DOUBLE_EQ(v, r.value) << r.lang << " " << r.text;
        EXPECT_DOUBLE_EQ(leadingValue(QString::fromUtf8(r.text)), r.value) << r.lang << " " << r.text;
    }
}

TEST(LocaleNumber, LeadingValueReadsTheNumberATextStartsWith)
{
    ProgramLocale locale("it_IT.UTF-8");
    const struct { const char *text; double value; } rows[] = {
        {"12,5 dB", 12.5}, {" - 3", -3}, {"1 500", 1500}, {"1.2.3", 1.2}, {"-", 0}, {"abc", 0},
        {"", 0}, {"-0", 0}, {"2E3", 2000}, {"2D3", 2000}, {"2E", 2}, {"2E-x", 2}, {".5", 0.5},
        {"1e999", 0},
    };
    for (const auto &r : rows) {
        const double v = leadingValue(QString::fromUtf8(r.text));
        EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        EXPECT_FALSE(v == 0 && std::signbit(v)) << r.text; // never -0
    }
    EXPECT_EQ(leadingValueOrInfinity(QStringLiteral("1e999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingValueOrInfinity(QStringLiteral("-1,5e999 x")), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingValueOrInfinity(QStringLiteral("12,5 dB")), 12.5);
    EXPECT_EQ(leadingValueOrInfinity(QStringLiteral("x")), 0);
}

// Every value the program shows reads back as itself, whatever the locale.
TEST_P(EveryLocale, WhatIsShownReadsBackTheSame)
{
    ProgramLocale locale(GetParam());
    const double values[] = {0, -0.0, 1.5, -6, 12.5, 1500, 123456789.125, -0.7, 6.6e-5, -1.8e-7, 28.16, 1e20};
    for (double v : values) {
        for (char format : {'g', 'f', 'e'}) {
            const int precision = format == 'g' ? 15 : 3;
            const QString text = localeNumber(v, format, precision);
            const double shown = QString::number(v, format, precision).toDouble();
            double back = -999;
            ASSERT_TRUE(numericValue(text, &back)) << text.toStdString();
            EXPECT_DOUBLE_EQ(back, shown) << text.toStdString();
            EXPECT_DOUBLE_EQ(leadingValue(text), shown) << text.toStdString();
        }
    }
    EXPECT_FALSE(localeNumber(123456789.125, 'f', 3).contains(QLocale().groupSeparator()));
    // The locale's own digits and separator, as the operator knows them.
    QLocale plain;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(localeNumber(-1234.5, 'f', 1), plain.toString(-1234.5, 'f', 1));
    EXPECT_EQ(localeNumber(-0.04, 'f', 1), plain.toString(0.0, 'f', 1)); // no "-0,0"
}

TEST_P(EveryLocale, FileNumbersAreAsciiAndReadBackUnderEveryLocale)
{
    QString written;
    {
        ProgramLocale locale(GetParam());
        written = fileNumber(-12.5);
        for (QChar c : written)
            EXPECT_LT(c.unicode(), 128) << written.toStdString();
        EXPECT_EQ(fileNumber(1500), QStringLiteral("1500"));
    }
    for (const char *reader : testenv::numberLocales()) {
        ProgramLocale locale(reader);
        double v = 0;
        EXPECT_TRUE(numericValue(written, &v)) << written.toStdString() << " under " << reader;
        EXPECT_DOUBLE_EQ(v, -12.5) << written.toStdString() << " under " << reader;
    }
}

// Whole numbers and the program's own composed texts in the locale's digits,
// and texts that join numbers kept in their written order.
TEST(LocaleNumber, WholeNumbersDigitsAndJoinedTexts)
{
    {
        ProgramLocale locale("C");
        EXPECT_EQ(localeWhole(7, 2), QStringLiteral("07"));
        EXPECT_EQ(localeWhole(-5, 2), QStringLiteral("-05"));
        EXPECT_EQ(localeWhole(105, 2), QStringLiteral("105"));
        EXPECT_EQ(localeWhole(0), QStringLiteral("0"));
        EXPECT_EQ(localeWhole(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
        EXPECT_EQ(localeDigits(u"08:30 2026-12-14"), QStringLiteral("08:30 2026-12-14"));
        EXPECT_EQ(numbersInLocaleDigits(u"R3 1.0/2.3 SN001 4h"), QStringLiteral("R3 1.0/2.3 SN001 4h"));
        // ASCII digits keep their order by themselves: the text is left alone.
        EXPECT_EQ(inWrittenOrder(QStringLiteral("8.1 (8.6 - 6.7)")), QStringLiteral("8.1 (8.6 - 6.7)"));
        EXPECT_EQ(captionInLocaleDigits(QStringLiteral("Ch 1+2 ready")), QStringLiteral("Ch 1+2 ready"));
    }
    ProgramLocale locale("ar_EG.UTF-8");
    EXPECT_EQ(localeWhole(7, 2), QStringLiteral("٠٧"));
    EXPECT_EQ(localeWhole(1250), QStringLiteral("١٢٥٠")) << "no group separator";
    EXPECT_EQ(localeWhole(-12), QLocale().negativeSign() + QStringLiteral("١٢"));
    EXPECT_EQ(localeDigits(u"08:30"), QStringLiteral("٠٨:٣٠"));
    // An amplifier's text: its numbers in the locale's digits, its names as
    // they came.
    EXPECT_EQ(numbersInLocaleDigits(u"GENERAL: 1.0/2.3,R3 DSP,SN00100001"),
              QStringLiteral("GENERAL: ١.٠/٢.٣,R3 DSP,SN00100001"));
    EXPECT_EQ(numbersInLocaleDigits(u"Protection Ch1  after 4h  16min, 192kHz"),
              QStringLiteral("Protection Ch1  after ٤h  ١٦min, ١٩٢kHz"));
    double back = 0;
    EXPECT_TRUE(numericValue(localeWhole(-12), &back));
    EXPECT_EQ(back, -12);

    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    const QString joined = localeNumber(8.1) + QStringLiteral(" (") + localeNumber(8.6) + QStringLiteral(" - ") +
                           localeNumber(6.7) + QLatin1Char(')');
    const QString ordered = inWrittenOrder(joined);
    EXPECT_EQ(ordered, lri + lri + QStringLiteral("٨٫١") + pdi + QStringLiteral(" (") + lri + QStringLiteral("٨٫٦") +
                           pdi + QStringLiteral(" - ") + lri + QStringLiteral("٦٫٧") + pdi + QStringLiteral(")") + pdi);
    // The marks are for the eye only: the reader sees the same numbers.
    EXPECT_EQ(toCNotation(ordered), QStringLiteral("8.1 (8.6 - 6.7)"));
    // A sign goes into the isolate with its number; words stay outside.
    const QString level = inWrittenOrder(localeWhole(-10) + QStringLiteral("db"));
    EXPECT_EQ(level, lri + lri + localeWhole(-10) + pdi + QStringLiteral("db") + pdi);
    EXPECT_EQ(leadingValue(level), -10);
    EXPECT_EQ(inWrittenOrder(QStringLiteral("High Z")), QStringLiteral("High Z"));
    // A name's digits stay with the name.
    EXPECT_EQ(inWrittenOrder(QStringLiteral("SN00100001 Ch1")), QStringLiteral("SN00100001 Ch1"));
    EXPECT_EQ(inWrittenOrder(QStringLiteral("Ch1 ") + localeWhole(4) + QStringLiteral("h")),
              lri + QStringLiteral("Ch1 ") + lri + localeWhole(4) + pdi + QStringLiteral("h") + pdi);
    // A caption's numbers, and only its numbers, in the locale's digits: a
    // pair "1+2" is two numbers whose '+' stays between them as written.
    EXPECT_EQ(captionInLocaleDigits(QStringLiteral("Ch 1+2 ready")),
              lri + QStringLiteral("Ch ") + lri + QStringLiteral("١") + pdi + QStringLiteral("+") + lri +
                  QStringLiteral("٢") + pdi + QStringLiteral(" ready") + pdi);
    EXPECT_EQ(captionInLocaleDigits(QStringLiteral("10KHz")),
              lri + lri + QStringLiteral("١٠") + pdi + QStringLiteral("KHz") + pdi);
    EXPECT_EQ(captionInLocaleDigits(QStringLiteral("AES3->OUT Ch1")), QStringLiteral("AES3->OUT Ch1"));
    EXPECT_EQ(captionInLocaleDigits(QStringLiteral("AES3->OUT (latency 2000uS)")),
              lri + QStringLiteral("AES3->OUT (latency ") + lri + QStringLiteral("٢٠٠٠") + pdi + QStringLiteral("uS)") +
                  pdi);
    // Each line of a caption in its own order: a line break would end an
    // isolate opened on the line before.
    EXPECT_EQ(captionInLocaleDigits(QStringLiteral("Bandwith is limited\nto <400Hz ,\nIf enabled")),
              QStringLiteral("Bandwith is limited\n") + lri + QStringLiteral("to <") + lri + QStringLiteral("٤٠٠") + pdi +
                  QStringLiteral("Hz ,") + pdi + QStringLiteral("\nIf enabled"));
}

INSTANTIATE_TEST_SUITE_P(Locales, EveryLocale, ::testing::ValuesIn(testenv::numberLocales()), localeName);
