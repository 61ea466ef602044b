/*
 * Reads an amplifier's stored information through the network control and turns it into report
 * text. An asynchronous read arms the one reply slot with expect, sends its request through the
 * requester and waits until offer has filled the slot; an unanswered request is repeated, then
 * given up. Helpers signal failure by throwing ReadError, which guarded turns into the false that
 * callers see. Slot and requester are shared statics without locking, so one read must finish
 * before another starts.
 */
#include "AmpTest.h"

#include "AmpHost.h"
#include "AnsiText.h"
#include "Clock.h"
#include "GroupAdministrator.h"
#include "SafeFile.h"
#include "Tools.h"
#include "Wait.h"
#include "ocxTeranox.h"

#include <QLocale>
#include <QSet>
#include <stdexcept>

namespace AmpTest {

namespace {

// The pending request and its answer. NoCOMMAND as kind means nothing is expected; text without a
// value means no reply yet, which differs from a reply that is empty.
struct Slot
{
    qint16 device = 0;
    ProtocolCmd kind = ProtocolCmd::ProtocolCmd_NoCOMMAND;
    std::optional<QByteArray> text;
};

Slot &slot()
{
    static Slot s;
    return s;
}

// Looks the control up at each request, not once, so a control set later is found and one that has
// gone is skipped; the read then runs into its time limit.
Requester defaultRequester()
{
    return [](qint16 id, ProtocolCmd kind, qint16 parameter) {
        if (ocxTeranox *c = ampwindows::host().control)
            c->AsyncCmd(id, kind, parameter);
    };
}

Requester &requester()
{
    static Requester r = defaultRequester();
    return r;
}

// A read that failed in a way the caller reports as false.
struct ReadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// With no answer at all a read takes 3 x 500 = 1500 ms, or 3000 ms for the mean temperature.
constexpr int kAttempts = 3;

// Up to three attempts, each waiting 500 ms (1000 ms for the mean
// temperature) for the reply of this device and kind.
std::optional<QByteArray> asyncRead(qint16 id, ProtocolCmd kind, qint16 parameter = 0)
{
    const qint64 wait = kind == ProtocolCmd::ProtocolCmd_GetMeanTemperature ? 1000 : 500;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Must come before the request, because offer drops what is not expected and a quick reply
        // would be lost. A second read started during the wait would overwrite this expectation.
        LastInformationReply::expect(id, kind);
        requester()(id, kind, parameter);
        if (platform::waitUntil([] { return LastInformationReply::reply().has_value(); }, wait))
            return LastInformationReply::reply();
    }
    // Ends the expectation, so a reply arriving after the last attempt is dropped.
    LastInformationReply::clear();
    return std::nullopt;
}

// Turns a missing reply into ReadError, which ends the whole read at the enclosing guarded. An
// empty reply passes and is left to the caller to judge.
QByteArray mustRead(qint16 id, ProtocolCmd kind)
{
    const auto reply = asyncRead(id, kind);
    if (!reply)
        throw ReadError("no reply");
    return *reply;
}

// Visual Basic's Mid: characters from a 1-based start, as many as there are.
QString mid(const QString &s, int start, int length = -1)
{
    // A start past the end gives an empty text, so a short reply yields empty fields instead of an
    // error. Start 3 and length 2 of ABCDEF give CD.
    if (start < 1 || start > s.size())
        return {};
    return s.mid(start - 1, length);
}

// Reads digits of either case, most significant first: 1F gives 1 * 16 + 15 = 31. A sign, blank or
// other character refuses the text. The empty text gives 0, so a caller that needs a number must
// check for it.
std::optional<quint64> hexValue(const QString &text)
{
    // Sixteen digits just fill the 64 bits; a longer text could overflow total.
    if (text.size() > 16)
        return std::nullopt;
    quint64 total = 0;
    for (const QChar c : text) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            return std::nullopt;
        total = total * 16 + static_cast<quint64>(digit);
    }
    return total;
}

