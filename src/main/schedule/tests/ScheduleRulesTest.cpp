// The searches for the next switch times: daily and weekly programmes from
// their base date, the end date, monthly programmes, and the texts a stored
// programme is read from; on the days the clocks change too.
#include "schedule/Schedule.h"

#include "LocalZone.h"
#include "ProgramLocale.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

QDateTime at(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QDate day(const char *text) { return QDate::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd")); }
QTime hm(int h, int m) { return QTime(h, m); }
QDateTime utc(const char *text)
{
    const QString s = QLatin1String(text);
    return QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
}
// A monthly programme's switch-ons after its last, when only the next one matters.
schedule::OnSearch only(const QDateTime &nextOn)
{
    return [nextOn](const QDateTime &after) { return after.secsTo(nextOn) > 0 ? nextOn : QDateTime(); };
}
// An instant as the failure messages show it.
std::string inUtc(const QDateTime &t)
{
    return t.isValid() ? t.toUTC().toString(Qt::ISODate).toStdString() : "invalid";
}

// Rome: on 2026-10-25 the clocks go back from 03:00 to 02:00 (at 01:00 UTC),
// so 02:00 to 02:59 comes twice; on 2027-03-28 they go forward from 02:00 to
// 03:00 (at 01:00 UTC), so that hour never comes.
class ScheduleRulesInRome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zone.set("Europe/Rome");
        QLocale::setDefault(QLocale::c());
        ASSERT_EQ(QDateTime::fromSecsSinceEpoch(utc("2026-07-01 12:00:00").toSecsSinceEpoch()).offsetFromUtc(), 7200)
            << "the zone is not in force";
        ASSERT_EQ(QDateTime::fromSecsSinceEpoch(utc("2026-12-01 12:00:00").toSecsSinceEpoch()).offsetFromUtc(), 3600);
    }
    void TearDown() override { zone.restore(); }

    LocalZone zone;
};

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

TEST(ScheduleRules, ASwitchOffAfterTheEndDateEndsASwitchOnBeforeIt)
{
    struct Case
    {
        QTime on;
        QTime off;
        const char *offMoment;
        bool kept;
    } cases[] = {
        {hm(22, 0), hm(6, 0), "2024-03-13 06:00:00", true},  // on the 12th at 22:00
        {hm(0, 0), hm(6, 0), "2024-03-13 06:00:00", true},   // on at the end date's 00:00
        {hm(20, 0), hm(23, 0), "2024-03-13 23:00:00", false}, // on the end date at 20:00
        {hm(22, 0), hm(6, 0), "2024-03-14 06:00:00", false},  // on the end date at 22:00
    };
    for (const Case &c : cases) {
        const QDateTime off = at(c.offMoment);
        EXPECT_EQ(schedule::switchOffBeforeEnd(off, c.on, c.off, QStringLiteral("2024-03-13")),
                  c.kept ? off : QDateTime())
            << c.offMoment;
        EXPECT_EQ(schedule::switchOffBeforeEnd(off, c.on, c.off, QString()), off) << "no end date";
    }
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
    // once a month, on the first Saturday: March's is past
    EXPECT_EQ(schedule::nextMonthlyOnWeekDay(day("2024-03-20"), hm(8, 0), 1, QStringLiteral("Saturday"), now),
              at("2024-04-06 08:00:00"));
    EXPECT_FALSE(schedule::nextMonthlyOnWeekDay(day("2024-03-20"), hm(8, 0), 1, QStringLiteral("Caturday"), now)
                     .isValid());
}

