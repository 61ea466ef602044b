// Where each single R-series parameter lives in the settings blocks. Blocks
// hold 16-bit numbers least significant byte first, flags as one byte;
// positions count from 1. The parameters are sent in the blocks' own units
// (tenths of a dB for gains, tenths for the damping factor and the band Q,
// hundredths for the band slope), so a value lands as it came.
#include "RSeriesDspBlocks.h"

#include "DspParameters.h"

#include <QList>
#include <optional>

namespace ampsim {
namespace {

struct Field
{
    int position;
    int width;
};

// Channel parameters (ids 128..144, one channel field).
std::optional<Field> channelField(int id)
{
    switch (id) {
    case 128: return Field{5, 1};  // polarity: 1 reversed
    case 129: return Field{12, 2}; // delay
    case 130: return Field{6, 1};  // limiter on
    case 131: return Field{14, 2}; // limiter threshold (peak volts)
    case 132: return Field{16, 2}; // limiter attack
    case 133: return Field{18, 2}; // limiter release
    case 134: return Field{20, 2}; // auxiliary delay
    case 135: return Field{28, 2}; // gain
    case 136: return Field{30, 2}; // damping factor
    case 137: return Field{32, 2}; // damping mode
    case 138: return Field{34, 2}; // filter set
    case 141: return Field{7, 1};  // power limiter on
    case 142: return Field{22, 2}; // power limiter threshold
    case 143: return Field{24, 2}; // power limiter attack
    case 144: return Field{26, 2}; // power limiter release
    default: return std::nullopt;
    }
}

// Crossover parameters (ids 64..67; index 0 low-pass, 1 high-pass).
std::optional<Field> crossoverField(int id, int index)
{
    if (id < 64 || id > 67 || index < 0 || index > 1)
        return std::nullopt;
    const int base = index == 0 ? 36 : 43;
    static constexpr Field offsets[] = {{0, 1}, {1, 2}, {3, 2}, {5, 2}}; // on, shape, slope, cut-off
    const Field f = offsets[id - 64];
    return Field{base + f.position, f.width};
}

// Band parameters (ids 0..5; index 0 is band 1).
std::optional<Field> bandField(int id, int index)
{
    if (id < 0 || id > 5 || index < 0 || index > 15)
        return std::nullopt;
    const int base = 50 + 11 * index;
    static constexpr Field offsets[] = {{0, 1}, {1, 2}, {3, 2}, {5, 2}, {7, 2}, {9, 2}}; // on, type, freq, Q, gain, slope
    const Field f = offsets[id];
    return Field{base + f.position, f.width};
}

// Common parameters (ids 192..196, no index or channel).
std::optional<Field> commonField(int id)
{
    switch (id) {
    case 192: return Field{8, 2};  // main delay
    case 194: return Field{14, 2}; // source
    case 195: return Field{12, 2}; // AES3 gain
    case 196: return Field{16, 2}; // without AES3 link
    default: return std::nullopt;
    }
}

void put(DspParameters &dsp, const QByteArray &block, Field field, quint16 value)
{
    QByteArray bytes = dsp.block(block);
    if (bytes.size() < field.position + field.width - 1)
        return;
    bytes[field.position - 1] = static_cast<char>(field.width == 1 ? (value != 0 ? 1 : 0) : value & 0xFF);
    if (field.width == 2)
        bytes[field.position] = static_cast<char>(value >> 8);
    dsp.setBlock(block, bytes);
}

} // namespace

void applyToRSeriesBlocks(DspParameters &dsp, const QByteArray &address, const QByteArray &value)
{
    bool ok = false;
    const quint16 number = static_cast<quint16>(value.toUInt(&ok, 16));
    const std::optional<QList<int>> parsed = addressFields(address);
    if (!ok || value.size() != 4 || !parsed)
        return;
    const QList<int> &fields = *parsed;
    const auto channelBlock = [](int channel) -> QByteArray {
        return channel == 0 ? "channel1" : channel == 1 ? "channel2" : QByteArray();
    };
    std::optional<Field> field;
    QByteArray block;
    switch (fields.size()) {
    case 1:
        field = commonField(fields[0]);
        block = "common";
        break;
    case 2:
        field = channelField(fields[0]);
        block = channelBlock(fields[1]);
        break;
    case 3:
        field = fields[0] >= 64 ? crossoverField(fields[0], fields[1]) : bandField(fields[0], fields[1]);
        block = channelBlock(fields[2]);
        break;
    default:
        break;
    }
    if (field && !block.isEmpty())
        put(dsp, block, *field, number);
}

} // namespace ampsim
