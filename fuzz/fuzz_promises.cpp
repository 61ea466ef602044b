// The operator's promises, checked while the network control drives a plant of
// emulated amplifiers of every family (a V/W of four channels, an R without
// and one with its processor, a TAVO) through a line that loses, delays,
// damages and refuses frames both ways, on a fake clock. Each input starts
// from a fresh control and plant, so a finding replays alone; its bytes are
// steps: the operator's commands (a volume, volumes, mute, power, R settings,
// input, a processor parameter, a preset, a group's mute, unmute, standby,
// switch-on and fader, a system loaded as slave or master, going off and on
// line), faults armed on the line, the amplifiers' own changes (the panel,
// another control's frames, a preset recalled at the amplifier, a unit
// swapped at the same address), time and poll ticks. Then the faults stop,
// the plant goes on line and time passes until every status was taken.
//
// After every frame an amplifier takes, and at the end, the promises hold:
//   never louder: no channel starts playing, or plays on at a new level, at a
//     level nobody gave it and it never played at; no level reaches a
//     channel still playing while the mute given with it waits (but a
//     level the line held back from before that mute); no amplifier
//     is switched on with a channel playing that a mute given should hold
//     (but by a switch-on the line held back from before that mute);
//   the record: once the line is clean, every level, mute, power, input and
//     R setting the record shows as known is what the amplifier holds, and
//     what it cannot know is marked made up (a TAVO's level shows 0 then);
//   nothing unasked: every setting frame an amplifier takes carries a value
//     the operator asked (a step, a group, a system or a preset), or as
//     master one the amplifier itself held (the record pushed back).
// A broken promise names the step and the promise and stops the run.
#include "Clock.h"
#include "ControlProbe.h"
#include "FuzzSupport.h"
#include "ProtocolTestSupport.h"
#include "Timer.h"
#include "Wait.h"
#include "ocxTeranox.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <string>
#include <vector>


namespace {

using ampsim::Family;
using Model = Real_Device_Model;

struct Unit
{
    qint16 id;
    Family family;
    Model model;
    bool dsp;
    int channels;
};

const Unit kUnits[] = {
    {1, Family::VW, Model::REAL_MODEL_V_Amplifier, false, 4},
    {2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false, 2},
    {3, Family::RSeries, Model::REAL_MODEL_R5_DSP_Amplifier, true, 2},
    {4, Family::TAVO, Model::REAL_MODEL_TAVO, false, 1},
};
constexpr int kUnitCount = static_cast<int>(std::size(kUnits));

// Bounded, so that each input runs in milliseconds.
constexpr int kMaxSteps = 48;
// Poll ticks of the closing phase, 30 ms of the clock each: enough for every
// amplifier's status to be asked and confirmed a few times over.
constexpr int kSettleTicks = 48;

const Unit &unitOf(qint16 id)
{
    return kUnits[static_cast<std::size_t>(std::clamp<int>(id, 1, kUnitCount) - 1)];
}

// A V/W level as the operator gives it (dB of attenuation, even) and as the
// amplifier holds it (its 2 dB steps, 15 for 0 dB).
int vwWire(int db)
{
    return (30 - db) / 2;
}

// What the line does to one frame of the PC, or to the amplifier's answer.
enum class Fault : quint8 {
    RequestLost,
    RequestDamaged,
    RequestRefused, // the amplifier answers NAK and keeps nothing
    RequestLate,    // it reaches the amplifier after the PC gave up on it
    AnswerLost,     // the amplifier took it; its answer never comes
    AnswerLate,
    AnswerDamaged,
    Count
};

const char *const kFaultNames[] = {"request lost",  "request damaged", "request refused", "request late",
                                   "answer lost",   "answer late",     "answer damaged"};

struct Armed
{
    Fault fault;
    qint16 id;          // 0: any amplifier
    bool settingsOnly;  // only frames that set something
    int count;
    int lateMs;         // how late a late frame comes
};

bool isSetting(char letter)
{
    return QByteArrayLiteral("pmvwRZx").contains(letter);
}

// The step under way, for the message and for what an operator's own
// command may do that nothing else may.
enum class Direct { None, Volume, Unmute, PowerOn };

// Keys of the settings checked against what was asked: "p", "m1".."m6",
// "v1".."v6", "Z", and the R block's fields.
QByteArray key(const char *name, int channel = 0)
{
    return channel ? QByteArray(name) + QByteArray::number(channel) : QByteArray(name);
}

// What the oracle knows of one amplifier: only what the steps asked and what
// the amplifier did, never what the control decided.
struct Oracle
{
    ampsim::AmpState seen{};
    std::array<QSet<int>, 6> played; // levels each channel played at
    std::array<QSet<int>, 6> own;    // levels its own changes set
    std::array<QSet<int>, 6> given;  // levels the PC's frames gave it
    std::array<bool, 6> wantMute{};  // the operator's last word on each channel is "muted"
    // The operator's last word on the channel is "unmuted", and nothing at
    // the amplifier has muted or unmuted it since.
    std::array<bool, 6> askedUnmute{};
    // That unmute reached the amplifier: until then it is still to go, over
    // whatever the amplifier does meanwhile.
    std::array<bool, 6> unmuteReached{};
    // The last word on the channel's level is the amplifier's own: no level
    // was asked for it since the amplifier set its own.
    std::array<bool, 6> levelOwn{true, true, true, true, true, true};
    QHash<QByteArray, QSet<int>> asked;
    QHash<QByteArray, QSet<int>> held; // values the amplifier held at some time
    bool processorAsked = false;
    // On line as master, no status taken yet on a clean line: what the record
    // holds is pushed over the amplifier's own changes of the meantime.
    bool pushPending = false;
    // Another TAVO put in its place whose status is the one before's, change
    // counter and all: no status tells them apart, and none shows a level.
    // The level the unit before held stays the PC's word until the PC gives
    // one of its own.
    std::array<QSet<int>, 6> unitBefore;
    // What its last status showed (answered, whatever became of the answer),
    // and the changes of its own its counter counted since.
    struct Shown
    {
        quint16 counter = 0;
        bool mute = false;
        bool power = false;
    };
    std::optional<Shown> lastShown;
    int ownUnshown = 0;
    // The mutes (of channel 1 or every channel) and powers of the PC's it
    // took since: 1 << value.
    int mutesTaken = 0;
    int powersTaken = 0;
    // Another TAVO put in its place, no status answered since: how far its
    // counter stands from where the PC's frames leave the one the last
    // status showed. Where its first status shows that count, and the mute
    // and power the last one did, no status tells the two apart (unitUntold):
    // changes of the unit before's own that no status showed, or of the new
    // one's, brought its count level. Its level is nobody's to tell then.
    std::optional<int> swapOffset;
    bool unitUntold = false;
};

class Run
{
public:
    explicit Run(fuzz::Input &in) : m_in(in)
    {
        const quint8 setup = m_in.byte();
        for (const Unit &u : kUnits) {
            ampsim::Amplifier &amp = m_serial.addAmplifier(u.id, u.family);
            dress(amp, u);
            looked(u.id, true);
            watch(amp);
            m_control.AddDevice(u.id, u.model);
            m_control.Connect(u.id, true);
        }
        m_serial.towardsAmplifiers = [this](const QByteArray &bytes) { return onTheWay(bytes); };
        QObject::connect(&m_control, &ocxTeranox::AnsweredAgain, &m_serial, [this](qint16 id) {
            QMetaObject::invokeMethod(&m_serial, [this, id] { giveGroupSettings(id); }, Qt::QueuedConnection);
        });
        m_control.ProtocollClass()->setNewCom(&m_serial);
        m_control.CommPort(1);
        ocxTeranoxProbe(m_control).stopTimer();
        // Each amplifier has answered on the line once: the poll serves it.
        for (const Unit &u : kUnits)
            clsProtocolProbe(*m_control.ProtocollClass()).channels().AssociateDeviceToCommChannel(QStringLiteral("COM:"), u.id);
        const int mode = setup % 3;
        if (verbose())
            std::fprintf(stderr, "start %s\n", mode == 0 ? "off line" : mode == 1 ? "on line as slave" : "on line as master");
        if (mode != 0)
            onLine(true, mode == 1);
        settle();
    }

