#pragma once
// Reading what an amplifier keeps in its memory (information text, serial
// numbers, operating time, counters, mean temperature, event memory) through
// the network control, and the plain-text plant and technical reports.
//
// Asynchronous reads queue a request on the network control and wait (running
// the event loop) for the main window to hand the reply to the reply slot.
// The slot is tagged: a read takes only the reply of its own device and kind,
// so a late reply of another amplifier or of another request is never taken.
// One read runs at a time.
#include "CommonEnums.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace AmpTest {

// The one reply slot of the program for information-type replies.
class LastInformationReply
{
public:
    // Empties the slot and waits for a reply of this device and kind.
    static void expect(qint16 device, ProtocolCmd kind);
    // A reply the main window received: taken only when it is the one expected
    // and the slot is still empty.
    static void offer(qint16 device, ProtocolCmd kind, const QByteArray &text);
    static std::optional<QByteArray> reply();
    // Empty, expecting nothing.
    static void clear();
};

// How a read queues its request; the network control's AsyncCmd unless a
// test replaces it. Restored by resetRequester().
using Requester = std::function<void(qint16 id, ProtocolCmd kind, qint16 parameter)>;
void setRequester(Requester r);
void resetRequester();

// The eight texts of a general-information read.
struct GeneralInformation
{
    QString general;
    QString amplifierSerial;
    // The control-module serial number (V/W) or the firmware list (R series).
    QString third;
    QString workingTime;
    QString channels;
    QString turnOns;
    QString protections;
    QString meanTemperature;
};

// True when every read was answered; the outputs set before a failing read
// keep their values. A reply that cannot be read (a count that is not
// hexadecimal) also gives false.
bool ReadGeneralInformation(qint16 id, GeneralInformation &info);
// The same with the R series' synchronous information text.
bool ReadGeneralInformationSync(qint16 id, GeneralInformation &info);

// The stored event records, newest first (empty when none could be read).
// False only when an error was raised. The walk follows each record's link to
// the one before; it ends at "FFFF", at an unanswered read, at an address it
// has already visited (a corrupt chain would loop) and when stop() says so.
bool ReadEventMemory(qint16 id, QStringList &events, const std::function<bool()> &stop = {});

// Hexadecimal minutes of work as whole hours and remaining minutes (decimal
// texts). The text is upper-cased in place. Text that is not hexadecimal is
// refused: false, hours and minutes unchanged. The empty text is 0 minutes.
bool HexToHoursMinutes(QString &text, QString &hours, QString &minutes);

// One line for an event record (14 characters): the V/W text with its channel
// part, or the R-series text without one. Empty when it cannot be built.
QString VwEventText(const QString &record);
QString REventText(const QString &record);

// The plant report: plant data and one block per amplifier (elements 1.. of
// ids). When fileName is not empty the text is also written there (CR LF line
// ends, single-byte text); a failed write keeps the text as the result and
// tells why in *writeError.
QString BuildPlantReport(const QList<qint16> &ids, const QString &fileName, QString *writeError = nullptr);
// The technical report of one amplifier; empty after an error.
QString BuildAmplifierReport(qint16 id);

} // namespace AmpTest
