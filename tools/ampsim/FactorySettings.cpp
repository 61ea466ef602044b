// Factory values: the usual starting values of a channel (limiters,
// loudspeaker and pressure models, gate, gains), with the filters placed
// where an operator expects to find them: crossovers at
// the ends of the range, bands spread over it, everything switched off and
// flat. Values are given as the parameters carry them: R-series in the
// blocks' units (tenths of a dB, tenths for Q, hundredths for slope), TAVO in
// its own (integers as whole numbers, floats as they are; internal gain in
// tenths of a dB). Whatever is not listed stays 0: polarity positive, delays,
// gains, filters and bands off, band type peaking, crossover shape
// Butterworth.
#include "FactorySettings.h"

#include "DspParameters.h"
#include "TavoBlocks.h"

#include <cmath>
#include <optional>

namespace ampsim {
namespace {

constexpr int NoIndex = -1;

struct Setting
{
    int id;
    int index; // NoIndex: the parameter takes none
    double value;
};

constexpr int kBands = 16;

// R series, per channel. Both limiters off.
constexpr Setting kRChannel[] = {
    {131, NoIndex, 225},  // limiter threshold, peak volts
    {132, NoIndex, 10},   // limiter attack
    {133, NoIndex, 100},  // limiter release
    {142, NoIndex, 300},  // power limiter threshold
    {143, NoIndex, 800},  // power limiter attack
    {144, NoIndex, 4000}, // power limiter release
    {138, NoIndex, 1},    // filter set: the maker's own
    {66, 0, 24},          // low-pass slope, dB per octave
    {67, 0, 20000},       // low-pass cut-off, Hz
    {66, 1, 24},          // high-pass slope
    {67, 1, 20},          // high-pass cut-off
};
// Every band besides its centre: Q 1.4 (in tenths), slope 0.5 (in hundredths).
constexpr Setting kRBand[] = {{3, NoIndex, 14}, {5, NoIndex, 50}};
// Two-thirds of an octave apart from 20 Hz to 20 kHz, on the centres of the
// 32-band graphic equalizer.
constexpr int kRBandCentres[kBands] = {20,  32,  50,  80,   125,  200,  320,   500,
                                       800, 1250, 2000, 3200, 5000, 8000, 12500, 20000};
constexpr int kRChannels = 2;
constexpr int kSoundSpeedOffset = 9; // common block; no single parameter carries it
constexpr qint16 kSoundSpeed = 340;

// TAVO, its one channel.
constexpr Setting kTavoChannel[] = {
    {130, NoIndex, 50},   // energy-save threshold, volts
    {131, NoIndex, 30},   // energy-save sleeping time, seconds
    {132, NoIndex, 110},  // over-current protection, amperes
    {133, NoIndex, 60},   // internal gain 6.0 dB, in tenths
    {136, NoIndex, 20},   // safe-mode threshold, watts
    {137, NoIndex, 2300}, // Rp, milliohms
    {138, NoIndex, 100},  // gate hold time, ms
    {139, NoIndex, 80},   // gate threshold, dB
    {140, NoIndex, 6},    // gate attenuation, dB
    {144, NoIndex, 1000}, // impedance control bandwidth, Hz
    {145, NoIndex, 1},    // impedance control added Re, ohm
    {146, NoIndex, 300},  // pressure control bandwidth, Hz
    {147, NoIndex, 6},    // pressure control slope
};
// The loudspeaker model, air and a 0.168 m² cone, in parameter order from the
// sound speed on; the virtual model from id 149, the physical one from 162.
constexpr double kSpeakerModel[] = {345, 1.18, 0, 0.74, 0.168, 0, 0.000066, 0.484, 13, 18.35,
                                    0.00143739, 0.02222369, 25.901731};
constexpr int kVirtualSpeaker = 149;
constexpr int kPhysicalSpeaker = 162;
// Limiters by type: current limiter, power limiter, current clamp, clip
// limiter and thermal limiter on; the spares off and 0.
constexpr Setting kTavoLimiters[] = {
    {192, 0, 1}, {193, 0, 18},  {196, 0, 2000},                  // current limiter
    {192, 1, 1}, {193, 1, 330}, {196, 1, 8000},                  // power limiter
    {192, 2, 1}, {193, 2, 80},  {196, 2, 734},                   // current clamp
    {192, 3, 1}, {193, 3, 130}, {196, 3, 734},                   // clip limiter
    {192, 4, 1}, {193, 4, 70},  {195, 4, 10000},                 // thermal limiter
};
// The TAVO processor filters up to 500 Hz.
constexpr Setting kTavoCrossovers[] = {
    {66, 0, 24}, {67, 0, 500}, // low-pass slope and cut-off
    {66, 1, 24}, {67, 1, 20},  // high-pass
};
constexpr Setting kTavoBand[] = {{3, NoIndex, 1.4}, {5, NoIndex, 0.5}}; // Q, slope
constexpr double kTavoLowestBand = 20;
constexpr double kTavoHighestBand = 500;
// The equalizer block's header, which no parameter carries.
constexpr qint16 kEqualizerTag = -1330;
constexpr qint16 kEqualizerVersion = 25;

QByteArray hexDigits(quint32 value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

QByteArray addressOf(int id, int index, std::optional<int> channel)
{
    QByteArray address = hexDigits(static_cast<quint32>(id), 2);
    if (index != NoIndex)
        address += hexDigits(static_cast<quint32>(index), 2);
    if (channel)
        address += hexDigits(static_cast<quint32>(*channel), 2);
    return address;
}

void setR(DspParameters &dsp, const Setting &s, std::optional<int> channel)
{
    const auto number = static_cast<quint16>(static_cast<qint16>(std::lround(s.value)));
    dsp.set("03", addressOf(s.id, s.index, channel), hexDigits(number, 4));
}

void setTavo(DspParameters &dsp, const Setting &s)
{
    if (const std::optional<QByteArray> value = tavoValueText(s.id, s.value))
        dsp.set("04", addressOf(s.id, s.index, 0), *value);
}

void putInt16(DspParameters &dsp, const QByteArray &block, int offset, qint16 value)
{
    QByteArray bytes = dsp.block(block);
    bytes[offset] = static_cast<char>(static_cast<quint16>(value) & 0xFF);
    bytes[offset + 1] = static_cast<char>(static_cast<quint16>(value) >> 8);
    dsp.setBlock(block, bytes);
}

} // namespace

void loadRSeriesFactorySettings(DspParameters &dsp)
{
    putInt16(dsp, "common", kSoundSpeedOffset, kSoundSpeed);
    for (int channel = 0; channel < kRChannels; ++channel) {
        for (const Setting &s : kRChannel)
            setR(dsp, s, channel);
        for (int band = 0; band < kBands; ++band) {
            setR(dsp, {2, band, static_cast<double>(kRBandCentres[band])}, channel);
            for (const Setting &s : kRBand)
                setR(dsp, {s.id, band, s.value}, channel);
        }
    }
}

void loadTavoFactorySettings(DspParameters &dsp)
{
    for (const Setting &s : kTavoChannel)
        setTavo(dsp, s);
    for (int i = 0; i < static_cast<int>(std::size(kSpeakerModel)); ++i) {
        setTavo(dsp, {kVirtualSpeaker + i, NoIndex, kSpeakerModel[i]});
        setTavo(dsp, {kPhysicalSpeaker + i, NoIndex, kSpeakerModel[i]});
    }
    for (const Setting &s : kTavoLimiters)
        setTavo(dsp, s);

    putInt16(dsp, "equalizer", 0, kEqualizerTag);
    putInt16(dsp, "equalizer", 2, kEqualizerVersion);
    for (const Setting &s : kTavoCrossovers)
        setTavo(dsp, s);
    // Sixteen bands do not fit the third-octave centres between 20 and 500 Hz,
    // so they stand evenly on a logarithmic scale, rounded to whole hertz.
    for (int band = 0; band < kBands; ++band) {
        const double centre = std::round(kTavoLowestBand
                                         * std::pow(kTavoHighestBand / kTavoLowestBand, band / (kBands - 1.0)));
        setTavo(dsp, {2, band, centre});
        for (const Setting &s : kTavoBand)
            setTavo(dsp, {s.id, band, s.value});
    }
}

} // namespace ampsim