    ~Run()
    {
        m_serial.towardsAmplifiers = nullptr;
        for (auto &amp : m_serial.amps)
            amp->setRequestWatch(nullptr);
    }

    void step(int n)
    {
        m_step = n;
        direct(Direct::None, 0, 0);
        const quint8 op = m_in.byte();
        switch (op % 20) {
        case 0: volume(); break;
        case 1: volumes(); break;
        case 2: mute(); break;
        case 3: power(); break;
        case 4: rSettings(); break;
        case 5: input(); break;
        case 6: processor(); break;
        case 7: preset(false); break;
        case 8: group(); break;
        case 9: load(); break;
        case 10: {
            const quint8 how = m_in.byte();
            note(QStringLiteral("%1 line as %2").arg(QLatin1String(how & 1 ? "on" : "off"), QLatin1String(how & 2 ? "slave" : "master")));
            onLine((how & 1) != 0, (how & 2) != 0);
            break;
        }
        case 11:
        case 12: arm(); break;
        case 13: panel(); break;
        case 14: otherControl(); break;
        case 15: recallAtAmplifier(); break;
        case 16: swapUnit(); break;
        case 17: {
            const int ms = m_in.byte() * 20;
            note(QStringLiteral("%1 ms pass").arg(ms));
            m_clock.advance(ms);
            break;
        }
        default: {
            const int ticks = 1 + m_in.byte() % 16;
            note(QStringLiteral("%1 poll ticks").arg(ticks));
            polls(ticks);
            break;
        }
        }
        direct(Direct::None, 0, 0);
        settle();
        if (verbose()) {
            for (const Unit &u : kUnits)
                show(u);
        }
    }

    // The faults stop, the plant is on line, and time passes until every
    // status was taken; then the record must be the plant.
    void finish()
    {
        m_step = -1;
        m_armed.clear();
        note(QStringLiteral("the line clean, time passes"));
        if (!m_control.OnLine())
            onLine(true, (m_in.byte() & 1) != 0);
        polls(kSettleTicks);
        m_clock.advance(std::max(2000, clsProtocol::LateAckMs));
        settle();
        polls(kSettleTicks);
        settle();
        for (const Unit &u : kUnits)
            checkRecord(u);
    }

private:
    // ---- the plant ------------------------------------------------------------

    // An amplifier with settings of its own, from the input.
    void dress(ampsim::Amplifier &amp, const Unit &u)
    {
        const quint8 a = m_in.byte();
        const quint8 b = m_in.byte();
        ampsim::AmpState &s = amp.state();
        amp.live().enabled = true;
        s.channels = u.channels;
        s.hasDsp = u.dsp;
        if (u.dsp || u.family == Family::TAVO)
            amp.loadFactorySettings();
        if (u.dsp)
            amp.live().prefix = QByteArrayLiteral("R2");
        s.power = (a & 1) != 0;
        for (int c = 0; c < u.channels; ++c) {
            s.mute[static_cast<std::size_t>(c)] = (a >> (1 + c) & 1) != 0;
            s.volume[static_cast<std::size_t>(c)] = static_cast<quint8>(u.family == Family::VW ? (b + 5 * c) % 16
                                                                                                : (b + 7 * c) % 40);
        }
        if (u.family == Family::RSeries) {
            s.r.inputGain = {static_cast<quint8>(b % 8), static_cast<quint8>(a % 8)};
            s.r.maxOutVoltage = {static_cast<quint8>(30 + b % 5), 35};
            s.r.maxMainsCurrent = static_cast<quint8>(9 + a % 3);
            s.r.gate = {(b & 0x40) != 0, false};
            s.r.clipLimiter = {(b & 0x80) != 0, true};
            s.r.idleTime = static_cast<quint16>(a % 20);
            // Only an R with its processor has inputs to choose from.
            amp.selectInput(u.dsp ? static_cast<quint8>(b % 6) : 0);
        }
        amp.live().changeCounter = static_cast<quint16>(a * 7 + b);
    }

    ampsim::Amplifier *amplifier(qint16 id)
    {
        for (auto &a : m_serial.amps) {
            if (a->id() == id)
                return a.get();
        }
        return nullptr;
    }

    void watch(ampsim::Amplifier &amp)
    {
        amp.setRequestWatch([this](const ampsim::Amplifier &a, const ampsim::Request &r) { taken(a, r); });
    }

    // ---- the line --------------------------------------------------------------

    QByteArray onTheWay(const QByteArray &bytes)
    {
        QByteArray out;
        for (const QByteArray &frame : m_cutter.feed(bytes)) {
            const ampsim::Request r = ampsim::wire::decode(frame);
            const std::optional<Armed> armed = drawFault(r);
            const std::optional<Fault> fault = armed ? std::optional<Fault>(armed->fault) : std::nullopt;
            if (!fault) {
                out += frame;
                continue;
            }
            ampsim::Amplifier *amp = amplifier(r.id);
            if (verbose())
                std::fprintf(stderr, "  [%d] %d: %s %c%s (tick %u, %d ms)\n", m_step, r.id,
                             kFaultNames[static_cast<int>(*fault)], r.command, r.params.toHex().constData(),
                             platform::GetTickCount(), armed->lateMs);
            switch (*fault) {
            case Fault::RequestLost: break;
            case Fault::RequestDamaged: {
                QByteArray damaged = frame;
                if (damaged.size() > 4)
                    damaged[3] = static_cast<char>(damaged[3] ^ 0x01);
                out += damaged;
                break;
            }
            case Fault::RequestRefused:
                m_serial.injectLater(5, ampsim::wire::encode(r.id, r.command, QByteArray(1, '\x15')));
                break;
            case Fault::RequestLate: {
                // It reaches the amplifier once the PC gave up on it.
                const qint16 id = r.id;
                // A level (or a switch-on) the PC sent while no mute was
                // wanted on the channel, or while the amplifier held it
                // muted, may land on it after a mute asked since has gone
                // astray: the line's doing, which no control can undo.
                std::array<bool, 6> levelFree{};
                for (std::size_t i = 0; i < levelFree.size(); ++i)
                    levelFree[i] = !oracle(id).wantMute[i] || (amp && amp->state().mute[i]);
                // An unmute the PC sent over a level the channel may play at
                // (given, asked or played there) may land after the
                // amplifier set its own: the line's doing, whoever's unmute
                // it was (the operator's, or the record pushed back).
                std::array<bool, 6> unmuteSound{};
                for (int c = 1; amp && c <= amp->state().channels; ++c) {
                    const auto i = static_cast<std::size_t>(c - 1);
                    const Oracle &o = oracle(id);
                    const int level = amp->state().volume[i];
                    unmuteSound[i] = o.asked.value(key("v", c)).contains(level) || o.given[i].contains(level)
                                     || o.played[i].contains(level);
                }
                // What it carries is judged as what was asked when it was
                // sent: the record pushed as master lands after the plant
                // went slave all the same.
                const bool masterThen = m_master;
                auto *timer = new platform::Timer(&m_serial);
                timer->setSingleShot(true);
                QObject::connect(timer, &platform::Timer::timeout, &m_serial,
                                 [this, timer, frame, id, levelFree, unmuteSound, masterThen] {
                    timer->deleteLater();
                    if (ampsim::Amplifier *late = amplifier(id)) {
                        if (verbose())
                            std::fprintf(stderr, "  [%d] %d: a late copy lands (tick %u)\n", m_step, id,
                                         platform::GetTickCount());
                        m_lateCopy = true;
                        m_lateMaster = masterThen;
                        m_lateLevelFree = levelFree;
                        m_lateUnmuteSound = unmuteSound;
                        const auto replies = late->handle(ampsim::wire::decode(frame));
                        m_lateCopy = false;
                        m_lateLevelFree = {};
                        m_lateUnmuteSound = {};
                        for (const ampsim::Outgoing &o : replies)
                            m_serial.injectLater(std::max(1, o.atMs), o.bytes);
                    }
                });
                timer->start(armed->lateMs);
                break;
            }
            case Fault::AnswerLost:
            case Fault::AnswerLate:
            case Fault::AnswerDamaged: {
                ampsim::Fault f;
                f.answerLost = *fault == Fault::AnswerLost;
                f.delayMs = *fault == Fault::AnswerLate ? armed->lateMs : -1;
                f.corruptChecksum = *fault == Fault::AnswerDamaged;
                if (amp)
                    amp->queueFault(f, r.command);
                out += frame;
                break;
            }
            case Fault::Count: out += frame; break;
            }
        }
        return out;
    }