// A monthly programme on a week day finds the day whose full name the stored
// text is, in the user's language, whatever its case: in every language the
// tests run under, and in those whose day names hold one another (Turkish
// "Pazartesi", Monday, holds "Pazar", Sunday; Persian "\u062F\u0648\u0634\u0646\u0628\u0647",
// Monday, holds "\u0634\u0646\u0628\u0647", Saturday; Croatian "ponedjeljak", Monday, holds
// "nedjelja", Sunday). The search starts on each of the first seven days of
// a month, so a name that found another day would find it from some start;
// it finds the first day of that name in the month, or in the next.
TEST(ScheduleRules, EveryDayNameFindsItsOwnDayAndNoOther)
{
    std::vector<const char *> languages = testenv::numberLocales();
    languages.insert(languages.end(), {"tr_TR.UTF-8", "hr_HR.UTF-8"});
    const QDate first = day("2024-04-01");
    const QTime eight = hm(8, 0);
    for (const char *lang : languages) {
        SCOPED_TRACE(testenv::localeLabel(lang).constData());
        testenv::ProgramLocale locale(lang);
        const QLocale l;
        for (int weekDay = 1; weekDay <= 7; ++weekDay) {
            const QString name = l.dayName(weekDay, QLocale::LongFormat);
            const QString forms[] = {name, l.toUpper(name), l.toLower(name), QStringLiteral("  %1 ").arg(name)};
            for (const QString &form : forms) {
                EXPECT_EQ(schedule::weekDayOfName(form), weekDay) << form.toStdString();
                for (int start = 0; start < 7; ++start) {
                    const QDate base = first.addDays(start);
                    const QDate inApril = first.addDays((weekDay - first.dayOfWeek() + 7) % 7);
                    const QDate expected =
                        inApril >= base ? inApril : day("2024-05-01").addDays((weekDay - 3 + 7) % 7); // May 1st: a Wednesday
                    EXPECT_EQ(inUtc(schedule::nextMonthlyOnWeekDay(base, eight, 1, form, base.startOfDay())),
                              inUtc(schedule::localMoment(expected, eight)))
                        << form.toStdString() << " from " << base.toString(Qt::ISODate).toStdString();
                }
            }
            // A day's name with more around it names no day.
            for (const QString &more : {name + name.right(1), name.left(1) + name, name + u' ' + name})
                EXPECT_EQ(schedule::weekDayOfName(more), std::nullopt) << more.toStdString();
        }
    }
    testenv::ProgramLocale turkish("tr_TR.UTF-8");
    EXPECT_EQ(schedule::weekDayOfName(QStringLiteral("Pazar")), 7);
    EXPECT_EQ(schedule::weekDayOfName(QStringLiteral(u"PAZARTES\u0130")), 1) << "the Turkish capital dotted I";
    EXPECT_EQ(schedule::weekDayOfName(QStringLiteral("Cumartesi")), 6);
    EXPECT_EQ(schedule::weekDayOfName(QStringLiteral("Cuma")), 5);
    EXPECT_EQ(schedule::weekDayOfName(QString()), std::nullopt);
    // Greek capitals carry no accents: "ΔΕΥΤΕΡΑ" is "Δευτέρα", Monday.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("el_GR")));
    EXPECT_EQ(schedule::weekDayOfName(QStringLiteral(u"\u0394\u0395\u03A5\u03A4\u0395\u03A1\u0391")), 1);
    EXPECT_EQ(schedule::weekDayOfName(QStringLiteral(u"\u039A\u03A5\u03A1\u0399\u0391\u039A\u0397")), 7);
    QLocale::setDefault(before);
}

