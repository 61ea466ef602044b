// The schedule store comes with system files from elsewhere: whatever its
// texts, in zones whose clocks change (by an hour, by half an hour, or by a
// whole day), the searches end, a next time is never in the past, and the
// table text of every time they give reads back as that very moment, so that
// a switch happens once and only once. A switch-off follows its switch-on
// within two days. A monthly week day is the first day of its month with the
// name, and On equal to Off gives no switch-off.
#include "FuzzSupport.h"
#include "schedule/Schedule.h"

#include <QLocale>

#include <ctime>

namespace {

const char *const kZones[] = {"UTC", "Europe/Rome", "America/New_York", "Australia/Lord_Howe", "Pacific/Apia"};

QString text(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

void checkNext(const QDateTime &next, const QDateTime &now, bool acceptsNow, const char *what,
               const QByteArray &detail)
{
    if (!next.isValid())
        return;
    const qint64 ahead = now.secsTo(next);
    fuzz::check(acceptsNow ? ahead >= 0 : ahead > 0, what, detail);
    // Only whole-second times are kept; a time too far ahead for the
    // table's four-digit year is shown but not read back.
    if (next.date().year() >= 1 && next.date().year() <= 9999)
        fuzz::check(schedule::fromTableText(schedule::tableText(next)) == next, "a table text reads back exactly",
                    detail);
}

// A switch-off is not in the past, and its switch-on lies before it, within
// two days.
void checkOff(const QDateTime &off, const QTime &onAt, const QTime &offAt, const QDateTime &now,
              const QByteArray &detail)
{
    checkNext(off, now, true, "a switch-off is not in the past", detail);
    if (!off.isValid())
        return;
    const qint64 lasted = schedule::switchOnBefore(off, onAt, offAt).secsTo(off);
    fuzz::check(lasted >= 0 && lasted <= 2 * 24 * 3600, "a switch-off follows its switch-on within two days", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    static bool once = [] {
        QLocale::setDefault(QLocale::c());
        return true;
    }();
    (void)once;
    fuzz::Input in(data, size);
    const QByteArray detail(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qputenv("TZ", kZones[in.byte() % std::size(kZones)]);
    tzset();
    // Now, to the second, between 1970 and about 2106.
    const quint32 high = in.word(); // read first, in a statement of its own
    const quint32 seconds = high << 16 | in.word();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(seconds);

    const QString on = text(in.piece());
    const QString off = text(in.piece());
    const QString periodText = text(in.piece());
    const QString weekDaysText = text(in.piece());
    const QString serialDay = text(in.piece());
    const QString serialDayName = text(in.piece());
    const QString lastOn = text(in.piece());
    const QString end = text(in.piece());

    const std::optional<int> n = schedule::period(periodText);
    const std::optional<QTime> onTime = schedule::timeOfDay(on);
    const std::optional<QTime> offTime = schedule::timeOfDay(off);
    schedule::fromTableText(lastOn);
    if (!n || !onTime || !offTime)
        return 0;
    const int period = *n;
    const std::optional<QDate> last = schedule::ansiDate(lastOn);
    const QDate base = last ? *last : now.date();

    const QList<int> days = schedule::weekDays(weekDaysText);
    checkNext(schedule::beforeEnd(schedule::nextDaily(base, *onTime, period, now), end), now, true,
              "a daily next time is not in the past", detail);
    checkNext(schedule::nextWeekly(base, *onTime, period, days, now), now, false,
              "a weekly next time is later than now", detail);
    checkOff(schedule::nextDailyOff(base, *onTime, *offTime, period, now), *onTime, *offTime, now, detail);
    checkOff(schedule::nextWeeklyOff(base, *onTime, *offTime, period, days, now), *onTime, *offTime, now, detail);

    const QDate monthlyBase = schedule::monthlyBase(lastOn, period, now);
    bool ok = false;
    const int day = serialDay.trimmed().toInt(&ok);
    const schedule::OnSearch search = [&](const QDateTime &after) {
        return ok ? schedule::nextMonthlyOnDay(monthlyBase, *onTime, period, day, after)
                  : schedule::nextMonthlyOnWeekDay(monthlyBase, *onTime, period, serialDayName, after);
    };
    const QDateTime monthly = search(now);
    checkNext(monthly, now, false, "a monthly next time is later than now", detail);
    if (!ok && monthly.isValid())
        fuzz::check(schedule::weekDayOfName(serialDayName) == monthly.date().dayOfWeek()
                        && monthly.date().day() <= 7,
                    "a monthly week day is the first day of its month with the name", detail);
    fuzz::check(!(onTime == offTime && monthly.isValid()
                  && schedule::switchOffAfter(monthly, *onTime, *offTime).isValid()),
                "On equal to Off switches nothing off", detail);
    if (monthly.isValid())
        checkOff(schedule::nextMonthlyOff(lastOn, search, *onTime, *offTime, now), *onTime, *offTime, now, detail);
    return 0;
}