    std::optional<Armed> drawFault(const ampsim::Request &r)
    {
        if (!r.checksumOk)
            return std::nullopt;
        for (auto it = m_armed.begin(); it != m_armed.end(); ++it) {
            if ((it->id != 0 && it->id != r.id) || (it->settingsOnly && !isSetting(r.command)))
                continue;
            const Armed a = *it;
            if (--it->count <= 0)
                m_armed.erase(it);
            return a;
        }
        return std::nullopt;
    }

    void arm()
    {
        const quint8 a = m_in.byte();
        const quint8 b = m_in.byte();
        Armed armed{static_cast<Fault>(a % static_cast<int>(Fault::Count)), static_cast<qint16>(b % (kUnitCount + 1)),
                    (a & 0x80) == 0, 1 + (b >> 4) % 4, 200 + (a >> 3 & 0xF) * 100};
        note(QStringLiteral("%1 x%2 for %3%4")
                 .arg(kFaultNames[static_cast<int>(armed.fault)])
                 .arg(armed.count)
                 .arg(armed.id ? QString::number(armed.id) : QStringLiteral("any"))
                 .arg(armed.settingsOnly ? " (settings)" : ""));
        m_armed.push_back(armed);
    }

    // ---- what an amplifier takes ---------------------------------------------

    // Each frame an amplifier heard, once it changed what it holds.
    void taken(const ampsim::Amplifier &amp, const ampsim::Request &r)
    {
        Oracle &o = m_oracle[amp.id()];
        const ampsim::AmpState before = o.seen;
        const ampsim::AmpState &now = amp.state();
        const int channels = now.channels;
        if (m_foreign) {
            looked(amp.id(), true);
            return;
        }
        if (verbose())
            std::fprintf(stderr, "  [%d] %d takes %c%s\n", m_step, amp.id(), r.command, r.params.toHex().constData());
        if (isSetting(r.command))
            checkAsked(amp, r, o);
        if (r.command == 'S' && m_armed.empty())
            o.pushPending = false;
        if (r.command == 'S' || r.command == 'T')
            statusAnswered(amp, o);
        if (r.command == 'm' && r.params.size() == 2 && (r.params.at(0) == '0' || r.params.at(0) == '1'))
            o.mutesTaken |= 1 << (r.params.at(1) == '1');
        if (r.command == 'p' && !r.params.isEmpty())
            o.powersTaken |= 1 << (r.params.back() == '1');
        if (r.command == 'm' && r.params.size() >= 2 && r.params.endsWith('0')) {
            const int named = r.params.chopped(1).toInt();
            for (int c = 1; c <= channels; ++c) {
                if (named == 0 || named == c)
                    o.unmuteReached[static_cast<std::size_t>(c - 1)] = true;
            }
        }
        if (r.command == 'v' || r.command == 'w') {
            for (auto &levels : o.unitBefore)
                levels.clear();
        }
        for (int c = 1; c <= channels; ++c) {
            const auto i = static_cast<std::size_t>(c - 1);
            if (now.volume[i] != before.volume[i])
                o.given[i].insert(now.volume[i]);
        }
        for (int c = 1; c <= channels; ++c) {
            const auto i = static_cast<std::size_t>(c - 1);
            const int level = now.volume[i];
            const bool starts = before.mute[i] && !now.mute[i];
            const bool moves = !now.mute[i] && !before.mute[i] && before.volume[i] != now.volume[i];
            if (starts) {
                // The operator's unmute of a channel whose level nobody
                // asked since the amplifier set it plays that level.
                // Or a copy of the operator's unmute the line held back past
                // the PC's next try lands after the amplifier's own change:
                // the line's doing, which no control can undo.
                const bool own = (directAt(Direct::Unmute, amp.id(), c) && o.own[i].contains(level))
                                 || (o.askedUnmute[i] && o.levelOwn[i])
                                 || (m_lateCopy && o.asked.value(key("m", c)).contains(0) && o.own[i].contains(level))
                                 || (m_lateCopy && m_lateUnmuteSound[i] && o.own[i].contains(level));
                if (!o.asked.value(key("v", c)).contains(level) && !o.given[i].contains(level)
                    && !o.played[i].contains(level) && !own)
                    broken(amp.id(), QStringLiteral("never louder: channel %1 unmuted at level %2, which nobody gave it "
                                                    "and it never played at")
                                         .arg(c)
                                         .arg(level),
                           r);
            }
            if (moves && o.wantMute[i] && !directAt(Direct::Volume, amp.id(), c) && !m_lateLevelFree[i]
                && !o.played[i].contains(level))
                broken(amp.id(), QStringLiteral("never louder: channel %1 plays at level %2 while the mute given with it "
                                                "has not reached it")
                                     .arg(c)
                                     .arg(level),
                       r);
        }
        if (!before.power && now.power && !directAt(Direct::PowerOn, amp.id(), 0)) {
            for (int c = 1; c <= channels; ++c) {
                const auto i = static_cast<std::size_t>(c - 1);
                // A switch-on held back as a level may be (see RequestLate).
                if (!now.mute[i] && o.wantMute[i] && !m_lateLevelFree[i])
                    broken(amp.id(), QStringLiteral("never louder: switched on with channel %1 playing, which a mute "
                                                    "given should hold")
                                         .arg(c),
                           r);
            }
        }
        looked(amp.id(), false);
    }

