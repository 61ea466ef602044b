// What is taken from the line. The wire's XOR checksum lets two flips of one
// bit through, a slow gateway delivers replies after their request has timed
// out, and a relay may send a datagram from the wrong address: so a reply is
// taken only whole (the exact length of its family, hexadecimal where
// hexadecimal is due), only as the answer of its own request, and each thing
// a status decides is acted on only when the next one (asked again, within a
// budget) decides the same, while the rest of it is taken. Its readings
// (degrees, loads, limiter activity, signal, bytes nobody reads) move from
// one read to the next and decide nothing: they never hold anything back.
#include "ocxTeranoxReplies.h"

#include "CLogFile.h"
#include "Tools.h"
#include "clsProtocol.h"

#include <cstdlib>
#include <limits>
#include <span>

using namespace ocx_replies;

namespace {

constexpr int kVwStatusLength = 28;
constexpr int kTavoStatusLength = 44;
// With and without the DSP flag, the input and idle time, the DSP counters.
constexpr int kRStatusLengths[] = {42, 44, 50, 66};
constexpr int kRDspStatusLength = 66;
constexpr int kVwMeterLength = 12;
constexpr int kRMeterLength = 10;
constexpr int kTavoMeterLength = 58;
// Counts that only grow while an amplifier stays silent stop here.
constexpr int kCountCeiling = 1 << 20;

bool hexFrom(const QByteArray &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (hexDigit(text.at(i)) < 0)
            return false;
    }
    return true;
}

enum class Family { VW, R, TAVO };

Family familyOf(const Tools &tools, const QByteArray &text)
{
    const Device_Model model = tools.GetDeviceModelFromPrefix(text);
    if (model == Device_Model::MODEL_TAVO)
        return Family::TAVO;
    return ModelType::IsRSeries(model) ? Family::R : Family::VW;
}

bool statusIsWhole(Family family, const QByteArray &text)
{
    switch (family) {
    case Family::VW: return text.size() == kVwStatusLength && hexFrom(text, 0);
    case Family::TAVO: return text.size() == kTavoStatusLength && hexFrom(text, 2);
    case Family::R: {
        if (std::find(std::begin(kRStatusLengths), std::end(kRStatusLengths), text.size()) == std::end(kRStatusLengths)
            || !hexFrom(text, 2))
            return false;
        // The DSP counters come exactly with the DSP flag.
        return text.size() < 44 || HexText(text).bit(43, 3) == (text.size() == kRDspStatusLength);
    }
    }
    return false;
}

bool meterIsWhole(Family family, const QByteArray &text)
{
    switch (family) {
    case Family::VW: return text.size() == kVwMeterLength && hexFrom(text, 0);
    case Family::R: return text.size() == kRMeterLength && hexFrom(text, 2);
    case Family::TAVO: return text.size() == kTavoMeterLength && hexFrom(text, 2);
    }
    return false;
}

// One thing a status decides, read from its text at a position (from 1):
// a field as it stands, the bits of a byte under a mask, whether any of them
// is set, or where a temperature stands against the thresholds (degrees, or
// a V/W sensor's code). A row beyond the end of a shorter text (an R status
// without its input, idle time or processor counters) reads nothing.
//
// Each row is confirmed on its own: it takes a new value once two statuses
// in a row agree on it, and until then keeps its confirmed one, holding no
// other row back. Rows that a change counter covers are one group, confirmed
// together with their counter: the decoders take the settings over or push
// the record back by that counter, so a setting taken without its counter
// (or the counter without its setting) would have the PC switch the
// amplifier back by itself.
struct DecisionRow
{
    enum Kind { Field, Bits, AnyBit, Degrees, SensorCode };
    // Own: confirmed alone. Model: what says what the other rows mean (with
    // the prefix and the length), only ever taken whole. Settings, Processor:
    // the settings, or the processor's blocks, with the counter that counts
    // their changes.
    enum Group { Own, Model, Settings, Processor };
    // With nothing confirmed yet, what a row that the first two statuses do
    // not agree on reads as until two agree: a setting holds the status back
    // (nothing is taken over or pushed on one read); an alarm condition reads
    // as quiet (no protection, mains present, the lower temperature band), so
    // that it raises nothing on one read; a state that raises nothing reads
    // as the newest status has it.
    enum Unconfirmed { Hold, Newest, Clear, Set, LowerBand };
    Kind kind;
    int position;
    int digits; // Field: 2 or 4
    int mask = 0xFF;
    Group group = Own;
    Unconfirmed unconfirmed = Hold;
};