TEST(ScheduleRules, ASwitchOffNotAfterTheSwitchOnFallsOnTheNextDay)
{
    const struct
    {
        const char *on;
        QTime off;
        const char *expected;
    } cases[] = {
        {"2024-03-20 08:00:00", hm(20, 0), "2024-03-20 20:00:00"},
        {"2024-03-20 22:00:00", hm(6, 0), "2024-03-21 06:00:00"},
        {"2024-03-20 22:00:00", hm(22, 0), nullptr}, // the same time of day: no programme, no switch-off
        {"2024-03-31 23:30:00", hm(0, 15), "2024-04-01 00:15:00"},
        {"2024-12-31 23:59:00", hm(23, 58), "2025-01-01 23:58:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(schedule::switchOffAfter(at(c.on), at(c.on).time(), c.off), c.expected ? at(c.expected) : QDateTime())
            << c.on;
}

// Daily and weekly programmes end each switch-on as monthly ones do: an off
// earlier in the day than the on falls on the day after that switch-on,
// whatever the period; the night that began the day before the base ends too.
TEST(ScheduleRules, ADailyOrWeeklySwitchOffEndsItsOwnSwitchOn)
{
    const QList<int> sunday{1};
    const QList<int> mondayToFriday{2, 3, 4, 5, 6};
    const struct
    {
        const char *what;
        QDateTime found;
        const char *expected;
    } cases[] = {
        {"every 2 days, after the switch-on", schedule::nextDailyOff(day("2024-03-11"), hm(22, 0), hm(6, 0), 2,
                                                                     at("2024-03-11 22:00:05")),
         "2024-03-12 06:00:00"},
        {"every 2 days, after the switch-off", schedule::nextDailyOff(day("2024-03-11"), hm(22, 0), hm(6, 0), 2,
                                                                      at("2024-03-12 06:00:05")),
         "2024-03-14 06:00:00"},
        {"every day, started in the night", schedule::nextDailyOff(day("2024-03-11"), hm(22, 0), hm(6, 0), 1,
                                                                   at("2024-03-11 03:00:00")),
         "2024-03-11 06:00:00"},
        {"every 2 days, started in a night off the grid",
         schedule::nextDailyOff(day("2024-03-11"), hm(22, 0), hm(6, 0), 2, at("2024-03-11 03:00:00")),
         "2024-03-12 06:00:00"},
        {"daily within the day", schedule::nextDailyOff(day("2024-03-11"), hm(8, 0), hm(20, 0), 3,
                                                        at("2024-03-11 10:00:00")),
         "2024-03-11 20:00:00"},
        {"weekly Sunday night", schedule::nextWeeklyOff(day("2024-03-10"), hm(22, 0), hm(6, 0), 1, sunday,
                                                        at("2024-03-10 22:00:05")),
         "2024-03-11 06:00:00"},
        {"Friday night ends on Saturday", schedule::nextWeeklyOff(day("2024-03-15"), hm(22, 0), hm(6, 0), 1,
                                                                  mondayToFriday, at("2024-03-15 22:00:05")),
         "2024-03-16 06:00:00"},
        {"no Saturday night: Monday's ends on Tuesday",
         schedule::nextWeeklyOff(day("2024-03-15"), hm(22, 0), hm(6, 0), 1, mondayToFriday, at("2024-03-16 06:00:05")),
         "2024-03-19 06:00:00"},
        {"on and off the same time of day", schedule::nextDailyOff(day("2024-03-11"), hm(6, 0), hm(6, 0), 1,
                                                                   at("2024-03-11 03:00:00")),
         nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.found, c.expected ? at(c.expected) : QDateTime()) << c.what;
}

TEST(ScheduleRules, TheSwitchOffOfTheLastMonthlySwitchOnIsKeptWhileItIsAhead)
{
    // Switched on at 22:00 on the 11th; the next switch-on is a month later.
    const QDateTime nextOn = at("2024-04-11 22:00:00");
    const QString lastOn = QStringLiteral("2024-03-11 22:00:00");
    EXPECT_EQ(schedule::nextMonthlyOff(lastOn, only(nextOn), hm(22, 0), hm(6, 0), at("2024-03-11 22:00:05")),
              at("2024-03-12 06:00:00"));
    EXPECT_EQ(schedule::nextMonthlyOff(lastOn, only(nextOn), hm(22, 0), hm(6, 0), at("2024-03-12 06:00:05")),
              at("2024-04-12 06:00:00"));
    EXPECT_EQ(schedule::nextMonthlyOff(QString(), only(nextOn), hm(22, 0), hm(23, 0), at("2024-03-11 22:00:05")),
              at("2024-04-11 23:00:00"));
    EXPECT_EQ(
        schedule::nextMonthlyOff(QStringLiteral("garbage"), only(nextOn), hm(22, 0), hm(6, 0), at("2024-03-11 22:00:05")),
        at("2024-04-12 06:00:00"));
    // The programme edited to 08:00-20:00 after a switch-on at 22:00: the
    // amplifier switched on then still goes off at the next 20:00.
    EXPECT_EQ(schedule::nextMonthlyOff(lastOn, only(nextOn), hm(8, 0), hm(20, 0), at("2024-03-11 22:00:05")),
              at("2024-03-12 20:00:00"));
}

TEST(ScheduleRules, StoredTextsAreReadStrictly)
{
    struct Period
    {
        const char *text;
        std::optional<int> value;
    } periods[] = {{"1", 1}, {" 7 ", 7}, {"0", std::nullopt}, {"-2", std::nullopt}, {"", std::nullopt},
                   {"1.5", std::nullopt}, {"two", std::nullopt},
                   {"\u0667", 7}, {"\u06F1\u06F2", 12}, {"\u0966", std::nullopt}}; // typed in the locale's digits
    for (const Period &p : periods)
        EXPECT_EQ(schedule::period(QString::fromUtf8(p.text)), p.value) << p.text;

    EXPECT_EQ(schedule::timeOfDay(QStringLiteral("08:05")), QTime(8, 5));
    EXPECT_EQ(schedule::timeOfDay(QStringLiteral(u"\u0660\u0668:\u0660\u0665")), QTime(8, 5));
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

TEST_F(ScheduleRulesInRome, ATimeOfDayIsTheFirstMomentTheClockShowsItOrTheJumpOverIt)
{
    struct Case
    {
        const char *date;
        QTime time;
        const char *expected; // UTC
    } cases[] = {
        {"2026-07-15", hm(12, 0), "2026-07-15 10:00:00"},
        {"2026-12-15", hm(12, 0), "2026-12-15 11:00:00"},
        // the clocks go back: the first pass of 02:00 to 02:59
        {"2026-10-25", hm(1, 59), "2026-10-24 23:59:00"},
        {"2026-10-25", hm(2, 0), "2026-10-25 00:00:00"},
        {"2026-10-25", hm(2, 30), "2026-10-25 00:30:00"},
        {"2026-10-25", hm(2, 59), "2026-10-25 00:59:00"},
        {"2026-10-25", hm(3, 0), "2026-10-25 02:00:00"},
        // the clocks go forward: 02:00 to 02:59 is the jump to 03:00
        {"2027-03-28", hm(1, 59), "2027-03-28 00:59:00"},
        {"2027-03-28", hm(2, 0), "2027-03-28 01:00:00"},
        {"2027-03-28", hm(2, 30), "2027-03-28 01:00:00"},
        {"2027-03-28", QTime(2, 59, 59), "2027-03-28 01:00:00"},
        {"2027-03-28", hm(3, 0), "2027-03-28 01:00:00"},
        {"2027-03-28", hm(3, 1), "2027-03-28 01:01:00"},
        {"2027-03-28", hm(23, 0), "2027-03-28 21:00:00"},
    };
    for (const Case &c : cases) {
        const QDateTime t = schedule::localMoment(day(c.date), c.time);
        EXPECT_EQ(inUtc(t), inUtc(utc(c.expected))) << c.date << " " << c.time.toString().toStdString();
        EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
    }
    EXPECT_FALSE(schedule::localMoment(QDate(), hm(2, 30)).isValid());
    EXPECT_FALSE(schedule::localMoment(day("2027-03-28"), QTime()).isValid());
}

TEST_F(ScheduleRulesInRome, TableTextsReadBackAsTheMomentsTheSearchesGive)
{
    struct Case
    {
        const char *instant;
        const char *text;
        const char *readBack;
    } cases[] = {
        {"2026-07-15 10:00:00", "15 Jul 2026 12:00:00", "2026-07-15 10:00:00"},
        // the repeated hour: its first pass, and the last moment before it
        {"2026-10-24 23:59:59", "25 Oct 2026 01:59:59", "2026-10-24 23:59:59"},
        {"2026-10-25 00:00:00", "25 Oct 2026 02:00:00", "2026-10-25 00:00:00"},
        {"2026-10-25 00:30:00", "25 Oct 2026 02:30:00", "2026-10-25 00:30:00"},
        // the second 02:30 shows the same text, which means the first; no
        // search gives the second
        {"2026-10-25 01:30:00", "25 Oct 2026 02:30:00", "2026-10-25 00:30:00"},
        {"2026-10-25 02:00:00", "25 Oct 2026 03:00:00", "2026-10-25 02:00:00"},
        // the skipped hour: the last moment before it, and the jump
        {"2027-03-28 00:59:59", "28 Mar 2027 01:59:59", "2027-03-28 00:59:59"},
        {"2027-03-28 01:00:00", "28 Mar 2027 03:00:00", "2027-03-28 01:00:00"},
    };
    for (const Case &c : cases) {
        const QString text = schedule::tableText(utc(c.instant).toLocalTime());
        EXPECT_EQ(text, QLatin1String(c.text)) << c.instant;
        EXPECT_EQ(inUtc(schedule::fromTableText(text)), inUtc(utc(c.readBack))) << c.text;
    }
    // A time the clock never shows (a text written by hand) is the jump.
    EXPECT_EQ(inUtc(schedule::fromTableText(QStringLiteral("28 Mar 2027 02:30:00"))), "2027-03-28T01:00:00Z");
    EXPECT_FALSE(schedule::fromTableText(QStringLiteral("28 Mar 2027")).isValid());
    EXPECT_FALSE(schedule::fromTableText(QStringLiteral("30 Feb 2027 02:30:00")).isValid());
}

TEST_F(ScheduleRulesInRome, SearchesTakeTheFirstPassOfARepeatedTimeAndTheJumpForAMissingOne)
{
    const QTime half = hm(2, 30);
    const QDateTime firstPass = utc("2026-10-25 00:10:00").toLocalTime();  // 02:10, summer time
    const QDateTime secondPass = utc("2026-10-25 01:10:00").toLocalTime(); // 02:10 again, winter time
    const QDateTime beforeJump = utc("2027-03-28 00:50:00").toLocalTime(); // 01:50
    const QDateTime atJump = utc("2027-03-28 01:00:00").toLocalTime();     // 03:00
    const QDate autumn = day("2026-10-25");
    const QDate spring = day("2027-03-28");
    const QList<int> sunday{1};
    const struct
    {
        const char *what;
        QDateTime found;
        const char *expected;
    } cases[] = {
        {"daily from the first pass", schedule::nextDaily(autumn, half, 1, firstPass), "2026-10-25 00:30:00"},
        // like a start at 10:00 for an 08:00 programme: that day's time is past
        {"daily from the second pass", schedule::nextDaily(autumn, half, 1, secondPass), "2026-10-26 01:30:00"},
        {"daily before the jump", schedule::nextDaily(spring, half, 1, beforeJump), "2027-03-28 01:00:00"},
        {"daily at the jump (now is taken)", schedule::nextDaily(spring, half, 1, atJump), "2027-03-28 01:00:00"},
        {"daily from the day before", schedule::nextDaily(day("2027-03-27"), half, 1, beforeJump),
         "2027-03-28 01:00:00"},
        {"daily from the jump's switch-on", schedule::nextDaily(spring, half, 1, atJump.addSecs(5)),
         "2027-03-29 00:30:00"},
        {"daily over both days from far back", schedule::nextDaily(day("2026-10-20"), half, 1, secondPass),
         "2026-10-26 01:30:00"},
        {"weekly from the first pass", schedule::nextWeekly(autumn, half, 1, sunday, firstPass),
         "2026-10-25 00:30:00"},
        {"weekly from the second pass", schedule::nextWeekly(autumn, half, 1, sunday, secondPass),
         "2026-11-01 01:30:00"},
        {"weekly before the jump", schedule::nextWeekly(day("2027-03-21"), half, 1, sunday, beforeJump),
         "2027-03-28 01:00:00"},
        {"weekly at the jump (must be later)", schedule::nextWeekly(spring, half, 1, sunday, atJump),
         "2027-04-04 00:30:00"},
        {"monthly day from the second pass", schedule::nextMonthlyOnDay(autumn, half, 1, 25, secondPass),
         "2026-11-25 01:30:00"},
        {"monthly day before the jump", schedule::nextMonthlyOnDay(day("2027-03-01"), half, 1, 28, beforeJump),
         "2027-03-28 01:00:00"},
        // once a month, on its first Sunday: not the night of the jump, the last
        {"monthly week day from the night of the jump",
         schedule::nextMonthlyOnWeekDay(spring, half, 1, QStringLiteral("Sunday"), beforeJump),
         "2027-04-04 00:30:00"},
        {"monthly off in the repeated hour", schedule::switchOffAfter(utc("2026-10-24 23:00:00").toLocalTime(), hm(1, 0), half),
         "2026-10-25 00:30:00"},
        {"monthly off in the skipped hour",
         schedule::switchOffAfter(utc("2027-03-28 00:00:00").toLocalTime(), hm(1, 0), half), "2027-03-28 01:00:00"},
        // Both skipped: they meet at the jump, and the later time of day
        // still belongs to that day.
        {"monthly on and later off in the skipped hour", schedule::switchOffAfter(atJump, half, hm(2, 45)),
         "2027-03-28 01:00:00"},
        {"monthly on and earlier off in the skipped hour", schedule::switchOffAfter(atJump, hm(2, 45), half),
         "2027-03-29 00:30:00"},
        {"monthly off of the last switch-on, ahead",
         schedule::nextMonthlyOff(QStringLiteral("2026-10-25 01:00:00"), only(utc("2026-11-25 00:00:00").toLocalTime()),
                                  hm(1, 0), half, utc("2026-10-24 23:40:00").toLocalTime()),
         "2026-10-25 00:30:00"},
        {"monthly off of the last switch-on, past",
         schedule::nextMonthlyOff(QStringLiteral("2026-10-25 01:00:00"), only(utc("2026-11-25 00:00:00").toLocalTime()),
                                  hm(1, 0), half, secondPass),
         "2026-11-25 01:30:00"},
        {"monthly off of a last switch-on at the jump",
         schedule::nextMonthlyOff(QStringLiteral("2027-03-28 03:00:00"), only(utc("2027-04-28 00:00:00").toLocalTime()),
                                  half, hm(4, 0), atJump.addSecs(5)),
         "2027-03-28 02:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inUtc(c.found), inUtc(utc(c.expected))) << c.what;
}