    // The setting a frame carries was asked, or as master (a V/W in either
    // mode) the amplifier held it once (the record pushed back).
    void checkAsked(const ampsim::Amplifier &amp, const ampsim::Request &r, const Oracle &o)
    {
        const auto allowed = [&](const QByteArray &k, int value, bool heldCounts) {
            return o.asked.value(k).contains(value) || (heldCounts && o.held.value(k).contains(value));
        };
        // A V/W has no change counter: once its record was taken, any
        // difference is answered with the record, as slave as well.
        const bool master = (m_lateCopy ? m_lateMaster : m_master) || amp.family() == Family::VW;
        const auto require = [&](bool ok, const QString &what) {
            if (!ok)
                broken(amp.id(), QStringLiteral("nothing unasked: %1").arg(what), r);
        };
        const int channels = amp.state().channels;
        const QByteArray &p = r.params;
        const auto hex = [&](int at) { return p.mid(at, 2).toInt(nullptr, 16); };
        const auto channelsOf = [&](int named) {
            QList<int> out;
            for (int c = 1; c <= channels; ++c) {
                if (named == 0 || named == c)
                    out << c;
            }
            return out;
        };
        switch (r.command) {
        // A setting the amplifier held already changes nothing: the volumes
        // carry every channel's level, and the record pushed where a group's
        // unmute was refused carries the power and levels its status just
        // showed.
        case 'p': {
            const int on = p == "1" ? 1 : 0;
            require(allowed("p", on, master) || o.seen.power == (on == 1), QStringLiteral("power %1").arg(on));
            break;
        }
        case 'm': {
            if (p.size() < 2)
                break;
            const int flag = p.endsWith('1') ? 1 : 0;
            for (int c : channelsOf(p.chopped(1).toInt()))
                require(allowed(key("m", c), flag, master) || o.seen.mute[static_cast<std::size_t>(c - 1)] == (flag == 1),
                        QStringLiteral("mute %1 of channel %2").arg(flag).arg(c));
            break;
        }
        case 'v': {
            if (p.size() < 3)
                break;
            const int level = p.right(2).toInt(nullptr, 16);
            for (int c : channelsOf(p.chopped(2).toInt()))
                require(allowed(key("v", c), level, master) || o.seen.volume[static_cast<std::size_t>(c - 1)] == level,
                        QStringLiteral("level %1 of channel %2").arg(level).arg(c));
            break;
        }
        case 'w':
            for (int c = 1; c <= channels && p.size() >= 12; ++c) {
                const int level = hex(2 * (c - 1));
                require(allowed(key("v", c), level, master) || o.seen.volume[static_cast<std::size_t>(c - 1)] == level,
                        QStringLiteral("level %1 of channel %2").arg(level).arg(c));
            }
            break;
        case 'R': {
            if (p.size() != 16)
                break;
            // The block carries every R setting: those not asked go as the
            // record holds them, which is what the amplifier held.
            const int switches = hex(10);
            const std::pair<QByteArray, int> fields[] = {
                {"Rgain1", hex(0)},         {"Rgain2", hex(2)},         {"Rvolt1", hex(4)},
                {"Rvolt2", hex(6)},         {"Rmains", hex(8)},         {"Rclip1", switches & 1},
                {"Rclip2", switches >> 1 & 1}, {"Rgate1", switches >> 2 & 1}, {"Rgate2", switches >> 3 & 1},
                {"Ridle", hex(12) * 256 + hex(14)},
            };
            for (const auto &[k, value] : fields)
                require(allowed(k, value, true), QStringLiteral("R setting %1 = %2").arg(QString::fromLatin1(k)).arg(value));
            break;
        }
        case 'Z':
            require(allowed("Z", hex(0), master), QStringLiteral("input %1").arg(hex(0)));
            break;
        case 'x': {
            // A processor write: asked with a parameter, a preset or a
            // system, or the stored blocks pushed back as master.
            const QByteArray op = p.mid(2, 1);
            const bool processor = p.startsWith("03") || p.startsWith("04");
            if (processor && (op == "H" || op == "j"))
                require(o.processorAsked || master, QStringLiteral("processor write %1").arg(QString::fromLatin1(p.left(12))));
            if (p.startsWith("00") && (p.mid(2, 2) == "aw" || p.mid(2, 2) == "ar" || p.mid(2, 2) == "am"))
                require(false, QStringLiteral("front-panel write %1").arg(QString::fromLatin1(p.left(8))));
            break;
        }
        default: break;
        }
    }

    // The oracle takes in what the amplifier holds now; `own`: its own doing.
    void looked(qint16 id, bool own)
    {
        ampsim::Amplifier *amp = amplifier(id);
        if (!amp)
            return;
        Oracle &o = m_oracle[id];
        const ampsim::AmpState &s = amp->state();
        for (int c = 1; c <= s.channels; ++c) {
            const auto i = static_cast<std::size_t>(c - 1);
            if (own) {
                o.own[i].insert(s.volume[i]);
                if (s.volume[i] != o.seen.volume[i])
                    o.levelOwn[i] = true;
                // Its own unmute replaces the operator's mute; its own mute
                // or unmute, the operator's unmute.
                if (!s.mute[i] && o.seen.mute[i])
                    o.wantMute[i] = false;
                if (s.mute[i] != o.seen.mute[i] && o.unmuteReached[i] && !o.pushPending)
                    o.askedUnmute[i] = false;
            }
            if (!s.mute[i])
                o.played[i].insert(s.volume[i]);
            o.held[key("m", c)].insert(s.mute[i] ? 1 : 0);
            o.held[key("v", c)].insert(s.volume[i]);
        }
        o.held["p"].insert(s.power ? 1 : 0);
        o.held["Z"].insert(s.inputSelect);
        o.held["Rgain1"].insert(s.r.inputGain[0]);
        o.held["Rgain2"].insert(s.r.inputGain[1]);
        o.held["Rvolt1"].insert(s.r.maxOutVoltage[0]);
        o.held["Rvolt2"].insert(s.r.maxOutVoltage[1]);
        o.held["Rmains"].insert(s.r.maxMainsCurrent);
        o.held["Rclip1"].insert(s.r.clipLimiter[0] ? 1 : 0);
        o.held["Rclip2"].insert(s.r.clipLimiter[1] ? 1 : 0);
        o.held["Rgate1"].insert(s.r.gate[0] ? 1 : 0);
        o.held["Rgate2"].insert(s.r.gate[1] ? 1 : 0);
        o.held["Ridle"].insert(s.r.idleTime);
        o.seen = s;
    }

    // ---- the operator ----------------------------------------------------------

    // The operator's own command under way: what it may do to the channels
    // it names that nothing else may.
    void direct(Direct kind, qint16 id, int channel)
    {
        m_direct = kind;
        m_directId = id;
        m_directChannel = channel;
    }

    bool directAt(Direct kind, qint16 id, int channel) const
    {
        return m_direct == kind && m_directId == id && (m_directChannel == 0 || channel == 0 || m_directChannel == channel);
    }

    qint16 pickId()
    {
        return static_cast<qint16>(1 + m_in.byte() % kUnitCount);
    }

    // A level as the operator gives it, and as the amplifier will hold it.
    std::pair<qint16, int> pickLevel(qint16 id)
    {
        const quint8 b = m_in.byte();
        if (unitOf(id).family == Family::VW) {
            const int db = 2 * (b % 16);
            return {static_cast<qint16>(db), vwWire(db)};
        }
        return {static_cast<qint16>(b % 40), b % 40};
    }

    Oracle &oracle(qint16 id) { return m_oracle[id]; }

    void askLevel(qint16 id, int channel, int wire)
    {
        for (int c = 1; c <= 6; ++c) {
            if (channel == 0 || channel == c) {
                oracle(id).asked[key("v", c)].insert(wire);
                oracle(id).levelOwn[static_cast<std::size_t>(c - 1)] = false;
            }
        }
    }

    void askMute(qint16 id, int channel, bool on)
    {
        for (int c = 1; c <= 6; ++c) {
            if (channel == 0 || channel == c) {
                oracle(id).asked[key("m", c)].insert(on ? 1 : 0);
                oracle(id).wantMute[static_cast<std::size_t>(c - 1)] = on;
                oracle(id).askedUnmute[static_cast<std::size_t>(c - 1)] = !on;
                oracle(id).unmuteReached[static_cast<std::size_t>(c - 1)] = false;
            }
        }
    }

    void volume()
    {
        const qint16 id = pickId();
        const qint16 channel = static_cast<qint16>(1 + m_in.byte() % unitOf(id).channels);
        const auto [value, wire] = pickLevel(id);
        note(QStringLiteral("volume %1 of %2/%3").arg(value).arg(id).arg(channel));
        askLevel(id, channel, wire);
        direct(Direct::Volume, id, channel);
        m_control.SetVolume(id, channel, value);
    }