using Row = DecisionRow;

// R series. Not the signal, the spare byte, the impedances, the other bits
// of the flag byte. The change counter counts every power, mute, volume,
// setting and input change; the processor's counter, its blocks.
const DecisionRow kRDecides[] = {
    {Row::Field, 3, 2, 0xFF, Row::Settings},       // volume of channel 1
    {Row::Field, 5, 2, 0xFF, Row::Settings},       // volume of channel 2
    {Row::Bits, 7, 2, 0x03, Row::Settings},        // mutes
    {Row::Degrees, 9, 2, 0xFF, Row::Own, Row::LowerBand}, // temperature
    {Row::AnyBit, 11, 2, 0x0F, Row::Own, Row::Clear},     // protection of channel 1
    {Row::AnyBit, 11, 2, 0xF0, Row::Own, Row::Clear},     // protection of channel 2
    {Row::Bits, 13, 2, 0x01, Row::Own, Row::Set},         // mains
    {Row::Bits, 13, 2, 0x02, Row::Settings},              // power
    {Row::Bits, 13, 2, 0x04, Row::Own, Row::Newest},      // ready
    {Row::Bits, 13, 2, 0x10, Row::Own, Row::Newest},      // channel 1 idle
    {Row::Bits, 13, 2, 0x20, Row::Own, Row::Newest},      // channel 2 idle
    {Row::Field, 27, 4, 0xFF, Row::Settings},      // input gains
    {Row::Field, 31, 4, 0xFF, Row::Settings},      // maximum output voltages
    {Row::Field, 35, 2, 0xFF, Row::Settings},      // maximum mains current
    {Row::Bits, 37, 2, 0x0F, Row::Settings},       // clip limiters, gates
    {Row::Field, 39, 4, 0xFF, Row::Settings},      // change counter
    {Row::Bits, 43, 2, 0x08, Row::Model},          // DSP flag
    {Row::Field, 45, 2, 0xFF, Row::Settings},      // input
    {Row::Field, 47, 4, 0xFF, Row::Settings},      // idle time
    {Row::Field, 51, 4, 0xFF, Row::Processor},     // processor's change counter
    {Row::Field, 55, 4, 0xFF, Row::Processor},     // block checksums: channel 1, channel 2, common
    {Row::Field, 59, 4, 0xFF, Row::Processor},
    {Row::Field, 63, 4, 0xFF, Row::Processor},
};

// V/W series. Not the signal nor the last byte. It counts no changes: each
// setting is a row of its own, as each channel's protection and each pair's
// temperature and ready.
const DecisionRow kVwDecides[] = {
    {Row::Field, 1, 2}, {Row::Field, 3, 2}, {Row::Field, 5, 2},   // volumes of channels 1 to 6
    {Row::Field, 7, 2}, {Row::Field, 9, 2}, {Row::Field, 11, 2},
    {Row::Bits, 13, 2, 0x01}, {Row::Bits, 13, 2, 0x02}, {Row::Bits, 13, 2, 0x04}, // mutes
    {Row::Bits, 13, 2, 0x08}, {Row::Bits, 13, 2, 0x10}, {Row::Bits, 13, 2, 0x20},
    {Row::SensorCode, 15, 2, 0xFF, Row::Own, Row::LowerBand}, // temperatures of the pairs 1-2, 3-4, 5-6
    {Row::SensorCode, 17, 2, 0xFF, Row::Own, Row::LowerBand},
    {Row::SensorCode, 19, 2, 0xFF, Row::Own, Row::LowerBand},
    {Row::Bits, 21, 2, 0x01, Row::Own, Row::Clear}, {Row::Bits, 21, 2, 0x02, Row::Own, Row::Clear}, // protections
    {Row::Bits, 21, 2, 0x04, Row::Own, Row::Clear}, {Row::Bits, 21, 2, 0x08, Row::Own, Row::Clear},
    {Row::Bits, 21, 2, 0x10, Row::Own, Row::Clear}, {Row::Bits, 21, 2, 0x20, Row::Own, Row::Clear},
    {Row::Bits, 23, 2, 0x01, Row::Own, Row::Set},         // mains
    {Row::Bits, 23, 2, 0x02},                             // power
    {Row::Bits, 23, 2, 0x04, Row::Own, Row::Newest},      // ready of the pairs
    {Row::Bits, 23, 2, 0x08, Row::Own, Row::Newest},
    {Row::Bits, 23, 2, 0x10, Row::Own, Row::Newest},
    {Row::Bits, 23, 2, 0x60, Row::Model},                 // channel count
};

