// Where each single TAVO parameter lives in the settings blocks: one row per
// parameter id, one writer for all of them. Blocks hold numbers least
// significant byte first; offsets count from 0. A parameter with an index
// (limiter, spare, band, crossover) has one record per index, `stride` bytes
// apart.
#include "TavoBlocks.h"

#include "DspParameters.h"

#include <QList>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ampsim {
namespace {

enum class Encoding {
    Integer,    // the low `width` bytes of the 32-bit number
    Flag,       // one byte: 1 for any value but 0
    Magnitude,  // the low `width` bytes of the number's absolute value
    Float,      // the float's four bytes as they came
    WholeFloat, // a float sent for a field that holds a whole number: rounded, half to even
};

struct TavoParameter
{
    int id;
    const char *block;
    int offset; // of the first record
    int width;
    Encoding encoding;
    int indexes = 0; // 0: the parameter takes no index
    int stride = 0;
    int ids = 1; // consecutive ids of one shape, each `width` bytes after the one before
};

using E = Encoding;

// Limiter records in limiter-type order: current limiter, power limiter,
// current clamp, clip limiter, thermal limiter, three spares.
constexpr int kLimiters = 8;
constexpr int kLimiterStride = 11;
// Equalizer block: low-pass and high-pass filter records, then sixteen bands.
constexpr int kCrossovers = 2;
constexpr int kCrossoverStride = 11;
constexpr int kBands = 16;
constexpr int kBandStride = 23;
// Spare parameters 0 to 8 travel in the channel block; 9 does not.
constexpr int kSpares = 9;

constexpr TavoParameter kParameters[] = {
    // Channel block.
    {128, "channel", 4, 1, E::Flag},         // polarity: 1 reversed
    {129, "channel", 5, 4, E::Integer},      // delay
    {130, "channel", 9, 2, E::Magnitude},    // energy-save threshold
    {131, "channel", 11, 2, E::Integer},     // energy-save sleeping time
    {132, "channel", 15, 2, E::Integer},     // over-current protection
    {133, "channel", 13, 2, E::Integer},     // internal gain, tenths of a dB
    {134, "channel", 17, 1, E::Integer},     // DSP mode
    {135, "channel", 18, 1, E::Flag},        // safe mode
    {136, "channel", 19, 2, E::Integer},     // safe-mode threshold
    {137, "channel", 21, 4, E::Integer},     // Rp
    {138, "channel", 147, 2, E::Integer},    // gate hold time
    {139, "channel", 149, 1, E::Integer},    // gate threshold
    {140, "channel", 150, 1, E::Integer},    // gate attenuation
    {144, "channel", 25, 4, E::Float},       // pressure model: impedance control bandwidth
    {145, "channel", 29, 4, E::Float},       // impedance control added Re
    {146, "channel", 33, 4, E::Float},       // pressure control bandwidth
    {147, "channel", 37, 2, E::WholeFloat},  // pressure control slope
    {148, "channel", 39, 4, E::Float},       // pressure control feedback gain, linear
    // The two loudspeaker models, 149-161 and 162-174, thirteen floats each:
    // sound speed, medium density, reference SPL, Re, Sd, reference
    // efficiency; electro-mechanical Cms, Mms, Rms, Bl; electrical Cmes, Lces, Res.
    {149, "channel", 43, 4, E::Float, 0, 0, 26},
    {191, "channel", 151, 4, E::Float, kSpares, 4}, // spare parameter
    // Limiter block.
    {192, "limiters", 4, 1, E::Flag, kLimiters, kLimiterStride},     // on
    {193, "limiters", 5, 2, E::Integer, kLimiters, kLimiterStride},  // threshold
    {194, "limiters", 7, 2, E::Integer, kLimiters, kLimiterStride},  // detector filter cut-off
    {195, "limiters", 9, 2, E::Integer, kLimiters, kLimiterStride},  // gain factor
    {196, "limiters", 11, 2, E::Integer, kLimiters, kLimiterStride}, // attack time
    {197, "limiters", 13, 2, E::Integer, kLimiters, kLimiterStride}, // decay time
    // Equalizer block.
    {0, "equalizer", 26, 1, E::Flag, kBands, kBandStride},           // band on
    {1, "equalizer", 27, 2, E::Integer, kBands, kBandStride},        // band type code
    {2, "equalizer", 29, 4, E::Float, kBands, kBandStride},          // band frequency
    {3, "equalizer", 33, 4, E::Float, kBands, kBandStride},          // band Q
    {4, "equalizer", 37, 4, E::Float, kBands, kBandStride},          // band gain, dB
    {5, "equalizer", 41, 4, E::Float, kBands, kBandStride},          // band slope
    {64, "equalizer", 4, 1, E::Flag, kCrossovers, kCrossoverStride},   // filter on (0 low-pass, 1 high-pass)
    {65, "equalizer", 5, 2, E::Integer, kCrossovers, kCrossoverStride}, // filter shape code
    {66, "equalizer", 7, 4, E::Float, kCrossovers, kCrossoverStride},   // filter slope
    {67, "equalizer", 11, 4, E::Float, kCrossovers, kCrossoverStride},  // filter cut-off
};

// The row of the id, its offset that of the id's own field.
std::optional<TavoParameter> parameterOf(int id)
{
    for (TavoParameter p : kParameters) {
        if (id >= p.id && id < p.id + p.ids) {
            p.offset += (id - p.id) * p.width;
            return p;
        }
    }
    return std::nullopt;
}

// The number to write for the field, or nothing when the value cannot go there.
std::optional<quint32> encode(Encoding encoding, quint32 value)
{
    switch (encoding) {
    case Encoding::Integer:
    case Encoding::Float:
        return value;
    case Encoding::Flag:
        return value != 0 ? 1u : 0u;
    case Encoding::Magnitude:
        return static_cast<quint32>(std::llabs(static_cast<qint32>(value)));
    case Encoding::WholeFloat: {
        // The default rounding mode rounds a half to the even neighbour.
        const double rounded = std::nearbyint(static_cast<double>(std::bit_cast<float>(value)));
        if (!std::isfinite(rounded) || std::fabs(rounded) > 2147483647.0)
            return std::nullopt;
        return static_cast<quint32>(static_cast<qint32>(rounded));
    }
    }
    return std::nullopt;
}

} // namespace