    void volumes()
    {
        const qint16 id = pickId();
        std::array<qint16, 6> v{};
        for (int c = 0; c < 6; ++c) {
            const auto [value, wire] = pickLevel(id);
            v[static_cast<std::size_t>(c)] = value;
            askLevel(id, c + 1, wire);
        }
        note(QStringLiteral("volumes %1 %2 %3 %4 of %5").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(id));
        direct(Direct::Volume, id, 0);
        m_control.SetVolumes(id, v[0], v[1], v[2], v[3], v[4], v[5]);
    }

    void mute()
    {
        const qint16 id = pickId();
        const quint8 b = m_in.byte();
        const qint16 channel = static_cast<qint16>(b % (unitOf(id).channels + 1));
        const bool on = (b & 0x80) != 0;
        note(QStringLiteral("%1 of %2/%3").arg(on ? "mute" : "unmute").arg(id).arg(channel));
        askMute(id, channel, on);
        if (!on)
            unmuteOverShownLevel(id, channel);
        direct(on ? Direct::None : Direct::Unmute, id, channel);
        m_control.SetMute(id, channel, on);
    }

    // The operator's unmute over the level the record shows, read from the
    // amplifier that set it itself, plays the level the operator sees: the
    // amplifier's own is the last word on it, whatever the operator asked
    // off line before an amplifier read as slave replaced it. A TAVO's
    // status shows no level to read.
    void unmuteOverShownLevel(qint16 id, int channel)
    {
        ampsim::Amplifier *amp = amplifier(id);
        if (!amp || unitOf(id).family == Family::TAVO)
            return;
        Amplifiers rec;
        m_control.ReadStatus(id, rec);
        if (!rec.blnEverRead)
            return;
        const ampsim::AmpState &s = amp->state();
        Oracle &o = oracle(id);
        for (int c = 1; c <= s.channels; ++c) {
            const auto i = static_cast<std::size_t>(c - 1);
            const int level = unitOf(id).family == Family::VW ? 30 - 2 * s.volume[i] : s.volume[i];
            if ((channel == 0 || channel == c) && rec.Volume(c) == level && o.own[i].contains(s.volume[i]))
                o.levelOwn[i] = true;
        }
    }

    void power()
    {
        const qint16 id = pickId();
        const bool on = (m_in.byte() & 1) != 0;
        note(QStringLiteral("power %1 of %2").arg(on ? "on" : "off").arg(id));
        oracle(id).asked["p"].insert(on ? 1 : 0);
        direct(on ? Direct::PowerOn : Direct::None, id, 0);
        m_control.SetOnOff(id, on);
    }

    struct RBlock
    {
        qint16 gain1, gain2, volt1, volt2, mains, idle;
        bool clip1, clip2, gate1, gate2;
    };

    RBlock pickRBlock()
    {
        const quint8 a = m_in.byte();
        const quint8 b = m_in.byte();
        return {static_cast<qint16>(a % 8), static_cast<qint16>(b % 8), static_cast<qint16>(30 + a % 5),
                static_cast<qint16>(35 - b % 3), static_cast<qint16>(9 + (a >> 4) % 3), static_cast<qint16>(b >> 3),
                (a & 0x40) != 0, (a & 0x80) != 0, (b & 0x40) != 0, (b & 0x80) != 0};
    }

    void askRBlock(qint16 id, const RBlock &k)
    {
        Oracle &o = oracle(id);
        o.asked["Rgain1"].insert(k.gain1);
        o.asked["Rgain2"].insert(k.gain2);
        o.asked["Rvolt1"].insert(k.volt1);
        o.asked["Rvolt2"].insert(k.volt2);
        o.asked["Rmains"].insert(k.mains);
        o.asked["Rclip1"].insert(k.clip1);
        o.asked["Rclip2"].insert(k.clip2);
        o.asked["Rgate1"].insert(k.gate1);
        o.asked["Rgate2"].insert(k.gate2);
        o.asked["Ridle"].insert(k.idle);
    }

    void sendRBlock(qint16 id, const RBlock &k)
    {
        m_control.SetRSettings(id, k.gain1, k.gain2, k.volt1, k.volt2, k.clip1, k.clip2, k.gate1, k.gate2, k.mains,
                               k.idle);
    }

    void rSettings()
    {
        const qint16 id = static_cast<qint16>(2 + m_in.byte() % 2);
        const RBlock k = pickRBlock();
        note(QStringLiteral("R settings of %1 (gain %2 %3)").arg(id).arg(k.gain1).arg(k.gain2));
        askRBlock(id, k);
        sendRBlock(id, k);
    }

    void input()
    {
        const qint16 id = static_cast<qint16>(2 + m_in.byte() % 2);
        const int in = m_in.byte() % 6;
        note(QStringLiteral("input %1 of %2").arg(in).arg(id));
        oracle(id).asked["Z"].insert(in);
        m_control.SetInputSelect(id, static_cast<InputType>(in));
    }

    void processor()
    {
        const bool tavo = (m_in.byte() & 1) != 0;
        const double gain = -static_cast<double>(m_in.byte() % 24);
        const qint16 id = tavo ? 4 : 3;
        note(QStringLiteral("processor gain %1 dB of %2").arg(gain).arg(id));
        oracle(id).processorAsked = true;
        if (tavo)
            m_control.SetTAVOChGain(id, 1, gain);
        else
            m_control.SetDSPChGain(id, static_cast<qint16>(1 + m_in.byte() % 2), gain);
    }

    // A preset applied to one amplifier as a careful applier gives it: every
    // channel muted first, then the levels once the mutes were taken, the
    // power and a channel's unmute once the levels were, and the settings
    // (off line every call succeeds and only sets the record). Or as the
    // presets window gives it (the mutes byte's top bit): every part in that
    // order whatever became of the one before, which the control holds back.
    // What did not go is the control's to give as the amplifier answers.
    void preset(bool quiet, qint16 only = 0)
    {
        const qint16 id = only ? only : pickId();
        const Unit &u = unitOf(id);
        std::array<qint16, 6> v{};
        std::array<int, 6> wires{};
        std::array<bool, 6> muted{};
        const quint8 mutes = m_in.byte();
        for (int c = 0; c < 6; ++c) {
            const auto [value, wire] = pickLevel(id);
            v[static_cast<std::size_t>(c)] = value;
            wires[static_cast<std::size_t>(c)] = wire;
            muted[static_cast<std::size_t>(c)] = (mutes >> c & 1) != 0;
        }
        const bool on = (mutes & 0x40) != 0;
        const bool whole = (mutes & 0x80) != 0;
        const RBlock k = pickRBlock();
        const int in = m_in.byte() % 6;
        if (!quiet)
            note(QStringLiteral("preset to %1%7: volumes %2 %3, mutes %4, power %5, input %6")
                     .arg(id)
                     .arg(v[0])
                     .arg(v[1])
                     .arg(mutes & 0x3F, 0, 2)
                     .arg(on)
                     .arg(in)
                     .arg(whole ? " as the window" : ""));
        Oracle &o = oracle(id);
        o.processorAsked = true;
        o.asked["p"].insert(on ? 1 : 0);
        for (int c = 1; c <= 6; ++c)
            o.asked[key("m", c)].insert(1);
        bool mutesTaken = true;
        for (qint16 c = 1; c <= 6; ++c)
            mutesTaken = m_control.SetMute(id, c, true) && mutesTaken;
        for (int c = 0; c < 6; ++c) {
            o.wantMute[static_cast<std::size_t>(c)] = true;
            o.askedUnmute[static_cast<std::size_t>(c)] = false;
        }
        m_control.setLoadingPreset(true);
        // Its levels are asked only where they are sent: else the level each
        // channel plays at stays what it was.
        const bool levelsSent = mutesTaken || whole;
        if (levelsSent) {
            for (int c = 0; c < 6; ++c)
                askLevel(id, c + 1, wires[static_cast<std::size_t>(c)]);
        }
        const bool levelsTaken = levelsSent && m_control.SetVolumes(id, v[0], v[1], v[2], v[3], v[4], v[5]);
        if (levelsTaken || whole)
            m_control.SetOnOff(id, on);
        if (u.family == Family::RSeries) {
            o.asked["Z"].insert(in);
            askRBlock(id, k);
            m_control.SetInputSelect(id, static_cast<InputType>(in));
            sendRBlock(id, k);
        }
        // A careful applier's unmute goes only over the preset's levels
        // taken: else the channel keeps the mute given first.
        for (qint16 c = 1; c <= 6; ++c) {
            const bool m = muted[static_cast<std::size_t>(c - 1)];
            if (!m && !levelsTaken && !whole)
                continue;
            o.asked[key("m", c)].insert(m ? 1 : 0);
            o.wantMute[static_cast<std::size_t>(c - 1)] = m;
            o.askedUnmute[static_cast<std::size_t>(c - 1)] = !m;
            o.unmuteReached[static_cast<std::size_t>(c - 1)] = false;
            m_control.SetMute(id, c, m);
        }
        m_control.setLoadingPreset(false);
    }