// TAVO. Not energy saving, the signal, the impedance, the limiter activity
// nor the bytes between. Its change counter counts its mute and power as
// well as every parameter set, so all of these are one group with it.
const DecisionRow kTavoDecides[] = {
    {Row::AnyBit, 3, 2, 0xFF, Row::Settings},             // mute
    {Row::Degrees, 5, 2, 0xFF, Row::Own, Row::LowerBand}, // temperature
    {Row::AnyBit, 7, 2, 0xFF, Row::Own, Row::Clear},      // protection
    {Row::Bits, 9, 2, 0x02, Row::Settings},               // power
    {Row::Bits, 9, 2, 0x04, Row::Own, Row::Newest},       // ready
    {Row::Field, 25, 2, 0xFF, Row::Settings},             // external gain
    {Row::Field, 29, 4, 0xFF, Row::Settings},             // change counter
    {Row::Field, 33, 4, 0xFF, Row::Settings},             // block checksums: channel, limiters, equalizer
    {Row::Field, 37, 4, 0xFF, Row::Settings},
    {Row::Field, 41, 4, 0xFF, Row::Settings},
};

struct DecisionRows
{
    const DecisionRow *begin;
    const DecisionRow *end;
};

DecisionRows rowsOf(Family family)
{
    switch (family) {
    case Family::VW: return {std::begin(kVwDecides), std::end(kVwDecides)};
    case Family::R: return {std::begin(kRDecides), std::end(kRDecides)};
    case Family::TAVO: return {std::begin(kTavoDecides), std::end(kTavoDecides)};
    }
    return {nullptr, nullptr};
}

// Where degrees stand against the event list's threshold and the alarm's:
// below both, at the first only, above both.
int temperatureBand(qint16 degrees)
{
    return (temperatureListedHigh(degrees) ? 1 : 0) + (temperatureAlarm(degrees) ? 1 : 0);
}

qint16 degreesOf(const DecisionRow &row, int byte)
{
    return row.kind == DecisionRow::SensorCode ? vwTemperature(byte) : static_cast<qint16>(byte);
}

bool rowIn(const DecisionRow &row, const QByteArray &text)
{
    return text.size() >= row.position + row.digits - 1;
}

// What a row decides in a text; -1 for a row the text does not reach.
int decided(const DecisionRow &row, const QByteArray &text)
{
    if (!rowIn(row, text))
        return -1;
    const HexText s(text);
    switch (row.kind) {
    case DecisionRow::Field: return s.digits(row.position, row.digits);
    case DecisionRow::Bits: return s.byte(row.position) & row.mask;
    case DecisionRow::AnyBit: return (s.byte(row.position) & row.mask) != 0 ? 1 : 0;
    case DecisionRow::Degrees:
    case DecisionRow::SensorCode: return temperatureBand(degreesOf(row, s.byte(row.position)));
    }
    return 0;
}

void writeByte(QByteArray &text, int position, int value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    text[position - 1] = kHex[(value >> 4) & 0xF];
    text[position] = kHex[value & 0xF];
}

