#pragma once
// A network control with one emulated TAVO amplifier (id 7) on its line, and
// what the TAVO tests need besides: the parameters the amplifier was sent,
// the control's TAVO events, and a probe to the replies and realignments.
#include "CDspProtocoll.h"
#include "ControlFixture.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"

#include <bit>

class ocxTeranoxTavoProbe
{
public:
    explicit ocxTeranoxTavoProbe(ocxTeranox &c) : m_c(c) {}
    void channelArrival(qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> s)
    {
        m_c.clsDsp_TAVODspChannelSettingsArrival(id, ch, std::move(s));
    }
    void limiterArrival(qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> s)
    {
        m_c.clsDsp_TAVODspChannelLimiterSettingsArrival(id, ch, std::move(s));
    }
    void eqArrival(qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> s)
    {
        m_c.clsDsp_TAVODspChannelEqSettingsArrival(id, ch, std::move(s));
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