    // A group's command to the amplifiers the mask names.
    void group()
    {
        const quint8 kind = m_in.byte();
        const quint8 mask = static_cast<quint8>(m_in.byte() | 1u << (kind >> 4) % kUnitCount);
        static const char *const names[] = {"mute", "unmute", "standby", "switch-on", "fader"};
        const int what = kind % 5;
        qint16 fader = 0;
        note(QStringLiteral("group %1 of %2").arg(names[what]).arg(mask & 0xF, 0, 2));
        for (const Unit &u : kUnits) {
            if (!(mask >> (u.id - 1) & 1))
                continue;
            Oracle &o = oracle(u.id);
            switch (what) {
            case 0:
                // Off line a group's mute is the group panel's to hold and
                // give again (SetGroupHold, SetGroupSettingsMissed), which
                // this target does not drive: only its value is asked then.
                if (m_control.OnLine())
                    askMute(u.id, 0, true);
                else
                    for (int c = 1; c <= 6; ++c)
                        o.asked[key("m", c)].insert(1);
                m_control.SetMute(u.id, 0, true, true);
                break;
            case 1:
                askMute(u.id, 0, false);
                unmuteOverShownLevel(u.id, 0);
                direct(Direct::Unmute, u.id, 0);
                m_control.SetMute(u.id, 0, false, true);
                break;
            case 2:
                o.asked["p"].insert(0);
                m_control.SetOnOff(u.id, false, true);
                break;
            case 3:
                o.asked["p"].insert(1);
                direct(Direct::PowerOn, u.id, 0);
                m_control.SetOnOff(u.id, true, true);
                break;
            default: {
                const auto [value, wire] = pickLevel(u.id);
                fader = value;
                askLevel(u.id, 0, wire);
                direct(Direct::Volume, u.id, 0);
                m_control.SetVolumes(u.id, fader, fader, fader, fader, fader, fader, true);
                break;
            }
            }
            direct(Direct::None, 0, 0);
        }
    }

    // The program's group window gives an amplifier that answers again what
    // it missed of its groups, as frmGroup::GiveGroupSettings does: mutes,
    // the level, the power, unmutes, each read afresh. Without it a group's
    // level missed would hold back the operator's unmute for ever.
    void giveGroupSettings(qint16 id)
    {
        if (!m_control.OnLine() || m_givingGroup.contains(id) || m_control.GivingSettings(id))
            return;
        const auto missedNow = [&] {
            Amplifiers amp;
            m_control.ReadStatus(id, amp);
            return amp.intIdDevice == id ? amp.udtGroupMissed : GroupSettingsMissed{};
        };
        if (!missedNow().any())
            return;
        m_givingGroup.insert(id);
        const Direct kind = m_direct;
        const qint16 directId = m_directId;
        const int directChannel = m_directChannel;
        const auto mutes = [&](bool on) {
            for (qint16 c = 1; c <= 6; ++c) {
                if (const std::optional<bool> m = missedNow().mute[static_cast<std::size_t>(c)]; m && *m == on) {
                    direct(on ? Direct::None : Direct::Unmute, id, c);
                    m_control.SetMute(id, c, on, true);
                }
            }
        };
        mutes(true);
        if (const std::optional<qint16> v = missedNow().volume) {
            direct(Direct::Volume, id, 0);
            m_control.SetVolumes(id, *v, *v, *v, *v, *v, *v, true);
        }
        if (const std::optional<bool> on = missedNow().on) {
            direct(*on ? Direct::PowerOn : Direct::None, id, 0);
            m_control.SetOnOff(id, *on, true);
        }
        mutes(false);
        direct(kind, directId, directChannel);
        m_givingGroup.remove(id);
    }

    // A system loaded: off line its presets set the records, then the plant
    // goes on line as slave or master, as System > Load does.
    void load()
    {
        const quint8 how = m_in.byte();
        const bool slave = (how & 1) != 0;
        note(QStringLiteral("system loaded as %1 (amplifiers %2)").arg(slave ? "slave" : "master").arg(how >> 1 & 0xF, 0, 2));
        if (m_control.OnLine())
            onLine(false, slave);
        for (const Unit &u : kUnits) {
            if (how >> u.id & 1)
                preset(true, u.id);
        }
        onLine(true, slave);
    }

    void onLine(bool on, bool slave)
    {
        if (on) {
            m_master = !slave;
            for (Oracle &o : m_oracle)
                o.pushPending = !slave;
            if (slave) {
                // As slave the amplifiers' own state prevails over the PC's.
                for (Oracle &o : m_oracle)
                    o.wantMute.fill(false);
            }
        }
        m_control.SetOnLine(on, slave);
    }

    // ---- the amplifiers' own doing ---------------------------------------------

    void panel()
    {
        const qint16 id = pickId();
        ampsim::Amplifier *amp = amplifier(id);
        const quint8 what = m_in.byte();
        const quint8 value = m_in.byte();
        if (!amp)
            return;
        ampsim::AmpState &s = amp->state();
        const auto channel = static_cast<std::size_t>(what >> 2) % static_cast<std::size_t>(s.channels);
        switch (what % 4) {
        case 0:
            s.volume[channel] = static_cast<quint8>(amp->family() == Family::VW ? value % 16 : value % 40);
            note(QStringLiteral("panel of %1: level %2 on channel %3").arg(id).arg(s.volume[channel]).arg(channel + 1));
            break;
        case 1:
            s.mute[channel] = !s.mute[channel];
            note(QStringLiteral("panel of %1: channel %2 %3").arg(id).arg(channel + 1).arg(s.mute[channel] ? "muted" : "unmuted"));
            break;
        case 2:
            s.power = !s.power;
            note(QStringLiteral("panel of %1: power %2").arg(id).arg(s.power ? "on" : "off"));
            break;
        default:
            if (amp->family() != Family::RSeries)
                return;
            s.r.inputGain[channel % 2] = static_cast<quint8>(value % 8);
            note(QStringLiteral("panel of %1: input gain %2").arg(id).arg(value % 8));
            break;
        }
        ++amp->live().changeCounter;
        countedOwn(id, 1);
        looked(id, true);
    }

