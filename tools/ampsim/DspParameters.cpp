/*
 * Holds what has been written to the processor in two forms: single values by target and address,
 * and whole settings blocks by name. set() stores a value and, for two of the targets, passes it
 * on to the code that updates the blocks. block() returns a stored block or builds a blank one
 * from the table of kinds.
 */
#include "DspParameters.h"

#include "RSeriesDspBlocks.h"
#include "TavoBlocks.h"

namespace ampsim {

namespace {

struct BlockKind
{
    const char *name;
    qsizetype size;
    qint16 tag;
    qint16 version;
};

constexpr BlockKind kBlocks[] = {
    {"common", 17, -1314, 1},   {"channel1", 225, -1330, 25}, {"channel2", 225, -1330, 25},
    {"channel", 187, -13570, 1}, {"limiters", 92, -13570, 1},  {"equalizer", 394, 0, 0},
};

const BlockKind *kindOf(const QByteArray &name)
{
    for (const BlockKind &k : kBlocks) {
        if (name == k.name)
            return &k;
    }
    return nullptr;
}

void putLittleEndian(QByteArray &bytes, qsizetype at, qint16 value)
{
    // Going through quint16 keeps the sign out of the shift: -1314 is 0xFADE, stored as 0xDE, then
    // 0xFA. Both positions must already exist in the array.
    bytes[at] = static_cast<char>(static_cast<quint16>(value) & 0xFF);
    bytes[at + 1] = static_cast<char>(static_cast<quint16>(value) >> 8);
}

} // namespace

std::optional<QList<int>> addressFields(const QByteArray &address)
{
    // Two hex digits make one field: "0A1F" gives 10 and 31. An empty address gives an empty list,
    // not a failure.
    if (address.size() % 2 != 0)
        return std::nullopt;
    QList<int> fields;
    for (qsizetype i = 0; i < address.size(); i += 2) {
        bool ok = false;
        fields.append(address.mid(i, 2).toInt(&ok, 16));
        if (!ok)
            return std::nullopt;
    }
    return fields;
}

void DspParameters::set(const QByteArray &target, const QByteArray &address, const QByteArray &value)
{
    // Stored for every target, even one that has no blocks to update; writing the same value again
    // still counts as a write.
    m_values[target][address] = value;
    ++m_writes;
    if (target == "03")
        applyToRSeriesBlocks(*this, address, value);
    else if (target == "04")
        applyToTavoBlocks(*this, address, value);
}

std::optional<QByteArray> DspParameters::value(const QByteArray &target, const QByteArray &address) const
{
    const auto t = m_values.constFind(target);
    if (t == m_values.constEnd())
        return std::nullopt;
    const auto v = t->constFind(address);
    // Nothing means never written, which a caller can tell from a value stored empty.
    if (v == t->constEnd())
        return std::nullopt;
    return *v;
}

QMap<QByteArray, QByteArray> DspParameters::values(const QByteArray &target) const
{
    return m_values.value(target);
}

qsizetype DspParameters::blockSize(const QByteArray &name)
{
    const BlockKind *k = kindOf(name);
    return k ? k->size : 0;
}

QByteArray DspParameters::block(const QByteArray &name) const
{
    if (const auto it = m_blocks.constFind(name); it != m_blocks.constEnd())
        return *it;
    const BlockKind *k = kindOf(name);
    if (!k)
        return {};
    // Built anew on each call and not stored. "common" comes out as 17 bytes: DE FA 01 00, then
    // zeros.
    QByteArray factory(k->size, '\0');
    putLittleEndian(factory, 0, k->tag);
    putLittleEndian(factory, 2, k->version);
    return factory;
}

} // namespace ampsim
