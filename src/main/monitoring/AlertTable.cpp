/*
 * Builds an alarm's text from the amplifier's data and a suffix looked up by kind, and counts
 * elapsed minutes.
 */
#include "AlertTable.h"

QString AlertSuffix(int kind)
{
    static const char *const suffixes[AlertRecord::Kinds] = {
        " PROTECTION!",
        " NOT READY!",
        " HIGH TEMPERATURE!",
        " CHANNEL 1 HIGH IMPEDANCE!",
        " CHANNEL 2 HIGH IMPEDANCE!",
        " CHANNEL 1 LOW IMPEDANCE!",
        " CHANNEL 2 LOW IMPEDANCE!",
        " MAINS LOST!",
        " LINK LOST!",
    };
    // An unknown kind gives no suffix; AlertText then ends after the group name.
    if (kind < 0 || kind >= AlertRecord::Kinds)
        return QString();
    return QLatin1String(suffixes[kind]);
}

QString AlertText(const QString &ampName, qint16 id, const QString &groupName, int kind)
{
    return QStringLiteral("Amp. ") + ampName + QStringLiteral(" ID ") + QString::number(id) + QStringLiteral(" Group ")
        + groupName + AlertSuffix(kind);
}

qint64 WholeMinutesSince(qint64 startMs, qint64 nowMs)
{
    // 119999 ms give 1, 120000 give 2.
    return (nowMs - startMs) / 60000;
}