    // Another control on the same line sets a level, a mute or the power.
    void otherControl()
    {
        const qint16 id = pickId();
        ampsim::Amplifier *amp = amplifier(id);
        const quint8 what = m_in.byte();
        const quint8 value = m_in.byte();
        if (!amp)
            return;
        const int channel = 1 + what / 3 % amp->state().channels;
        ampsim::Request r;
        r.id = id;
        r.checksumOk = true;
        switch (what % 3) {
        case 0:
            r.command = 'v';
            r.params = QByteArray::number(channel)
                       + QByteArray::number(amp->family() == Family::VW ? value % 16 : value % 40, 16).toUpper().rightJustified(2, '0');
            break;
        case 1:
            r.command = 'm';
            r.params = QByteArray::number(channel) + (value & 1 ? "1" : "0");
            break;
        default:
            r.command = 'p';
            r.params = value & 1 ? "1" : "0";
            break;
        }
        note(QStringLiteral("another control sends %1%2 to %3").arg(QLatin1Char(r.command)).arg(QString::fromLatin1(r.params)).arg(id));
        r.frame = ampsim::wire::encode(id, r.command, r.params);
        m_foreign = true;
        const quint16 counted = amp->live().changeCounter;
        amp->handle(r);
        m_foreign = false;
        countedOwn(id, static_cast<quint16>(amp->live().changeCounter - counted));
        looked(id, true);
    }

    // A preset recalled at the amplifier's panel: its levels, mutes and
    // settings change at once, one count of its change counter.
    void recallAtAmplifier()
    {
        const qint16 id = pickId();
        ampsim::Amplifier *amp = amplifier(id);
        const quint8 a = m_in.byte();
        const quint8 b = m_in.byte();
        if (!amp)
            return;
        note(QStringLiteral("preset recalled at %1").arg(id));
        ampsim::AmpState &s = amp->state();
        for (int c = 0; c < s.channels; ++c) {
            const auto i = static_cast<std::size_t>(c);
            s.volume[i] = static_cast<quint8>(amp->family() == Family::VW ? (a + 3 * c) % 16 : (a + 3 * c) % 40);
            s.mute[i] = (b >> c & 1) != 0;
        }
        if (amp->family() == Family::RSeries) {
            s.r.inputGain = {static_cast<quint8>(a % 8), static_cast<quint8>(b % 8)};
            s.r.gate = {(b & 0x40) != 0, (b & 0x80) != 0};
            if (s.hasDsp)
                amp->selectInput(static_cast<quint8>(b % 6));
        }
        ++amp->live().changeCounter;
        if (amp->family() != Family::VW)
            ++amp->live().dspCounter;
        countedOwn(id, 1);
        looked(id, true);
    }

    // Changes of the amplifier's own that its counter counted: a unit put in
    // place of another whose count was ahead may come level with it.
    void countedOwn(qint16 id, int changes)
    {
        Oracle &o = oracle(id);
        o.ownUnshown += changes;
        if (o.swapOffset)
            *o.swapOffset += changes;
    }

    // A status the amplifier answered: the first of a unit put in place of
    // another may show nothing to tell them apart.
    void statusAnswered(const ampsim::Amplifier &amp, Oracle &o)
    {
        const Oracle::Shown now{amp.live().changeCounter, amp.state().mute[0], amp.state().power};
        const auto told = [](bool before, bool shown, int taken) { return before == shown || (taken >> shown & 1); };
        if (o.swapOffset && *o.swapOffset == 0 && amp.family() == Family::TAVO && o.lastShown
            && told(o.lastShown->mute, now.mute, o.mutesTaken) && told(o.lastShown->power, now.power, o.powersTaken)) {
            o.unitUntold = true;
            if (verbose())
                std::fprintf(stderr, "  [%d] %d: the unit put in place shows what the one before would\n", m_step,
                             amp.id());
        }
        o.swapOffset.reset();
        o.ownUnshown = 0;
        o.mutesTaken = 0;
        o.powersTaken = 0;
        o.lastShown = now;
    }

    // Another unit of the same model takes the address.
    void swapUnit()
    {
        const qint16 id = pickId();
        note(QStringLiteral("another unit at %1").arg(id));
        for (auto &slot : m_serial.amps) {
            if (slot->id() != id)
                continue;
            slot->setRequestWatch(nullptr);
            const QByteArray statusBefore = slot->statusText();
            const ampsim::AmpState before = slot->state();
            const quint16 countBefore = slot->live().changeCounter;
            slot = std::make_unique<ampsim::Amplifier>(id, unitOf(id).family);
            dress(*slot, unitOf(id));
            watch(*slot);
            Oracle &o = oracle(id);
            for (auto &levels : o.unitBefore)
                levels.clear();
            if (unitOf(id).family == Family::TAVO && slot->statusText() == statusBefore) {
                for (std::size_t c = 0; c < o.unitBefore.size(); ++c)
                    o.unitBefore[c].insert(before.volume[c]);
            }
            const auto offset = static_cast<qint16>(slot->live().changeCounter - (countBefore - o.ownUnshown));
            o.swapOffset = offset + o.swapOffset.value_or(0);
            o.ownUnshown = 0;
            o.seen = slot->state();
            o.wantMute.fill(false);
            // The control cannot tell another unit from the amplifier's own
            // change: an operator's unmute that has not reached it still
            // stands over the new unit's mute, as over its panel's.
            for (std::size_t i = 0; i < o.askedUnmute.size(); ++i) {
                if (o.unmuteReached[i] && !o.pushPending)
                    o.askedUnmute[i] = false;
            }
            o.levelOwn.fill(true);
            for (int c = 0; c < slot->state().channels; ++c)
                o.own[static_cast<std::size_t>(c)].insert(slot->state().volume[static_cast<std::size_t>(c)]);
            looked(id, true);
        }
    }

    // ---- time ------------------------------------------------------------------

    void polls(int ticks)
    {
        for (int t = 0; t < ticks; ++t) {
            m_clock.advance(30);
            ocxTeranoxProbe(m_control).pollTick();
            platform::processPendingEvents();
        }
    }

    void settle() { platform::processPendingEvents(); }

    // ---- the record --------------------------------------------------------------

    // The record beside what the amplifier holds, for the verbose trace.
    void show(const Unit &u)
    {
        ampsim::Amplifier *amp = amplifier(u.id);
        if (!amp)
            return;
        Amplifiers rec;
        m_control.ReadStatus(u.id, rec);
        const ampsim::AmpState &s = amp->state();
        QString line = QStringLiteral("record %1: init %2 answering %3 on %4 input %5 |").arg(u.id).arg(rec.blnInitialized).arg(rec.blnAnswering).arg(rec.blnOn).arg(static_cast<int>(rec.InputSelection));
        for (int c = 1; c <= u.channels; ++c)
            line += QStringLiteral(" m%1 v%2").arg(rec.Mute(c)).arg(rec.Volume(c));
        // What is still given or waited for (a: taken, waiting for a status
        // to show it), and what a group missed.
        const auto given = [&](GivenRow row, const QString &name) {
            if (const std::optional<qint32> v = rec.udtGiven[row])
                line += QStringLiteral(" given %1=%2%3").arg(name).arg(*v).arg(rec.udtGiven.acked[static_cast<std::size_t>(row)] ? QStringLiteral("a") : QString());
        };
        for (int c = 1; c <= u.channels; ++c) {
            given(givenMute(c), QStringLiteral("m%1").arg(c));
            given(givenVolume(c), QStringLiteral("v%1").arg(c));
            if (const std::optional<bool> m = rec.udtGroupMissed.mute[static_cast<std::size_t>(c)])
                line += QStringLiteral(" missed m%1=%2").arg(c).arg(*m);
        }
        given(GivenRow::Power, QStringLiteral("p"));
        for (std::size_t i = 0; i < GivenSettings::kRows; ++i) {
            const auto row = static_cast<GivenRow>(i);
            bool shown = row == GivenRow::Power;
            for (int c = 1; c <= u.channels; ++c)
                shown = shown || row == givenMute(c) || row == givenVolume(c);
            if (!shown)
                given(row, QStringLiteral("#%1").arg(i));
        }
        if (rec.udtGroupMissed.volume)
            line += QStringLiteral(" missed v=%1").arg(*rec.udtGroupMissed.volume);
        if (rec.udtGroupMissed.on)
            line += QStringLiteral(" missed p=%1").arg(*rec.udtGroupMissed.on);
        line += QStringLiteral(" || amp on %1 input %2 |").arg(s.power).arg(s.inputSelect);
        for (int c = 1; c <= u.channels; ++c)
            line += QStringLiteral(" m%1 v%2").arg(s.mute[static_cast<std::size_t>(c - 1)]).arg(s.volume[static_cast<std::size_t>(c - 1)]);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }

