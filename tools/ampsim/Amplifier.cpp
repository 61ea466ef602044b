/*
 * Plays one amplifier on the line: a request goes in through handle(), and the timed pieces of a
 * reply frame come out. answer() drops requests with a bad checksum or another id, records the
 * rest, picks a fault and lets the handler from CommandRegistry read or change the state. A fault
 * can act before the handler, in its place or on its finished reply. Nothing here waits: delays
 * are only numbers in the result, for the caller to keep.
 */
#include "Amplifier.h"
#include "Clock.h"
#include "CommandRegistry.h"
#include "FactorySettings.h"
#include "StatusReplies.h"

namespace ampsim {

Amplifier::Amplifier(qint16 id, Family family)
    : m_id(id), m_family(family), m_statusText(defaultStatusText(family))
{
    m_state.channels = family == Family::VW ? 4 : family == Family::TAVO ? 1 : 2;
    m_live.prefix = family == Family::RSeries ? QByteArrayLiteral("R0")
                    : family == Family::TAVO  ? QByteArrayLiteral("T0")
                                              : QByteArray();
    // Firmware list, general information, then four characters and the serial number.
    m_state.information = QByteArrayLiteral("1.0/2.3,EMULATED AMPLIFIER,SN00") + QByteArray::number(100000 + id);
}

// For the R-series and TAVO the first two characters matter beyond the text: modelPrefix() cuts
// the prefix from the status text while the live status is off.
QByteArray Amplifier::defaultStatusText(Family f)
{
    switch (f) {
    case Family::RSeries: return QByteArrayLiteral("R0STATUS");
    case Family::TAVO: return QByteArrayLiteral("T0STATUS");
    case Family::VW: return QByteArrayLiteral("VWSTATUS");
    }
    return {};
}

void Amplifier::loadFactorySettings()
{
    switch (m_family) {
    case Family::RSeries: loadRSeriesFactorySettings(m_dsp); break;
    case Family::TAVO: loadTavoFactorySettings(m_dsp); break;
    case Family::VW: break; // no processor
    }
}

void Amplifier::selectInput(quint8 input)
{
    m_state.inputSelect = input;
    if (!m_state.hasDsp)
        return;
    // Common block: the bypass flag at byte 5, the multiplexer (2 bytes,
    // least significant first) at byte 6.
    QByteArray common = m_dsp.block("common");
    if (common.size() < 7)
        return;
    // Even inputs bypass the processor and odd ones use it; each pair shares a multiplexer value.
    // Input 3 gives multiplexer 1 with bypass 0, input 4 gives multiplexer 3 with bypass 1.
    const int mux = input == 2 || input == 3 ? 1 : input == 4 || input == 5 ? 3 : 0;
    common[4] = static_cast<char>(input % 2 == 0 ? 1 : 0);
    common[5] = static_cast<char>(mux);
    common[6] = 0;
    m_dsp.setBlock("common", common);
}

QByteArray Amplifier::statusText() const
{
    // The canned text leaves the motion untouched, so a moving reading does not advance while the
    // live status is off.
    if (!m_live.enabled)
        return m_statusText;
    return m_motion ? statusReply(*this, m_motion->next(m_live, m_family)) : statusReply(*this);
}

void Amplifier::setReadingMotion(std::optional<ReadingMotion> motion)
{
    m_motion.reset();
    if (motion)
        m_motion.emplace(*motion);
}

std::optional<ReadingMotion> Amplifier::readingMotion() const
{
    if (!m_motion)
        return std::nullopt;
    return m_motion->motion();
}

void Amplifier::setLinkFaults(const LinkFaults &faults)
{
    m_linkFaults = faults;
    // Adding the id gives amplifiers with equal settings different fault sequences: seed 7 becomes
    // 8 for id 1 and 9 for id 2. Setting the same faults again restarts the same sequence.
    m_random.seed(faults.seed + static_cast<quint32>(m_id));
}

Fault Amplifier::drawLinkFault()
{
    Fault f;
    if (m_linkFaults.rate <= 0.0)
        return f;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // The draw lies from 0 up to 1, so a rate of 0.25 lets about one request in four go on to a
    // fault.
    if (chance(m_random) >= m_linkFaults.rate)
        return f;
    // The enabled kinds share the rate equally: with only drop and corrupt on, each gets about
    // half of the faults.
    QList<int> kinds;
    for (const auto &[enabled, kind] : {std::pair{m_linkFaults.drop, 0}, std::pair{m_linkFaults.delay, 1},
                                        std::pair{m_linkFaults.corrupt, 2}, std::pair{m_linkFaults.foreignId, 3}}) {
        if (enabled)
            kinds.append(kind);
    }
    if (kinds.isEmpty())
        return f;
    std::uniform_int_distribution<qsizetype> pick(0, kinds.size() - 1);
    switch (kinds.at(pick(m_random))) {
    case 0:
        f.silent = true;
        ++m_linkCounts.drops;
        break;
    case 1:
        f.delayMs = m_linkFaults.delayMs;
        ++m_linkCounts.delays;
        break;
    case 2:
        f.corruptChecksum = true;
        ++m_linkCounts.corrupted;
        break;
    default:
        // Wraps within 1 to 99: 5 answers as 6, and 99 answers as 1.
        f.asId = static_cast<qint16>(m_id % 99 + 1); // the next id along, never its own
        ++m_linkCounts.foreignIds;
        break;
    }
    return f;
}

void Amplifier::setJoinAfter(qint64 ms)
{
    // Kept as a point on the clock, not a countdown: 500 ms set at 2000 means joining at 2500.
    // Zero stands for joined, which is what join() stores.
    m_joinAtMs = platform::monotonicMs() + ms;
}

bool Amplifier::joined() const
{
    return m_joinAtMs <= 0 || platform::monotonicMs() >= m_joinAtMs;
}

void Amplifier::dropNext(int n, char command)
{
    Fault f;
    f.silent = true;
    for (int i = 0; i < n; ++i)
        queueFault(f, command);
}

std::optional<Request> Amplifier::lastRequest() const
{
    if (m_requests.empty())
        return std::nullopt;
    return m_requests.back();
}

void Amplifier::setPowerAtFrontPanel(bool on)
{
    if (m_state.power == on)
        return;
    m_state.power = on;
    ++m_live.changeCounter;
}

void Amplifier::factoryReset()
{
    m_state.restoreFactorySettings();
    // A new object also drops the stored parameter values and the write count. It has to come
    // before the load, which would otherwise be wiped; a VW keeps the blank blocks.
    m_dsp = DspParameters();
    loadFactorySettings();
    m_live.checksum = {};
    m_live.changeCounter = 0;
    m_live.dspCounter = 0;
}

void Amplifier::clearReceived()
{
    m_requests.clear();
    m_counts.clear();
    m_total = 0;
}

Fault Amplifier::takeFault(char command)
{
    // The oldest matching entry wins and the others keep their place: with one fault queued for
    // 'S' and then one for any letter, a 'p' takes the second and leaves the first. The standing
    // fault comes next, and while it is set no random link fault is drawn.
    for (auto it = m_queued.begin(); it != m_queued.end(); ++it) {
        if (it->first == 0 || it->first == command) {
            Fault f = it->second;
            m_queued.erase(it);
            return f;
        }
    }
    return m_fault ? *m_fault : drawLinkFault();
}

QList<Outgoing> Amplifier::handle(const Request &request)
{
    QList<Outgoing> out = answer(request);
    // Repeats the conditions of answer() instead of testing the reply, so the watch also sees
    // requests that a fault silenced or no handler took.
    if (m_watch && request.checksumOk && (request.id == m_id || request.id == 255) && joined())
        m_watch(*this, request);
    return out;
}

QList<Outgoing> Amplifier::answer(const Request &request)
{
    if (!request.checksumOk || (request.id != m_id && request.id != 255))
        return {};
    if (!joined()) {
        ++m_unheard;
        return {};
    }
    m_requests.push_back(request);
    if (static_cast<qsizetype>(m_requests.size()) > RequestHistory)
        m_requests.pop_front();
    ++m_total;
    m_counts[request.command] += 1;

    // Taken before the handler is looked up, so a queued fault is used up even by a command nobody
    // answers. A silent one returns before the handler runs and the command changes nothing.
    const Fault fault = takeFault(request.command);
    if (fault.silent)
        return {};
    const Handler *handler = CommandRegistry::instance().find(request, m_family);
    if (!handler)
        return {};
    std::optional<Reply> reply =
        fault.refuse != 0 ? std::optional<Reply>(Reply{request.command, QByteArray(1, fault.refuse)})
                          : (*handler)(*this, request);
    // Unlike a silent fault, a lost answer comes after the handler has run, so the command has
    // already taken effect.
    if (!reply || fault.answerLost)
        return {};
    if (fault.command != 0)
        reply->command = fault.command;
    if (fault.replaceParams)
        reply->params = fault.params;

    // A request to everyone is answered under the amplifier's own id, not 255.
    const qint16 asId = fault.asId >= 0 ? fault.asId : m_id;
    const QByteArray bytes = fault.before + wire::encode(asId, reply->command, reply->params, fault.corruptChecksum)
                             + fault.after;
    const int delay = fault.delayMs >= 0 ? fault.delayMs : m_delayMs;
    // At least one piece, and no more pieces than bytes, so that none is empty. The last takes the
    // remainder: 10 bytes in 3 parts go out as 3, 3 and 4, and with a delay of 20 and a gap of 5
    // they leave at 20, 25 and 30.
    const int parts = std::max(1, std::min<int>(fault.parts, static_cast<int>(bytes.size())));
    QList<Outgoing> out;
    const qsizetype step = bytes.size() / parts;
    for (int i = 0; i < parts; ++i) {
        const qsizetype from = i * step;
        const qsizetype len = i == parts - 1 ? bytes.size() - from : step;
        out.append(Outgoing{delay + i * std::max(0, fault.partGapMs), bytes.mid(from, len)});
    }
    return out;
}

} // namespace ampsim