void applyToTavoBlocks(DspParameters &dsp, const QByteArray &address, const QByteArray &value)
{
    bool ok = false;
    const quint32 number = value.toUInt(&ok, 16);
    const std::optional<QList<int>> parsed = addressFields(address);
    if (!ok || value.size() != 8 || !parsed || parsed->isEmpty())
        return;
    const QList<int> &fields = *parsed;
    const std::optional<TavoParameter> p = parameterOf(fields[0]);
    // id, the index when the parameter has one, then channel 0, the only one.
    if (!p || fields.size() != (p->indexes > 0 ? 3 : 2) || fields.last() != 0)
        return;
    const int index = p->indexes > 0 ? fields[1] : 0;
    if (p->indexes > 0 && index >= p->indexes)
        return;
    const std::optional<quint32> field = encode(p->encoding, number);
    QByteArray bytes = dsp.block(p->block);
    const int at = p->offset + p->stride * index;
    if (!field || bytes.size() < at + p->width)
        return;
    for (int i = 0; i < p->width; ++i)
        bytes[at + i] = static_cast<char>((*field >> (8 * i)) & 0xFF);
    dsp.setBlock(p->block, bytes);
}

std::optional<QByteArray> tavoValueText(int id, double value)
{
    const std::optional<TavoParameter> p = parameterOf(id);
    if (!p)
        return std::nullopt;
    const bool takesFloat = p->encoding == Encoding::Float || p->encoding == Encoding::WholeFloat;
    const quint32 bits = takesFloat ? std::bit_cast<quint32>(static_cast<float>(value))
                                    : static_cast<quint32>(static_cast<qint32>(std::nearbyint(value)));
    return QByteArray::number(bits, 16).toUpper().rightJustified(8, '0');
}

} // namespace ampsim
