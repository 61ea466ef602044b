/*
 * Turns an amplifier's events into rows for its event list and into lines for Log.txt. Both ways
 * take their channel from ShownChannel and their date from EventDateText, but the rows cover the
 * whole record while LogNewestEvent logs just the last event. The file is opened anew for each
 * append, and failures come back as false with the reason in the optional error text.
 */
#include "EventLog.h"

#include "Amplifiers.h"
#include "CLogFile.h"

#include <AnsiText.h>
#include <ProgramFolder.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

bool isProtection(EventConst e) { return e == EventConst::C_PROTECTION_ON || e == EventConst::C_PROTECTION_OFF; }
bool isTemperature(EventConst e) { return e == EventConst::C_TEMPERATURE_HIGH || e == EventConst::C_TEMPERATURE_NORMAL; }

// Opens the log for one line: an existing file grows, a missing one is made.
// Unbuffered, so that a write that fails says so here and not in a later
// flush that nobody checks.
bool openLog(QFile &file, QString *error)
{
    file.setFileName(EventLogPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool writeLine(QFile &file, const QString &line, QString *error)
{
    const QByteArray bytes = platform::toAnsiReadable(line) + "\r\n";
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size())
        return true;
    // The reason is taken before the file is cut back below, as that step can change the file's
    // error.
    if (error)
        *error = file.errorString();
    // A part of the line would run into the next event's line: only what this
    // write added is taken back, never a byte that was there before.
    if (file.size() > before)
        file.resize(before);
    return false;
}

} // namespace

std::optional<QString> ShownChannel(qint16 intNChannel, const typeEvent &event)
{
    const int reported = static_cast<int>(event.intChannel);
    if (isProtection(event.intEvent)) {
        if (reported < 1 || reported > 6)
            return std::nullopt;
        // A four-channel amplifier counts its channel pairs the other way round.
        static const int fourChannel[] = {0, 3, 4, 1, 2};
        // On four channels 1, 2, 3 and 4 become 3, 4, 1 and 2. The test for at most 4 keeps
        // channels 5 and 6 from reading past the table, whose entry 0 is never reached.
        const int shown = intNChannel == 4 && reported <= 4 ? fourChannel[reported] : reported;
        return QString::number(shown);
    }
    if (isTemperature(event.intEvent)) {
        QString pair;
        switch (event.intChannel) {
        case ChannelConst::C_CH12:
            pair = intNChannel == 4 ? QStringLiteral("3-4") : QStringLiteral("1-2");
            break;
        case ChannelConst::C_CH34:
            pair = intNChannel == 4 ? QStringLiteral("1-2") : QStringLiteral("3-4");
            break;
        case ChannelConst::C_CH56:
            pair = QStringLiteral("5-6");
            break;
        default:
            return std::nullopt;
        }
        return pair;
    }
    return std::nullopt;
}

QString EventDateText(const QDateTime &when)
{
    return CLogFile::dateTimeText(when);
}

QList<EventRow> EventRows(const Amplifiers &udtAmp)
{
    QList<EventRow> rows;
    // Runs from the newest entry down to index 1, as entry 0 is not treated as an event. The index
    // is signed, so an empty list starts at -1 and gives no rows.
    for (qsizetype i = udtAmp.arrEvents.size() - 1; i >= 1; --i) {
        const typeEvent &e = udtAmp.arrEvents.at(i);
        const QString date = EventDateText(e.dtDate);
        switch (e.intEvent) {
        case EventConst::C_MAINS_LOST:
            rows.append({QStringLiteral("Mains lost"), date, 1});
            break;
        case EventConst::C_PROTECTION_ON:
            // An event whose channel is not valid still gets its row, with nothing after "channel
            // ". The log differs and leaves such an event out.
            rows.append({QStringLiteral("Protection on channel ") + ShownChannel(udtAmp.intNChannel, e).value_or(QString()),
                         date, 2});
            break;
        case EventConst::C_TEMPERATURE_HIGH:
            rows.append({QStringLiteral("High temperature on channels ")
                             + ShownChannel(udtAmp.intNChannel, e).value_or(QString()),
                         date, 3});
            break;
        default:
            break;
        }
    }
    return rows;
}

std::optional<QString> EventLogLine(const typeEvent &event, qint16 intIdDevice, qint16 intNChannel)
{
    const QString head = EventDateText(event.dtDate) + QStringLiteral("  Amp Id: ") + QString::number(intIdDevice);
    switch (event.intEvent) {
    case EventConst::C_MAINS_LOST:
        return head + QStringLiteral("  Mains Lost");
    case EventConst::C_PROTECTION_ON:
        // No valid channel means no line at all, which LogNewestEvent counts as success.
        if (const auto channel = ShownChannel(intNChannel, event))
            return head + QStringLiteral("  Protection of channel ") + *channel;
        return std::nullopt;
    case EventConst::C_TEMPERATURE_HIGH:
        if (const auto pair = ShownChannel(intNChannel, event)) {
            // Two-channel amplifiers have always written a blank after the pair.
            const bool trailingBlank = intNChannel == 2 && event.intChannel == ChannelConst::C_CH12;
            return head + QStringLiteral("  High Temperature of channels ") + *pair
                + (trailingBlank ? QStringLiteral(" ") : QString());
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString SerialPortLogLine(const QDateTime &when, qint16 intPort, bool blnBack)
{
    return EventDateText(when) + QStringLiteral("  Serial port COM") + QString::number(intPort)
           + (blnBack ? QStringLiteral("  Open again") : QStringLiteral("  Lost"));
}

QString EventLogPath()
{
    return platform::resolveCaseInsensitive(platform::programFolder(), QStringLiteral("Log.txt"));
}

bool AppendEventLogLine(const QString &line, QString *error)
{
    QFile file;
    // The line is written only when the opening succeeded, so *error holds the reason of the step
    // that failed. The file closes when `file` goes out of scope.
    return openLog(file, error) && writeLine(file, line, error);
}

bool LogNewestEvent(const Amplifiers &udtAmp, QString *error)
{
    QFile file;
    // Comes before any look at the events because opening is what creates the file; after the
    // checks below, an event that is not logged would leave none.
    if (!openLog(file, error))
        return false;
    // With fewer than two entries there is at most entry 0, so nothing is to be logged and nothing
    // has failed.
    if (udtAmp.arrEvents.size() < 2)
        return true;
    const std::optional<QString> line =
        EventLogLine(udtAmp.arrEvents.last(), udtAmp.intIdDevice, udtAmp.intNChannel);
    return !line || writeLine(file, *line, error);
}
