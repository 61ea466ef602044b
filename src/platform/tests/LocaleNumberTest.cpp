#include "LocaleNumber.h"

#include <QLocale>
#include <string>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct LocaleScope
{
    explicit LocaleScope(QLocale::Language l, QLocale::Territory t) { QLocale::setDefault(QLocale(l, t)); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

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

} // namespace

TEST(LocaleNumber, PointLocale)
{
    LocaleScope scope(QLocale::English, QLocale::UnitedStates);
    const Row rows[] = {
        {"12", true, 12}, {" -1500 ", true, -1500}, {"+3", true, 3}, {"1.5", true, 1.5},
        {"1,234.5", true, 1234.5}, {".5", true, 0.5}, {"-.5", true, -0.5}, {"7.", true, 7},
        {"1,5", true, 15},  // a grouping separator, not a decimal one
        {"1.2.3", false, 0}, {"", false, 0}, {" ", false, 0}, {"-", false, 0}, {".", false, 0},
        {"abc", false, 0}, {"12a", false, 0}, {"1 2", false, 0}, {"1e5", false, 0}, {"--1", false, 0},
    };
    check(rows, std::size(rows));
    // Beyond what a double holds: no number, for the test as for the value.
    const std::string huge(400, '4');
    const std::string negative = "-" + huge;
    const Row beyond[] = {{huge.c_str(), false, 0}, {negative.c_str(), false, 0}};
    check(beyond, std::size(beyond));
}

TEST(LocaleNumber, LongButFiniteNumbersAreNumbers)
{
    LocaleScope scope(QLocale::English, QLocale::UnitedStates);
    const std::string long300 = "1" + std::string(300, '0');
    const Row rows[] = {{long300.c_str(), true, 1e300}};
    check(rows, std::size(rows));
}

TEST(LocaleNumber, CommaLocale)
{
    LocaleScope scope(QLocale::Italian, QLocale::Italy);
    const Row rows[] = {
        {"1,5", true, 1.5}, {"1.234,5", true, 1234.5}, {"-0,25", true, -0.25},
        {"1.5", true, 15}, {"1,2,3", false, 0}, {"1,5x", false, 0},
    };
    check(rows, std::size(rows));
}

TEST(LocaleNumber, WholeNumbersRoundHalfToEvenAndRefuseOverflow)
{
    LocaleScope scope(QLocale::English, QLocale::UnitedStates);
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
