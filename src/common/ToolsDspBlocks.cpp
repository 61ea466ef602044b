// The R-series DSP parameter blocks: the 17-byte common block of a DSPConfig
// and the 225-byte channel block of a DSPChannelSetting.
#include "Tools.h"

#include "CLogFile.h"
#include "CommonError.h"
#include "DSPChannelSetting.h"
#include "DSPConfig.h"
#include "ProgramFolder.h"

#include <cmath>
#include <limits>

namespace {

// The two crossovers come before these in the filter list, so band 16 is entry 18. In the block
// its record ends at 50 + 11 x 16 - 1 = 225, which is DspChannelBlockSize; the count and that size
// must change together.
constexpr int kBands = 16;
// Band n starts at kFirstBand + kBandSize * (n - 1).
constexpr int kFirstBand = 50;
// One flag byte and five two-byte fields: 1 + 5 x 2 = 11.
constexpr int kBandSize = 11;

// Rounds half to even to a Long, as the blocks' integer fields are made.
qint32 roundToLong(double value)
{
    // With the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    const double r = std::nearbyint(value);
    // The range must be checked before the cast, because converting a double outside the integer's
    // range is undefined. The isfinite test catches NaN, which would pass both comparisons.
    if (!std::isfinite(r) || r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(r);
}

// Appends fields one after another and keeps no positions, so the order of the calls is the block
// layout. Moving, adding or dropping a call shifts the fields after it away from the positions
// BlockReader is given.
class BlockWriter
{
public:
    explicit BlockWriter(const Tools &tools) : m_tools(tools) {}

    // Keeps the low 16 bits of the value: 40000 is stored as 40 9C and int16 of the reader gives
    // it back as -25536.
    void int16(qint32 value) { m_block += m_tools.FormatLittleEndian(value, 2); }
    void flag(bool value) { m_block += m_tools.FormatLittleEndian(value ? 1 : 0, 1); }
    // Scaling comes before rounding, so the decimals survive: -3.5 with scale 10 becomes -35,
    // stored as DD FF.
    void scaled(double value, double scale) { int16(roundToLong(value * scale)); }
    void rounded(double value) { int16(roundToLong(value)); }

    QByteArray block() const { return m_block; }

private:
    const Tools &m_tools;
    QByteArray m_block;
};

// Fields at 1-based positions of a block known to be long enough.
class BlockReader
{
public:
    // Holds references to both arguments and copies neither, so they must outlive the reader. The
    // parsers check the length before they build one, since flag indexes the bytes directly.
    BlockReader(const Tools &tools, const QByteArray &block) : m_tools(tools), m_block(block) {}

    // The false asks for a signed reading of the two bytes: FF FF is -1, not 65535.
    qint32 int16(qsizetype pos) const { return m_tools.ConvertLittleEndianToLong(m_block.mid(pos - 1, 2), false); }
    bool flag(qsizetype pos) const { return m_block.at(pos - 1) != '\0'; }
    // The scale is a double, so the division keeps the fraction: 125 with scale 10 gives 12.5.
    double scaled(qsizetype pos, double scale) const { return int16(pos) / scale; }

private:
    const Tools &m_tools;
    const QByteArray &m_block;
};

// Positions count from 1. The local pointer ends with the call, so the returned reference is good
// only while the list keeps the entry.
const DspSetting &filterAt(const DspSettings &list, qint32 position)
{
    const auto entry = list.Item(position);
    if (!entry)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *entry;
}

template <typename T>
const T &required(const std::shared_ptr<T> &child)
{
    if (!child)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *child;
}

// Reads a seven-byte record: the flag at pos, then shape, slope and frequency at pos + 1, + 3 and
// + 5. Records at 36 and 43 therefore end just before the first band at 50.
std::shared_ptr<DspSetting> readCrossover(const BlockReader &in, qsizetype pos, const char *description,
                                          enFilterType side, enModelCode modelCode)
{
    auto f = std::make_shared<DspSetting>();
    f->setDescription(QString::fromLatin1(description));
    f->setIsFilter(true);
    f->setFilterType(side);
    f->setEnabled(in.flag(pos));
    auto shape = std::make_shared<FilterShape>();
    shape->setShapeCode(static_cast<enShapeType>(in.int16(pos + 1)));
    f->setShape(shape);
    f->setSlope(in.int16(pos + 3));
    f->setFrequency(in.int16(pos + 5));
    auto model = std::make_shared<EqModel>();
    model->setModelCode(modelCode);
    f->setModel(model);
    return f;
}

} // namespace

QByteArray Tools::GetGlobalProtocolString(const DSPConfig &objToFormat) const
{
    // The widths 2 + 2 + 1 + 2 + 2 + 2 + 2 + 2 + 2 add up to DspCommonBlockSize, 17.
    // ParseGlobalParameters finds the fields at 1, 3, 5, 6, 8, 10, 12, 14 and 16.
    BlockWriter out(*this);
    out.int16(objToFormat.PresetTag());
    out.int16(objToFormat.PresetVersion());
    out.flag(objToFormat.GlobalByPass());
    out.int16(objToFormat.InputMux());
    out.int16(objToFormat.MainDelay());
    out.int16(objToFormat.SoundSpeed());
    out.scaled(objToFormat.Aes3Gain(), 10);
    out.int16(toInt(objToFormat.SourceMode()));
    out.int16(toInt(objToFormat.IfNoLink()));
    return out.block();
}

bool Tools::ParseGlobalParameters(const QByteArray &strToParse, DSPConfig &objToReturn) const
{
    // A truncated reply would read as zeros over the settings we hold.
    if (strToParse.size() < DspCommonBlockSize)
        return false;

    const BlockReader in(*this, strToParse);
    objToReturn.setMainDelay(in.int16(8));
    objToReturn.setAes3Gain(in.scaled(12, 10));
    objToReturn.setSourceMode(static_cast<SourceType>(in.int16(14)));
    objToReturn.setIfNoLink(static_cast<AES3IfNoLink>(in.int16(16)));
    objToReturn.setPresetTag(in.int16(1));
    objToReturn.setPresetVersion(in.int16(3));
    objToReturn.setGlobalByPass(in.flag(5));
    objToReturn.setInputMux(in.int16(6));
    objToReturn.setSoundSpeed(in.int16(10));
    // The length check above also rules out an empty text, for which CalculateCrc16 would throw.
    objToReturn.setCommonSettingsCRC(CalculateCrc16(strToParse));
    return true;
}

QByteArray Tools::GetChannelProtocolString(const DSPChannelSetting &objToFormat) const
{
    const DspSettings &filters = required(objToFormat.DspFilterSettings());
    const LimiterSettings &limiter = required(objToFormat.Limiter());
    const LimiterSettings &powerLimiter = required(objToFormat.PowerLimiter());
    const DspChannelOut &out = required(objToFormat.OutSetting());
    const DspSetting &lowPass = filterAt(filters, 1);
    const DspSetting &highPass = filterAt(filters, 2);

    BlockWriter w(*this);
    w.int16(objToFormat.PresetTag());
    w.int16(objToFormat.PresetVersion());
    // Polarity is stored inverted: a 0 byte means positive. The parser negates it again.
    w.flag(!objToFormat.PositivPolarity());
    w.flag(objToFormat.EnableLimiter());
    w.flag(objToFormat.EnablePowerLimiter());
    w.int16(objToFormat.HoldTime());
    w.int16(objToFormat.Decay());
    w.int16(objToFormat.Delay());
    w.int16(limiter.VMaxOut());
    w.int16(limiter.AttackTime());
    w.int16(limiter.ReleaseTime());
    w.int16(objToFormat.AuxDelay());
    w.int16(powerLimiter.VMaxOut());
    w.int16(powerLimiter.AttackTime());
    w.int16(powerLimiter.ReleaseTime());
    w.scaled(objToFormat.Gain(), 10);
    w.scaled(out.AmpRout(), 10);
    w.int16(out.Mode());
    // The block has one model code for the whole channel, taken from the low-pass filter; the
    // parser gives it to all eighteen filters.
    w.int16(toInt(lowPass.model()->ModelCode()));

    for (const DspSetting *crossover : {&lowPass, &highPass}) {
        w.flag(crossover->Enabled());
        w.int16(toInt(crossover->Shape()->ShapeCode()));
        w.rounded(crossover->Slope());
        w.rounded(crossover->Frequency());
    }

    for (qint32 n = 1; n <= kBands; ++n) {
        // Entries 1 and 2 are the crossovers, so band n is entry n + 2.
        const DspSetting &band = filterAt(filters, n + 2);
        w.flag(band.Enabled());
        w.int16(toInt(band.EType()->Code()));
        w.rounded(band.Frequency());
        w.scaled(band.QBw(), 10);
        w.scaled(band.Gain(), 10);
        // Slope goes in hundredths, while Q and gain go in tenths: 6.25 is stored as 625.
        w.scaled(band.Slope(), 100);
    }
    return w.block();
}

bool Tools::ParseChannelParameters(const QByteArray &strToParse, DSPChannelSetting &objToReturn) const
{
    // A truncated reply would read as zeros over the settings we hold.
    if (strToParse.size() < DspChannelBlockSize)
        return false;

    const BlockReader in(*this, strToParse);
    objToReturn.setPositivPolarity(!in.flag(5));
    // Must be set before the new limiter is filled, which copies its own Enable from this value.
    objToReturn.setEnableLimiter(in.flag(6));
    objToReturn.setSettingsCRC(CalculateCrc16(strToParse));
    objToReturn.setDelay(in.int16(12));

    auto limiter = std::make_shared<LimiterSettings>();
    limiter->setVMaxOut(in.int16(14));
    limiter->setAttackTime(in.int16(16));
    limiter->setEnable(objToReturn.EnableLimiter());
    limiter->setReleaseTime(in.int16(18));
    objToReturn.setLimiter(limiter);

    objToReturn.setGain(in.scaled(28, 10));
    // The output settings object is kept: what the block does not carry survives.
    if (const auto out = objToReturn.OutSetting()) {
        out->setAmpRout(in.scaled(30, 10));
        out->setMode(in.int16(32));
    }

    const auto modelCode = static_cast<enModelCode>(in.int16(34));
    auto filters = std::make_shared<DspSettings>();
    filters->Append(readCrossover(in, 36, "LPF", enFilterType::LOPASS, modelCode));
    filters->Append(readCrossover(in, 43, "HPF", enFilterType::HIPASS, modelCode));
    for (qint32 n = 1; n <= kBands; ++n) {
        // Band 3, for example, starts at 50 + 22 = 72, with its type at 73, frequency at 75, Q at
        // 77, gain at 79 and slope at 81.
        const qsizetype b = kFirstBand + kBandSize * (n - 1);
        auto band = std::make_shared<DspSetting>();
        band->setDescription(QStringLiteral("EQ") + QString::number(n));
        band->setIsFilter(false);
        band->setEnabled(in.flag(b));
        auto type = std::make_shared<EqType>();
        type->setCode(static_cast<TypeCode>(in.int16(b + 1)));
        band->setEType(type);
        band->setFrequency(in.int16(b + 3));
        band->setQBw(in.scaled(b + 5, 10));
        band->setGain(in.scaled(b + 7, 10));
        band->setSlope(in.scaled(b + 9, 100));
        auto model = std::make_shared<EqModel>();
        model->setModelCode(modelCode);
        band->setModel(model);
        filters->Append(band);
    }
    // The list is handed over once all eighteen filters are filled.
    objToReturn.setDspFilterSettings(filters);

    objToReturn.setPresetTag(in.int16(1));
    objToReturn.setPresetVersion(in.int16(3));
    objToReturn.setAuxDelay(in.int16(20));
    objToReturn.setHoldTime(in.int16(8));
    objToReturn.setDecay(in.int16(10));

    // Comes before the power limiter update, which reads the switch back from the channel.
    objToReturn.setEnablePowerLimiter(in.flag(7));
    // The power limiter object is kept: what the block does not carry survives.
    if (const auto power = objToReturn.PowerLimiter()) {
        power->setVMaxOut(in.int16(22));
        power->setAttackTime(in.int16(24));
        power->setReleaseTime(in.int16(26));
        power->setEnable(objToReturn.EnablePowerLimiter());
    }
    return true;
}

QString Tools::printString(const QByteArray &strToPrint, const QString &strFileName) const
{
    if (!IsDebug())
        return {};
    CLogFile log;
    log.initLog(strFileName, platform::programFolder(), 100000);
    log.writeLog(QStringLiteral("----"));
    // The cast to quint8 keeps a byte above 127 from becoming negative where char is signed. Byte
    // 10 is logged as "0A".
    for (const char byte : strToPrint)
        log.writeLog(QStringLiteral("%1").arg(static_cast<quint8>(byte), 2, 16, QLatin1Char('0')).toUpper());
    return {};
}
