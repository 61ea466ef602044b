#pragma once
// A network control with one emulated TAVO amplifier (id 7) on its line, and
// what the TAVO tests need besides: the parameters the amplifier was sent,
// the control's TAVO events, and a probe to the replies and realignments.
#include "CDspProtocoll.h"
#include "ControlFixture.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"
#include "Tools.h"

#include <bit>
#include <functional>

class ocxTeranoxTavoProbe
{
public:
    explicit ocxTeranoxTavoProbe(ocxTeranox &c) : m_c(c) {}
    // A reply arriving as a read the poll queued: a status first reported the
    // checksum of the block the reply comes from.
    void channelArrival(qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> s)
    {
        if (s)
            reportBlock(id, Channel, [&] { return Tools().GetTAVOChannelProtocolString(*s); });
        m_c.clsDsp_TAVODspChannelSettingsArrival(id, ch, std::move(s));
    }
    void limiterArrival(qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> s)
    {
        if (s && s->TAVOLimiter())
            reportBlock(id, Limiters, [&] { return Tools().GetTAVOChannelLimProtocolString(*s->TAVOLimiter()); });
        m_c.clsDsp_TAVODspChannelLimiterSettingsArrival(id, ch, std::move(s));
    }
    void eqArrival(qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> s)
    {
        if (s && s->Equalizer())
            reportBlock(id, Equalizer, [&] { return Tools().GetTAVOChannelEqProtocolString(*s->Equalizer()); });
        m_c.clsDsp_TAVODspChannelEqSettingsArrival(id, ch, std::move(s));
    }

    enum Block { Channel, Limiters, Equalizer };
    // What a status decoder stores when the amplifier's status reports a
    // block unlike the stored one, as it queues the block's read: the
    // checksum of the block's bytes, which the block read back has to have
    // to be used. It goes to the first setting whatever channel the reply
    // names; a device or a first setting the table does not hold, or a reply
    // without the block, reports nothing.
    void reportBlock(qint16 id, Block block, const std::function<QByteArray()> &bytes)
    {
        Amplifiers *rec = m_c.findDevice(id);
        if (!rec || !rec->objTAVOConfig || !rec->objTAVOConfig->Item(1))
            return;
        qint32 crc = 0;
        try {
            crc = Tools().CalculateCrc16(bytes());
        } catch (const std::exception &) {
            return;
        }
        const auto edited = rec->objTAVOConfig.edit().Item(1);
        if (block == Channel)
            edited->setSettingsCRC(crc);
        else if (block == Limiters && edited->TAVOLimiter())
            edited->TAVOLimiter()->setSettingsCRC(crc);
        else if (block == Equalizer && edited->Equalizer())
            edited->Equalizer()->setSettingsCRC(crc);
    }
    void realignChannel(const TAVOChannelSetting &s, qint16 id, qint16 ch) { m_c.RealignTAVOChannelSettings(s, id, ch); }
    void realignLimiters(const TAVOLimiters &s, qint16 id, qint16 ch)
    {
        m_c.RealignTAVOChannelLimiterSettings(s, id, ch);
    }
    void realignEqualizer(const DspSettings &s, qint16 id, qint16 ch)
    {
        m_c.RealignTAVOChannelEqualizerSettings(s, id, ch);
    }
    CDspProtocoll &dsp() { return m_c.dsp(); }

private:
    ocxTeranox &m_c;
};

// A float as the parameter sub-protocol writes it: its bits in 8 hexadecimal digits.
inline float floatOfText(const QByteArray &text)
{
    return std::bit_cast<float>(static_cast<quint32>(text.toUInt(nullptr, 16)));
}

// No answer at all.
inline ampsim::Fault silence()
{
    ampsim::Fault f;
    f.silent = true;
    return f;
}

inline QByteArray hex8(qint64 value)
{
    return QByteArray::number(static_cast<quint32>(value), 16).toUpper().rightJustified(8, '0');
}

class TavoTest : public ControlTest
{
protected:
    static constexpr qint16 kId = 7;

    void SetUp() override
    {
        ControlTest::SetUp();
        amp = &addAmplifier(kId, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
        QObject::connect(control.get(), &ocxTeranox::TAVOStatusChanged, [this](qint16 id, const Amplifiers &a) {
            events.list.append({QStringLiteral("TAVOStatusChanged"), id, a});
        });
        QObject::connect(control.get(), &ocxTeranox::RealignDSPSetting, [this](qint16 id, qint16) {
            events.list.append({QStringLiteral("RealignDSPSetting"), id, {}});
        });
        QObject::connect(control.get(), &ocxTeranox::RealignDSPSettingEnded, [this](qint16 id, qint16) {
            events.list.append({QStringLiteral("RealignDSPSettingEnded"), id, {}});
        });
        settle();
    }

    ocxTeranoxTavoProbe tavo() { return ocxTeranoxTavoProbe(*control); }
    const TAVOChannelSetting &stored(qint16 id = kId) { return *record(id).objTAVOConfig->Item(1); }
    // For a test to prepare the stored configuration.
    TAVOChannelSetting &storedForEdit(qint16 id = kId) { return *record(id).objTAVOConfig.edit().Item(1); }

    // The TAVO parameters set since the last settle(): each request's fields
    // after "04H" (id, index, channel, value).
    QList<QByteArray> tavoSets() const
    {
        QList<QByteArray> out;
        for (const ampsim::Request &r : sent()) {
            if (r.command == 'x' && r.params.startsWith("04H"))
                out.append(r.params.mid(3));
        }
        return out;
    }
    // Reads a block as the poll asks for one (1 the channel, 3 the limiters,
    // 4 the equalizer), after a status reported the checksum of the emulated
    // amplifier's block; the reply is handled when it arrives.
    void readBlock(qint16 selector)
    {
        const auto block = selector == 1   ? ocxTeranoxTavoProbe::Channel
                           : selector == 3 ? ocxTeranoxTavoProbe::Limiters
                                           : ocxTeranoxTavoProbe::Equalizer;
        const char *name = selector == 1 ? "channel" : selector == 3 ? "limiters" : "equalizer";
        tavo().reportBlock(kId, block, [&] { return amp->dsp().block(name); });
        tavo().dsp().ReadTAVOSettingsAsinck(kId, selector);
        clock->advance(50);
    }
    // The value the amplifier keeps for a TAVO parameter address ("8100").
    QByteArray kept(const QByteArray &address) const { return amp->dsp().value("04", address).value_or(QByteArray()); }

    QStringList logLines(const QString &contains) const
    {
        QStringList out;
        for (const QString &line : controlLog().split(QStringLiteral("\r\n"))) {
            if (line.contains(contains))
                out.append(line);
        }
        return out;
    }

    ampsim::Amplifier *amp = nullptr;
};