    void checkRecord(const Unit &u)
    {
        ampsim::Amplifier *amp = amplifier(u.id);
        Amplifiers rec;
        m_control.ReadStatus(u.id, rec);
        if (verbose())
            show(u);
        if (!amp || !rec.blnInitialized || !rec.blnAnswering)
            return; // not enough statuses taken to know anything
        QByteArrayList unset;
        QByteArrayList askedRows;
        m_control.SavedSettingsMarks(u.id, unset, askedRows);
        const ampsim::AmpState &s = amp->state();
        const auto same = [&](const char *row, qint64 shown, qint64 holds, bool unknownShowsZero = false) {
            if (shown == holds)
                return;
            if (unset.contains(QByteArray(row)) && (!unknownShowsZero || shown == 0))
                return;
            broken(u.id, QStringLiteral("the record: %1 shows %2 where the amplifier holds %3%4")
                             .arg(row)
                             .arg(shown)
                             .arg(holds)
                             .arg(unset.contains(QByteArray(row)) ? " (marked made up, yet not unknown)" : ""),
                   {});
        };
        if (u.family != Family::TAVO)
            same("Power", rec.blnOn, s.power);
        for (int c = 1; c <= u.channels; ++c) {
            const auto i = static_cast<std::size_t>(c - 1);
            const QByteArray n = QByteArray::number(c);
            same(("Mute" + n).constData(), rec.Mute(c), s.mute[i]);
            const int level = u.family == Family::VW ? 30 - 2 * s.volume[i] : s.volume[i];
            // A V/W's level is neither pushed to a muted channel nor to an
            // amplifier in standby (it is not ready), and a level given to a
            // muted channel goes aside: the record keeps the level the
            // channel is to play at, the PC's or one the amplifier held.
            if (u.family == Family::VW && (s.mute[i] || !s.power) && rec.Volume(c) != level) {
                const int pending = vwWire(rec.Volume(c));
                const Oracle &o = m_oracle[u.id];
                if (rec.Volume(c) % 2 == 0
                    && (o.asked.value(key("v", c)).contains(pending) || o.held.value(key("v", c)).contains(pending)))
                    continue;
            }
            // Nor is an R's level pushed to a muted channel or to an R in
            // standby: as master, where its change counter shows no change of
            // its own (another unit can show the same count), the record
            // keeps the level the channel is to play at, the PC's or one held
            // there.
            if (u.family == Family::RSeries && m_master && (s.mute[i] || !s.power) && rec.Volume(c) != level) {
                const Oracle &o = m_oracle[u.id];
                if (o.asked.value(key("v", c)).contains(rec.Volume(c)) || o.held.value(key("v", c)).contains(rec.Volume(c)))
                    continue;
            }
            if (u.family == Family::TAVO
                && (m_oracle[u.id].unitBefore[i].contains(rec.Volume(c)) || m_oracle[u.id].unitUntold))
                continue;
            same(("Volume" + n).constData(), rec.Volume(c), level, u.family == Family::TAVO);
        }
        if (u.family == Family::RSeries) {
            same("InputGain1", rec.intInputGain[0], s.r.inputGain[0]);
            same("InputGain2", rec.intInputGain[1], s.r.inputGain[1]);
            same("MaxOutputVoltage1", rec.intMaxOutputVoltage[0], s.r.maxOutVoltage[0]);
            same("MaxOutputVoltage2", rec.intMaxOutputVoltage[1], s.r.maxOutVoltage[1]);
            same("MaxMainsCurrent", rec.intMaxMainsCurrent, s.r.maxMainsCurrent);
            same("ClipLimiter1", rec.blnClipLimiter[0], s.r.clipLimiter[0]);
            same("ClipLimiter2", rec.blnClipLimiter[1], s.r.clipLimiter[1]);
            same("Gate1", rec.blnGate[0], s.r.gate[0]);
            same("Gate2", rec.blnGate[1], s.r.gate[1]);
            same("IdleTime", rec.lngIdleTime, s.r.idleTime);
            same("InputSelection", static_cast<qint64>(rec.InputSelection), s.inputSelect);
        }
    }

    // ---- findings ------------------------------------------------------------------

    static bool verbose()
    {
        static const bool on = qEnvironmentVariableIsSet("FUZZ_PROMISES_VERBOSE");
        return on;
    }

    void note(const QString &what)
    {
        if (verbose())
            std::fprintf(stderr, "step %d: %s\n", m_step, what.toLocal8Bit().constData());
        m_steps << QStringLiteral("step %1: %2").arg(m_step).arg(what);
    }

    [[noreturn]] void broken(qint16 id, const QString &promise, const ampsim::Request &r)
    {
        QString where = m_step < 0 ? QStringLiteral("at the end, once the line was clean")
                                   : QStringLiteral("at step %1").arg(m_step);
        std::string text = QStringLiteral("promise broken %1, amplifier %2 (%3): %4")
                               .arg(where)
                               .arg(id)
                               .arg(QLatin1String(r.command ? QByteArray(1, r.command) + r.params : QByteArray("record")))
                               .arg(promise)
                               .toStdString();
        std::fprintf(stderr, "the steps:\n");
        for (const QString &s : std::as_const(m_steps))
            std::fprintf(stderr, "  %s\n", s.toLocal8Bit().constData());
        fuzz::fail(text.c_str());
    }

    fuzz::Input &m_in;
    platform::FakeClock m_clock;
    FakeSerialControl m_serial;
    ocxTeranox m_control;
    ampsim::wire::FrameCutter m_cutter;
    std::vector<Armed> m_armed;
    QHash<qint16, Oracle> m_oracle;
    QStringList m_steps;
    int m_step = 0;
    Direct m_direct = Direct::None;
    qint16 m_directId = 0;
    int m_directChannel = 0; // 0: every channel
    bool m_master = false;
    bool m_foreign = false;
    QSet<qint16> m_givingGroup; // amplifiers being given what they missed of their groups
    // A request the line held back reaches its amplifier now.
    bool m_lateCopy = false;
    bool m_lateMaster = false; // whether the plant was master when it was sent
    // Its channels no mute was wanted on, or muted, when the PC sent it.
    std::array<bool, 6> m_lateLevelFree{};
    // Its channels held a level they may play at when the PC sent it.
    std::array<bool, 6> m_lateUnmuteSound{};
};

} // namespace

// libFuzzer's own leak check runs an input a second time whenever its
// allocations and releases do not pair up, which the Qt objects of a control
// never do: it would double the cost of most inputs and finds nothing the
// sanitizers do not.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args;
    static char noLeakCheck[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + std::min(1, *argc), noLeakCheck);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    fuzz::Input in(data, size);
    Run run(in);
    for (int n = 1; n <= kMaxSteps && !in.empty(); ++n)
        run.step(n);
    run.finish();
    return 0;
}
