#pragma once
// The control of ControlFixture.h with an R-series DSP amplifier (id 4) on its
// line, the DSP events it raises, the 'x' requests it sends and ways to reach
// the stored and the emulated DSP settings.
#include "CDspProtocoll.h"
#include "ControlFixture.h"
#include "DSPConfig.h"
#include "IProgressBar.h"
#include "Tools.h"

#include <QtEndian>

namespace dsptest {

using Family = ampsim::Family;
using Model = Real_Device_Model;

constexpr qint16 kId = 4;
constexpr char kNak = 21;

// The DSP events, as "name id channel" texts, and the records they carried.
struct DspEvents
{
    QStringList list;
    QList<Amplifiers> records;

    void attach(ocxTeranox &c)
    {
        QObject::connect(&c, &ocxTeranox::DspStatusChanged, [this](qint16 id, const Amplifiers &a) {
            list.append(QStringLiteral("DspStatusChanged %1").arg(id));
            records.append(a);
        });
        QObject::connect(&c, &ocxTeranox::RealignDSPSetting, [this](qint16 id, qint16 ch) {
            list.append(QStringLiteral("RealignDSPSetting %1 %2").arg(id).arg(ch));
        });
        QObject::connect(&c, &ocxTeranox::RealignDSPSettingEnded, [this](qint16 id, qint16 ch) {
            list.append(QStringLiteral("RealignDSPSettingEnded %1 %2").arg(id).arg(ch));
        });
        QObject::connect(&c, &ocxTeranox::DspGainReductionArrived, [this](qint16 id, qint16 ch, double v) {
            list.append(QStringLiteral("DspGainReductionArrived %1 %2 %3").arg(id).arg(ch).arg(v));
        });
        QObject::connect(&c, &ocxTeranox::DspLimiterParametersArrival,
                         [this](qint16 id, double a, double b, double c2, double d, double e, double f) {
                             list.append(QStringLiteral("DspLimiterParametersArrival %1 %2 %3 %4 %5 %6 %7")
                                             .arg(id).arg(a).arg(b).arg(c2).arg(d).arg(e).arg(f));
                         });
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &e : list)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// A progress bar that remembers what it was told.
struct RecordingBar : IProgressBar
{
    qint32 max = -1, min = -1, value = -1, highest = -1;
    bool visible = false;
    void setMax(qint32 v) override { max = v; }
    void setMin(qint32 v) override { min = v; }
    qint32 Value() const override { return value; }
    void setValue(qint32 v) override
    {
        value = v;
        highest = std::max(highest, v);
    }
    void setVisible(bool v) override { visible = v; }
};

// A 16-bit number of a settings block at a 1-based position, least significant byte first.
inline qint16 blockNumber(const QByteArray &block, int position)
{
    return qFromLittleEndian<qint16>(block.constData() + position - 1);
}

// What a status decoder stores when the amplifier's status reports a block (0
// the common block) unlike the stored one, as it queues the block's read: the
// checksum the block read back has to have to be used. A device the table
// does not hold reports nothing.
inline void reportBlock(ocxTeranox &control, qint16 id, qint16 block, qint32 crc)
{
    Amplifiers *rec = ocxTeranoxProbe(control).findRecord(id);
    if (!rec || !rec->objDspConfig)
        return;
    DSPConfig &config = rec->objDspConfig.edit();
    if (block == 0) {
        config.setCommonSettingsCRC(crc);
    } else if (const auto channels = config.ChannelsSettings(); channels && channels->Item(block)) {
        channels->Item(block)->setSettingsCRC(crc);
    }
}

// A settings block (0 the common block) as the emulated amplifier holds it.
inline QByteArray emulatedDspBlock(const ampsim::Amplifier &amp, qint16 block)
{
    return amp.dsp().block(block == 0 ? "common" : block == 1 ? "channel1" : "channel2");
}

// The same for the block the emulated amplifier holds now.
inline void reportBlock(ocxTeranox &control, qint16 id, qint16 block, const ampsim::Amplifier &amp)
{
    reportBlock(control, id, block, Tools().CalculateCrc16(emulatedDspBlock(amp, block)));
}

class DspControlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        dspEvents.attach(*control);
        amp = &addAmplifier(kId, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
        // The model the control was told: once its status is live, an R
        // amplifier without the DSP flag reports another model, and the
        // control takes nothing more from its statuses.
        amp->state().hasDsp = true;
        settleAll();
    }

    // The parameters of the 'x' requests sent since the last settle().
    QList<QByteArray> xParams() const
    {
        QList<QByteArray> out;
        for (const ampsim::Request &r : sent()) {
            if (r.command == 'x')
                out.append(r.params);
        }
        return out;
    }
    // settle() that also forgets the DSP events.
    void settleAll()
    {
        settle();
        dspEvents.list.clear();
        dspEvents.records.clear();
    }

    const DSPConfig &stored(qint16 id = kId) { return *record(id).objDspConfig; }
    DSPChannelSetting &storedChannel(qint16 ch, qint16 id = kId)
    {
        return *record(id).objDspConfig.edit().ChannelsSettings()->Item(ch);
    }
    DspSetting &storedFilter(qint16 ch, qint32 item, qint16 id = kId)
    {
        return *storedChannel(ch, id).DspFilterSettings()->Item(item);
    }

    // Reads a settings block the way the poll asks for one (0 the common
    // block), after a status reported the checksum of the emulated
    // amplifier's block; the reply reaches the control's handlers when it
    // arrives.
    void readBlock(qint16 block, qint16 id = kId)
    {
        reportBlock(*control, id, block, *amp);
        requestBlock(block, id);
    }
    // The read alone: the block the status reported stays what it was.
    void requestBlock(qint16 block, qint16 id = kId)
    {
        probe().dsp().ReadDspSettingsAsinck(id, block);
        clock->advance(50);
    }
    QByteArray emulatedBlock(qint16 block) const { return emulatedDspBlock(*amp, block); }

    DspEvents dspEvents;
    ampsim::Amplifier *amp = nullptr;
};

} // namespace dsptest
