// What is taken from the line. The wire's XOR checksum lets two flips of one
// bit through, a slow gateway delivers replies after their request has timed
// out, and a relay may send a datagram from the wrong address: so a reply is
// taken only whole (the exact length of its family, hexadecimal where
// hexadecimal is due), only as the answer of its own request, and what a
// status decides is acted on only when the next one (asked again, within a
// budget) decides the same. Its readings (degrees, loads, limiter activity,
// signal, bytes nobody reads) move from one read to the next and decide
// nothing: they never hold a status back.
#include "ocxTeranoxReplies.h"

#include "CLogFile.h"
#include "Tools.h"
#include "clsProtocol.h"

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
struct DecisionRow
{
    enum Kind { Field, Bits, AnyBit, Degrees, SensorCode };
    Kind kind;
    int position;
    int digits; // Field: 2 or 4
    int mask = 0xFF;
};

using Row = DecisionRow;

// R series. Not the signal, the spare byte, the impedances, the other bits
// of the flag byte.
const DecisionRow kRDecides[] = {
    {Row::Field, 3, 4},          // volumes
    {Row::Bits, 7, 2, 0x03},     // mutes
    {Row::Degrees, 9, 2},        // temperature
    {Row::AnyBit, 11, 2, 0x0F},  // protection of channel 1
    {Row::AnyBit, 11, 2, 0xF0},  // protection of channel 2
    {Row::Bits, 13, 2, 0x37},    // mains, power, ready, idle of each channel
    {Row::Field, 27, 4},         // input gains
    {Row::Field, 31, 4},         // maximum output voltages
    {Row::Field, 35, 2},         // maximum mains current
    {Row::Bits, 37, 2, 0x0F},    // clip limiters, gates
    {Row::Field, 39, 4},         // change counter
    {Row::Bits, 43, 2, 0x08},    // DSP flag
    {Row::Field, 45, 2},         // input
    {Row::Field, 47, 4},         // idle time
    {Row::Field, 51, 4},         // processor's change counter
    {Row::Field, 55, 4},         // block checksums: channel 1, channel 2, common
    {Row::Field, 59, 4},
    {Row::Field, 63, 4},
};

// V/W series. Not the signal nor the last byte.
const DecisionRow kVwDecides[] = {
    {Row::Field, 1, 4},          // volumes, two channels a row
    {Row::Field, 5, 4},
    {Row::Field, 9, 4},
    {Row::Bits, 13, 2, 0x3F},    // mutes
    {Row::SensorCode, 15, 2},    // temperatures of the pairs 1-2, 3-4, 5-6
    {Row::SensorCode, 17, 2},
    {Row::SensorCode, 19, 2},
    {Row::Bits, 21, 2, 0x3F},    // protection of each channel
    {Row::Bits, 23, 2, 0x7F},    // mains, power, ready of each pair, channel count
};

// TAVO. Not energy saving, the signal, the impedance, the limiter activity
// nor the bytes between.
const DecisionRow kTavoDecides[] = {
    {Row::AnyBit, 3, 2},         // mute
    {Row::Degrees, 5, 2},        // temperature
    {Row::AnyBit, 7, 2},         // protection
    {Row::Bits, 9, 2, 0x06},     // power, ready
    {Row::Field, 25, 2},         // external gain
    {Row::Field, 29, 4},         // change counter
    {Row::Field, 33, 4},         // block checksums: channel, limiters, equalizer
    {Row::Field, 37, 4},
    {Row::Field, 41, 4},
};

// Where degrees stand against the event list's threshold and the alarm's:
// below both, at the first only, above both.
int temperatureBand(qint16 degrees)
{
    return (temperatureListedHigh(degrees) ? 1 : 0) + (temperatureAlarm(degrees) ? 1 : 0);
}

