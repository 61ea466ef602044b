// Statuses of one amplifier in a row, as its line brings them: of every
// family and every length (accepted or not), with its counters, settings,
// readings and checksums moving at random, asked for, unasked, damaged or
// late (an older status again), while the PC gives it every command of the
// record (power, mutes, a volume, the volumes of all channels, R settings,
// input selection, a processor parameter), goes on and off line as master or
// slave and polls it, and the line loses, damages or delays frames either
// way for a while, so that what the PC gave waits for the next status and is
// given then. Each input starts from a fresh network control on a fake clock
// whose line is the emulated amplifier, so a finding replays alone. Whatever
// comes, nothing of a status is read or written past its end (the sanitizers
// watch) and no command stalls.
#include "Clock.h"
#include "ControlProbe.h"
#include "FuzzSupport.h"
#include "ProtocolTestSupport.h"
#include "Wait.h"
#include "ocxTeranox.h"

#include <algorithm>
#include <array>
#include <vector>


namespace {

constexpr qint16 kId = 7;
const QString kCom = QStringLiteral("COM:");

struct Shape
{
    ampsim::Family family;
    Real_Device_Model model;
    bool dsp;
    int length; // of the statuses the amplifier writes
};

// Every family, and the R series in every length it writes.
const Shape kShapes[] = {
    {ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, false, 42},
    {ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, false, 44},
    {ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, false, 50},
    {ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, true, 66},
    {ampsim::Family::VW, Real_Device_Model::REAL_MODEL_V_Amplifier, false, 28},
    {ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO, false, 44},
};

// The lengths a status may come in: those of each family, and their neighbours.
constexpr int kLengths[] = {42, 44, 50, 66, 28, 0, 2, 27, 29, 39, 40, 41, 43, 45, 49, 51, 65, 67};

// No more steps than this in one input, so that each runs in milliseconds.
// The longest step (a status with everything moved, late) reads 19 bytes: 32
// of them make 608 (scripts/fuzz.sh lets inputs grow that long).
constexpr int kMaxSteps = 32;

// Statuses kept to come again late.
constexpr std::size_t kKeptStatuses = 8;

// The text cut or padded with '0' to `length` characters, in a buffer of
// exactly that size.
QByteArray sized(const QByteArray &text, int length)
{
    QByteArray out(length, '0');
    std::copy_n(text.constData(), std::min<qsizetype>(length, text.size()), out.data());
    return out;
}

void writeHexByte(QByteArray &text, int position, quint8 value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (position >= 0 && position + 1 < text.size()) {
        text[position] = kHex[value >> 4];
        text[position + 1] = kHex[value & 0xF];
    }
}

class Run
{
public:
    // Mode 0: off line; 1: on line, reading the amplifier (slave); 2: on
    // line as master.
    Run(fuzz::Input &in, const Shape &shape, int mode)
        : m_in(in), m_shape(shape), m_amp(m_serial.addAmplifier(kId, shape.family))
    {
        m_amp.live().enabled = true;
        m_amp.state().hasDsp = shape.dsp;
        m_amp.state().power = true;
        m_serial.towardsAmplifiers = [this](const QByteArray &bytes) { return onTheWay(m_toAmplifier, bytes); };
        m_serial.towardsPc = [this](const QByteArray &bytes) {
            if (m_delaying)
                return bytes;
            if (m_toPc.fault == Fault::Late && m_toPc.frames > 0) {
                --m_toPc.frames;
                // It comes after its delay, as it is (it passes here once more).
                m_delaying = true;
                m_serial.injectLater(m_toPc.lateMs, bytes);
                m_delaying = false;
                return QByteArray();
            }
            return onTheWay(m_toPc, bytes);
        };
        m_control.ProtocollClass()->setNewCom(&m_serial);
        m_control.CommPort(1);
        ocxTeranoxProbe(m_control).stopTimer();
        m_control.AddDevice(kId, shape.model);
        m_control.Connect(kId, true);
        if (mode != 0)
            m_control.SetOnLine(true, mode == 1);
        platform::processPendingEvents();
    }

    void step()
    {
        const quint8 op = m_in.byte();
        switch (op % 8) {
        case 0:
        case 1:
        case 2: status(op); break;
        case 3: link(op); break;
        case 4: command(); break;
        case 5: m_clock.advance(m_in.byte() * 10); break;
        case 6: m_control.SetOnLine((op & 0x10) != 0, (op & 0x20) != 0); break;
        default: ocxTeranoxProbe(m_control).pollTick(); break;
        }
        platform::processPendingEvents();
    }

private:
    enum class Fault { None, Lost, Damaged, Late };
    // One way of the line: what befalls the next `frames` writes on it.
    struct Way
    {
        Fault fault = Fault::None;
        int frames = 0;
        int lateMs = 0;
    };

    // The line from now on, one way or both: clean, or the next frames lost,
    // damaged or (towards the PC) late.
    void link(quint8 op)
    {
        const quint8 how = m_in.byte();
        const int frames = m_in.byte();
        const auto fault = static_cast<Fault>(how % 4);
        const int lateMs = 10 * m_in.byte();
        if ((op & 0x10) == 0)
            m_toAmplifier = {fault == Fault::Late ? Fault::Lost : fault, frames, 0};
        if ((op & 0x20) == 0)
            m_toPc = {fault, frames, lateMs};
    }

    QByteArray onTheWay(Way &way, const QByteArray &bytes)
    {
        if (way.fault == Fault::None || way.frames <= 0)
            return bytes;
        --way.frames;
        if (way.fault == Fault::Lost)
            return {};
        QByteArray damaged = bytes;
        if (!damaged.isEmpty())
            damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x21);
        return damaged;
    }