// Gives the count in decimal, ignoring blanks at the ends: 00FF becomes 255. An empty reply is an
// error here, where hexValue would return 0.
QString hexCount(const QByteArray &reply)
{
    const QString text = QString::fromLatin1(reply).trimmed();
    const auto v = text.isEmpty() ? std::nullopt : hexValue(text);
    if (!v)
        throw ReadError("not a hexadecimal count");
    return QString::number(*v);
}

// 007D is 125 minutes and gives 2h 5min. Unlike hexCount this accepts an empty reply, as 0h 0min.
QString workingTime(const QByteArray &reply)
{
    QString text = QString::fromLatin1(reply).trimmed();
    QString hours, minutes;
    if (!HexToHoursMinutes(text, hours, minutes))
        throw ReadError("not a hexadecimal time");
    return hours + QStringLiteral("h ") + minutes + QStringLiteral("min");
}

// Steps 2 to 7 of the general-information read: time, counters, channels,
// mean temperature.
void readCounters(qint16 id, GeneralInformation &info)
{
    // Each field is set as soon as its reply is in, so an exception from a later read leaves the
    // earlier ones filled. The channel count comes from the control's status record and does not
    // use the reply slot.
    info.workingTime = workingTime(mustRead(id, ProtocolCmd::ProtocolCmd_GetLifeTime));
    info.turnOns = hexCount(mustRead(id, ProtocolCmd::ProtocolCmd_GetNumTurnOn));
    Amplifiers record;
    if (ocxTeranox *c = ampwindows::host().control)
        c->ReadStatus(id, record);
    info.channels = QString::number(record.intNChannel);
    info.protections = hexCount(mustRead(id, ProtocolCmd::ProtocolCmd_GetNumProt));
    info.meanTemperature =
        QString::fromLatin1(mustRead(id, ProtocolCmd::ProtocolCmd_GetMeanTemperature)) + QStringLiteral("°C");
}

