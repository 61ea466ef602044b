#pragma once
// The on/off programmes of the amplifiers: the next switch times the scheduler
// keeps for every device id, and the searches that find them.
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The cached state of one amplifier's programme; every field a text.
struct ScheduleEntry
{
    QString NextOn;  // next switch-on in the user's date-and-time format; empty: none pending
    QString NextOff; // next switch-off, the same form
    QString Id;
    QString Days, Weeks, WeekDays, Months, SerialDay, SerialDayName, On, Off;
    QString LastOn;
};

// One entry per device id 0 to 99, kept for the program's whole run.
extern std::array<ScheduleEntry, 100> ScheduleTable;

namespace schedule {

// The key names of a programme section of the schedule store, in the order
// the editor empties them.
inline const QStringList &keyNames()
{
    static const QStringList keys{QStringLiteral("Days"),     QStringLiteral("Weeks"),
                                  QStringLiteral("WeekDays"), QStringLiteral("Months"),
                                  QStringLiteral("SerialDay"), QStringLiteral("SerialDayName"),
                                  QStringLiteral("On"),       QStringLiteral("Off"),
                                  QStringLiteral("Start"),    QStringLiteral("End"),
                                  QStringLiteral("LastOn")};
    return keys;
}

// A period ("Days", "Weeks", "Months") as a whole number of at least 1.
std::optional<int> period(const QString &text);
// "hh:mm", 24-hour; nothing for an unfilled field or an hour above 23 or a
// minute above 59.
std::optional<QTime> timeOfDay(const QString &text);
// The store's form of a time of day: "hh:mm" in ASCII digits, whatever digits
// it was typed in (the store is single-byte text).
QString storeTime(const QTime &time);
// "yyyy-mm-dd" (the date part of a longer text is enough).
std::optional<QDate> ansiDate(const QString &text);
// The week days of a "WeekDays" text (" 2 6": Monday and Friday), 1 Sunday to
// 7 Saturday, ascending and without repeats; other characters are ignored.
QList<int> weekDays(const QString &text);
// Sunday 1 to Saturday 7.
int weekDayNumber(const QDate &date);

// The moment a time of day on a date means: the first at which the local
// clock shows it. When the clocks go back, the first of the two (the time as
// it was before they went back); when they skip the time, the moment they
// jump (03:00 for 02:30 where 02:00 jumps to 03:00).
QDateTime localMoment(const QDate &date, const QTime &time);

// The searches. base is the date the search starts from, now the present
// moment (whole seconds). Each ends for every input it accepts. Their
// candidates are days at a time of day, each taken as localMoment gives it.
// Daily: base at the time, then every n days; the first not earlier than now.
QDateTime nextDaily(const QDate &base, const QTime &at, int n, const QDateTime &now);
// Weekly: the base date's week and every nth week after it, on the listed
// days (not empty); the first later than now.
QDateTime nextWeekly(const QDate &base, const QTime &at, int n, const QList<int> &days, const QDateTime &now);
// The week day (1 Monday to 7 Sunday, as QDate counts) that a text names in
// the user's language: the text, blanks around it aside, is the day's full
// name as a whole, with case folded as that language folds it ("PAZARTESİ"
// in Turkish is Monday). A text that only holds a day's name among other
// letters names none: "Pazartesi" holds "Pazar", Sunday.
std::optional<int> weekDayOfName(const QString &text);
// Monthly, once in the base date's month and in every nth after it: on a day
// of the month (1 to 31; a month without it is skipped, and counts), or on
// the first day of the month with a week-day name in the user's language
// (weekDayOfName); the first not earlier than the base date and later than
// now. Invalid when none comes within a hundred years (31 in a cycle of
// 30-day months) and for a name of no week day.
QDateTime nextMonthlyOnDay(const QDate &base, const QTime &at, int n, int day, const QDateTime &now);
QDateTime nextMonthlyOnWeekDay(const QDate &base, const QTime &at, int n, const QString &dayName,
                               const QDateTime &now);
// The base date of the monthly searches: the months are counted from the
// month of the last switch-on ("LastOn"), which had its switch-on, so the
// first day of the month n months after it; today when there was none.
QDate monthlyBase(const QString &lastOn, int n, const QDateTime &now);
// "LastOn" as the run writes it: "yyyy-mm-dd hh:nn:ss", with the time
// separator of the locale that wrote it (any one separator reads, so a
// restart under another locale finds the same moment); invalid otherwise.
QDateTime lastOnMoment(const QString &text);

// The switch-off that follows a switch-on (on, programmed at the time of day
// onAt), whatever the programme's kind: the same date at the off time when
// that is after the switch-on, otherwise the next day (a programme from 22:00
// to 06:00 ends the next morning). Where the clocks skip both times they meet
// at the jump; an off set later in the day than onAt then still belongs to
// that day. An off at the time of day of the switch-on is none: such a
// programme switches nothing.
QDateTime switchOffAfter(const QDateTime &on, const QTime &onAt, const QTime &off);
// The switch-on that a switch-off of switchOffAfter ends.
QDateTime switchOnBefore(const QDateTime &offMoment, const QTime &onAt, const QTime &off);
// A programme's first switch-on later than a moment.
using OnSearch = std::function<QDateTime(const QDateTime &after)>;
// The next switch-off: that of the first of the programme's switch-ons whose
// switch-off is not earlier than now, a switch-on before now included (the
// amplifier switched on last night goes off this morning).
QDateTime nextSwitchOff(const OnSearch &nextOnAfter, const QTime &onAt, const QTime &off, const QDateTime &now);
// The same for daily and weekly programmes from their base date: their
// switch-ons are counted from one period before it, so the night that began
// the day before a base of today still ends.
QDateTime nextDailyOff(const QDate &base, const QTime &onAt, const QTime &off, int n, const QDateTime &now);
QDateTime nextWeeklyOff(const QDate &base, const QTime &onAt, const QTime &off, int n, const QList<int> &days,
                        const QDateTime &now);
// The next switch-off of a monthly programme: the last switch-on ("LastOn")
// is one of the programme's switch-ons too, and its switch-off may still be
// ahead; search gives the switch-ons after it.
QDateTime nextMonthlyOff(const QString &lastOn, const OnSearch &search, const QTime &onAt, const QTime &off,
                         const QDateTime &now);
// What a programme means for now, from its next times: on while its next
// switch-off ends a switch-on that lies behind (it comes before the next
// switch-on), standby while the next switch-on comes first; nothing when
// neither is pending. At one shared moment the later time of day is the
// state meant to last, so an off set earlier in the day ends the switch-on
// before.
std::optional<bool> meantOn(const QDateTime &nextOn, const QDateTime &nextOff, const QTime &onAt, const QTime &off);
// A next time after the end date (taken at 00:00) is none.
QDateTime beforeEnd(const QDateTime &next, const QString &endText);
// The end date for a switch-off: it is none only when the switch-on it ends
// (switchOnBefore) is. A night begun before the end still ends after it,
// rather than leaving the amplifier on for good.
QDateTime switchOffBeforeEnd(const QDateTime &offMoment, const QTime &onAt, const QTime &off,
                             const QString &endText);

// The next times as the table keeps and the group control shows them: the
// user's short date with a four-digit year, and the time to the second. The
// text is read back as localMoment gives it, so that every moment a search
// gives comes back exactly.
QString tableText(const QDateTime &dt);
QDateTime fromTableText(const QString &text);

} // namespace schedule