int decided(const DecisionRow &row, const HexText &s)
{
    switch (row.kind) {
    case DecisionRow::Field: return s.digits(row.position, row.digits);
    case DecisionRow::Bits: return s.byte(row.position) & row.mask;
    case DecisionRow::AnyBit: return (s.byte(row.position) & row.mask) != 0 ? 1 : 0;
    case DecisionRow::Degrees: return temperatureBand(static_cast<qint16>(s.byte(row.position)));
    case DecisionRow::SensorCode: return temperatureBand(vwTemperature(s.byte(row.position)));
    }
    return 0;
}

template <std::size_t N>
QByteArray decidedBy(const DecisionRow (&rows)[N], const QByteArray &text)
{
    const HexText s(text);
    // The length says which parts an R status carries.
    QByteArray out = QByteArray::number(text.size());
    for (const DecisionRow &row : rows) {
        out += ',';
        if (text.size() >= row.position + row.digits - 1)
            out += QByteArray::number(decided(row, s));
    }
    return out;
}

// What a whole status decides, as one value: two statuses that decide the
// same give equal values, whatever their readings.
QByteArray decisionOf(Family family, const QByteArray &text)
{
    // The model prefix leads the R and TAVO statuses; the V/W series has none.
    switch (family) {
    case Family::VW: return decidedBy(kVwDecides, text);
    case Family::R: return text.left(2) + decidedBy(kRDecides, text);
    case Family::TAVO: return text.left(2) + decidedBy(kTavoDecides, text);
    }
    return {};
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

// Whether everything new that a status decides was decided by the status
// before it as well, row by row: what stands where it was confirmed is no
// news. So a temperature hovering at a threshold, whose band differs from
// read to read, never holds back a protection, a mute or a mains loss that
// two statuses in a row agree on. The model and the length (which say what
// the rows mean) must be the confirmed ones.
bool agreedRowByRow(const QByteArray &now, const QByteArray &confirmed, const QByteArray &before)
{
    if (confirmed.isEmpty() || before.isEmpty())
        return false;
    const QList<QByteArray> n = now.split(','), c = confirmed.split(','), b = before.split(',');
    if (n.size() != c.size() || n.size() != b.size() || n.first() != c.first())
        return false;
    for (qsizetype i = 1; i < n.size(); ++i) {
        if (n[i] != c[i] && n[i] != b[i])
            return false;
    }
    return true;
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

bool ocxTeranox::StatusConfirmed(qint16 intIdDevice, const QByteArray &strReturn)
{
    // A status nobody asked for (late, doubled, or answering a probe sent to
    // no channel) may be older than what is known: nothing is taken from it.
    if (!proto().ReplySolicited())
        return false;
    if (!findDevice(intIdDevice) && !m_blnScanning)
        return false;
    const Family family = familyOf(tools(), strReturn);
    const QByteArray decision = decisionOf(family, strReturn);
    const qint32 counter = changeCounter(family, strReturn);
    StatusMemory &m = m_statusMemory[intIdDevice];
    m.missed = 0;
    m.badPending = false;
    const auto taken = [&] {
        // A counter gone back is a reset or another unit at the id; the
        // decoder takes it over or pushes the record back as for any other.
        if (counter >= 0 && m.counter >= 0 && counter != m.counter && !amplifierIsNewer(m.counter, counter))
            log(QStringLiteral("Change counter of device %1 went back").arg(intIdDevice), LogLevels::Debugging);
        m.decoded = decision;
        m.counter = counter;
        m.candidate.clear();
        DropQueued(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0); // asked to confirm: answered
        return true;
    };
    if (!m.decoded.isEmpty() && decision == m.decoded)
        return taken();
    if (!m.candidate.isEmpty() && decision == m.candidate)
        return taken();
    if (agreedRowByRow(decision, m.decoded, m.candidate))
        return taken();
    m.candidate = decision;
    // A scan asks its finds again itself. Otherwise the status is asked again
    // ahead of the channel's next poll, once between two of the device's own
    // turns: a device whose statuses never agree takes no more of its line.
    if (!m_blnScanning && !m.askedAgain)
        m.askedAgain = AsyncCmdFirst(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0);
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
