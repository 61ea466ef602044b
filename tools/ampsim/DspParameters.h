#pragma once
// What an amplifier's processor holds for the parameter sub-protocol ('x'):
// - every single parameter set so far, as the hexadecimal value text it was
//   sent with, under its target ("03" R-series DSP, "04" TAVO processor) and
//   the fields that address it (parameter id, then index and channel when the
//   request carried them); a set parameter that a settings block carries is
//   written into that block too (RSeriesDspBlocks, TavoBlocks);
// - its settings blocks, byte for byte as they were last written (a block
//   never written reads blank: its tag and version, then zeros; see
//   FactorySettings.h for a start with factory values);
// - the 1024 16-bit cells of its DSP memory;
// - the flags of settings edited on the amplifier's own panel (1 channel 1,
//   2 channel 2, 4 common settings).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <array>
#include <optional>

namespace ampsim {

// The fields of a parameter address (the id, then the index and the channel
// when the request carried them), two hexadecimal digits each; nothing when
// the address is not made of such pairs.
std::optional<QList<int>> addressFields(const QByteArray &address);

class DspParameters
{
public:
    void set(const QByteArray &target, const QByteArray &address, const QByteArray &value);
    std::optional<QByteArray> value(const QByteArray &target, const QByteArray &address) const;
    // Every parameter of the target that was set, by address.
    QMap<QByteArray, QByteArray> values(const QByteArray &target) const;
    void clear() { m_values.clear(); }

    // Blocks by name: "common", "channel1", "channel2" of the R-series DSP;
    // "channel", "limiters", "equalizer" of the TAVO processor.
    static qsizetype blockSize(const QByteArray &name);
    QByteArray block(const QByteArray &name) const;
    void setBlock(const QByteArray &name, const QByteArray &bytes)
    {
        m_blocks[name] = bytes;
        ++m_writes;
    }
    bool blockWritten(const QByteArray &name) const { return m_blocks.contains(name); }

    static constexpr int MemoryCells = 1024;
    quint16 cell(int address) const { return m_cells.at(static_cast<size_t>(address)); }
    void setCell(int address, quint16 value) { m_cells.at(static_cast<size_t>(address)) = value; }

    // Parameters and blocks written so far, however they came.
    int writes() const { return m_writes; }

    quint16 localEditingFlags() const { return m_localEditing; }
    void setLocalEditingFlags(quint16 flags) { m_localEditing = flags; }

private:
    QMap<QByteArray, QMap<QByteArray, QByteArray>> m_values;
    QMap<QByteArray, QByteArray> m_blocks;
    std::array<quint16, MemoryCells> m_cells{};
    quint16 m_localEditing = 0;
    int m_writes = 0;
};

} // namespace ampsim