// A plain return inside body counts as success; an exception derived from std::exception gives
// false.
template <typename F>
bool guarded(F &&body)
{
    try {
        body();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Finds the text whose index, written as two upper-case hexadecimal digits, equals code: in the R
// series 0A is index 10, Power bus- fault Ch1. An unknown or lower-case code gives an empty text.
QString eventStart(const QString &code, bool rSeries)
{
    static const char *const vw[] = {"Protection ",      "High Temp. ",      "Pos. Aux Bus ", "Neg. Aux Bus ",
                                     "Power bus+ fault ", "Power bus- fault ", "Clock fault ",  "Normal Working "};
    static const char *const r[] = {"Protection Ch1 ",       "Protection Ch2 ",       "Warning High Temp. ",
                                    "Shutdown High Temp. ",  "Pos. Aux Bus ",         "Neg. Aux Bus ",
                                    "+5V Fault ",            "Vext Fault ",           "Power bus+ fault Ch1 ",
                                    "Power bus+ fault Ch2 ", "Power bus- fault Ch1 ", "Power bus- fault Ch2 ",
                                    "192kHz clock fault ",   "Normal Working Ch1 ",   "Normal Working Ch2 "};
    // Must equal the table lengths, since a larger count would read past the array. Position is
    // the code, so entries cannot be reordered.
    const int count = rSeries ? 15 : 8;
    for (int i = 0; i < count; ++i) {
        if (code == QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper())
            return QString::fromLatin1(rSeries ? r[i] : vw[i]);
    }
    return {};
}

// Positions 1-6 hold the hexadecimal minutes, 7-8 the channel and 9-10 the event code. The V/W
// record 00007D0200 reads as Protection of channel 02 after 2h 5min of work; channel 00 leaves the
// channel part out.
QString eventText(const QString &record, bool rSeries)
{
    if (record.size() < 10)
        return {};
    QString text = eventStart(mid(record, 9, 2), rSeries);
    const QString channel = mid(record, 7, 2);
    if (!rSeries && channel != QLatin1String("00"))
        text += QStringLiteral("of channel ") + channel;
    QString time = mid(record, 1, 6);
    QString hours, minutes;
    if (!HexToHoursMinutes(time, hours, minutes))
        return {};
    return text + QStringLiteral(" after ") + hours + QStringLiteral("h  ") + minutes + QStringLiteral("min of work");
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// ---- reply slot ---------------------------------------------------------------

void LastInformationReply::expect(qint16 device, ProtocolCmd kind)
{
    slot() = Slot{device, kind, std::nullopt};
}

void LastInformationReply::offer(qint16 device, ProtocolCmd kind, const QByteArray &text)
{
    Slot &s = slot();
    // The first matching reply wins and later duplicates are ignored. The NoCOMMAND test keeps an
    // idle slot from matching an offer that carries that same kind.
    if (s.kind == ProtocolCmd::ProtocolCmd_NoCOMMAND || s.device != device || s.kind != kind || s.text)
        return;
    s.text = text;
}

std::optional<QByteArray> LastInformationReply::reply()
{
    return slot().text;
}

void LastInformationReply::clear()
{
    slot() = Slot{};
}

void setRequester(Requester r)
{
    requester() = std::move(r);
}

void resetRequester()
{
    requester() = defaultRequester();
}

// ---- readers ------------------------------------------------------------------

bool ReadGeneralInformation(qint16 id, GeneralInformation &info)
{
    return guarded([&] {
        const QString text = QString::fromLatin1(mustRead(id, ProtocolCmd::ProtocolCmd_GetInfomation));
        info.general = mid(text, 1, 37);
        // Adding 1 makes the hyphen's index a 1-based position, and 2 more skips one character
        // after it: a hyphen at index 10 starts the tail at index 12.
        const QString tail = mid(text, text.indexOf(QLatin1Char('-')) + 1 + 2);
        info.third = mid(tail, 45, 6);
        // sn is the 1-based position of the marker, 0 when absent. Adding 4 skips its three
        // characters and one separator; without a marker the serial is taken from the fixed
        // positions 39-44, just before those of third.
        const int sn = tail.indexOf(QLatin1String("S/N")) + 1;
        info.amplifierSerial = sn > 0 ? mid(tail, sn + 4, 6) : mid(tail, 39, 6);
        readCounters(id, info);
    });
}

bool ReadGeneralInformationSync(qint16 id, GeneralInformation &info)
{
    return guarded([&] {
        ocxTeranox *c = ampwindows::host().control;
        if (!c)
            throw ReadError("no network control");
        // Nothing is expected during the synchronous read, so a late asynchronous reply is not
        // stored.
        LastInformationReply::clear();
        QByteArray reply;
        for (int attempt = 0; attempt < kAttempts && reply.isEmpty(); ++attempt) {
            c->AddLog(QStringLiteral("GetInfo"), LogLevels::Debugging);
            QByteArray text;
            c->GetInfomationSync(id, text);
            reply = text;
            // Fetched again after the call, because the host's QPointer turns null when the
            // control is deleted while the raw pointer would dangle.
            c = ampwindows::host().control;
            if (!c)
                throw ReadError("the network control went");
        }
        if (reply.isEmpty())
            throw ReadError("no information text");
        // The synchronous read hands the text with the model prefix in front;
        // left there it would read as part of the first firmware version.
        const Device_Model family = Tools().GetDeviceModelFromPrefix(reply);
        if (family != Device_Model::MODEL_UNKNOWN && family != Device_Model::MODEL_VW_Amplifier)
            reply = reply.mid(2);
        const QString text = QString::fromLatin1(reply);
        const int first = text.indexOf(QLatin1Char(','));
        const int second = first < 0 ? -1 : text.indexOf(QLatin1Char(','), first + 1);
        if (second < 0)
            throw ReadError("fewer than two commas");
        // With commas at indexes 5 and 20, third is the first 5 characters, general the 14 between
        // the commas, and the serial the 6 from index 25, after 4 skipped ones.
        info.third = text.left(first);
        info.general = text.mid(first + 1, second - first - 1);
        info.amplifierSerial = text.mid(second + 1 + 4, 6);
        readCounters(id, info);
    });
}

bool ReadEventMemory(qint16 id, QStringList &events, const std::function<bool()> &stop)
{
    events.clear();
    return guarded([&] {
        // This reply only supplies the first address and is not listed itself. No answer is not an
        // error here: the result is true with an empty list.
        const auto last = asyncRead(id, ProtocolCmd::ProtocolCmd_GetLastEvent);
        if (!last || last->isEmpty())
            return;
        QString reply = QString::fromLatin1(*last);
        QSet<quint16> visited;
        while (mid(reply, 11) != QLatin1String("FFFF")) {
            if (stop && stop())
                return;
            // Four digits give at most 65535, so the cast below loses nothing. The empty text
            // needs its own test because hexValue reads it as 0, a valid address.
            const auto address = hexValue(mid(reply, 11, 4));
            if (!address || mid(reply, 11, 4).isEmpty())
                throw ReadError("no address in the record");
            const auto at = static_cast<quint16>(*address);
            if (visited.contains(at))
                return;
            visited.insert(at);
            // The parameter is signed, so addresses from 8000 up travel as negative numbers with
            // the same 16 bits. An unanswered read keeps the records collected so far.
            const auto record = asyncRead(id, ProtocolCmd::ProtocolCmd_GetEventAddr, static_cast<qint16>(at));
            if (!record)
                return;
            reply = QString::fromLatin1(*record);
            if (mid(reply, 11) == QLatin1String("FFFF"))
                return;
            events.append(reply);
        }
    });
}

// The text is upper-cased even when it is then refused. 0100 is 256 minutes: 4 hours and 16
// minutes.
bool HexToHoursMinutes(QString &text, QString &hours, QString &minutes)
{
    text = text.toUpper();
    const auto total = hexValue(text);
    if (!total)
        return false;
    hours = QString::number(*total / 60);
    minutes = QString::number(*total % 60);
    return true;
}

QString VwEventText(const QString &record)
{
    return eventText(record, false);
}

QString REventText(const QString &record)
{
    return eventText(record, true);
}

// ---- reports ------------------------------------------------------------------

QString BuildPlantReport(const QList<qint16> &ids, const QString &fileName, QString *writeError)
{
    // Works without a control or group too: names and plant data stay empty and the amplifiers
    // count as disconnected.
    QString text;
    ocxTeranox *c = ampwindows::host().control;
    GroupAdministrator *g = ampwindows::host().group;
    text += QLocale().toString(platform::currentDateTime(), QLocale::ShortFormat) + kCrLf;
    const PlantInfo plant = g ? g->GetPlantInformations() : PlantInfo{};
    text += QStringLiteral("Plant Informations: ") + plant.strPlantName + kCrLf;
    text += QStringLiteral("   Name: ") + plant.strPlantName + kCrLf;
    text += QStringLiteral("   Address: ") + plant.strPlantAddress + kCrLf;
    text += QStringLiteral("   Zip Code: ") + plant.strPlantZipCode + kCrLf;
    text += QStringLiteral("   Country: ") + plant.strPlantCountry + kCrLf;
    text += QStringLiteral("   Plant Administrator") + kCrLf;
    text += QStringLiteral("       Name: ") + plant.strAdminName + kCrLf;
    text += QStringLiteral("       Last Name: ") + plant.strAdminLastName + kCrLf;
    text += QStringLiteral("       Telephone: ") + plant.strAdminTelephone + kCrLf;
    text += kCrLf;
    // Element 0 is skipped, so a list of 0, 5, 7 reports amplifiers 5 and 7, and a list of one
    // element reports none.
    for (int i = 1; i < ids.size(); ++i) {
        const qint16 id = ids.at(i);
        text += kCrLf;
        text += QStringLiteral("Amplifier Name: ") + (g ? g->GetDeviceName(id) : QString()) + kCrLf;
        text += QStringLiteral("Id. Amplifier: ") + QString::number(id) + kCrLf;
        if (!c || !c->IsConnected(id))
            text += QStringLiteral("State: Disconnected") + kCrLf;
        else if (c->IsReady(id))
            text += QStringLiteral("State: OK") + kCrLf;
        else
            text += QStringLiteral("State: Not Ready") + kCrLf;
    }
    // The file gets one more line end than the returned text.
    if (!fileName.isEmpty())
        platform::saveFileAtomically(fileName, platform::toAnsiReadable(text + kCrLf), writeError);
    return text;
}

QString BuildAmplifierReport(qint16 id)
{
    // Declared outside the guarded body so it outlives it; after an exception the partly built
    // text is discarded.
    QString text;
    const bool built = guarded([&] {
        ocxTeranox *c = ampwindows::host().control;
        if (!c)
            throw ReadError("no network control");
        Amplifiers r;
        // Filled before the slow reads below, so the temperatures and voltages printed later date
        // from the start of the report.
        c->ReadStatus(id, r);
        GroupAdministrator *g = ampwindows::host().group;
        text += QStringLiteral("Plant Name: ") + (g ? g->GetPlantName() : QString()) + kCrLf;
        text += QStringLiteral("Amplifier Name: ") + (g ? g->GetDeviceName(id) : QString()) + kCrLf;
        text += QStringLiteral("Id. Amplifier: ") + QString::number(id) + kCrLf;
        if (r.intConnected == 0) {
            text += kCrLf + QStringLiteral("     AMPLIFIER NOT CONNECTED");
            // Counts as success, so the short report for an unconnected amplifier is returned.
            return;
        }
        GeneralInformation info;
        // A failed read only leaves this block out; its exception is caught inside, and the report
        // continues with the status values.
        if (ReadGeneralInformation(id, info)) {
            text += QStringLiteral("GENERAL: ") + info.general + kCrLf;
            text += QStringLiteral("MONITORATED CHANNELS: ") + info.channels + kCrLf;
            text += QStringLiteral("SN Control Module: ") + info.third + kCrLf;
            text += QStringLiteral("SN Amplifier: ") + info.amplifierSerial + kCrLf;
            text += QStringLiteral("WORKING TIME: ") + info.workingTime + kCrLf;
            text += QStringLiteral("TURN ON NUMBER: ") + info.turnOns + kCrLf;
            text += QStringLiteral("PROTECTION TIMES NUMBER: ") + info.protections + kCrLf;
            text += QStringLiteral("MEAN TEMPERATURE: ") + info.meanTemperature + kCrLf;
        }
        // The meaning of intTemp0 depends on the channel count: channels 1-2 on a two-channel
        // amplifier, otherwise channels 3-4, with intTemp1 for channels 1-2.
        if (r.intNChannel == 2) {
            text += QStringLiteral("Temperature Ch 1-2 = ") + QString::number(r.intTemp0) + kCrLf;
        } else {
            text += QStringLiteral("Temperature Ch 1-2 = ") + QString::number(r.intTemp1) + kCrLf;
            text += QStringLiteral("Temperature Ch 3-4 = ") + QString::number(r.intTemp0) + kCrLf;
        }
        text += QStringLiteral("Vpow+ = ") + QString::number(r.intP12p) + kCrLf;
        text += QStringLiteral("Vpow- = ") + QString::number(r.intP12m) + kCrLf;
        text += QStringLiteral("Vaux+ = ") + QString::number(r.intA12p) + kCrLf;
        text += QStringLiteral("Vaux- = ") + QString::number(r.intA12m) + kCrLf;
        text += r.blnCk12 ? QStringLiteral("Clock = OK") + kCrLf : QStringLiteral("Clock = ERROR");
        text += kCrLf + QStringLiteral("Internal Memory Informations") + kCrLf;
    });
    return built ? text : QString();
}

} // namespace AmpTest