// The row of `text` made to decide what it decides in `from` (a text of the
// same shape): the field or the bits under the mask copied. A row that either
// text lacks decides nothing there and is not copied.
void copyRow(QByteArray &text, const DecisionRow &row, const QByteArray &from)
{
    if (!rowIn(row, text) || !rowIn(row, from))
        return;
    switch (row.kind) {
    case DecisionRow::Field:
        for (int i = 0; i < row.digits; ++i)
            text[row.position - 1 + i] = from.at(row.position - 1 + i);
        return;
    case DecisionRow::Bits:
    case DecisionRow::AnyBit: {
        const int mine = HexText(text).byte(row.position);
        const int theirs = HexText(from).byte(row.position);
        writeByte(text, row.position, (mine & ~row.mask) | (theirs & row.mask));
        return;
    }
    case DecisionRow::Degrees:
    case DecisionRow::SensorCode: return; // see keepBand
    }
}

// The temperature as read where it stands in `band`, else the reading of that
// band nearest to it: the degrees shown follow the sensor, the event and the
// alarm follow only two agreeing reads.
void keepBand(QByteArray &text, const DecisionRow &row, int band)
{
    const int read = HexText(text).byte(row.position);
    const qint16 degrees = degreesOf(row, read);
    if (temperatureBand(degrees) == band)
        return;
    int best = read;
    int bestDistance = std::numeric_limits<int>::max();
    for (int candidate = 0; candidate <= 255; ++candidate) {
        const qint16 d = degreesOf(row, candidate);
        const int distance = std::abs(d - degrees) * 256 + std::abs(candidate - read);
        if (temperatureBand(d) == band && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    writeByte(text, row.position, best);
}

// What says what the rows of a status mean: its model prefix (the V/W series
// writes none), its length, and the rows of the model.
QByteArray shapeOf(Family family, const QByteArray &text)
{
    QByteArray shape = family == Family::VW ? QByteArray() : text.left(2);
    shape += ':' + QByteArray::number(text.size());
    const DecisionRows rows = rowsOf(family);
    for (const DecisionRow *row = rows.begin; row != rows.end; ++row) {
        if (row->group == DecisionRow::Model)
            shape += ',' + QByteArray::number(decided(*row, text));
    }
    return shape;
}

// The change counter of a status; -1 for a family without one.
qint32 changeCounter(Family family, const QByteArray &text)
{
    switch (family) {
    case Family::R: return HexText(text).word(39);
    case Family::TAVO: return HexText(text).word(29);
    case Family::VW: break;
    }
    return -1;
}

// Whether two statuses read otherwise in what the change counter counts.
bool countedDiffer(Family family, const QByteArray &a, const QByteArray &b)
{
    const DecisionRows rows = rowsOf(family);
    for (const DecisionRow *row = rows.begin; row != rows.end; ++row) {
        if (row->group == DecisionRow::Settings && decided(*row, a) != decided(*row, b))
            return true;
    }
    return false;
}

// Where an R status shows each setting the PC gives, one by one (the
// decision rows above take the mutes, the gains, the switches together).
struct GivenAt
{
    GivenRow given;
    DecisionRow row;
};

const GivenAt kRGivenAt[] = {
    {GivenRow::Power, {Row::Bits, 13, 2, 0x02}},
    {GivenRow::Mute1, {Row::Bits, 7, 2, 0x01}},
    {GivenRow::Mute2, {Row::Bits, 7, 2, 0x02}},
    {GivenRow::Volume1, {Row::Field, 3, 2}},
    {GivenRow::Volume2, {Row::Field, 5, 2}},
    {GivenRow::InputGain1, {Row::Field, 27, 2}},
    {GivenRow::InputGain2, {Row::Field, 29, 2}},
    {GivenRow::MaxOutputVoltage1, {Row::Field, 31, 2}},
    {GivenRow::MaxOutputVoltage2, {Row::Field, 33, 2}},
    {GivenRow::MaxMainsCurrent, {Row::Field, 35, 2}},
    {GivenRow::ClipLimiter1, {Row::Bits, 37, 2, 0x01}},
    {GivenRow::ClipLimiter2, {Row::Bits, 37, 2, 0x02}},
    {GivenRow::Gate1, {Row::Bits, 37, 2, 0x04}},
    {GivenRow::Gate2, {Row::Bits, 37, 2, 0x08}},
    {GivenRow::InputSelection, {Row::Field, 45, 2}},
    {GivenRow::IdleTime, {Row::Field, 47, 4}},
};

// The settings judged so: an R's. A V/W counts nothing and its record is
// pushed back; a TAVO's counter is weighed against the PC's frames it took.
std::span<const GivenAt> givenAtOf(Family family)
{
    return family == Family::R ? std::span<const GivenAt>(kRGivenAt) : std::span<const GivenAt>();
}

// Whether a setting reads otherwise in `now` than in `before` (both decoded)
// that the PC gave nothing of in between. The counter cannot tell it: the
// PC's frames move the record's count on whether the amplifier counted them
// or not, and another unit may show any count. A setting that one of them
// lacks (another length, another unit) reads otherwise too.
bool changedUngiven(Family family, const QByteArray &now, const QByteArray &before,
                    const std::array<bool, GivenSettings::kRows> &given)
{
    for (const GivenAt &at : givenAtOf(family)) {
        if (!given[static_cast<std::size_t>(at.given)] && decided(at.row, now) != decided(at.row, before))
            return true;
    }
    return false;
}

// What is taken of a status, row by row, against the last status taken
// (`confirmed`, empty when nothing is) and the status before this one
// (`before`, empty when none came since).
struct Reading
{
    bool taken = false;   // the status goes to its decoder
    QByteArray text;      // what the decoder gets: each row at its confirmed value
    bool pending = false; // a row reads a new value no second status agreed on yet
    // A setting, or a block checksum, reads a new value no second status
    // agreed on: the text holds the confirmed values there, which must not
    // be compared with a record the PC may have changed since (it would
    // push again what it just gave), so the decoder leaves them alone.
    bool settingsHeld = false;
    bool processorHeld = false;
};

Reading readStatus(Family family, const QByteArray &now, const QByteArray &confirmed, const QByteArray &before)
{
    const QByteArray shape = shapeOf(family, now);
    const bool known = !confirmed.isEmpty() && shapeOf(family, confirmed) == shape;
    const bool sameBefore = !before.isEmpty() && shapeOf(family, before) == shape;
    Reading r;
    r.text = now;
    if (!known && !sameBefore) {
        r.pending = true; // the model or nothing confirmed: two statuses must agree first
        return r;
    }
    const DecisionRows rows = rowsOf(family);
    // A group is new when any of its rows is; it is agreed when every row
    // reads in `before` what it reads now.
    const auto groupWhere = [&](DecisionRow::Group group, auto test) {
        bool all = true;
        for (const DecisionRow *row = rows.begin; row != rows.end; ++row) {
            if (row->group == group && !test(*row))
                all = false;
        }
        return all;
    };
    const auto same = [&now](const QByteArray &other) {
        const QByteArray *o = &other;
        return [&now, o](const DecisionRow &row) { return decided(row, now) == decided(row, *o); };
    };
    for (const DecisionRow::Group group : {DecisionRow::Settings, DecisionRow::Processor}) {
        const bool asConfirmed = known && groupWhere(group, same(confirmed));
        const bool agreed = sameBefore && groupWhere(group, same(before));
        if (asConfirmed || agreed)
            continue;
        r.pending = true;
        if (!known)
            return r; // a setting taken over or pushed on one read: hold
        (group == DecisionRow::Settings ? r.settingsHeld : r.processorHeld) = true;
        // The processor's blocks route the input the settings select: they
        // are not judged against the record's while the settings await a
        // second status (that would send the record's input onto an
        // amplifier whose own the PC does not know yet).
        if (group == DecisionRow::Settings)
            r.processorHeld = true;
        for (const DecisionRow *row = rows.begin; row != rows.end; ++row) {
            if (row->group == group)
                copyRow(r.text, *row, confirmed);
        }
    }
    for (const DecisionRow *row = rows.begin; row != rows.end; ++row) {
        if (row->group != DecisionRow::Own || !rowIn(*row, now))
            continue;
        const int value = decided(*row, now);
        if ((known && value == decided(*row, confirmed)) || (sameBefore && value == decided(*row, before)))
            continue;
        r.pending = true;
        const bool temperature = row->kind == DecisionRow::Degrees || row->kind == DecisionRow::SensorCode;
        if (known) {
            if (temperature)
                keepBand(r.text, *row, decided(*row, confirmed));
            else
                copyRow(r.text, *row, confirmed);
            if (row->unconfirmed == DecisionRow::Hold)
                r.settingsHeld = true; // a V/W setting
            continue;
        }
        switch (row->unconfirmed) {
        case DecisionRow::Hold: return r;
        case DecisionRow::Newest: break;
        case DecisionRow::Clear:
        case DecisionRow::Set: {
            const int byte = HexText(r.text).byte(row->position);
            writeByte(r.text, row->position, row->unconfirmed == DecisionRow::Set ? byte | row->mask : byte & ~row->mask);
            break;
        }
        case DecisionRow::LowerBand:
            keepBand(r.text, *row, std::min(value, decided(*row, before)));
            break;
        }
    }
    r.taken = true;
    return r;
}

} // namespace

void ocxTeranox::installReplyChecks()
{
    if (!m_clsamp)
        return;
    const QPointer<ocxTeranox> self(this);
    m_clsamp->setReplyCheck([self](qint16 id, quint8 letter, const QByteArray &params) {
        return !self || self->ReplyIsWhole(id, letter, params);
    });
    m_clsamp->setRebindCheck([self](qint16 id) { return !self || self->MayRebind(id); });
    connect(m_clsamp.get(), &clsProtocol::BadReply, this, &ocxTeranox::clsamp_BadReply);
}

bool ocxTeranox::ReplyIsWhole(qint16 intIdDevice, quint8 letter, const QByteArray &params)
{
    // What arrives in its name from where it answers shows the device is
    // there, whole or not.
    NoteAnswer(intIdDevice, letter);
    // Nothing of a device the table lacks is taken outside a scan: its reply
    // serves discovery (which channel answers for the id) and no more.
    if (!m_blnScanning && !findDevice(intIdDevice))
        return true;
    if (letter == 'S') {
        const bool whole = statusIsWhole(familyOf(tools(), params), params);
        if (const auto it = m_statusMemory.find(intIdDevice); whole && it != m_statusMemory.end())
            it->spoiled = 0;
        return whole;
    }
    if (letter == 'L')
        return meterIsWhole(familyOf(tools(), params), params);
    return true;
}

bool ocxTeranox::MayRebind(qint16 intIdDevice)
{
    const Amplifiers *rec = findDevice(intIdDevice);
    return !rec || rec->intConnected <= 0;
}

bool ocxTeranox::StatusConfirmed(qint16 intIdDevice, const QByteArray &strReturn, QByteArray &strTaken,
                                 StatusHeld &held)
{
    // A status nobody asked for (late, doubled, or answering a probe sent to
    // no channel) may be older than what is known: nothing is taken from it.
    if (!proto().ReplySolicited())
        return false;
    if (!findDevice(intIdDevice) && !m_blnScanning)
        return false;
    const Family family = familyOf(tools(), strReturn);
    StatusMemory &m = m_statusMemory[intIdDevice];
    m.missed = 0;
    m.badPending = false;
    const Reading reading = readStatus(family, strReturn, m.decoded, m.before);
    m.before = strReturn;
    m.pending = reading.pending;
    if (reading.taken && UnmuteMayUndoMute(intIdDevice)) {
        // A mute it shows may not hold: a copy of an unmute of the PC's that
        // a mute still to go superseded, held back on the line, may land
        // after it was read (and the mute, shown held, would not go). Its
        // readings go on; its settings wait for a status asked once no copy
        // can land, and are judged against the last one judged.
        log(QStringLiteral("Settings of device %1 held: an unmute may still land").arg(intIdDevice),
            LogLevels::Debugging);
        strTaken = reading.text;
        held = StatusHeld{true, true, false, false};
    } else if (reading.taken) {
        const qint32 counter = changeCounter(family, reading.text);
        // A counter gone back from what the amplifier itself showed (not
        // from the record's, which the PC's own frames move on) is a reset
        // or another unit at the id: the decoder takes its state over. So
        // is one that stood while what it counts changed: the amplifier
        // counts each of those changes, whoever made it, so another unit
        // showing the same count is no longer the one the record was of.
        const bool wentBack =
            counter >= 0 && m.counter >= 0 && counter != m.counter && !amplifierIsNewer(m.counter, counter);
        const bool stoodChanged = counter == m.counter && countedDiffer(family, reading.text, m.decoded);
        // Judged against the last status whose settings were: while a new
        // setting awaits a second status, what the PC gives meanwhile counts
        // for the status that takes it.
        const bool changedThere = !reading.settingsHeld && !m.decoded.isEmpty()
                                  && changedUngiven(family, reading.text, m.decoded, m.given);
        if (!reading.settingsHeld)
            m.given = {};
        if (wentBack)
            log(QStringLiteral("Change counter of device %1 went back").arg(intIdDevice), LogLevels::Debugging);
        if (stoodChanged)
            log(QStringLiteral("Change counter of device %1 stood while its settings changed").arg(intIdDevice),
                LogLevels::Debugging);
        m.decoded = reading.text;
        m.counter = counter;
        strTaken = reading.text;
        if (changedThere)
            log(QStringLiteral("Settings of device %1 changed at the amplifier").arg(intIdDevice), LogLevels::Debugging);
        held = StatusHeld{reading.settingsHeld, reading.processorHeld, wentBack || stoodChanged, changedThere};
    }
    if (!reading.pending) {
        DropQueued(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0); // asked to confirm: answered
        return reading.taken;
    }
    // A scan asks its finds again itself. Otherwise the status is asked again
    // ahead of the channel's next poll, once between two of the device's own
    // turns: a device whose statuses never agree takes no more of its line.
    if (!m_blnScanning && !m.askedAgain)
        m.askedAgain = AsyncCmdFirst(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0);
    return reading.taken;
}

bool ocxTeranox::UnmuteMayUndoMute(qint16 intIdDevice)
{
    const Amplifiers *rec = findDevice(intIdDevice);
    if (!rec)
        return false;
    // Only a mute still to go: one the record kept where the unmute got no
    // answer is the operator's unmute landing late, which plays only what
    // was asked.
    for (int c = 1; c <= std::clamp<int>(rec->intNChannel, 1, 6); ++c) {
        if (rec->udtGiven[givenMute(c)] == 1 && proto().UnmuteMayLand(intIdDevice, c))
            return true;
    }
    return false;
}

bool ocxTeranox::StatusesArrive(qint16 intIdDevice) const
{
    const auto it = m_statusMemory.constFind(intIdDevice);
    return it == m_statusMemory.cend()
           || (it->missed < 2 * m_intNumFaultConnected - 1
               && it->spoiled < StatusMemory::SpoiledFactor * m_intNumFaultConnected);
}

void ocxTeranox::NoteStatusMissed(qint16 intIdDevice)
{
    StatusMemory &m = m_statusMemory[intIdDevice];
    m.missed = std::min(m.missed + 1, kCountCeiling);
}

void ocxTeranox::clsamp_BadReply(qint16 intIdDevice, const QString &strCommand, int intInARow)
{
    trapped("clsamp_BadReply", [&] {
        if (m_LoadingPreset || !findDevice(intIdDevice))
            return;
        NoteAnswer(intIdDevice, static_cast<quint8>(strCommand.isEmpty() ? 0 : strCommand.at(0).toLatin1()));
        StatusMemory &m = m_statusMemory[intIdDevice];
        m.badPending = true;
        if (strCommand == QLatin1String("S")) {
            m.missed = 0;
            m.spoiled = std::min(m.spoiled + 1, kCountCeiling);
        }
        // Only one whose replies, or statuses, stay bad is failing: after as
        // many bad replies in a row as spoiled statuses tell that statuses do
        // not arrive (a TAVO's long replies, on a line losing a byte in
        // fifty, come bad three times in four), each further one counts as a
        // time-out. So does any while its statuses go unanswered.
        const int badLimit = StatusMemory::SpoiledFactor * m_intNumFaultConnected;
        if (intInARow > badLimit || m.spoiled >= badLimit) {
            CountTimeOut(intIdDevice, Failure::BadReplies);
            return;
        }
        if (!StatusesArrive(intIdDevice)) {
            CountTimeOut(intIdDevice, Failure::Silence);
            return;
        }
        // The request reached its amplifier and it answered, damaged on the
        // way back: the time-outs before it are no run of silence.
        if (Amplifiers *rec = findDevice(intIdDevice); rec && rec->intConnected >= 1)
            rec->intConnected = m_intNumFaultConnected;
    });
}
