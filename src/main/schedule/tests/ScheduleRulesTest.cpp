// The searches for the next switch times: daily and weekly programmes from
// their base date, the end date, monthly programmes, and the texts a stored
// programme is read from.
#include "schedule/Schedule.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

QDateTime at(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QDate day(const char *text) { return QDate::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd")); }
QTime hm(int h, int m) { return QTime(h, m); }

} // namespace

TEST(ScheduleRules, DailySearchAcceptsNowAndStepsByThePeriod)
{
    struct Case
    {
        const char *base;
        QTime time;
        int n;
        const char *now;
        const char *expected;
    } cases[] = {
        // started at 10:00: the switch-on is tomorrow, the switch-off today
        {"2024-03-11", hm(8, 0), 1, "2024-03-11 10:00:00", "2024-03-12 08:00:00"},
        {"2024-03-11", hm(20, 0), 1, "2024-03-11 10:00:00", "2024-03-11 20:00:00"},
        // a candidate equal to now is taken
        {"2024-03-11", hm(10, 0), 1, "2024-03-11 10:00:00", "2024-03-11 10:00:00"},
        {"2024-03-11", hm(8, 0), 3, "2024-03-12 09:00:00", "2024-03-14 08:00:00"},
        // a last switch-on years back is no long walk and lands on the period's grid
        {"2014-03-11", hm(8, 0), 7, "2024-03-12 09:00:00", "2024-03-19 08:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(schedule::nextDaily(day(c.base), c.time, c.n, at(c.now)), at(c.expected)) << c.base << " " << c.now;
}

TEST(ScheduleRules, WeeklySearchKeepsToTheCountedWeeksAndItsDays)
{
    struct Case
    {
        const char *base;
        QTime time;
        int n;
        QList<int> days;
        const char *now;
        const char *expected;
    } cases[] = {
        // every 2 weeks on Monday and Wednesday, last on Wednesday 2024-03-13:
        // the Monday twelve days later
        {"2024-03-13", hm(8, 0), 2, {2, 4}, "2024-03-13 09:00:00", "2024-03-25 08:00:00"},
        // the On time today exactly now is not taken
        {"2024-03-11", hm(8, 0), 1, {2, 6}, "2024-03-11 08:00:00", "2024-03-15 08:00:00"},
        {"2024-03-11", hm(8, 0), 1, {2, 6}, "2024-03-11 07:00:00", "2024-03-11 08:00:00"},
        // Monday and Friday from a Friday afternoon: next Monday
        {"2024-03-08", hm(8, 0), 1, {2, 6}, "2024-03-08 14:05:07", "2024-03-11 08:00:00"},
        // Sunday only, every 3 weeks, a base years back
        {"2019-03-10", hm(6, 30), 3, {1}, "2024-03-12 09:00:00", "2024-03-31 06:30:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(schedule::nextWeekly(day(c.base), c.time, c.n, c.days, at(c.now)), at(c.expected))
            << c.base << " " << c.now;
}

TEST(ScheduleRules, EndDateDropsTimesAfterItsStart)
{
    const QDateTime next = at("2024-03-11 08:00:00");
    EXPECT_FALSE(schedule::beforeEnd(next, QStringLiteral("2024-03-11")).isValid());
    EXPECT_EQ(schedule::beforeEnd(next, QStringLiteral("2024-03-12")), next);
    EXPECT_EQ(schedule::beforeEnd(next, QString()), next);
    EXPECT_EQ(schedule::beforeEnd(next, QStringLiteral("damaged")), next);
}

TEST(ScheduleRules, MonthlySearchesEndForEveryStoredValue)
{
    const QDateTime now = at("2024-03-20 12:00:00");
    // the day already passed this month: the next counted month
    EXPECT_EQ(schedule::nextMonthlyOnDay(day("2024-03-20"), hm(8, 0), 2, 15, now), at("2024-05-15 08:00:00"));
    EXPECT_EQ(schedule::nextMonthlyOnDay(day("2024-03-20"), hm(8, 0), 1, 31, now), at("2024-03-31 08:00:00"));
    // the 31st never comes in a cycle of Aprils
    EXPECT_FALSE(schedule::nextMonthlyOnDay(day("2024-04-01"), hm(8, 0), 12, 31, now).isValid());
    for (int bad : {0, 32, -1})
        EXPECT_FALSE(schedule::nextMonthlyOnDay(day("2024-03-20"), hm(8, 0), 1, bad, now).isValid()) << bad;

    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(schedule::nextMonthlyOnWeekDay(day("2024-03-20"), hm(8, 0), 1, QStringLiteral("Saturday"), now),
              at("2024-03-23 08:00:00"));
    EXPECT_FALSE(schedule::nextMonthlyOnWeekDay(day("2024-03-20"), hm(8, 0), 1, QStringLiteral("Caturday"), now)
                     .isValid());
}

TEST(ScheduleRules, AMonthlySwitchOffNotAfterTheSwitchOnFallsOnTheNextDay)
{
    const struct
    {
        const char *on;
        QTime off;
        const char *expected;
    } cases[] = {
        {"2024-03-20 08:00:00", hm(20, 0), "2024-03-20 20:00:00"},
        {"2024-03-20 22:00:00", hm(6, 0), "2024-03-21 06:00:00"},
        {"2024-03-20 22:00:00", hm(22, 0), "2024-03-21 22:00:00"}, // the same minute
        {"2024-03-31 23:30:00", hm(0, 15), "2024-04-01 00:15:00"},
        {"2024-12-31 23:59:00", hm(23, 58), "2025-01-01 23:58:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(schedule::monthlyOff(at(c.on), c.off), at(c.expected)) << c.on;
}

TEST(ScheduleRules, TheSwitchOffOfTheLastMonthlySwitchOnIsKeptWhileItIsAhead)
{
    // Switched on at 22:00 on the 11th; the next switch-on is a month later.
    const QDateTime nextOn = at("2024-04-11 22:00:00");
    const QString lastOn = QStringLiteral("2024-03-11 22:00:00");
    EXPECT_EQ(schedule::nextMonthlyOff(lastOn, nextOn, hm(6, 0), at("2024-03-11 22:00:05")),
              at("2024-03-12 06:00:00"));
    EXPECT_EQ(schedule::nextMonthlyOff(lastOn, nextOn, hm(6, 0), at("2024-03-12 06:00:05")),
              at("2024-04-12 06:00:00"));
    EXPECT_EQ(schedule::nextMonthlyOff(QString(), nextOn, hm(23, 0), at("2024-03-11 22:00:05")),
              at("2024-04-11 23:00:00"));
    EXPECT_EQ(schedule::nextMonthlyOff(QStringLiteral("garbage"), nextOn, hm(6, 0), at("2024-03-11 22:00:05")),
              at("2024-04-12 06:00:00"));
}

TEST(ScheduleRules, StoredTextsAreReadStrictly)
{
    struct Period
    {
        const char *text;
        std::optional<int> value;
    } periods[] = {{"1", 1}, {" 7 ", 7}, {"0", std::nullopt}, {"-2", std::nullopt}, {"", std::nullopt},
                   {"1.5", std::nullopt}, {"two", std::nullopt}};
    for (const Period &p : periods)
        EXPECT_EQ(schedule::period(QLatin1String(p.text)), p.value) << p.text;

    EXPECT_EQ(schedule::timeOfDay(QStringLiteral("08:05")), QTime(8, 5));
    for (const char *bad : {"__:__", "24:00", "12:60", "", "8"})
        EXPECT_FALSE(schedule::timeOfDay(QLatin1String(bad))) << bad;

    EXPECT_EQ(schedule::weekDays(QStringLiteral(" 2 6")), (QList<int>{2, 6}));
    EXPECT_EQ(schedule::weekDays(QStringLiteral(" 7 1 9 0")), (QList<int>{1, 7}));
    EXPECT_TRUE(schedule::weekDays(QString()).isEmpty());
    EXPECT_EQ(schedule::weekDayNumber(day("2024-03-10")), 1); // a Sunday
    EXPECT_EQ(schedule::weekDayNumber(day("2024-03-16")), 7);

    for (const char *locale : {"C", "de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        const QDateTime t = at("2031-12-24 20:15:00");
        EXPECT_EQ(schedule::fromTableText(schedule::tableText(t)), t) << locale;
    }
    QLocale::setDefault(QLocale::c());
}
