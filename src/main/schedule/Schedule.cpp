#include "Schedule.h"

#include <QLocale>
#include <QRegularExpression>

std::array<ScheduleEntry, 100> ScheduleTable;

namespace schedule {

namespace {

// A hundred years of months: the furthest a monthly search looks ahead.
constexpr int kMonthsAhead = 1200;

bool earlier(const QDateTime &t, const QDateTime &now) { return now.secsTo(t) < 0; }
bool later(const QDateTime &t, const QDateTime &now) { return now.secsTo(t) > 0; }

QString tableFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year would come back in the wrong century.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format + QStringLiteral(" HH:mm:ss");
}

} // namespace

std::optional<int> period(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

std::optional<QTime> timeOfDay(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    if (h > 23 || min > 59)
        return std::nullopt;
    return QTime(h, min);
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

QDateTime nextDaily(const QDate &base, const QTime &at, int n, const QDateTime &now)
{
    if (n < 1)
        return QDateTime();
    QDateTime candidate(base, at);
    // Whole periods that lie behind now are skipped at once: an old last
    // switch-on costs no long walk.
    const qint64 periods = base.daysTo(now.date()) / n;
    if (periods > 1)
        candidate = QDateTime(base.addDays((periods - 1) * n), at);
    while (earlier(candidate, now))
        candidate = candidate.addDays(n);
    return candidate;
}

QDateTime nextWeekly(const QDate &base, const QTime &at, int n, const QList<int> &days, const QDateTime &now)
{
    if (days.isEmpty() || n < 1)
        return QDateTime();
    const int last = days.last();
    QDateTime candidate(base, at);
    // Counted weeks that lie wholly behind now are skipped at once.
    const QDate sunday = base.addDays(1 - weekDayNumber(base));
    const qint64 periods = sunday.daysTo(now.date()) / (7LL * n);
    if (periods > 1)
        candidate = QDateTime(sunday.addDays((periods - 1) * 7 * n), at);
    while (!(later(candidate, now) && days.contains(weekDayNumber(candidate.date())))) {
        const int day = weekDayNumber(candidate.date());
        if (day < last)
            candidate = candidate.addDays(1);
        else
            candidate = candidate.addDays(1 - day + 7LL * n);
    }
    return candidate;
}

QDateTime nextMonthlyOnDay(const QDate &base, const QTime &at, int n, int day, const QDateTime &now)
{
    if (n < 1 || day < 1 || day > 31)
        return QDateTime();
    const QDateTime first(base, at);
    QDate month(base.year(), base.month(), 1);
    for (int step = 0; step * n <= kMonthsAhead; ++step, month = month.addMonths(n)) {
        if (day > month.daysInMonth())
            continue;
        const QDateTime candidate(QDate(month.year(), month.month(), day), at);
        if (!earlier(candidate, first) && later(candidate, now))
            return candidate;
    }
    return QDateTime();
}

QDateTime monthlyOff(const QDateTime &on, const QTime &off)
{
    const QDateTime sameDay(on.date(), off);
    return later(sameDay, on) ? sameDay : sameDay.addDays(1);
}

QDateTime nextMonthlyOff(const QString &lastOn, const QDateTime &nextOn, const QTime &off, const QDateTime &now)
{
    const QDateTime last = QDateTime::fromString(lastOn.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (last.isValid()) {
        const QDateTime pending = monthlyOff(last, off);
        if (later(pending, now))
            return pending;
    }
    return monthlyOff(nextOn, off);
}

QDateTime nextMonthlyOnWeekDay(const QDate &base, const QTime &at, int n, const QString &dayNames,
                               const QDateTime &now)
{
    if (n < 1)
        return QDateTime();
    const QLocale locale;
    QDate month(base.year(), base.month(), 1);
    for (int step = 0; step * n <= kMonthsAhead; ++step, month = month.addMonths(n)) {
        const int from = step == 0 ? base.day() : 1;
        for (int d = from; d <= month.daysInMonth(); ++d) {
            const QDate date(month.year(), month.month(), d);
            const QDateTime candidate(date, at);
            if (later(candidate, now)
                && dayNames.contains(locale.dayName(date.dayOfWeek(), QLocale::LongFormat), Qt::CaseInsensitive))
                return candidate;
        }
    }
    return QDateTime();
}

QDateTime beforeEnd(const QDateTime &next, const QString &endText)
{
    const std::optional<QDate> end = ansiDate(endText);
    if (end && next.isValid() && earlier(QDateTime(*end, QTime(0, 0)), next))
        return QDateTime();
    return next;
}

QString tableText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return QLocale().toString(dt, tableFormat());
}

QDateTime fromTableText(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    return QLocale().toDateTime(text, tableFormat());
}

} // namespace schedule
