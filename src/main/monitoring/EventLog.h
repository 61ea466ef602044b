#pragma once
// Amplifier events as the operator sees them: the rows of an amplifier
// window's event list, and the event log Log.txt next to the program (one
// Windows-1252 line per event, CR LF, appended, never rotated).
#include <QList>
#include <QString>

#include <optional>

struct Amplifiers;
struct typeEvent;

// The channel (protection: "3") or channel pair (temperature: "1-2") under
// which the operator knows the channel an event reports. Four-channel
// amplifiers report their channels in an order of their own, which this
// translates; other reports are shown as they come. Nothing for an event
// without a channel (mains) or a channel that is none.
std::optional<QString> ShownChannel(qint16 intNChannel, const typeEvent &event);

// One row of an amplifier window's event list.
struct EventRow
{
    QString text;
    QString dateText;
    qint16 type = 0; // 1 mains, 2 protection, 3 temperature
};

// The rows of the record's events, newest first; events that end a fault
// (mains ok, protection off, temperature normal) give none.
QList<EventRow> EventRows(const Amplifiers &udtAmp);

// The log line of an event; nothing for events that are not logged.
std::optional<QString> EventLogLine(const typeEvent &event, qint16 intIdDevice, qint16 intNChannel);

// The log line of the amplifier link's serial port lost (or open again).
QString SerialPortLogLine(const class QDateTime &when, qint16 intPort, bool blnBack);

// The date-time text that starts each line and row (the user's regional format).
QString EventDateText(const class QDateTime &when);

// Log.txt in the program folder (whatever the case of its name there).
QString EventLogPath();

// Appends one line to the log, creating the file when there is none. False
// when the line is not in the file whole (*error then says why); nothing is
// shown here: the main window tells the operator once (EventLogNotice).
bool AppendEventLogLine(const QString &line, QString *error = nullptr);

// Appends the line of the record's newest event; the file is created even
// when that event is not logged. False when the file could not be written.
bool LogNewestEvent(const Amplifiers &udtAmp, QString *error = nullptr);