    // What moves at the amplifier's panel and in its readings, then its status
    // as the line brings it.
    void status(quint8 op)
    {
        const quint8 moves = m_in.byte();
        ampsim::AmpState &s = m_amp.state();
        ampsim::LiveStatus &l = m_amp.live();
        if (moves & 0x01)
            s.volume[m_in.byte() % s.volume.size()] = static_cast<qint16>(m_in.byte() % 64);
        if (moves & 0x02) {
            const std::size_t channel = m_in.byte() % s.mute.size();
            s.mute[channel] = !s.mute[channel];
        }
        if (moves & 0x04)
            s.power = !s.power;
        if (moves & 0x08) {
            if (m_in.byte() & 1)
                ++l.changeCounter;
            else
                l.changeCounter = m_in.word();
        }
        if (moves & 0x10) {
            l.dspCounter = m_in.word();
            l.checksum[m_in.byte() % l.checksum.size()] = m_in.word();
        }
        if (moves & 0x20) {
            l.temperature[m_in.byte() % l.temperature.size()] = m_in.byte();
            const quint8 alarms = m_in.byte();
            l.protection[alarms % l.protection.size()] = (alarms & 0x80) != 0;
            l.mains = (alarms & 0x40) == 0;
            l.ready[0] = (alarms & 0x20) == 0;
        }
        int length = m_shape.length;
        if (moves & 0x80)
            length = kLengths[m_in.byte() % std::size(kLengths)];
        QByteArray text = sized(m_amp.statusText(), length);
        if (moves & 0x40) {
            // A row at random: a byte, or a character that is no digit.
            const int position = length > 0 ? m_in.byte() % length : 0;
            const quint8 value = m_in.byte();
            if (value == 0xFF && position < text.size())
                text[position] = 'G';
            else
                writeHexByte(text, position, value);
        }
        // Asked for, unasked, damaged on its way, or late: one that came
        // before, asked for, comes again now (twice in a row, it is taken).
        const int delivery = (op >> 3) % 4;
        if (delivery == 3 && !m_kept.empty())
            text = m_kept[m_kept.size() - 1 - m_in.byte() % m_kept.size()];
        if (m_kept.size() == kKeptStatuses)
            m_kept.erase(m_kept.begin());
        m_kept.push_back(text);
        clsProtocolProbe probe(*m_control.ProtocollClass());
        if (delivery != 1)
            probe.markInFlight(kCom, 'S', kId);
        probe.receive(ampsim::wire::encode(kId, 'S', text, delivery == 2));
    }

    // A command of the PC: on line the emulated amplifier answers it; off
    // line nothing is sent and it succeeds.
    void command()
    {
        const quint8 kind = m_in.byte();
        const qint16 channel = static_cast<qint16>(m_in.byte() % 8);
        const quint8 value = m_in.byte();
        const auto level = [](quint8 v) { return static_cast<qint16>(static_cast<qint8>(v)); };
        switch (kind % 7) {
        case 0: m_control.SetVolume(kId, channel, level(value)); break;
        case 1: m_control.SetMute(kId, channel, (value & 1) != 0); break;
        case 2: m_control.SetOnOff(kId, (value & 1) != 0); break;
        case 3: {
            // Channel 1's level from the value, the others' from bytes of their own.
            std::array<qint16, 6> levels{level(value)};
            for (std::size_t c = 1; c < levels.size(); ++c)
                levels[c] = level(m_in.byte());
            m_control.SetVolumes(kId, levels[0], levels[1], levels[2], levels[3], levels[4], levels[5]);
            break;
        }
        case 4: {
            // Gains and voltages from the value and three bytes, then the
            // clip limiters' and gates' switches, the mains current and the
            // idle time.
            const quint8 gain2 = m_in.byte();
            const quint8 voltage1 = m_in.byte();
            const quint8 voltage2 = m_in.byte();
            const quint8 switches = m_in.byte();
            const quint8 mains = m_in.byte();
            const quint16 idle = m_in.word();
            m_control.SetRSettings(kId, value, gain2, voltage1, voltage2, (switches & 1) != 0, (switches & 2) != 0,
                                   (switches & 4) != 0, (switches & 8) != 0, mains, static_cast<qint16>(idle));
            break;
        }
        case 5: m_control.SetInputSelect(kId, static_cast<InputType>(value % 6)); break;
        default:
            // A processor parameter: a channel's gain, or one of its bands' gain.
            if (kind & 0x80)
                m_control.SetDspChEqGain(kId, channel, (value >> 4) + 1, (value & 0xF) - 8.0);
            else
                m_control.SetDSPChGain(kId, channel, level(value) / 4.0);
            break;
        }
    }

    fuzz::Input &m_in;
    const Shape &m_shape;
    platform::FakeClock m_clock;
    FakeSerialControl m_serial;
    ampsim::Amplifier &m_amp;
    Way m_toAmplifier;
    Way m_toPc;
    bool m_delaying = false; // a late answer passes the line's fault
    // The last statuses that came, oldest first.
    std::vector<QByteArray> m_kept;
    ocxTeranox m_control;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    fuzz::Input in(data, size);
    const quint8 setup = in.byte();
    const Shape &shape = kShapes[setup % std::size(kShapes)];
    Run run(in, shape, (setup >> 4) % 3);
    for (int n = 0; n < kMaxSteps && !in.empty(); ++n)
        run.step();
    return 0;
}
