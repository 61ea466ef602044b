#include "Schedule.h"

#include <LocaleNumber.h>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

std::array<ScheduleEntry, 100> ScheduleTable;

namespace schedule {

namespace {

// A hundred years of months: the furthest a monthly search looks ahead.
constexpr int kMonthsAhead = 1200;
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// The UTC offset in force at a moment, in milliseconds.
qint64 offsetMsAt(qint64 msecs) { return 1000LL * QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc(); }

bool earlier(const QDateTime &t, const QDateTime &now) { return now.secsTo(t) < 0; }
bool later(const QDateTime &t, const QDateTime &now) { return now.secsTo(t) > 0; }

QString tableDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year would come back in the wrong century.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
const QString kTableTimeFormat = QStringLiteral("HH:mm:ss");

// A date text, a blank and the time to the second, as localMoment gives the two.
QDateTime localFromText(const QString &text, const QString &dateFormat, const QLocale &locale)
{
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank < 0)
        return QDateTime();
    // The locale's reader for both parts: the text carries the locale's digits.
    return localMoment(locale.toDate(text.left(blank), dateFormat), locale.toTime(text.mid(blank + 1), kTableTimeFormat));
}

} // namespace

std::optional<int> period(const QString &text)
{
    bool ok = false;
    const int n = platform::toCNotation(text).trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

std::optional<QTime> timeOfDay(const QString &text)
{
    // The pattern's \\d takes any script's digits; toInt only ASCII ones.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(platform::toCNotation(text));
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    if (h > 23 || min > 59)
        return std::nullopt;
    return QTime(h, min);
}

QString storeTime(const QTime &time)
{
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> ansiDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QList<int> weekDays(const QString &text)
{
    QList<int> days;
    for (int d = 1; d <= 7; ++d) {
        if (text.contains(QChar(u'0' + d)))
            days.append(d);
    }
    return days;
}

int weekDayNumber(const QDate &date) { return date.dayOfWeek() % 7 + 1; }

QDateTime localMoment(const QDate &date, const QTime &time)
{
    // Qt's own local date-and-time gives nothing for a time the clocks skip
    // and either of the two moments for a time they show twice, and a table
    // text read back may land on the other one than the search chose: a
    // programme then never switches that day, or finds its next time past on
    // every tick and switches again and again. Hence one rule for every
    // search and every read-back, worked out from the UTC offsets around the
    // day: the first moment the clock shows the time, or the jump over it
    // when it never does. The first, so that after a switch-on there the
    // recomputation from that day finds the day's time past.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // The wall time counted as if it were UTC: a moment shows it when the
    // moment plus the offset in force then gives it back.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const qint64 before = offsetMsAt(wall - kDayMs);
    const qint64 after = offsetMsAt(wall + kDayMs);
    // The larger offset gives the earlier moment.
    for (const qint64 offset : {std::max(before, after), std::min(before, after)}) {
        const qint64 candidate = wall - offset;
        if (candidate + offsetMsAt(candidate) == wall)
            return QDateTime::fromMSecsSinceEpoch(candidate);
    }
    if (before == after)
        return QDateTime::fromMSecsSinceEpoch(wall - before);
    // Skipped: the first second with the offset after the jump.
    qint64 old = (wall - kDayMs) / 1000;
    qint64 jumped = (wall + kDayMs) / 1000;
    while (jumped - old > 1) {
        const qint64 mid = old + (jumped - old) / 2;
        (offsetMsAt(mid * 1000) == before ? old : jumped) = mid;
    }
    return QDateTime::fromSecsSinceEpoch(jumped);
}

QDateTime nextDaily(const QDate &base, const QTime &at, int n, const QDateTime &now)
{
    if (n < 1)
        return QDateTime();
    QDate date = base;
    // Whole periods that lie behind now are skipped at once: an old last
    // switch-on costs no long walk.
    const qint64 periods = base.daysTo(now.date()) / n;
    if (periods > 1)
        date = base.addDays((periods - 1) * n);
    QDateTime candidate = localMoment(date, at);
    while (earlier(candidate, now)) {
        date = date.addDays(n);
        candidate = localMoment(date, at);
    }
    return candidate;
}

QDateTime nextWeekly(const QDate &base, const QTime &at, int n, const QList<int> &days, const QDateTime &now)
{
    if (days.isEmpty() || n < 1)
        return QDateTime();
    const int last = days.last();
    QDate date = base;
    // Counted weeks that lie wholly behind now are skipped at once.
    const QDate sunday = base.addDays(1 - weekDayNumber(base));
    const qint64 periods = sunday.daysTo(now.date()) / (7LL * n);
    if (periods > 1)
        date = sunday.addDays((periods - 1) * 7 * n);
    QDateTime candidate = localMoment(date, at);
    while (!(later(candidate, now) && days.contains(weekDayNumber(date)))) {
        const int day = weekDayNumber(date);
        date = day < last ? date.addDays(1) : date.addDays(1 - day + 7LL * n);
        candidate = localMoment(date, at);
    }
    return candidate;
}

namespace {

// The monthly search: dayIn gives the programme's day in a month (invalid
// for none), tried in the base date's month and every nth after it.
template <class DayIn>
QDateTime nextMonthly(const QDate &base, const QTime &at, int n, const QDateTime &now, DayIn dayIn)
{
    if (n < 1 || !base.isValid())
        return QDateTime();
    QDate month(base.year(), base.month(), 1);
    for (int step = 0; step * n <= kMonthsAhead; ++step, month = month.addMonths(n)) {
        const QDate date = dayIn(month);
        if (!date.isValid() || date < base)
            continue;
        const QDateTime candidate = localMoment(date, at);
        if (later(candidate, now))
            return candidate;
    }
    return QDateTime();
}

} // namespace

QDateTime nextMonthlyOnDay(const QDate &base, const QTime &at, int n, int day, const QDateTime &now)
{
    if (day < 1 || day > 31)
        return QDateTime();
    return nextMonthly(base, at, n, now, [day](const QDate &month) {
        return day <= month.daysInMonth() ? QDate(month.year(), month.month(), day) : QDate();
    });
}

QDate monthlyBase(const QString &lastOn, int n, const QDateTime &now)
{
    const std::optional<QDate> last = ansiDate(lastOn);
    if (!last)
        return now.date();
    return QDate(last->year(), last->month(), 1).addMonths(n);
}

QDateTime switchOffAfter(const QDateTime &on, const QTime &onAt, const QTime &off)
{
    if (off == onAt || !on.isValid())
        return QDateTime();
    const QDateTime sameDay = localMoment(on.date(), off);
    // Where the clocks skip both times they meet at the jump; the switch-off
    // set later in the day still belongs to that day.
    const bool meetAtTheJump = off > onAt && sameDay == localMoment(on.date(), onAt);
    return later(sameDay, on) || meetAtTheJump ? sameDay : localMoment(on.date().addDays(1), off);
}

QDateTime switchOnBefore(const QDateTime &offMoment, const QTime &onAt, const QTime &off)
{
    if (!offMoment.isValid())
        return QDateTime();
    return localMoment(offMoment.date().addDays(off < onAt ? -1 : 0), onAt);
}

QDateTime nextSwitchOff(const OnSearch &nextOnAfter, const QTime &onAt, const QTime &off, const QDateTime &now)
{
    if (off == onAt)
        return QDateTime();
    // A switch-off comes within two days of its switch-on (a day and an
    // hour where the clocks go back, two where they skip a day), and the
    // switch-ons lie at least a day apart: a few steps find it.
    QDateTime on = nextOnAfter(now.addDays(-3));
    for (int step = 0; step < 8 && on.isValid(); ++step) {
        const QDateTime candidate = switchOffAfter(on, onAt, off);
        if (!earlier(candidate, now))
            return candidate;
        on = nextOnAfter(on);
    }
    return QDateTime();
}

QDateTime nextDailyOff(const QDate &base, const QTime &onAt, const QTime &off, int n, const QDateTime &now)
{
    if (n < 1)
        return QDateTime();
    const QDate from = base.addDays(-n);
    return nextSwitchOff([&](const QDateTime &after) { return nextDaily(from, onAt, n, after.addSecs(1)); }, onAt,
                         off, now);
}

QDateTime nextWeeklyOff(const QDate &base, const QTime &onAt, const QTime &off, int n, const QList<int> &days,
                        const QDateTime &now)
{
    if (n < 1)
        return QDateTime();
    const QDate from = base.addDays(-7LL * n);
    return nextSwitchOff([&](const QDateTime &after) { return nextWeekly(from, onAt, n, days, after); }, onAt, off,
                         now);
}

QDateTime nextMonthlyOff(const QString &lastOn, const OnSearch &search, const QTime &onAt, const QTime &off,
                         const QDateTime &now)
{
    const QDateTime last = lastOnMoment(lastOn);
    return nextSwitchOff(
        [&](const QDateTime &after) { return last.isValid() && later(last, after) ? last : search(after); }, onAt,
        off, now);
}

std::optional<bool> meantOn(const QDateTime &nextOn, const QDateTime &nextOff, const QTime &onAt, const QTime &off)
{
    if (!nextOff.isValid())
        return nextOn.isValid() ? std::optional<bool>(false) : std::nullopt;
    if (!nextOn.isValid())
        return true;
    const qint64 apart = nextOff.secsTo(nextOn);
    return apart != 0 ? apart > 0 : off < onAt;
}

std::optional<int> weekDayOfName(const QString &text)
{
    const QLocale locale;
    // Both sides composed alike, so that an accent stored as a letter of its
    // own compares equal to the precomposed one.
    const auto composed = [](const QString &name) { return name.trimmed().normalized(QString::NormalizationForm_C); };
    const QString wanted = composed(text);
    if (wanted.isEmpty())
        return std::nullopt;
    const QString lower = locale.toLower(wanted);
    const QString upper = locale.toUpper(wanted);
    // Compared in small letters and in capitals: Greek capitals drop the
    // accents, so "ΔΕΥΤΕΡΑ" is Monday only as capitals.
    const auto names = [&](const QString &name) {
        const QString n = composed(name);
        return locale.toLower(n) == lower || locale.toUpper(n) == upper;
    };
    for (int day = 1; day <= 7; ++day) {
        if (names(locale.dayName(day, QLocale::LongFormat)) || names(locale.standaloneDayName(day, QLocale::LongFormat)))
            return day;
    }
    return std::nullopt;
}

QDateTime nextMonthlyOnWeekDay(const QDate &base, const QTime &at, int n, const QString &dayName,
                               const QDateTime &now)
{
    const std::optional<int> weekDay = weekDayOfName(dayName);
    if (!weekDay)
        return QDateTime();
    return nextMonthly(base, at, n, now, [&](const QDate &month) {
        return month.addDays((*weekDay - month.dayOfWeek() + 7) % 7);
    });
}

// As GetANSILongFormat writes it: the time separator of the locale it was
// written under is ":" in most, "." in some.
QDateTime lastOnMoment(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]{4}-[0-9]{2}-[0-9]{2})\\s+([0-9]{1,2})([^0-9\\s])([0-9]{2})\\3([0-9]{2})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QTime time(m.captured(2).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
    return localMoment(QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")), time);
}

QDateTime beforeEnd(const QDateTime &next, const QString &endText)
{
    const std::optional<QDate> end = ansiDate(endText);
    if (end && next.isValid() && earlier(localMoment(*end, QTime(0, 0)), next))
        return QDateTime();
    return next;
}

QDateTime switchOffBeforeEnd(const QDateTime &offMoment, const QTime &onAt, const QTime &off,
                             const QString &endText)
{
    return beforeEnd(switchOnBefore(offMoment, onAt, off), endText).isValid() ? offMoment : QDateTime();
}

QString tableText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return QLocale().toString(dt, tableDateFormat() + u' ' + kTableTimeFormat);
}

QDateTime fromTableText(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    return localFromText(text, tableDateFormat(), QLocale());
}

} // namespace schedule
