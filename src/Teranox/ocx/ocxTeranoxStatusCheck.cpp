// What is taken from the line. The wire's XOR checksum lets two flips of one
// bit through, a slow gateway delivers replies after their request has timed
// out, and a relay may send a datagram from the wrong address: so a reply is
// taken only whole (the exact length of its family, hexadecimal where
// hexadecimal is due), only as the answer of its own request, and a status
// is acted on only when the next one (asked at once) reads the same.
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
// The same older status this many times in a row is the amplifier's counter
// gone back (a reset), not a late reply.
constexpr int kOlderRepeats = 3;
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

// What of a whole status can be acted on: everything but the fast readings
// (signal bits, load impedances), which change from one poll to the next.
QByteArray actionableFields(Family family, const QByteArray &text)
{
    switch (family) {
    case Family::VW: return text.left(24); // volumes, mutes, temperatures, protections, state
    case Family::R: return text.left(14) + text.mid(26); // without signal, spare byte, impedances
    case Family::TAVO: return text.left(10) + text.mid(12, 4) + text.mid(20); // without signal, impedance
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
    const QByteArray fields = actionableFields(family, strReturn);
    const qint32 counter = changeCounter(family, strReturn);
    StatusMemory &m = m_statusMemory[intIdDevice];
    m.missed = 0;
    m.badPending = false;
    const auto taken = [&] {
        m.decoded = fields;
        m.counter = counter;
        m.candidate.clear();
        DropQueued(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0); // asked to confirm: answered
        return true;
    };
    if (!m.decoded.isEmpty() && fields == m.decoded) {
        m.older.clear();
        m.olderRun = 0;
        return taken();
    }
    if (counter >= 0 && m.counter >= 0 && counter != m.counter && amplifierIsNewer(counter, m.counter)) {
        m.olderRun = fields == m.older ? m.olderRun + 1 : 1;
        m.older = fields;
        if (m.olderRun < kOlderRepeats)
            return false;
        log(QStringLiteral("Change counter of device %1 went back").arg(intIdDevice), LogLevels::Debugging);
        m.counter = -1;
        m.decoded.clear();
    }
    m.older.clear();
    m.olderRun = 0;
    if (!m.candidate.isEmpty() && fields == m.candidate)
        return taken();
    m.candidate = fields;
    // A scan asks its finds again itself; otherwise the status is asked again
    // ahead of the channel's next poll.
    if (!m_blnScanning)
        AsyncCmdFirst(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0);
    return false;
}

bool ocxTeranox::StatusesArrive(qint16 intIdDevice) const
{
    const auto it = m_statusMemory.constFind(intIdDevice);
    return it == m_statusMemory.cend()
           || (it->missed < m_intNumFaultConnected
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
        // time-out.
        if (intInARow > StatusMemory::SpoiledFactor * m_intNumFaultConnected || !StatusesArrive(intIdDevice)) {
            CountTimeOut(intIdDevice);
            return;
        }
        // The request reached its amplifier and it answered, damaged on the
        // way back: the time-outs before it are no run of silence.
        if (Amplifiers *rec = findDevice(intIdDevice); rec && rec->intConnected >= 1)
            rec->intConnected = m_intNumFaultConnected;
    });
}
